/*
 * Reads and writes the environment options in the [Options] section of an IniFile, keeps the two
 * comparison options from both being off, works out which option controls can be used, and parses
 * the free-unit multiplier text. Load and Save walk the same list of boolean keys through one
 * template, so a key added there is both read and written. The numbers and colours are listed
 * separately in each of them. The OptionField ranges defined here clamp values on Load and also
 * bound the options window's field checks.
 */
#include "options/EnvironmentOptions.h"

#include "settings/IniFile.h"

#include <cmath>

namespace vdk {

namespace {
const QString kOptions = QStringLiteral("Options");
} // namespace

// Each range is shared by Load, which clamps a stored value into it, and by the options window,
// which rejects typed values outside it and names the unit in its message.
const OptionField kSnapshotKeepField{"SnapshotKeep", 1, 1000};
const OptionField kUndoMaxField{"UndoMax", 0, 100};
const OptionField kPanelTimeField{"PanelTime1", 0, 1000, "ms"};
const OptionField kMonValField{"MonVal", 0, 100};
const OptionField kRecordTimeField{"MonMode3T", 30, 1440, "min"};
const OptionField kSamplingTimeField{"MonMode3Smp", 10, 300, "s"};
// A read given more than this margin would not fit the longest time base
// (30 s a division of five samples) even alone.
const OptionField kSpeedMarginField{"MMG", 0, 5950, "ms"};
// Each a read on the line while the window waits: more tell nothing new.
const OptionField kCheckTimesField{"ComChkTimes", 1, 100};

namespace {

// Every stored key with its value, in the order of the table.
template <typename Options, typename Visit> void ForEachKey(Options& o, Visit&& visit) {
    // Options is deduced const in Save and non-const in Load, so the same visitor gets a const
    // bool& or a bool& for each member.
    visit("CheckLang", o.CheckLang);
    visit("CheckInv", o.CheckInv);
    visit("CheckPrt", o.CheckPrt);
    visit("CheckInvTyp", o.CheckInvTyp);
    visit("Eeprom", o.Eeprom);
    visit("ChgPara1", o.ChgPara1);
    visit("ComDisp", o.ComDisp);
    visit("Result", o.Result);
    visit("CompDisp", o.CompDisp);
    visit("ResultC", o.ResultC);
    visit("ReviewExport", o.ReviewExport);
    visit("ChgPara2", o.ChgPara2);
    visit("SkipFile", o.SkipFile);
    visit("RegistFile", o.RegistFile);
    visit("Entkey", o.Entkey);
    visit("MonKeep", o.MonKeep);
    visit("MonMode2", o.MonMode2);
    visit("MonMode3", o.MonMode3);
    visit("MonMode4", o.MonMode4);
    visit("MonMode5", o.MonMode5);
    visit("MonMode6", o.MonMode6);
    visit("MonMode7", o.MonMode7);
}

} // namespace

void EnvironmentOptions::Load(const IniFile& s) {
    // Each read passes the current value as its default, so a missing key keeps whatever the
    // object held before the call.
    ForEachKey(*this, [&](const char* key, bool& value) {
        value = s.ReadBool(kOptions, QLatin1String(key), value);
    });
    // Mainte is read apart from the shared list because Save writes it only outside maintenance
    // mode.
    Mainte = s.ReadBool(kOptions, QStringLiteral("Mainte"), Mainte);
    const auto ranged = [&](const OptionField& f, int& value) {
        value = s.ReadIntegerClamped(kOptions, QLatin1String(f.key), value, f.low, f.high);
    };
    ranged(kSnapshotKeepField, SnapshotKeep);
    ranged(kUndoMaxField, UndoMax);
    ranged(kPanelTimeField, PanelTime1);
    ranged(kMonValField, MonVal);
    ranged(kRecordTimeField, MonMode3T);
    ranged(kSamplingTimeField, MonMode3Smp);
    // The multiplier is stored times 100, so the clamp from 1 to 20000 is the same 0.01 to 200.00
    // that CheckMultiplier enforces.
    MonMode2Multi =
        s.ReadIntegerClamped(kOptions, QStringLiteral("MonMode2Multi"), MonMode2Multi, 1, 20000);
    ranged(kSpeedMarginField, MMG);
    // Colours are read as int and masked to the low 24 bits, which drops anything above them: a
    // stored -1 reads back as 0xFFFFFF.
    for (auto [key, colour] : {std::pair{"MonBack", &MonBack},
                               {"MCC", &MCC},
                               {"MBC", &MBC},
                               {"MWC", &MWC},
                               {"MTC", &MTC},
                               {"MEC", &MEC}})
        *colour = quint32(s.ReadInteger(kOptions, QLatin1String(key), int(*colour))) & 0xFFFFFF;
    // Applies the rule that SetCompDisp and SetResultC keep, so loaded values never have both
    // comparison options off.
    if (!CompDisp && !ResultC)
        ResultC = true; // a file with both off keeps the comparison's result
}

bool EnvironmentOptions::Save(IniFile& s, bool maintenance) const {
    bool ok = true;
    ForEachKey(*this, [&](const char* key, const bool& value) {
        // Once a write fails, ok stays false and the && skips every later write, so Save stops at
        // the first failing key and returns false.
        ok = ok && s.WriteBool(kOptions, QLatin1String(key), value);
    });
    if (!maintenance)
        ok = ok && s.WriteBool(kOptions, QStringLiteral("Mainte"), Mainte);
    const std::pair<const char*, int> numbers[] = {{"UndoMax", UndoMax},
                                                   {"PanelTime1", PanelTime1},
                                                   {"SnapshotKeep", SnapshotKeep},
                                                   {"MonBack", int(MonBack)},
                                                   {"MonVal", MonVal},
                                                   {"MonMode2Multi", MonMode2Multi},
                                                   {"MonMode3T", MonMode3T},
                                                   {"MonMode3Smp", MonMode3Smp},
                                                   {"MCC", int(MCC)},
                                                   {"MBC", int(MBC)},
                                                   {"MMG", MMG},
                                                   {"MWC", int(MWC)},
                                                   {"MTC", int(MTC)},
                                                   {"MEC", int(MEC)}};
    for (const auto& [key, value] : numbers)
        ok = ok && s.WriteInteger(kOptions, QLatin1String(key), value);
    return ok;
}

void EnvironmentOptions::LoadSetup(const IniFile& info) {
    Option1 = info.ReadBool(QStringLiteral("Setup"), QStringLiteral("Option1"), false);
    Option2 = info.ReadBool(QStringLiteral("Setup"), QStringLiteral("Option2"), false);
}

void EnvironmentOptions::SetCompDisp(bool on) {
    CompDisp = on;
    if (!on)
        ResultC = true;
}

void EnvironmentOptions::SetResultC(bool on) {
    ResultC = on;
    if (!on)
        CompDisp = true;
}

OptionAvailability AvailabilityOf(const EnvironmentOptions& o, bool hasFc91, bool hasFc90,
                                  bool maintenance) {
    OptionAvailability a;
    a.alarm = hasFc91;
    a.trip = hasFc90;
    a.tripData = hasFc90 && o.MonMode6;
    // The save-result box stays usable unless both the communication result and the comparison
    // result are shown, and it is always usable when Option1 of the inverter's setup is set.
    a.saveResult = o.Option1 || !(o.Result && o.ResultC);
    // Run/stop control is unavailable during continuous monitoring, and an inverter with Option2
    // allows it only in maintenance mode; its key hints also need MonMode4.
    a.runStop = !o.MonMode3 && (!o.Option2 || maintenance);
    a.runStopHints = a.runStop && o.MonMode4;
    a.multiplier = o.MonMode2;
    a.continuousFields = o.MonMode3;
    return a;
}

MultiplierCheck CheckMultiplier(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return {68, 0};
    // The tiny nudge away from zero undoes binary error before truncating: 1.15 * 100 is just
    // below 115 as a double and would otherwise truncate to 114. Digits past the second decimal
    // are dropped, not rounded, so 1.239 gives 123.
    const double hundredths = std::trunc(number * 100 + (number >= 0 ? 1e-9 : -1e-9));
    // Zero, negatives and values under 0.01 all clamp to the lower limit: 0.005 gives 0 hundredths
    // and so stores 1. In the same way, 250 gives 25000 and clamps to 20000.
    if (hundredths < 1)
        return {42, 1};
    if (hundredths > 20000)
        return {42, 20000};
    return {0, int(hundredths)};
}

} // namespace vdk
