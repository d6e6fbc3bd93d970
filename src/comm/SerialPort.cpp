#include "comm/SerialPort.h"

#include <array>

namespace vdk {

namespace {
constexpr std::array<int, 6> kBaudRates{1200, 2400, 4800, 9600, 19200, 38400};
constexpr qint64 kCharacterBits = 11; // start, 8 data, parity (or a second stop) and stop
constexpr int kFixedIntervalAbove = 19200;
constexpr qint64 kFixedIntervalUs = 1750;
} // namespace

QString PortDevice(const PortSettings& s, const std::function<QStringList()>& systemPorts) {
    // A typed name wins; with no name and a negative index, the name stays empty.
    if (!s.portName.isEmpty() || s.portIndex < 0)
        return s.portName;
    // An index past the system's list gives an empty name.
    return systemPorts().value(s.portIndex);
}

int BaudRateOf(int baudIndex) {
    return baudIndex >= 0 && baudIndex < int(kBaudRates.size()) ? kBaudRates[baudIndex] : 9600;
}

int ByteSizeOf(int byteSizeIndex) {
    return byteSizeIndex == 0 ? 7 : 8;
}

bool IsModbusTcpPort(const QString& portName) {
    return portName.startsWith(QLatin1String("modbus-tcp://"), Qt::CaseInsensitive);
}

std::optional<NetworkAddress> NetworkAddress::Of(const QString& portName) {
    qsizetype schemeEnd = -1;
    for (const QLatin1String scheme : {QLatin1String("tcp://"), QLatin1String("modbus-tcp://")})
        if (portName.startsWith(scheme, Qt::CaseInsensitive))
            schemeEnd = scheme.size();
    if (schemeEnd < 0)
        return std::nullopt;
    const QString rest = portName.mid(schemeEnd);
    // The last colon splits host from port; a missing colon (-1) or an empty host (0) is refused
    // below.
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = rest.mid(colon + 1).toUInt(&ok);
    if (colon <= 0 || !ok || port == 0 || port > 65535)
        return std::nullopt;
    return NetworkAddress{rest.left(colon), quint16(port)};
}

qint64 SilentIntervalUs(int baudIndex) {
    const qint64 baud = BaudRateOf(baudIndex);
    if (baud > kFixedIntervalAbove)
        return kFixedIntervalUs;
    // 3.5 characters, rounded up to the next microsecond.
    const qint64 bitsUs = 7 * kCharacterBits * 1000000 / 2;
    // At 9600 baud: 38500000 / 9600 is 4010.4, rounded up to 4011 µs; at 38400 the fixed 1750 µs
    // applies.
    return (bitsUs + baud - 1) / baud;
}

} // namespace vdk
