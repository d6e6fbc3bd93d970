#pragma once

#include "comm/FrameCodec.h"
#include "settings/AppPaths.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vdk {

class Catalogue;
class Clock;
class LineLog;
class SerialPort;

// Line settings an inverter answered at.
struct LineFound {
    QString portName;
    int baudIndex = 3;
    int parityIndex = 1;
    Protocol protocol = Protocol::Inverter;

    bool operator==(const LineFound&) const = default;
};

// The inverter's identity as indexes into the catalogue's lists (type-form,
// CPU version of that type-form, capacity of both).
struct Identity {
    int typeIndex = 0;
    int cpuIndex = 0;
    int capacityIndex = 0;
    bool identified = false; // false: the inverter did not say what it is
};

// The selection an identity stands for, in `language`.
InverterIdentity IdentityOf(const Identity& identity, const Catalogue& catalogue,
                            const QString& language);

// An inverter a scan of a line found: its number and what it is.
struct StationFound {
    int number = 0;
    Identity identity;
};

// Finds the port, line settings and protocol at which an inverter answers, and
// asks it what it is. Every exchange is a probe of its own: no inverter number,
// a 200 ms time-out, the MODBUS silent interval after a reply. Probes are recorded
// in `log` when one is given (the link's, so one log shows the whole line).
class Detector {
public:
    static constexpr int kProbeTimeoutMs = 200;

    Detector(SerialPort& port, Clock& clock, LineLog* log = nullptr)
        : port_(port), clock_(clock), log_(log) {}

    // The candidates that open exclusively; each is closed again at once.
    QStringList UsablePorts(const QStringList& candidates);

    // The remembered settings first (when `remembered` names a usable port),
    // then the 18 combinations on that port, then on every usable port in
    // order. Nothing when no inverter answers.
    std::optional<LineFound> Detect(const QStringList& usable,
                                    const std::optional<LineFound>& remembered);

    // Opens the found line and reads the inverter's identity codes.
    Identity Identify(const LineFound& line, const Catalogue& catalogue);

    // The inverter's own time to answer that a scan allows beside the wire.
    static constexpr int kReplyDelayMs = 25;
    // How long a scan waits for one station on `line`: a numbered read and
    // its reply twice over on the wire, and the inverter's reply delay. An
    // absent number costs this, not a whole time-out.
    static int ProbeWaitMs(const LineFound& line);
    // Asks each number of `stations` on `line` once, `probeMs` long, and
    // identifies the inverters that answer; in the order of `stations`.
    // `beforeStation` hears each number first; false ends the scan there.
    QList<StationFound> Scan(const LineFound& line, const QList<int>& stations, int probeMs,
                             const Catalogue& catalogue,
                             const std::function<bool(int)>& beforeStation = {});

    // The order in which line settings are tried: (baud, parity, protocol).
    static const QList<LineFound>& Combinations();

    // Told each line before it is probed (a window shows it and lets the user
    // in); false ends the detection there, with nothing found.
    std::function<bool(const LineFound&)> beforeProbe;
    // Whether the last Detect was ended through beforeProbe.
    bool Skipped() const { return skipped_; }

private:
    bool Open(const LineFound& line);
    bool Probe(const LineFound& line);
    std::optional<qint16> Ask(Protocol protocol, const QString& comNo, char command = 'R',
                              const QString& value = QString());
    Identity IdentifyOpen(Protocol protocol, const Catalogue& catalogue);

    SerialPort& port_;
    Clock& clock_;
    LineLog* log_;
    int baudIndex_ = 3;
    bool skipped_ = false;
    Addressing addressing_;           // of the asks: none, or a scan's station
    int timeoutMs_ = kProbeTimeoutMs; // of the asks
};

// The line as one reads it: "/dev/ttyS0: 9600 baud, even parity, inverter protocol".
QString LineText(const LineFound& line);

} // namespace vdk
