#include "comm/QtSerialPort.h"

#include "base/Clock.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace vdk {

namespace {
QSerialPort::Parity ParityOf(int index) {
    switch (index) {
    case 0:
        return QSerialPort::NoParity;
    case 2:
        return QSerialPort::OddParity;
    default:
        return QSerialPort::EvenParity;
    }
}

// 1.5 stop bits exist only beside 5 data bits; where the system cannot set
// them, two stop bits keep the receiver's framing safe.
QSerialPort::StopBits StopBitsOf(int index) {
    if (index == 0)
        return QSerialPort::OneStop;
#ifdef Q_OS_WIN
    if (index == 1)
        return QSerialPort::OneAndHalfStop;
#endif
    return QSerialPort::TwoStop;
}
bool IsPseudoTerminal(const QString& name) {
    return QFileInfo(name).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
}
} // namespace

QtSerialPort::QtSerialPort(Clock& clock) : clock_(clock) {}

QtSerialPort::~QtSerialPort() {
    ClosePort();
}

QStringList QtSerialPort::AvailablePorts() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append(info.systemLocation());
    ports.sort();
    return ports;
}

int QtSerialPort::OpenNetwork(const NetworkAddress& address) {
    constexpr int kConnectMs = 3000;
    socket_.connectToHost(address.host, address.port);
    if (!socket_.waitForConnected(kConnectMs)) {
        socket_.abort();
        return 1;
    }
    // Each frame goes out at once, not gathered with the next.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    device_ = &socket_;
    return 0;
}

int QtSerialPort::OpenPort(const PortSettings& s) {
    const QString name = PortDevice(s, &QtSerialPort::AvailablePorts);
    // The line settings live in the device server: the connection open to
    // it stays, where a new one might not be taken while the old one closes.
    if (device_ == &socket_ && name == networkName_ &&
        socket_.state() == QAbstractSocket::ConnectedState)
        return 0;
    ClosePort();
    if (name.isEmpty())
        return 1;
    if (const auto address = NetworkAddress::Of(name)) {
        networkName_ = name;
        return OpenNetwork(*address);
    }
    port_.setPortName(name);
    port_.setReadBufferSize(1024);
    // Open with settings every terminal takes, then apply the line settings.
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setDataBits(QSerialPort::Data8);
    if (!port_.open(QIODevice::ReadWrite)) // exclusive on every platform
        return 1;
    device_ = &port_;
    bool set = port_.setBaudRate(BaudRateOf(s.baudIndex)) &&
               port_.setDataBits(ByteSizeOf(s.byteSizeIndex) == 7 ? QSerialPort::Data7
                                                                  : QSerialPort::Data8) &&
               port_.setStopBits(StopBitsOf(s.stopBitsIndex));
    if (set && !port_.setParity(ParityOf(s.parityIndex))) {
        // A pseudo-terminal has no parity-enable flag to set; it carries the
        // bytes all the same.
        set = IsPseudoTerminal(name);
        port_.clearError();
    }
    // Refused line settings leave the port open; the next open closes it.
    return set ? 0 : 1;
}

void QtSerialPort::ClosePort() {
    if (port_.isOpen())
        port_.close();
    if (socket_.state() != QAbstractSocket::UnconnectedState) {
        socket_.disconnectFromHost();
        if (socket_.state() != QAbstractSocket::UnconnectedState)
            socket_.abort();
    }
    device_ = nullptr;
}

bool QtSerialPort::IsOpen() const {
    return device_ == &socket_ ? socket_.state() == QAbstractSocket::ConnectedState
                               : port_.isOpen();
}

QString QtSerialPort::ErrorString() const {
    return device_ == &socket_ || socket_.error() != QAbstractSocket::UnknownSocketError
               ? socket_.errorString()
               : port_.errorString();
}

void QtSerialPort::SetRts(bool on) {
    // Pseudo-terminals and network lines have no modem lines: the request
    // fails and is harmless.
    if (device_ == &port_ && !port_.setRequestToSend(on))
        port_.clearError();
}

void QtSerialPort::SendFrame(const QByteArray& frame) {
    if (!device_)
        return;
    if (device_ == &socket_) {
        // What came late is given up before the request, as the serial
        // port's input queue is purged.
        socket_.waitForReadyRead(0);
        socket_.readAll();
        socket_.write(frame);
        while (socket_.bytesToWrite() > 0 && socket_.waitForBytesWritten(1000)) {
        }
        return;
    }
    port_.clear(QSerialPort::Output);
    port_.clear(QSerialPort::Input);
    SetRts(true);
    port_.write(frame);
    while (port_.bytesToWrite() > 0 && port_.waitForBytesWritten(1000)) {
    }
#ifdef Q_OS_UNIX
    ::tcdrain(int(port_.handle())); // the last byte has left the driver
#endif
}

int QtSerialPort::WaitingCount() {
    if (!device_)
        return 0;
    device_->waitForReadyRead(0);
    return int(device_->bytesAvailable());
}

QByteArray QtSerialPort::ReadWaiting() {
    return device_ ? device_->read(kReceiveBufferSize) : QByteArray();
}

void QtSerialPort::ReleaseLine() {
    SetRts(false);
}

int QtSerialPort::WaitForBytes(int count, qint64 deadline) {
    if (!device_)
        return 0;
    while (device_->bytesAvailable() < count) {
        const qint64 left = deadline + 1 - clock_.Milliseconds();
        if (left <= 0 || !IsOpen())
            break;
        if (device_->waitForReadyRead(int(left)))
            continue;
        // A port in error (a closed pseudo-terminal, a dropped connection)
        // would return at once: stop.
        if (device_ == &socket_ ? socket_.state() != QAbstractSocket::ConnectedState
                                : port_.error() != QSerialPort::TimeoutError)
            break;
    }
    return int(device_->bytesAvailable());
}

} // namespace vdk
