#pragma once

#include <QString>

namespace vdk {

class IniFile;

// The environment options: one object that owns their values, reads and
// writes them in [Options], and knows which of them are available. The other
// parts read it; the options window renders and edits it.
struct EnvironmentOptions {
    // Each field keeps its key in [Options] as its name; the comment says
    // which option it is.
    // Start-up.
    bool CheckLang = true;    // "Display last selected Language"
    bool CheckInv = true;     // "Display last selected Inverter"
    bool CheckPrt = false;    // "Check Printer Connection"
    bool CheckInvTyp = false; // "Check Inverter Type-Form"
    // Communication.
    bool Eeprom = true;    // "Export to EEPROM"
    bool ChgPara1 = true;  // "Export 'Change' Parameters only"
    bool ComDisp = false;  // "Display Communication Error"
    bool Result = true;    // "Display Communication Result"
    bool CompDisp = false; // "Display Comparison Message"
    bool ResultC = true;   // "Display Comparison Result"
    bool Mainte = false;   // "Use Maintenance Mode"
    // Before an export: the differences shown to choose from, and how many
    // snapshots of the inverter's values are kept per inverter.
    bool ReviewExport = true;
    int SnapshotKeep = 50;
    // Files and the parameter table.
    bool ChgPara2 = false;  // "Save 'Change' Parameters only"
    bool SkipFile = false;  // "Save Comm./Comp. Result"
    bool RegistFile = true; // "Regist VDK330Q file-type"
    bool Entkey = true;     // "Move to Cell on Enter Key"
    int UndoMax = 10;       // "Times of Undo Max."
    // Key pad and monitoring.
    int PanelTime1 = 260;       // "LED Display Timer" (ms)
    bool MonKeep = false;       // "Keep Monitor Setup"
    quint32 MonBack = 16777215; // "Back Color" of the chart
    int MonVal = 15;            // "Terminal Signal Level"
    bool MonMode2 = false;      // "Use Free Unit"
    int MonMode2Multi = 100;    // its multiplier, times 100
    bool MonMode3 = false;      // "Continuous Monitoring"
    int MonMode3T = 120;        // its "Record Time" (min)
    int MonMode3Smp = 10;       // its "Sampling Time" (s)
    bool MonMode4 = false;      // "Inverter RUN/STOP contorl" (F9, Shift+F9)
    bool MonMode5 = true;       // "Display Alarm"
    bool MonMode6 = true;       // "Display Trip"
    bool MonMode7 = true;       // "Display Datas at Trip"
    // The master's page.
    quint32 MCC = 16777215; // "Setting Value Color."
    quint32 MBC = 14745599; // "Except Setting Value Color."
    int MMG = 50;           // "Communication Speed Margins (ms)."
    quint32 MWC = 8421504;  // "\"Waiting for Trigger\" Color."
    quint32 MTC = 8421504;  // "Time Value Color on Chart."
    quint32 MEC = 8421504;  // "Error Counter Color on Chart."
    // Not stored.
    int ComChkTimes = 5;                   // "Communication Check Times."
    bool MainteClear = false;              // "Maintenance mode release at \"New\"."
    bool DispBuffer = false;               // "Display the Buffer Table."
    bool Option1 = false, Option2 = false; // [Setup] of the inverter's Info.ini

    // Values outside their ranges are clamped to them.
    void Load(const IniFile& settings);
    // Writes every stored key; `Mainte` only while maintenance mode is off.
    bool Save(IniFile& settings, bool maintenance) const;
    void LoadSetup(const IniFile& infoIni);

    // The comparison boxes never both go off: unticking one ticks the other.
    void SetCompDisp(bool on);
    void SetResultC(bool on);

    bool operator==(const EnvironmentOptions&) const = default;
};

// Which option controls can be used, from the options and the inverter.
struct OptionAvailability {
    bool alarm = false, trip = false, tripData = false;
    bool saveResult = false;
    bool runStop = false, runStopHints = false;
    bool multiplier = false, continuousFields = false;
};

OptionAvailability AvailabilityOf(const EnvironmentOptions& o, bool hasFc91, bool hasFc90,
                                  bool maintenance);

// A number field of the options window.
struct OptionField {
    const char* key;
    int low;
    int high;
    const char* unit = ""; // after the range in a message: "30 to 1440 min"
};
extern const OptionField kSnapshotKeepField, kUndoMaxField, kPanelTimeField, kMonValField,
    kRecordTimeField, kSamplingTimeField, kSpeedMarginField, kCheckTimesField;

// The multiplier field: a number with two decimals from 0.01 to 200.00,
// stored times 100. Message 68 for text that is no number, 42 for one out of
// range (the value is then the limit).
struct MultiplierCheck {
    int message = 0;
    int stored = 100;
};
MultiplierCheck CheckMultiplier(const QString& text);

} // namespace vdk
