/*
 * Takes the monitor's samples on the link in three run modes and builds the MonitorRecord each one
 * returns. Each run starts through Started, which resets the per-run flags. It then paces its
 * samples on a SampleGrid by absolute deadline: Take reads the active slots through ReadSlots or
 * marks the sample missed, Checks reads the alarm and trip words, and DriveKeys sends any key
 * queued by RequestDriveKey. stop_, the pending keys and previous_ are shared by these steps, and
 * stop_ is tested only after a wait or a sample, so a stop or trip ends the run between samples.
 * RunTriggered feeds a LevelTrigger while it holds pre-trigger samples, then hands over to Record,
 * the same loop RunNormal uses.
 */
#include "monitor/MonitorRun.h"

#include "base/Clock.h"
#include "base/EventPump.h"
#include "comm/CommLink.h"
#include "monitor/MonitorCatalogue.h"
#include "monitor/MonitorRecorder.h"
#include "monitor/MonitorSetup.h"

#include <algorithm>
#include <cmath>

namespace vdk {

namespace {

// Shown in a slot's value box in place of a number when its read failed or its sample was missed.
const QString kError = QStringLiteral("Err.");

} // namespace

// One sample across all slots; inactive slots are never written, so they keep value 0 and read
// false from the brace initialisers.
struct MonitorRun::Sample {
    std::array<double, kMonitorSlots> value{};
    std::array<bool, kMonitorSlots> read{}; // the read answered
    bool erroneous = false;                 // a read failed, or the sample was missed
};

LevelTrigger::LevelTrigger(const TriggerSettings& settings, double multiplier, int offset)
    : level_(qint64(settings.level) * 10000),
      multiplier_(qint64(std::nearbyint(multiplier * 10000))), offset_(qint64(offset) * 10000),
      slope_(settings.slope) {}

bool LevelTrigger::Test(std::optional<double> value) {
    if (!value)
        return false;
    // Rounded to the nearest, ties to even, as the four decimals are meant.
    const qint64 v = qint64(std::nearbyint(*value * 10000));
    // Applies multiplier and offset as MonitorRecord::Plotted does, so the comparison is in
    // plotted units: 12.5 with multiplier 1.0 and offset 0 gives 125000, above a level of 12
    // (120000).
    const qint64 q = v * multiplier_ / 10000 + offset_;
    const bool above = q > level_, below = q < level_;
    // A first sample above the level disarms the rising edge, since the signal already starts
    // there; once a side has been seen, being above arms a later fall and being below arms a later
    // rise. A sample exactly at the level changes nothing.
    if (above) {
        if (seen_)
            armDown_ = true;
        else
            armUp_ = false;
        seen_ = true;
    } else if (below) {
        if (seen_)
            armUp_ = true;
        else
            armDown_ = false;
        seen_ = true;
    }
    // A rise fires unless slope is Down (1), a fall unless slope is Up (0), and Both (2) takes
    // either. Starting below level 12 and then reading 13 fires with slope 0 or 2.
    return (armUp_ && above && slope_ != 1) || (armDown_ && below && slope_ != 0);
}

MonitorRun::MonitorRun(CommLink& link, Clock& clock, EventPump& pump, const UPara& values,
                       const MonitorCatalogue& catalogue)
    : link_(link), clock_(clock), pump_(pump), values_(values), catalogue_(catalogue) {}

double MonitorRecord::PlottedPoint(int slot, int point) const {
    if (kind != Kind::Continuous)
        return Plotted(slot, point);
    // With decimation 4, point 2 is sample 11 and plots the mean of samples 11 and 10; with
    // decimation 1, point 0 is sample 0 averaged with itself.
    const int x = SampleOfPoint(point);
    const double mean = (values[slot][x] + values[slot][std::max(0, x - 1)]) * 0.5;
    return mean * setup.Multiplier(slot) + setup.offset[slot];
}

void MonitorRun::Begin() {
    // Requests of an earlier run, or from between runs, never act in this one.
    stop_ = runKey_ = stopKey_ = lateSaid_ = false;
    // With previous_ empty, a failed first read shows 0 rather than the last run's value.
    previous_.fill(std::nullopt);
    // RequestDriveKey ignores requests until this is set, and every run mode clears it again on
    // the way out.
    running_ = true;
}

// Returns whether any active slot's read failed. Only active slots are read, once each per sample,
// and each value box is updated in slot order.
bool MonitorRun::ReadSlots(const MonitorRunConfig& config, Sample& sample) {
    bool erroneous = false;
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        if (!config.active[slot])
            continue;
        const MonitorChannel& channel = config.channels[slot];
        const std::optional<double> read =
            ReadChannel(link_, values_, channel, config.terminalLevel);
        // A failed read holds the slot's last value of the run, also across
        // the trigger; before any, it stays 0. Either way the box says so.
        const double v = read ? *read : previous_[slot].value_or(0.0);
        erroneous |= !read;
        sample.value[slot] = v;
        sample.read[slot] = read.has_value();
        // The box shows the value times displayFactor with the channel's decimals, while the
        // sample keeps the unscaled value.
        if (observer_.value)
            observer_.value(slot, read ? DisplayText(v * config.displayFactor[slot],
                                                     channel.decimals, config.decimalComma)
                                       : kError);
    }
    return erroneous;
}

// Sample `n` of `grid`: read now, or missed at its own time when the next is
// due already, every active slot failed and holding its last value. Returns
// the sample's time from the grid's start.
qint64 MonitorRun::Take(const MonitorRunConfig& config, const SampleGrid& grid, qint64 n,
                        Sample& sample) {
    const SampleGrid::Slot slot = grid.At(n, clock_.Milliseconds());
    if (!slot.missed) {
        sample.erroneous = ReadSlots(config, sample);
        return slot.elapsedMs;
    }
    // A missed sample counts as erroneous but leaves read false for every slot, so a continuous
    // row shows each active slot as failed.
    sample.erroneous = true;
    for (int i = 0; i < kMonitorSlots; ++i) {
        if (!config.active[i])
            continue;
        sample.value[i] = previous_[i].value_or(0.0);
        if (observer_.value)
            observer_.value(i, kError);
    }
    // late is told at most once per run, because lateSaid_ is cleared only by Begin.
    if (!lateSaid_ && observer_.late)
        observer_.late();
    lateSaid_ = true;
    return slot.elapsedMs;
}

void MonitorRun::Checks(const MonitorRunConfig& config, bool erroneous, MonitorRecord& record) {
    // A failed read of the alarm or trip word counts as 0, which means no alarm and no trip.
    const auto word = [&](const MonitorChannel& channel) {
        const TransactResult r = link_.Transact(channel.row, QString(), u"R");
        return r.ok() ? link_.RawOf(channel.row, r.value, values_) : 0;
    };
    if (config.alarm && observer_.alarm) {
        const qint64 alarm = word(*config.alarm);
        // A positive word is looked up in the catalogue; 0 or less clears the shown alarm text.
        observer_.alarm(alarm > 0 ? catalogue_.AlarmText(quint32(alarm)) : QString());
    }
    if (config.trip) {
        const qint64 trip = word(*config.trip);
        if (trip > 0) {
            // tripped stays set for the rest of the record; with stopAtTrip the run ends after
            // this sample, and the sample is kept.
            record.tripped = true;
            if (config.stopAtTrip)
                stop_ = true;
        }
        // The trip text is refreshed on every sample, also when the word is 0.
        if (observer_.trip)
            observer_.trip(catalogue_.TripText(trip));
    }
    // errors counts samples, not slots: three failed slots in one sample add 1.
    if (erroneous) {
        ++record.errors;
        if (observer_.errors)
            observer_.errors(record.errors);
    }
}

void MonitorRun::RequestDriveKey(bool run) {
    // With no run in progress or no write permission, the request is dropped entirely, FA11
    // included.
    if (!running_ || !link_.MayWrite())
        return;
    // FA11 is written at once; only the key word waits for the end of the current sample, in
    // DriveKeys.
    link_.WriteRam(u"FA11", 0);
    (run ? runKey_ : stopKey_) = true;
}

void MonitorRun::DriveKeys(const MonitorRunConfig& config, bool continuous) {
    // Keys queued while drive keys are not allowed are discarded, not kept for later.
    if (!config.driveKeys) {
        runKey_ = stopKey_ = false;
        return;
    }
    // A stop is always carried out; a run is not started from a continuous run.
    if (stopKey_) {
        stopKey_ = false;
        // The key word is runWord_ plus 2 for stop and plus 1 for run, and runWord_ comes from the
        // run's sample interval.
        if (!link_.SendKeyWord(runWord_ + 2) && observer_.driveKeyFailed)
            observer_.driveKeyFailed(false);
    }
    if (runKey_) {
        runKey_ = false;
        if (!continuous && !link_.SendKeyWord(runWord_ + 1) && observer_.driveKeyFailed)
            observer_.driveKeyFailed(true);
    }
}

// Outside a run, the key word comes from the measured transaction time; the result reflects
// SendKeyWord only, since the FA11 write is not checked.
bool MonitorRun::DriveKey(CommLink& link, bool run, int avgCommTimeMs) {
    link.WriteRam(u"FA11", 0);
    return link.SendKeyWord(KeyWord(avgCommTimeMs, run ? 1 : 2));
}

// Each run mode calls this first, so Begin's reset happens before any sample is taken.
MonitorRecord MonitorRun::Started(const MonitorRunConfig& config, MonitorRecord::Kind kind) {
    Begin();
    MonitorRecord record;
    record.kind = kind;
    record.setup = config.setup;
    record.active = config.active;
    record.start = QDateTime::currentDateTime();
    return record;
}

MonitorRecord MonitorRun::RunNormal(const MonitorRunConfig& config) {
    MonitorRecord record = Started(config, MonitorRecord::Kind::Normal);
    // runWord_ must be set before Record, because DriveKeys may send a key right after the first
    // sample.
    runWord_ = RunWord(config.sampleIntervalMs);
    Record(config, record, {clock_.Milliseconds(), config.sampleIntervalMs}, 0, 0);
    return record;
}

// Samples `record.SampleCount()` to PointsPerChannel as samples `n` on of
// `grid`, timed from `originMs` after the grid's start; the grid's first
// sample is taken whatever comes.
void MonitorRun::Record(const MonitorRunConfig& config, MonitorRecord& record,
                        const SampleGrid& grid, qint64 n, qint64 originMs) {
    // x starts at the samples already held. A fresh record therefore takes pointsPerChannel + 1
    // samples (251 for 250), and a triggered record holding 51 continues at x = 51.
    for (int x = record.SampleCount(); x <= config.pointsPerChannel; ++x, ++n) {
        // The wait ends at sample n's deadline, or earlier once stop_ is set, and lets the event
        // pump run so Stop and the drive keys can be pressed meanwhile.
        if (n > 0)
            WaitPumping(clock_, pump_, grid.Due(n), [this] { return stop_; });
        if (stop_ && n > 0)
            break;
        Sample sample;
        record.elapsedMs.append(Take(config, grid, n, sample) - originMs);
        for (int slot = 0; slot < kMonitorSlots; ++slot) {
            // Every slot gets a value per sample, inactive ones 0, so each value list stays as
            // long as elapsedMs.
            record.values[slot].append(sample.value[slot]);
            if (!config.active[slot])
                continue;
            // previous_ keeps each active slot's last value for the next failed read.
            previous_[slot] = sample.value[slot];
            if (observer_.point)
                observer_.point(slot, x, record.Plotted(slot, x));
        }
        Checks(config, sample.erroneous, record);
        DriveKeys(config, false);
        if (stop_)
            break;
    }
    // Keys still pending at the end are dropped, and RequestDriveKey stops accepting new ones.
    running_ = runKey_ = stopKey_ = false;
}

MonitorRecord MonitorRun::RunContinuous(const MonitorRunConfig& config, ContinuousCsv& csv) {
    MonitorRecord record = Started(config, MonitorRecord::Kind::Continuous);
    // A decimation below 1 is taken as 1.
    record.decimation = std::max(1, config.decimation);
    runWord_ = RunWord(config.sampleSeconds * 1000.0);
    const QChar separator = ContinuousSeparator(config.decimalComma);
    const qint64 recordMs = qint64(config.recordMinutes) * 60000;
    const SampleGrid grid{clock_.Milliseconds(), config.sampleSeconds * 1000.0};
    for (qint64 n = 0;; ++n) {
        Sample sample;
        // The first sample is taken at once; each later one follows the wait at the end of the
        // loop.
        const qint64 elapsed = Take(config, grid, n, sample);
        // A sample past the record time ends the run unstored: 120 minutes at 10 s keeps the
        // samples from 0 to 7,200,000 ms, 721 when each is taken on time.
        if (elapsed > recordMs)
            break;
        record.elapsedMs.append(elapsed);
        QStringList cells;
        for (int slot = 0; slot < kMonitorSlots; ++slot) {
            const double current = sample.value[slot];
            record.values[slot].append(current);
            // The file says where a read failed; the chart holds the line.
            cells.append(ContinuousCell(
                !config.active[slot] || sample.read[slot] ? std::optional(current) : std::nullopt,
                separator));
            if (config.active[slot])
                previous_[slot] = current;
        }
        // A point is plotted once decimation samples have come together: with decimation 3,
        // samples 3, 6 and 9 give points 0, 1 and 2.
        if (record.SampleCount() % record.decimation == 0) {
            const int point = record.PointCount() - 1;
            for (int slot = 0; slot < kMonitorSlots; ++slot)
                if (config.active[slot] && observer_.point)
                    observer_.point(slot, point, record.PlottedPoint(slot, point));
        }
        Checks(config, sample.erroneous, record);
        DriveKeys(config, true);
        // The row goes out before anything can end the run.
        const qsizetype waitedBefore = csv.Waiting().size();
        csv.Append(ContinuousRow(elapsed, cells, separator));
        // rowsWaiting is told whenever rows were waiting before or are waiting now, so the count
        // dropping to 0 is reported exactly once.
        if ((waitedBefore > 0 || !csv.Waiting().isEmpty()) && observer_.rowsWaiting)
            observer_.rowsWaiting(int(csv.Waiting().size()));
        if (stop_)
            break;
        // Deadlines stay on the grid anchored at the run's start, so a slow sample does not shift
        // the later ones.
        WaitPumping(clock_, pump_, grid.Due(n + 1), [this] { return stop_; });
        if (stop_)
            break;
    }
    running_ = runKey_ = stopKey_ = false;
    return record;
}

MonitorRecord MonitorRun::RunTriggered(const MonitorRunConfig& config) {
    MonitorRecord record = Started(config, MonitorRecord::Kind::Triggered);
    runWord_ = RunWord(config.sampleIntervalMs);
    const TriggerSettings& settings = config.setup.trigger;
    // A source outside the slot range is clamped to the nearest slot.
    const int source = std::clamp(settings.source, 0, kMonitorSlots - 1);
    // held is the number of pre-trigger samples kept: delay 20 with 250 points per channel gives
    // 50.
    const int held = settings.delay * config.pointsPerChannel / 100;
    LevelTrigger trigger(settings, config.setup.Multiplier(source), config.setup.offset[source]);
    if (observer_.waiting)
        observer_.waiting(true);

    // Waiting: the newest `held` samples are kept, and the one that fires.
    const SampleGrid grid{clock_.Milliseconds(), config.sampleIntervalMs};
    QList<qint64> times;
    std::array<QList<double>, kMonitorSlots> buffer;
    qint64 n = 0;
    for (;; ++n) {
        if (n > 0)
            WaitPumping(clock_, pump_, grid.Due(n), [this] { return stop_; });
        if (stop_ && n > 0)
            break;
        Sample sample;
        times.append(Take(config, grid, n, sample));
        for (int slot = 0; slot < kMonitorSlots; ++slot) {
            buffer[slot].append(sample.value[slot]);
            if (config.active[slot])
                previous_[slot] = sample.value[slot];
        }
        Checks(config, false, record); // errors count once recording
        DriveKeys(config, false);
        // Only an answered read of an active source feeds the trigger; a failed or missed sample
        // is passed as nothing.
        const bool sourceRead = config.active[source] && sample.read[source];
        if (trigger.Test(sourceRead ? std::optional(sample.value[source]) : std::nullopt)) {
            record.triggered = true;
            record.start = QDateTime::currentDateTime();
            break;
        }
        if (stop_)
            break;
        // Trimming comes after the trigger test, so the firing sample is never dropped: with held
        // 50 the record has 50 samples before it, and with held 0 only the firing sample.
        if (times.size() > held) {
            times.removeFirst();
            for (QList<double>& b : buffer)
                b.removeFirst();
        }
    }
    // Times from the trigger, or, never triggered, from the first sample held.
    const qint64 origin = record.triggered ? times.last() : times.first();
    // Example: interval 200 ms, held 2, firing at 3000 ms on the grid; the times 2600, 2800 and
    // 3000 become -400, -200 and 0, and preTrigger is 2.
    for (qint64& t : times)
        t -= origin;
    // preTrigger is the index of the firing sample, and 0 when the trigger never fired.
    record.preTrigger = record.triggered ? int(times.size()) - 1 : 0;
    record.elapsedMs = times;
    record.values = buffer;
    if (observer_.waiting)
        observer_.waiting(false);
    // Never triggered, the held samples are the whole record and no further samples are taken.
    if (!record.triggered) {
        running_ = runKey_ = stopKey_ = false;
        return record;
    }
    if (observer_.triggered)
        observer_.triggered(record.preTrigger);
    // Recording resumes at grid index n + 1 with the trigger time as origin, so later times run on
    // from 0 at the same interval.
    Record(config, record, grid, n + 1, origin);
    return record;
}

} // namespace vdk
