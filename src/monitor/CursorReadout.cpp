/*
 * Reads two cursors on a record: each plotted point is clamped into the record and mapped to its
 * sample, and per active slot the values at both samples and the least, greatest and mean over the
 * samples between them are gathered.
 */
#include "monitor/CursorReadout.h"

#include <algorithm>

namespace vdk {

std::optional<CursorReadout> ReadCursors(const MonitorRecord& record, int pointA, int pointB) {
    if (record.PointCount() == 0)
        return std::nullopt;
    const auto sample = [&](int point) {
        return record.SampleOfPoint(std::clamp(point, 0, record.PointCount() - 1));
    };
    CursorReadout r;
    r.sampleA = sample(pointA);
    r.sampleB = sample(pointB);
    r.secondsA = record.elapsedMs[r.sampleA] / 1000.0;
    r.secondsB = record.elapsedMs[r.sampleB] / 1000.0;
    // Ordered so the span is the same whichever cursor lies to the left.
    const int first = std::min(r.sampleA, r.sampleB);
    const int last = std::max(r.sampleA, r.sampleB);
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        if (!record.active[slot])
            continue;
        const QList<double>& v = record.values[slot];
        CursorChannel c{slot, v[r.sampleA], v[r.sampleB], v[first], v[first], 0};
        double sum = 0;
        for (int x = first; x <= last; ++x) {
            c.min = std::min(c.min, v[x]);
            c.max = std::max(c.max, v[x]);
            sum += v[x];
        }
        // Both ends count: samples 3 to 5 average three values.
        c.mean = sum / (last - first + 1);
        r.channels.append(c);
    }
    return r;
}

} // namespace vdk
