#pragma once

#include "base/Clock.h"
#include "sim/SimResponder.h"

#include <QString>
#include <deque>
#include <memory>
#include <vector>

class QTcpServer;

namespace vdk {

// Serves a simulated inverter on a terminal: a new pseudo-terminal, or a
// device given by path. It answers only while the line settings set on the
// terminal match its own. A Linux pseudo-terminal shows only the baud rate,
// the stop bits and odd parity (it forces 8 data bits and drops the
// parity-enable flag), so only those three are compared.
class RequestParser;

class SimServer {
public:
    SimServer(SimResponder& sim, Clock& clock);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Opens a pseudo-terminal; `path` is the device a master opens.
    bool OpenPty(QString& path, QString& error);
    // Opens a device and sets it to the simulator's line settings.
    bool OpenDevice(const QString& path, QString& error);
    // Serves the line on a TCP port instead (0: any free one, told in
    // `listening`), as a serial device server passes a line's bytes through:
    // one master at a time, a new connection taking over. The line settings
    // are the server's own; none arrive over the network.
    bool ListenTcp(quint16 port, quint16& listening, QString& error);
    // Serves until SIGTERM or SIGINT; false when the line failed.
    bool Run(QString& error);
    // The master's turnarounds seen so far, in microseconds: from the last
    // byte of each reply to the next request's first byte, as the line shows
    // them. Kept only once asked for: a long run would grow by each.
    void KeepTurnarounds() { keepTurnarounds_ = true; }
    const std::vector<qint64>& Turnarounds() const { return turnarounds_; }

    // A reply byte and the moment, in microseconds, it leaves: pacing in
    // whole milliseconds would add up to a millisecond to every exchange.
    struct Output {
        qint64 atUs;
        char byte;
    };

private:
    bool Configure(int fd, QString& error) const;
    bool LineMatches(int fd) const;
    void Accept(RequestParser& parser, std::deque<Output>& output);
    void Disconnect(RequestParser& parser, std::deque<Output>& output);

    SimResponder& sim_;
    Clock& clock_;
    int io_ = -1;      // requests in, replies out
    int control_ = -1; // the terminal whose settings the master sets; held open
                       // so the pseudo-terminal never hangs up between masters
    std::unique_ptr<QTcpServer> server_;
    bool keepTurnarounds_ = false;
    std::vector<qint64> turnarounds_;
};

} // namespace vdk
