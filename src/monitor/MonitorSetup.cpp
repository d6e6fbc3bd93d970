/*
 * Keeps the monitoring window's set-up of ten channel slots and turns it into what a run needs.
 * Restore and Save move the slots, trigger and display fields through the settings' monitor
 * section, and Restore accepts stored keys only when the type-form and CPU version match.
 * CheckSlotMultiplier and CheckSlotOffset check typed entries, and Restore uses them on stored
 * text too. RunConfig joins the set-up with the catalogue, table, rated values and the options
 * from MonitorOptionsOf; the slot visibility and read flags that ApplyAlarmTripSlots sets decide
 * which slots it makes active. The free functions fit recorded traces into bands, derive read
 * times, plan continuous runs and read a capacity's voltage class.
 */
#include "monitor/MonitorSetup.h"

#include "comm/CommLink.h"
#include "data/ParaDat.h"
#include "monitor/MonitorCatalogue.h"
#include "options/EnvironmentOptions.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <cmath>

namespace vdk {

namespace {

const QString kSection = QStringLiteral("Monitor");

// Keys count slots from 1: slot 0's item is kept under "Item1".
QString Key(const char* name, int slot) {
    return QLatin1String(name) + QString::number(slot + 1);
}

// A typed number checked against [low, high]; the field shows the violated
// bound, or the number with `decimals` decimals.
SlotEntry CheckEntry(const QString& text, double low, double high, int decimals, double scale) {
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(x)) // "nan" and "inf" pass for numbers
        return {68, text, 0};
    // `scale` turns the typed value into up-down units: multiplier "2.5" with scale 10 gives 25,
    // inside [1, 100]; "0.05" gives 0.5, so message 42, the field shows "0.1" and the position is
    // 1.
    const double scaled = x * scale;
    if (scaled < low || scaled > high) {
        const double bound = scaled < low ? low : high;
        return {42, QString::number(bound / scale, 'f', decimals), int(bound)};
    }
    // The position is truncated while the text is rounded: "2.57" shows "2.6" but takes position
    // 25.
    return {0, QString::number(x, 'f', decimals), int(std::trunc(scaled))};
}

} // namespace

const std::array<quint32, kMonitorSlots> MonitorSetup::kDefaultColours = {
    255, 16711680, 65280, 16711935, 16776960, 128, 8388608, 32768, 8388736, 8421376};

SlotEntry CheckSlotMultiplier(const QString& text) {
    return CheckEntry(text, 1, 100, 1, 10);
}

SlotEntry CheckSlotOffset(const QString& text) {
    return CheckEntry(text, 0, 500, 0, 1);
}

// Slot i shows item i with default colour i, and the first five are selected; a slot whose item
// lies beyond a shorter catalogue is left out by RunConfig's active check.
MonitorSetup::MonitorSetup() {
    for (int i = 0; i < kMonitorSlots; ++i) {
        slots[i].selected = i < 5;
        slots[i].item = i;
        slots[i].colour = kDefaultColours[i];
    }
}

// Alarm or trip alone hides only index 9 (CH10); both together hide indexes 8 and 9; neither
// leaves both visible.
void MonitorSetup::ApplyAlarmTripSlots(bool alarm, bool trip) {
    alarmRead = alarm;
    tripRead = trip;
    slots[9].visible = !(alarm || trip);
    slots[8].visible = !(alarm && trip);
}

// A selected slot hidden by the alarm or trip read is not counted.
int MonitorSetup::SelectedCount() const {
    int n = 0;
    for (const MonitorSlot& s : slots)
        n += s.selected && s.visible;
    return n;
}

// Each sample reads every counted slot plus one word each for the alarm and trip reads.
int MonitorSetup::ReadsPerSample() const {
    return SelectedCount() + int(alarmRead) + int(tripRead);
}

int MonitorSetup::UsableSlots() const {
    return vdk::UsableSlots(alarmRead, tripRead);
}

// Example: five slots and the alarm read make 6 reads, so 1250 / 6 = 208 points per channel.
int MonitorSetup::PointsPerChannel() const {
    const int reads = ReadsPerSample();
    return reads > 0 ? kTotalPoints / reads : 0;
}

// Resetting first also clears alarmRead, tripRead and minReadTime, so ApplyAlarmTripSlots and the
// link measurement have to be repeated after a Restore.
void MonitorSetup::Restore(const IniFile& settings, const InverterIdentity& id, int itemCount) {
    *this = MonitorSetup();
    // Only the type-form and CPU version are compared; the capacity that Save writes is not
    // checked.
    if (settings.ReadString(kSection, QStringLiteral("Inv1"), QStringLiteral("-")) != id.TypeForm ||
        settings.ReadString(kSection, QStringLiteral("Inv3"), QStringLiteral("-")) != id.CpuVer)
        return; // made for another inverter: every key takes its default
    for (int i = 0; i < kMonitorSlots; ++i) {
        MonitorSlot& s = slots[i];
        s.selected = settings.ReadBool(kSection, Key("Select", i), s.selected);
        const int item = settings.ReadInteger(kSection, Key("Item", i), s.item);
        s.item = item >= 0 && item < itemCount ? item : 0;
        s.unitChange = settings.ReadBool(kSection, Key("Unit", i), false);
        const SlotEntry multiplier =
            CheckSlotMultiplier(settings.ReadString(kSection, Key("Bi", i), QStringLiteral("1")));
        // Unreadable text falls back to position 10 (x1.0); out-of-range text takes the violated
        // bound, e.g. "50" scales to 500 and becomes 100.
        s.multiplier = multiplier.message == 68 ? 10 : multiplier.position;
        const SlotEntry offset =
            CheckSlotOffset(settings.ReadString(kSection, Key("Plus", i), QStringLiteral("0")));
        s.offset = offset.message == 68 ? 0 : offset.position;
        // The colour goes through the settings as a signed integer and is cast back unchanged.
        s.colour = quint32(settings.ReadInteger(kSection, Key("MonCh", i), int(s.colour)));
    }
    time = settings.ReadString(kSection, QStringLiteral("Time"), time);
    max = settings.ReadString(kSection, QStringLiteral("Max"), max);
    zoom = settings.ReadBool(kSection, QStringLiteral("Zoom"), zoom);
    trigger = settings.ReadBool(kSection, QStringLiteral("Trig"), trigger);
    // Clamped so that a damaged key cannot pick a slot or slope outside the window's choices.
    triggerChannel = std::clamp(settings.ReadInteger(kSection, QStringLiteral("TrigCh"), 0), 0,
                                kMonitorSlots - 1);
    triggerSlope = std::clamp(settings.ReadInteger(kSection, QStringLiteral("TrigSlope"), 0), 0, 2);
    triggerLevel = settings.ReadString(kSection, QStringLiteral("TrigLv"), triggerLevel);
    triggerDelay = settings.ReadString(kSection, QStringLiteral("TrigPos"), triggerDelay);
}

// Each && chain stops at the first failed write, leaving the later keys as they were; the
// multiplier is written as text with one decimal (position 25 gives "2.5") so that Restore can
// check it again.
bool MonitorSetup::Save(IniFile& settings, const InverterIdentity& id) const {
    bool ok = settings.WriteString(kSection, QStringLiteral("Inv1"), id.TypeForm) &&
              settings.WriteString(kSection, QStringLiteral("Inv2"), id.Capacity) &&
              settings.WriteString(kSection, QStringLiteral("Inv3"), id.CpuVer);
    for (int i = 0; i < kMonitorSlots && ok; ++i) {
        const MonitorSlot& s = slots[i];
        ok =
            settings.WriteBool(kSection, Key("Select", i), s.selected) &&
            settings.WriteInteger(kSection, Key("Item", i), s.item) &&
            settings.WriteBool(kSection, Key("Unit", i), s.unitChange) &&
            settings.WriteString(kSection, Key("Bi", i), QString::number(s.Multiplier(), 'f', 1)) &&
            settings.WriteString(kSection, Key("Plus", i), QString::number(s.offset)) &&
            settings.WriteInteger(kSection, Key("MonCh", i), int(s.colour));
    }
    return ok && settings.WriteString(kSection, QStringLiteral("Max"), max) &&
           settings.WriteBool(kSection, QStringLiteral("Zoom"), zoom) &&
           settings.WriteBool(kSection, QStringLiteral("Trig"), trigger) &&
           settings.WriteInteger(kSection, QStringLiteral("TrigCh"), triggerChannel) &&
           settings.WriteInteger(kSection, QStringLiteral("TrigSlope"), triggerSlope) &&
           settings.WriteString(kSection, QStringLiteral("TrigLv"), triggerLevel) &&
           settings.WriteString(kSection, QStringLiteral("TrigPos"), triggerDelay) &&
           settings.WriteString(kSection, QStringLiteral("Time"), time);
}

// DeleteKey runs before `&& ok`, so one failed delete does not stop the remaining ones; the result
// is false if any delete failed.
bool MonitorSetup::Erase(IniFile& settings) {
    bool ok = true;
    for (const QString& key : settings.ReadSection(kSection))
        if (key != QLatin1String("MonPath"))
            ok = settings.DeleteKey(kSection, key) && ok;
    return ok;
}

// Alarm and trip display each need both their word in the table and a non-empty name list; drive
// keys need both words.
MonitorAvailability MonitorAvailabilityOf(const ParaDat& table, const MonitorCatalogue& catalogue) {
    return {table.FindRow(u"FC91") >= 0 && !catalogue.alarmNames.isEmpty(),
            table.FindRow(u"FC90") >= 0 && !catalogue.tripNames.isEmpty(),
            table.FindRow(u"FA10") >= 0 && table.FindRow(u"FA11") >= 0};
}

// Each option counts only when its availability allows it; MonMode2Multi is in hundredths, so 250
// gives a free-unit factor of 2.5.
MonitorOptions MonitorOptionsOf(const EnvironmentOptions& o, const ParaDat& table,
                                const MonitorCatalogue& catalogue, bool maintenance) {
    const MonitorAvailability can = MonitorAvailabilityOf(table, catalogue);
    const OptionAvailability a = AvailabilityOf(o, can.alarm, can.trip, maintenance);
    MonitorOptions m;
    m.alarm = o.MonMode5 && a.alarm;
    m.trip = o.MonMode6 && a.trip;
    m.stopAtTrip = o.MonMode7 && a.tripData;
    m.driveKeys = o.MonMode4 && can.driveKeys;
    if (o.MonMode2)
        m.freeUnitFactor = o.MonMode2Multi / 100.0;
    m.terminalLevel = o.MonVal;
    return m;
}

// Every slot's item, multiplier, offset and selection is copied into the set-up even when
// inactive; only active slots get a channel and a display factor other than 1.
MonitorRunConfig MonitorSetup::RunConfig(const MonitorCatalogue& catalogue, const ParaDat& table,
                                         const RatedValues& rated,
                                         const MonitorOptions& options) const {
    MonitorRunConfig config;
    config.terminalLevel = options.terminalLevel;
    config.stopAtTrip = options.stopAtTrip;
    config.driveKeys = options.driveKeys;
    const std::optional<double>& freeUnitFactor = options.freeUnitFactor;
    for (int i = 0; i < kMonitorSlots; ++i) {
        const MonitorSlot& s = slots[i];
        config.active[i] = s.selected && s.visible && s.item < catalogue.items.size();
        config.setup.item[i] = s.item;
        config.setup.multiplier[i] = s.multiplier;
        config.setup.offset[i] = s.offset;
        config.setup.selected[i] = s.selected;
        config.displayFactor[i] = 1;
        if (!config.active[i])
            continue;
        const MonitorItem& item = catalogue.items[s.item];
        config.channels[i] = MonitorChannel::For(table, item);
        // The free unit overrides the rated scaling: with it off, a checked unit change on a
        // rated-current item with a current of 50 gives a factor of 0.5; rated voltage applies
        // only when its class was known.
        if (freeUnitFactor)
            config.displayFactor[i] = *freeUnitFactor;
        else if (s.unitChange && item.unitChange == MonitorItem::UnitChange::RatedCurrent)
            config.displayFactor[i] = rated.current * 0.01;
        else if (s.unitChange && item.unitChange == MonitorItem::UnitChange::RatedVoltage &&
                 rated.voltage)
            config.displayFactor[i] = *rated.voltage * 0.01;
    }
    if (alarmRead)
        config.alarm = MonitorChannel::For(table, QStringLiteral("FC91"), -1);
    if (tripRead)
        config.trip = MonitorChannel::For(table, QStringLiteral("FC90"), -1);
    config.pointsPerChannel = PointsPerChannel();
    config.setup.fullScale = max.toInt();
    config.setup.alarm = alarmRead;
    config.setup.trip = tripRead;
    config.setup.stopAtTrip = options.stopAtTrip;
    config.setup.trigger = {triggerChannel, triggerSlope, triggerLevel.toInt(),
                            triggerDelay.toInt(), trigger};
    return config;
}

// Example: full scale 100 and two active channels give bands of 50 and a margin of 5; the first
// band runs from 55 to 95, so values 0..20 get m = 40 / 20 = 2, then the lesser of that and 95 /
// 20, giving multiplier 20 and offset 55.
std::array<std::optional<TraceFit>, kMonitorSlots> FitTraces(const MonitorRecord& record,
                                                             int fullScale) {
    std::array<std::optional<TraceFit>, kMonitorSlots> fits;
    const int n = int(std::count(record.active.begin(), record.active.end(), true));
    if (n == 0 || record.SampleCount() == 0)
        return fits;
    const double band = double(fullScale) / n;
    const double margin = band / 10;
    int k = 0;
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        if (!record.active[slot])
            continue;
        const QList<double>& v = record.values[slot];
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        const double top = fullScale - k * band - margin;
        const double bottom = fullScale - (k + 1) * band + margin;
        // As large as the band takes, and small enough that the greatest
        // value stays under the band's top with an offset of 0 or more.
        double m = *high > *low ? (top - bottom) / (*high - *low) : 1.0;
        if (*high > 0)
            m = std::min(m, top / *high);
        // The small addition keeps floor from dropping a whole tenth when m * 10 lands just under
        // an integer.
        const int tenths = std::clamp(int(std::floor(m * 10 + 1e-9)), 1, 100);
        // The offset moves the least value to the band's bottom, clamped to the offset's 0..500
        // range.
        const int offset = std::clamp(int(std::lround(bottom - *low * tenths / 10.0)), 0, 500);
        fits[slot] = TraceFit{tenths, offset};
        // k counts only recorded channels, so bands are stacked without gaps for skipped slots.
        ++k;
    }
    return fits;
}

// Rounds down to a multiple of 50 ms, then adds 50: 120 + 30 gives 200, and 130 + 30 gives 200 as
// well.
int MinReadTime(int avgCommTime, int marginMs) {
    return (avgCommTime + marginMs) / 50 * 50 + 50;
}

int RunWord(double sampleIntervalMs) {
    return KeyWord(sampleIntervalMs, 0);
}

ContinuousPlan PlanContinuous(int recordMinutes, int sampleSeconds, int pointsPerChannel) {
    ContinuousPlan plan;
    // A sampling time of 0 or less is treated as 1 s; 60 minutes at 10 s gives 360 samples.
    plan.samples = int(unsigned(recordMinutes * 60) / unsigned(std::max(sampleSeconds, 1)));
    const float right = pointsPerChannel > 0
                            ? float(recordMinutes) * float(plan.samples) / float(pointsPerChannel)
                            : 0.0f;
    plan.decimation = 1;
    // The decimation rises until one division of decimated samples covers more than `right`, so
    // the time base is the shortest that fits the record into the plot's points.
    while (float(sampleSeconds * kSamplesPerDivision * plan.decimation) <= right)
        ++plan.decimation;
    plan.timeBaseSeconds = double(sampleSeconds) * plan.decimation * kSamplesPerDivision;
    return plan;
}

QString ContinuousNotice(const Messenger& m, int recordMinutes, int sampleSeconds, int kilobytes) {
    const QString nl = QStringLiteral("\n");
    // The pieces follow the fixed order record time, sampling time, blank line, CSV notice, then
    // size.
    return m.Text(kMsgRecordTime) + QString::number(recordMinutes) + QStringLiteral("(min)") + nl +
           m.Text(kMsgSampleTime) + QString::number(sampleSeconds) + QStringLiteral("(s/point)") +
           nl + nl + m.Text(kMsgCsvWhileMonitoring) + nl + m.Text(kMsgSizeFigure) +
           QString::number(kilobytes) + m.Text(kMsgSizeUnit);
}

// "-S2004" loses its hyphen and "S", leaving "2004", so the class is 2.
std::optional<int> VoltageClass(const QString& capacity) {
    QString rest = capacity.startsWith(QLatin1Char('-')) ? capacity.mid(1) : capacity;
    if (rest.startsWith(QLatin1Char('S')))
        rest = rest.mid(1);
    // isDigit also accepts digits outside ASCII; the comparison with '9' rejects them.
    if (rest.isEmpty() || !rest.front().isDigit() || rest.front().unicode() > '9')
        return std::nullopt;
    return rest.front().digitValue();
}

} // namespace vdk
