#pragma once

#include "sim/SimOptions.h"

#include <QByteArray>
#include <QByteArrayView>

namespace vdk {

// What answers on a simulated line: one inverter, or several on one
// multi-drop line. The port and the terminal server serve either.
class SimResponder {
public:
    virtual ~SimResponder() = default;
    // The line's settings, timing and faults.
    virtual const SimOptions& Options() const = 0;
    // One request frame at time `now` (milliseconds); the reply, or nothing.
    virtual QByteArray Handle(QByteArrayView frame, qint64 now) = 0;
};

} // namespace vdk
