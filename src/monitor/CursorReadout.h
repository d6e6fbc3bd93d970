#pragma once

#include "monitor/MonitorRun.h"

#include <QList>
#include <QStringList>

namespace vdk {

// What two cursors on a record read: at each, its sample's time on the
// record's time line; per recorded channel the values there (as sampled)
// and, over the samples from one cursor to the other, the least, the
// greatest and the mean.
struct CursorChannel {
    int slot = 0;
    double a = 0, b = 0;
    double min = 0, max = 0, mean = 0;
};
struct CursorReadout {
    int sampleA = 0, sampleB = 0;
    double secondsA = 0, secondsB = 0;
    QList<CursorChannel> channels;
};

// A row of the readout as shown: the slot it reads (-1: the times) and its
// cells.
struct CursorRow {
    int slot = -1;
    QStringList cells;
};

// The cursors at plotted points `pointA` and `pointB` (in either order),
// each kept inside the record; nothing for an empty record.
std::optional<CursorReadout> ReadCursors(const MonitorRecord& record, int pointA, int pointB);

} // namespace vdk
