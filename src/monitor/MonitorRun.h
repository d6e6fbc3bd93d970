#pragma once

#include "monitor/ContinuousCsv.h"
#include "monitor/MonitorChannel.h"
#include "monitor/MonitorRecorder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace vdk {

class Clock;
class CommLink;
class EventPump;
class MonitorCatalogue;
class UPara;

// A division of the chart's time axis is five samples: the time base and
// the sample interval follow from each other.
constexpr int kSamplesPerDivision = 5;
inline double SampleIntervalMs(double timeBaseSeconds) {
    return timeBaseSeconds * 1000 / kSamplesPerDivision;
}
inline double TimeBaseSeconds(double sampleIntervalMs) {
    return sampleIntervalMs * kSamplesPerDivision / 1000;
}

// The level trigger's settings; the slope is 0 "Up", 1 "Down", 2 "Both".
struct TriggerSettings {
    int source = 0;
    int slope = 0;
    int level = 0; // in plotted units
    int delay = 0; // percent of the record taken before the trigger
    bool use = false;
};

// The set-up a record was taken with. It stays with the record, so saving,
// the read-out and printing never follow controls changed afterwards.
// The slots left for channels: CH10 and CH9 go to the alarm and trip reads.
constexpr int UsableSlots(bool alarm, bool trip) {
    return kMonitorSlots - int(alarm) - int(trip);
}

struct MonitorRecordSetup {
    std::array<int, kMonitorSlots> item{};
    std::array<int, kMonitorSlots> multiplier{}; // the up-down position: x 10
    std::array<int, kMonitorSlots> offset{};
    std::array<bool, kMonitorSlots> selected{};
    double timeBaseSeconds = 1; // per division
    int fullScale = 100;
    bool alarm = false, trip = false, stopAtTrip = false;
    TriggerSettings trigger;

    double Multiplier(int slot) const { return multiplier[slot] * 0.1; }
    int UsableSlots() const { return vdk::UsableSlots(alarm, trip); }
};

// The level test of a triggered run, in fixed point with four decimals so
// that a value exactly at the level is neither above nor below it. The
// first sample only tells from which side the signal starts.
class LevelTrigger {
public:
    LevelTrigger(const TriggerSettings& settings, double multiplier, int offset);
    // One sample of the source; a failed read (nothing) neither arms nor
    // fires.
    bool Test(std::optional<double> value);

private:
    qint64 level_, multiplier_, offset_;
    int slope_;
    bool seen_ = false, armUp_ = true, armDown_ = true;
};

// What a run reads and how it shows it, fixed at its start.
struct MonitorRunConfig {
    MonitorRecordSetup setup;
    std::array<MonitorChannel, kMonitorSlots> channels;
    std::array<bool, kMonitorSlots> active{};          // selected and visible
    std::array<double, kMonitorSlots> displayFactor{}; // unit change or free unit, else 1
    std::optional<MonitorChannel> alarm, trip;
    int terminalLevel = 15;
    bool decimalComma = false;

    double sampleIntervalMs = 5000; // normal and triggered: SampleIntervalMs(time base)
    int pointsPerChannel = 250;
    bool stopAtTrip = false;
    bool driveKeys = false; // "Inverter Run"/"Inverter Stop" may act (FA10, FA11 defined)

    // Continuous mode.
    int recordMinutes = 120;
    int sampleSeconds = 10;
    int decimation = 1;
};

// A finished run as saving, the read-out and printing take it: the values of
// each slot after the scale (before multiplier and offset), per sample, on
// one time line that runs on monotonically.
struct MonitorRecord {
    enum class Kind { Normal, Triggered, Continuous, File };
    Kind kind = Kind::Normal;
    MonitorRecordSetup setup;
    QList<qint64> elapsedMs; // from the start, or from the trigger (negative before it)
    std::array<QList<double>, kMonitorSlots> values;
    std::array<bool, kMonitorSlots> active{};
    int errors = 0; // samples with a failed read, missed ones included
    bool tripped = false;
    int preTrigger = 0;     // samples held before the trigger
    bool triggered = false; // the level was crossed: sample `preTrigger` is the trigger
    int decimation = 1;     // a continuous record: samples per plotted point
    QDateTime start;        // the wall-clock time of time 0, when known
    int SampleCount() const { return int(elapsedMs.size()); }
    // Taken by a triggered run that stopped before the level was crossed.
    bool NeverTriggered() const {
        return setup.trigger.use && !triggered && (kind == Kind::Triggered || kind == Kind::File);
    }
    // The plotted value of a slot at sample `x`.
    double Plotted(int slot, int x) const {
        return values[slot][x] * setup.Multiplier(slot) + setup.offset[slot];
    }
    // A continuous record plots a point per `decimation` samples, at the last
    // of them: the mean of that sample and the one before (the first sample
    // alone); other records plot every sample.
    int PointCount() const { return SampleCount() / std::max(1, decimation); }
    int SampleOfPoint(int point) const { return (point + 1) * std::max(1, decimation) - 1; }
    double PlottedPoint(int slot, int point) const;
};

// The runs of the monitoring window on the link (normal, continuous and
// triggered): each sample
// reads the active slots, then the alarm and trip words, then executes a
// pending drive key, then waits for its absolute deadline letting the user
// interface in.
class MonitorRun {
public:
    struct Observer {
        std::function<void(int slot, double x, double y)> point;
        std::function<void(int slot, const QString& text)> value; // "Err." for a failed read
        std::function<void(const QString&)> alarm;
        std::function<void(const QString&)> trip;
        std::function<void(int)> errors;
        std::function<void(bool run)> driveKeyFailed;
        // A triggered run: waiting for the trigger (true) and no longer
        // (false); then the samples held before it, whose points come with
        // the finished record.
        std::function<void(bool)> waiting;
        std::function<void(int preTrigger)> triggered;
        // Once a run: a sample's deadline passed before it could be taken
        // (the reads outlast the interval, or the line or machine stalled).
        std::function<void()> late;
        // A continuous run's rows not yet on disk (kept, tried again with
        // the next), and 0 once they are.
        std::function<void(int rows)> rowsWaiting;
    };

    MonitorRun(CommLink& link, Clock& clock, EventPump& pump, const UPara& values,
               const MonitorCatalogue& catalogue);
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // Samples 0 to PointsPerChannel, a point per active slot and sample.
    MonitorRecord RunNormal(const MonitorRunConfig& config);
    // Samples every SampleTime until the record time, a row in `csv` per
    // sample (written before the run ends, whatever ends it) and a point per
    // `decimation` samples; false when a row is still not on disk.
    MonitorRecord RunContinuous(const MonitorRunConfig& config, ContinuousCsv& csv);
    // Holds up to `delay` percent of the record while it waits for the level
    // trigger on its source; the sample that crosses it is the trigger, at
    // time 0; then records the rest: PointsPerChannel + 1 samples in all
    // unless stopped. Stopped before the level was crossed, the record is
    // what was held, not triggered, timed from its first sample.
    MonitorRecord RunTriggered(const MonitorRunConfig& config);

    // "Stop", or a trip in stop-at-trip mode: the run ends after the sample.
    void RequestStop() { stop_ = true; }
    // "Inverter Run" (true) or "Inverter Stop" during a run: FA11 0 at once,
    // the key after the current sample. A run key is dropped in continuous
    // mode; a stop key never is.
    void RequestDriveKey(bool run);
    bool Running() const { return running_; }

    // The drive keys when no run is in progress, on the measured transaction
    // time; false when a write failed.
    static bool DriveKey(CommLink& link, bool run, int avgCommTimeMs);

private:
    struct Sample;
    bool ReadSlots(const MonitorRunConfig& config, Sample& sample);
    qint64 Take(const MonitorRunConfig& config, const SampleGrid& grid, qint64 n, Sample& sample);
    MonitorRecord Started(const MonitorRunConfig& config, MonitorRecord::Kind kind);
    void Record(const MonitorRunConfig& config, MonitorRecord& record, const SampleGrid& grid,
                qint64 n, qint64 originMs);
    void Checks(const MonitorRunConfig& config, bool erroneous, MonitorRecord& record);
    void DriveKeys(const MonitorRunConfig& config, bool continuous);
    void Begin();

    CommLink& link_;
    Clock& clock_;
    EventPump& pump_;
    const UPara& values_;
    const MonitorCatalogue& catalogue_;
    Observer observer_;
    bool stop_ = false;
    bool running_ = false;
    bool runKey_ = false, stopKey_ = false;
    bool lateSaid_ = false;
    int runWord_ = 0;
    std::array<std::optional<double>, kMonitorSlots> previous_{};
};

} // namespace vdk
