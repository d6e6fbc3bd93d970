/*
 * Reads and writes the [Comms] section of an ini file as a CommSettings, and checks the setup
 * dialog's number and list fields. Loading checks each list index against its list's length,
 * clamps ID and Delay, and drops "Set number" when "Broadcast" is on, then lets the port name
 * settle the protocol. Saving writes MODBUS in place of MODBUS TCP, so on the next load the port
 * name alone brings TCP back.
 */
#include "comm/CommSettings.h"

#include "settings/IniFile.h"

#include <cmath>

namespace vdk {

namespace {
const QString kComms = QStringLiteral("Comms");

// A list index from the settings; one outside the list takes the default.
int ReadIndex(const IniFile& ini, const char* key, int def, int count) {
    const int value = ini.ReadInteger(kComms, QLatin1String(key), def);
    return value >= 0 && value < count ? value : def;
}
} // namespace

// Broadcast is tested first, so it wins even when appendNo is also set; with both off the request
// gets a default-constructed Addressing.
Addressing CommSettings::Address() const {
    if (douhou)
        return {Addressing::Broadcast, 0};
    if (appendNo)
        return {Addressing::Number, id};
    return {};
}

CommSettings LoadCommSettings(const IniFile& ini) {
    CommSettings c;
    // The key must match the one SaveCommSettings writes, spelling included.
    c.protocol = Protocol(ReadIndex(ini, "Prtocol", 0, int(std::size(kProtocols))));
    // A negative port index becomes 0; no upper bound is applied here.
    c.port.portIndex = std::max(0, ini.ReadInteger(kComms, QStringLiteral("Commport"), 0));
    c.port.portName = ini.ReadString(kComms, QStringLiteral("CommportName"), QString());
    c.port.baudIndex = ReadIndex(ini, "Baudrate", 3, 6);
    c.port.parityIndex = ReadIndex(ini, "Parity", 1, 3);
    c.port.stopBitsIndex = ReadIndex(ini, "Stopbits", 0, 3);
    c.port.byteSizeIndex = ReadIndex(ini, "Bytesize", 1, 2);
    c.id = ini.ReadIntegerClamped(kComms, QStringLiteral("ID"), 0, 0, CommSettings::kMaxId);
    c.douhou = ini.ReadBool(kComms, QStringLiteral("Douhou"), false);
    c.appendNo = !c.douhou && ini.ReadBool(kComms, QStringLiteral("AppendNo"), false);
    c.delay = ini.ReadIntegerClamped(kComms, QStringLiteral("Delay"), 200, CommSettings::kMinDelay,
                                     CommSettings::kMaxDelay);
    // This runs last, so a modbus-tcp port name overrides the stored protocol, and a stored MODBUS
    // TCP without such a name falls back to MODBUS.
    c.FollowPortName();
    return c;
}

void CommSettings::FollowPortName() {
    const bool gateway = IsModbusTcpPort(port.portName);
    if (gateway)
        protocol = Protocol::ModbusTcp;
    else if (protocol == Protocol::ModbusTcp)
        protocol = Protocol::Modbus;
}

bool SaveCommSettings(IniFile& ini, const CommSettings& c) {
    // The file keeps a serial protocol; MODBUS TCP comes back with the port's name.
    const Protocol serial = c.protocol == Protocol::ModbusTcp ? Protocol::Modbus : c.protocol;
    const std::pair<const char*, int> values[] = {{"Prtocol", int(serial)},
                                                  {"Commport", c.port.portIndex},
                                                  {"Baudrate", c.port.baudIndex},
                                                  {"Parity", c.port.parityIndex},
                                                  {"Stopbits", c.port.stopBitsIndex},
                                                  {"Bytesize", c.port.byteSizeIndex},
                                                  {"ID", c.id},
                                                  {"AppendNo", c.appendNo ? 1 : 0},
                                                  {"Douhou", c.douhou ? 1 : 0},
                                                  {"Delay", c.delay}};
    // Stops at the first write that fails and returns false, leaving the keys after it unwritten.
    for (const auto& [key, value] : values)
        if (!ini.WriteInteger(kComms, QLatin1String(key), value))
            return false;
    return ini.WriteString(kComms, QStringLiteral("CommportName"), c.port.portName);
}

// Truncation is toward zero, and the clamped limit is returned as the value: with low 1 and high
// 10, "12.9" gives OutOfRange with 10, "-3.7" truncates to -3, and "7.9" gives Ok with 7.
FieldCheck CheckNumberField(const QString& text, int low, int high) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return {FieldCheck::NotANumber, 0};
    const double truncated = std::trunc(number);
    if (truncated < low)
        return {FieldCheck::OutOfRange, low};
    if (truncated > high)
        return {FieldCheck::OutOfRange, high};
    return {FieldCheck::Ok, int(truncated)};
}

// Returns the first match, so of duplicate items only the lower index is ever returned; blank text
// never matches, even a blank item.
std::optional<int> CheckListField(const QString& text, const QStringList& items) {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

} // namespace vdk
