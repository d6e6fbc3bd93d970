/*
 * Runs a sampling loop on a fixed time grid. The grid is anchored at the clock reading taken when
 * the run begins. Each pass reads every configured channel through the link, unless the slot was
 * already missed, and hands the sample to the callback. It then waits, pumping events, until the
 * next deadline or a stop request.
 */
#include "monitor/MonitorRecorder.h"

#include "base/Clock.h"
#include "base/EventPump.h"

#include <algorithm>
#include <cmath>

namespace vdk {

qint64 SampleDeadline(qint64 t0, double intervalMs, qint64 n) {
    // Rounding the product for each `n` keeps deadlines from accumulating error; with t0 1000,
    // interval 33.3 and n 3 the deadline is 1000 + llround(99.9) = 1100.
    return t0 + std::llround(double(n) * intervalMs);
}

MonitorRecorder::MonitorRecorder(CommLink& link, Clock& clock, EventPump& pump, const UPara& values)
    : link_(link), clock_(clock), pump_(pump), values_(values) {}

qint64 MonitorRecorder::Run(const Config& config,
                            const std::function<void(const Sample&)>& sample) {
    stop_ = false;
    const SampleGrid grid{clock_.Milliseconds(), config.intervalMs};
    qint64 n = 0;
    while (!stop_ && (config.count < 0 || n < config.count)) {
        Sample s;
        s.index = n;
        const SampleGrid::Slot slot = grid.At(n, clock_.Milliseconds());
        s.missed = slot.missed;
        s.elapsedMs = slot.elapsedMs;
        // The duration is checked before reading, so a sample whose start falls past the limit is
        // never taken.
        if (config.durationMs >= 0 && s.elapsedMs > config.durationMs)
            break;
        for (const MonitorChannel& channel : config.channels)
            s.values.append(s.missed ? std::nullopt
                                     : ReadChannel(link_, values_, channel, config.terminalLevel));
        sample(s);
        ++n;
        // Ending here skips a useless wait after the last counted sample.
        if (config.count >= 0 && n >= config.count)
            break;
        WaitPumping(clock_, pump_, grid.Due(n), [this] { return stop_; });
    }
    return n;
}

} // namespace vdk
