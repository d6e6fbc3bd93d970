#pragma once

#include "comm/SerialPort.h"

#include <QSerialPort>
#include <QStringList>
#include <QTcpSocket>

namespace vdk {

class Clock;

// The real port on Qt SerialPort, or on a TCP connection to a serial device
// server for a port named "tcp://HOST:PORT" (the server keeps the line
// settings; the frames and time-outs are the same, the network's round trip
// added). Waits block in the system's poll, never spinning; a port without
// RTS control (a pseudo-terminal, a network line) still works.
class QtSerialPort final : public SerialPort {
public:
    explicit QtSerialPort(Clock& clock);
    ~QtSerialPort() override;

    // The system's serial devices, sorted; a device typed by the user works
    // too when it is given as the port name.
    static QStringList AvailablePorts();

    int OpenPort(const PortSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override;
    void SendFrame(const QByteArray& frame) override;
    int WaitingCount() override;
    QByteArray ReadWaiting() override;
    void ReleaseLine() override;
    int WaitForBytes(int count, qint64 deadline) override;

    // The system's text for the last failure.
    QString ErrorString() const;

private:
    void SetRts(bool on);
    int OpenNetwork(const NetworkAddress& address);

    Clock& clock_;
    QSerialPort port_;
    QTcpSocket socket_;
    QIODevice* device_ = nullptr; // the open one of the two
    QString networkName_;         // the tcp:// name the socket was opened by
};

} // namespace vdk
