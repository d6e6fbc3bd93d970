/*
 * Connects the monitor window's settings, the link and the catalogue of monitor items to the
 * MonitorRun that takes samples, and keeps the current record together with the inverter it came
 * from. Load reads the catalogue for the connected inverter and restores setup_. MeasureLink and
 * ReadRatedValues then measure the link and read rated values, which Configure builds into a
 * MonitorRunConfig. Record runs the mode that the config and csv choose and keeps the result in
 * record_, which Take can replace with a loaded file. The cursor read-out, file bytes, CSV table
 * and report name the inverter from recordInverter_, not from the connected one. portOk_, set by
 * MeasureLink, gates the reads of ReadRatedValues.
 */
#include "monitor/MonitorSession.h"

#include "base/Clock.h"
#include "comm/CommLink.h"
#include "data/ParaDat.h"
#include "data/ParameterValue.h"
#include "data/UPara.h"
#include "options/EnvironmentOptions.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/LanguageTexts.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <cmath>

namespace vdk {

// Returns the mean time per read in whole milliseconds, failed reads included: 10 reads over 253
// ms give 25, and times of 0 or less give 0.
int MeasureTransaction(CommLink& link, Clock& clock, const MonitorChannel& channel, int times) {
    const qint64 start = clock.Milliseconds();
    for (int i = 0; i < times; ++i)
        link.Transact(channel.row, QString(), u"R");
    return times > 0 ? int((clock.Milliseconds() - start) / times) : 0;
}

// run_ keeps a reference to catalogue_, so a catalogue replaced by Load is the one later runs use.
MonitorSession::MonitorSession(Parts parts)
    : p_(parts), run_(p_.link, p_.clock, p_.pump, p_.values, catalogue_) {}

void MonitorSession::Load() {
    const InverterIdentity& id = p_.paths.Identity();
    // The catalogue is chosen by the inverter's type form and language code.
    catalogue_ = MonitorCatalogue::Load(IniFile(p_.paths.InfoIni), id.TypeForm, id.LangCode);
    // Each load drops any record of an earlier inverter.
    record_ = MonitorRecord();
    // setup_ is restored only when a catalogue loaded, and it is given the catalogue's item count.
    if (catalogue_.Loaded())
        setup_.Restore(p_.settings, id, int(catalogue_.items.size()));
}

bool MonitorSession::SaveSetup() const {
    return setup_.Save(p_.settings, p_.paths.Identity());
}

const InverterIdentity& MonitorSession::Identity() const {
    return p_.paths.Identity();
}

MonitorChannel MonitorSession::ChannelOf(const MonitorItem& item) const {
    return MonitorChannel::For(p_.table, item);
}

bool MonitorSession::DecimalComma() const {
    return DecimalCommaOf(p_.settings, p_.paths.Identity().Language);
}

MonitorOptions MonitorSession::Allowed(const EnvironmentOptions& options, bool maintenance) const {
    return MonitorOptionsOf(options, p_.table, catalogue_, maintenance);
}

void MonitorSession::ApplyOptions(const EnvironmentOptions& options, bool maintenance) {
    const MonitorOptions allowed = Allowed(options, maintenance);
    setup_.ApplyAlarmTripSlots(allowed.alarm, allowed.trip);
}

bool MonitorSession::MeasureLink(int times, int marginMs) {
    portOk_ = p_.link.CommunicationCheck();
    // A failed check sets a fixed 500 ms minimum read time and leaves avgCommTime_ unchanged.
    if (!portOk_) {
        setup_.minReadTime = 500;
        return false;
    }
    // The probe reads the item of slot 1, the second slot; an item beyond the catalogue falls back
    // to a default channel.
    const int item = setup_.slots[1].item;
    const MonitorChannel probe =
        item < catalogue_.items.size() ? ChannelOf(catalogue_.items[item]) : MonitorChannel{};
    avgCommTime_ = MeasureTransaction(p_.link, p_.clock, probe, times);
    // minReadTime follows from the measured mean and marginMs.
    setup_.minReadTime = MinReadTime(avgCommTime_, marginMs);
    return true;
}

void MonitorSession::ReadRatedValues() {
    const auto read = [&](int row) -> std::optional<double> {
        // With no row, or with a port MeasureLink found not working, the result is nothing and no
        // transaction is made.
        if (row < 0 || !portOk_)
            return std::nullopt;
        const TransactResult r = p_.link.Transact(row, QString(), u"R");
        if (!r.ok())
            return std::nullopt;
        return double(p_.link.RawOf(row, r.value, p_.values)) / ScaleOf(p_.table, row);
    };
    // All rated values are reset first, so one that cannot be found stays at its default.
    rated_ = RatedValues();
    const std::optional<int> voltageClass = VoltageClass(p_.paths.Identity().Capacity);
    rated_.voltage = read(p_.table.FindRow(u"FE71"));
    // A voltage that cannot be read falls back to the capacity's voltage class times 100, so class
    // 2 gives 200.0.
    if (!rated_.voltage && voltageClass)
        rated_.voltage = *voltageClass * 100.0;
    // FE70 is preferred; FB58 is tried only when the table has no FE70 row.
    int currentRow = p_.table.FindRow(u"FE70");
    if (currentRow < 0)
        currentRow = p_.table.FindRow(u"FB58");
    // When the read fails, the value already held in values for that row is used, scaled the same
    // way; with neither row, the current stays at its default.
    if (const auto current = read(currentRow))
        rated_.current = *current;
    else if (currentRow >= 0)
        rated_.current =
            p_.values.At(currentRow, UPara::Value).toDouble() / ScaleOf(p_.table, currentRow);
}

MonitorRunConfig MonitorSession::Configure(const EnvironmentOptions& options, bool maintenance,
                                           double timeBaseSeconds) const {
    MonitorRunConfig config =
        setup_.RunConfig(catalogue_, p_.table, rated_, Allowed(options, maintenance));
    config.decimalComma = DecimalComma();
    // A normal or triggered run takes five samples per division, so a 1 s time base gives 200 ms.
    config.sampleIntervalMs = SampleIntervalMs(timeBaseSeconds);
    config.setup.timeBaseSeconds = timeBaseSeconds;
    // Continuous mode takes its record and sample times from the options and its decimation and
    // plotted time base from PlanContinuous. A trigger is never used in this mode.
    if (options.MonMode3) {
        const ContinuousPlan plan =
            PlanContinuous(options.MonMode3T, options.MonMode3Smp, setup_.PointsPerChannel());
        config.recordMinutes = options.MonMode3T;
        config.sampleSeconds = options.MonMode3Smp;
        config.decimation = plan.decimation;
        config.setup.timeBaseSeconds = plan.timeBaseSeconds;
        config.setup.trigger.use = false;
    }
    return config;
}

MonitorRunConfig MonitorSession::ConfigureTriggered(const QList<int>& items,
                                                    double sampleIntervalMs,
                                                    const TriggerSettings& trigger,
                                                    int terminalLevel) {
    // A fresh setup, independent of setup_: the first items.size() slots take the given items at
    // multiplier 10 (x1.0) and offset 0, and the rest stay unselected.
    MonitorSetup setup;
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        MonitorSlot& s = setup.slots[slot];
        s.selected = slot < items.size();
        s.item = s.selected ? items[slot] : 0;
        s.multiplier = 10;
        s.offset = 0;
    }
    setup.trigger = trigger.use;
    setup.triggerChannel = trigger.source;
    setup.triggerSlope = trigger.slope;
    setup.triggerLevel = QString::number(trigger.level);
    setup.triggerDelay = QString::number(trigger.delay);
    // Only the terminal level comes from the caller; every other option keeps its default, and the
    // rated values are empty.
    MonitorOptions allowed;
    allowed.terminalLevel = terminalLevel;
    MonitorRunConfig config = setup.RunConfig(catalogue_, p_.table, RatedValues(), allowed);
    config.decimalComma = DecimalComma();
    config.sampleIntervalMs = sampleIntervalMs;
    // The time base follows from the interval, so 200 ms gives 1 s per division.
    config.setup.timeBaseSeconds = TimeBaseSeconds(sampleIntervalMs);
    return config;
}

QStringList MonitorSession::HeadingsOf(const MonitorRunConfig& config) const {
    QStringList headings;
    // Inactive slots get an empty heading, so the list always has kMonitorSlots entries; an item
    // index outside the catalogue yields a default item's heading.
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        headings.append(config.active[slot]
                            ? catalogue_.items.value(config.setup.item[slot]).Heading()
                            : QString());
    return headings;
}

QStringList MonitorSession::ContinuousHeaderOf(const MonitorRunConfig& config) const {
    const InverterIdentity& id = p_.paths.Identity();
    return ContinuousHeader(id.TypeForm + id.Capacity, QDateTime::currentDateTime(),
                            QString::number(config.recordMinutes),
                            QString::number(config.sampleSeconds), p_.messenger.Text(kMsgTimeLabel),
                            HeadingsOf(config), ContinuousSeparator(config.decimalComma));
}

QList<CursorRow> MonitorSession::CursorRows(int pointA, int pointB,
                                            const QString& timeCaption) const {
    const std::optional<CursorReadout> readout = ReadCursors(record_, pointA, pointB);
    // When the cursors give no read-out, there are no rows at all.
    if (!readout)
        return {};
    const bool comma = DecimalComma();
    const auto seconds = [&](double s) { return DisplayText(s, 3, comma); };
    // The first row, with slot -1, holds the times at cursors A and B and their difference in
    // seconds, to three decimals.
    QList<CursorRow> rows{
        {-1,
         {QString(), timeCaption, seconds(readout->secondsA), seconds(readout->secondsB),
          seconds(readout->secondsB - readout->secondsA), QString(), QString(), QString()}}};
    for (const CursorChannel& c : readout->channels) {
        const MonitorItem item = catalogue_.items.value(record_.setup.item[c.slot]);
        const int decimals = ChannelOf(item).decimals;
        // Values use the channel's decimals and the mean gets one more, so a channel with 1
        // decimal shows its mean with 2.
        const auto value = [&](double v, int more = 0) {
            return DisplayText(v, decimals + more, comma);
        };
        rows.append({c.slot,
                     {QStringLiteral("CH%1").arg(c.slot + 1), item.Heading(), value(c.a),
                      value(c.b), value(c.b - c.a), value(c.min), value(c.max), value(c.mean, 1)}});
    }
    return rows;
}

int MonitorSession::ShortestIntervalMs(const QList<MonitorChannel>& channels) {
    constexpr int kTimedReads = 5;
    qint64 total = 0;
    int answered = 0;
    // Only the first channel is timed, with at most five reads; an empty list takes no read and
    // gives 0.
    for (int i = 0; i < kTimedReads && !channels.isEmpty(); ++i) {
        const qint64 start = p_.clock.Milliseconds();
        if (p_.link.Transact(channels.first().row, QString(), u"R").ok()) {
            total += p_.clock.Milliseconds() - start;
            ++answered;
        }
    }
    // Takes the mean of the answered reads times the channel count, rounded up: 4 answers
    // totalling 90 ms with 3 channels give 22.5 x 3 = 67.5, hence 68.
    return answered > 0 ? int(std::ceil(double(total) / answered * channels.size())) : 0;
}

void MonitorSession::SetPlotting(int slot, int multiplier, int offset) {
    // Changes only how the current record is plotted; setup_ is left alone.
    record_.setup.multiplier[slot] = multiplier;
    record_.setup.offset[slot] = offset;
}

int MonitorSession::ContinuousKilobytesOf(const MonitorRunConfig& config) const {
    // Sized from the header ContinuousHeaderOf gives now, the record time in milliseconds, the
    // sample interval, the active slots and the separator.
    return ContinuousKilobytes(ContinuousHeaderOf(config), qint64(config.recordMinutes) * 60000,
                               config.sampleSeconds * 1000.0, config.active,
                               ContinuousSeparator(config.decimalComma));
}

const MonitorRecord& MonitorSession::Record(const MonitorRunConfig& config, ContinuousCsv* csv) {
    // record_ is emptied before the run, so anything that reads it while the run pumps events sees
    // an empty record.
    record_ = MonitorRecord();
    const InverterIdentity& id = p_.paths.Identity();
    // The identity is taken at the start and stays with the record for saving and reports.
    recordInverter_ = {id.TypeForm, id.Capacity, id.CpuVer};
    // A csv selects continuous mode whatever the trigger setting says; without one, trigger.use
    // chooses between triggered and normal.
    record_ = csv                        ? run_.RunContinuous(config, *csv)
              : config.setup.trigger.use ? run_.RunTriggered(config)
                                         : run_.RunNormal(config);
    return record_;
}

MonitorFileLoad MonitorSession::Read(const QString& path) const {
    return LoadMonitorFile(path, int(catalogue_.items.size()));
}

bool MonitorSession::OfThisTypeForm(const MonitorFile& file) const {
    // Only the type form is compared, so capacity and CPU version may differ.
    return file.inverter.typeForm == p_.paths.Identity().TypeForm;
}

void MonitorSession::Take(const MonitorFile& file) {
    record_ = file.record;
    recordInverter_ = file.inverter;
    // The earlier form names no CPU version: the file was accepted for this one.
    if (file.earlier)
        recordInverter_.cpuVer = p_.paths.Identity().CpuVer;
    // The loaded set-up is copied back into setup_, so the controls show what the file was taken
    // with.
    const MonitorRecordSetup& r = record_.setup;
    for (int i = 0; i < kMonitorSlots; ++i) {
        MonitorSlot& slot = setup_.slots[i];
        slot.item = r.item[i];
        slot.multiplier = r.multiplier[i];
        slot.offset = r.offset[i];
        slot.selected = r.selected[i];
    }
    setup_.max = QString::number(r.fullScale);
    setup_.trigger = r.trigger.use;
    setup_.triggerChannel = r.trigger.source;
    setup_.triggerSlope = r.trigger.slope;
    setup_.triggerLevel = QString::number(r.trigger.level);
    setup_.triggerDelay = QString::number(r.trigger.delay);
    // This runs after the slot copy, so it acts on the file's slots.
    setup_.ApplyAlarmTripSlots(r.alarm, r.trip);
}

std::optional<QByteArray> MonitorSession::FileBytes(const QString& path) const {
    // Saved from record_ and the inverter it was taken with, not the connected one.
    return MonitorDataBytes(path, record_, recordInverter_, ItemHeadings(),
                            MonitorTableTextsOf(p_.messenger), DecimalComma());
}

QByteArray MonitorSession::CsvTable() const {
    return MonitorCsvTable(record_, recordInverter_.typeForm + recordInverter_.capacity,
                           ItemHeadings(), MonitorTableTextsOf(p_.messenger), DecimalComma());
}

MonitorReportContent MonitorSession::Report(AxisRange view, int zoom) const {
    const MonitorRecord& record = record_;
    std::array<quint32, kMonitorSlots> colours{};
    // Colours come from the current controls, while the usable slots come from the record's own
    // alarm and trip settings.
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        colours[slot] = setup_.slots[slot].colour;
    // Slots 10 and 9 gave way to the alarm and trip reads the record was taken with.
    MonitorReportContent content =
        MonitorReportOf(record, view, zoom, colours, record.setup.UsableSlots(), catalogue_,
                        p_.table, p_.messenger, DecimalComma());
    content.inverter = recordInverter_.typeForm + recordInverter_.capacity;
    // made is the time this report is built, not the time of the record.
    content.made = QDateTime::currentDateTime();
    return content;
}

} // namespace vdk
