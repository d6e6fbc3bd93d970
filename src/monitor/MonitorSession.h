#pragma once

#include "monitor/CursorReadout.h"
#include "monitor/MonitorCatalogue.h"
#include "monitor/MonitorFile.h"
#include "monitor/MonitorReportRows.h"
#include "monitor/MonitorRun.h"
#include "monitor/MonitorSetup.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vdk {

class AppPaths;
class Clock;
class CommLink;
class EventPump;
class IniFile;
class Messenger;
class ParaDat;
class UPara;
struct InverterIdentity;
struct EnvironmentOptions;

// The mean time of `times` reads of `channel` in milliseconds.
int MeasureTransaction(CommLink& link, Clock& clock, const MonitorChannel& channel, int times);

// Monitoring as one use case, without a window: the type's items and the
// stored set-up, the link measurement, the run configuration, the runs
// (normal, continuous, triggered) and their record, and what is saved and
// printed of it. The monitoring window and the command line's monitor
// commands both drive it, so each of these is decided here once.
class MonitorSession {
public:
    struct Parts {
        CommLink& link;
        Clock& clock;
        EventPump& pump;
        const Messenger& messenger;
        const ParaDat& table;
        const UPara& values;
        const AppPaths& paths;
        IniFile& settings;
    };

    explicit MonitorSession(Parts parts);

    // The type's items and the stored set-up; again after New.
    void Load();
    bool Loaded() const { return catalogue_.Loaded(); }
    const MonitorCatalogue& Catalogue() const { return catalogue_; }
    MonitorSetup& Setup() { return setup_; }
    const MonitorSetup& Setup() const { return setup_; }
    bool SaveSetup() const;
    // The run's decimal comma: the program's language, never the computer's.
    bool DecimalComma() const;
    const InverterIdentity& Identity() const;
    // How an item of the catalogue is read and shown.
    MonitorChannel ChannelOf(const MonitorItem& item) const;

    // What the options allow this type's monitor.
    MonitorOptions Allowed(const EnvironmentOptions& options, bool maintenance) const;
    // Applies the options' alarm and trip reads to the set-up's slots.
    void ApplyOptions(const EnvironmentOptions& options, bool maintenance);

    // The link check, then `times` reads of the second slot's item for the
    // time per transaction and the shortest time base; false without a link.
    bool MeasureLink(int times, int marginMs);
    bool PortOk() const { return portOk_; }
    int AverageTransactionMs() const { return avgCommTime_; }
    // The rated voltage and current the "Unit Chg." boxes scale by: read
    // when the link answers, else from the capacity and the table.
    void ReadRatedValues();

    // What a run of the set-up reads and shows: normal or triggered on the
    // time base; with "Continuous Monitoring" on, on the options' record and
    // sampling times instead.
    MonitorRunConfig Configure(const EnvironmentOptions& options, bool maintenance,
                               double timeBaseSeconds) const;
    // A triggered record of `items` sampled every `sampleIntervalMs`, as
    // plotted values (multiplier 1, offset 0), with no alarm or trip read.
    MonitorRunConfig ConfigureTriggered(const QList<int>& items, double sampleIntervalMs,
                                        const TriggerSettings& trigger, int terminalLevel);
    // The header of the continuous CSV of `config`.
    QStringList ContinuousHeaderOf(const MonitorRunConfig& config) const;
    // The item headings (name and unit) of the slots `config` reads.
    QStringList HeadingsOf(const MonitorRunConfig& config) const;
    // The record plotted with another multiplier (x 10) and offset for `slot`.
    void SetPlotting(int slot, int multiplier, int offset);
    // The cursors' readout at plotted points `pointA` and `pointB` of the
    // record, as rows of text: the times (A, B, B - A) under
    // `timeCaption`, then per recorded channel its CH, item heading, the
    // values at each, B - A, the least, greatest and mean, with the item's
    // decimals. Empty for an empty record.
    QList<CursorRow> CursorRows(int pointA, int pointB, const QString& timeCaption) const;
    // The shortest sample interval the line carries for reading `channels`:
    // a few reads of the first timed, those that were answered (time-outs
    // are the run's ERROR cells, not the line's speed); 0 without an answer.
    int ShortestIntervalMs(const QList<MonitorChannel>& channels);
    // The size the continuous CSV of `config` will take, in kilobytes.
    int ContinuousKilobytesOf(const MonitorRunConfig& config) const;

    MonitorRun& Runner() { return run_; }
    // Runs `config` until it ends: into `csv` when given (continuous),
    // triggered when its trigger is on, else normal; the record replaces the
    // session's.
    const MonitorRecord& Record(const MonitorRunConfig& config, ContinuousCsv* csv);
    const MonitorRecord& Record() const { return record_; }

    // A monitor file checked whole, and whether it was recorded on this
    // type-form; nothing changes until Take.
    MonitorFileLoad Read(const QString& path) const;
    bool OfThisTypeForm(const MonitorFile& file) const;
    // An opened file's record replaces the session's, with the set-up it was
    // taken with on the slots, the trigger and the alarm and trip reads.
    void Take(const MonitorFile& file);

    // The bytes of the record as a monitor file or its CSV table, by the
    // path's suffix; nothing for a picture. Both name the inverter the
    // record was taken on.
    std::optional<QByteArray> FileBytes(const QString& path) const;
    QByteArray CsvTable() const;
    QStringList ItemHeadings() const { return RecordItemHeadings(record_, catalogue_); }
    // The printed report of the record as `view` shows it, in the set-up's
    // colours, with the slots the record had room for, headed by the
    // inverter it was taken on.
    MonitorReportContent Report(AxisRange view, int zoom) const;

private:
    Parts p_;
    MonitorCatalogue catalogue_;
    MonitorSetup setup_;
    RatedValues rated_;
    MonitorRecord record_;
    MonitorFileInverter recordInverter_; // the inverter the record was taken on
    MonitorRun run_;
    bool portOk_ = false;
    int avgCommTime_ = 0;
};

} // namespace vdk
