#include "comm/ProtocolCodec.h"

namespace vdk {

namespace {

// The maker's binary protocol: "/", the inverter number when one is set, "L"
// for a four-byte parameter, the command, the number, the value, a byte sum.
class InverterCodec final : public ProtocolCodec {
public:
    QString Name() const override { return QStringLiteral("inverter"); }
    QString Title() const override { return QStringLiteral("inverter protocol"); }
    QByteArray Encode(const Request& r) const override { return EncodeInverterRequest(r); }
    int ReplyLength(const Request& r) const override { return InverterReplyLength(r); }
    bool BeginsReply(const Request& r, QByteArrayView bytes) const override {
        return BeginsInverterReply(r, bytes);
    }
    bool BeginsRefusal(const Request&, QByteArrayView) const override { return false; }
    int RefusalLength() const override { return 0; }
    bool Check(QByteArrayView reply, int n) const override {
        return n >= 0 && n <= reply.size() && SumHolds(reply.first(n));
    }
    LineVerdict CheckFailure() const override { return LineVerdict::ChecksumFailure; }
    std::optional<quint32> Decode(const QByteArray& reply, const Request& r) const override {
        return DecodeInverterReply(reply, r);
    }
    bool HoldsReply(QByteArrayView bytes) const override { return HoldsInverterReply(bytes); }
    bool SilenceEndsFrames() const override { return false; }
    bool ReadReplyNamesRegister() const override { return true; }
    // The inverter assembles its panel block before it answers.
    int PanelTimeout(int timeoutMs) const override { return 2 * timeoutMs; }
    bool CarriesFourBytes() const override { return true; }
    QString DefaultAddress() const override { return QString(); }
    QString CommandName(char command) const override { return QString(QLatin1Char(command)); }

    qsizetype RequestLength(QByteArrayView b, qsizetype start) const override {
        if (b[start] != '/')
            return -1;
        qsizetype i = start + 1;
        if (i < b.size() && b[i] != 'L' && !IsRequestCommand(b[i]))
            ++i; // the inverter number
        bool wide = false;
        if (i < b.size() && b[i] == 'L') {
            wide = true;
            ++i;
        }
        if (i >= b.size())
            return 0;
        if (!IsRequestCommand(b[i]))
            return -1;
        const qsizetype data = b[i] == 'R' ? 0 : (wide ? 4 : 2);
        return i + 1 - start + 2 + data + 1;
    }

protected:
    int CheckBytes() const override { return 1; }
};

// MODBUS-RTU: functions 03 and 06 on one 16-bit register per parameter.
class ModbusCodec final : public ProtocolCodec {
public:
    QString Name() const override { return QStringLiteral("modbus"); }
    QString Title() const override { return QStringLiteral("MODBUS-RTU"); }
    QByteArray Encode(const Request& r) const override { return EncodeModbusRequest(r); }
    int ReplyLength(const Request& r) const override { return ModbusReplyLength(r); }
    bool BeginsReply(const Request& r, QByteArrayView bytes) const override {
        return BeginsModbusReply(r, bytes);
    }
    bool BeginsRefusal(const Request& r, QByteArrayView bytes) const override {
        return BeginsModbusException(r, bytes);
    }
    int RefusalLength() const override { return kModbusExceptionLength; }
    bool Check(QByteArrayView reply, int n) const override {
        return n >= 0 && n <= reply.size() && CrcHolds(reply.first(n));
    }
    LineVerdict CheckFailure() const override { return LineVerdict::CrcFailure; }
    std::optional<quint32> Decode(const QByteArray& reply, const Request&) const override {
        bool error = false;
        const quint32 value = DecodeModbusReply(reply, error);
        return error ? std::nullopt : std::optional(value);
    }
    bool HoldsReply(QByteArrayView bytes) const override { return HoldsModbusReply(bytes); }
    bool SilenceEndsFrames() const override { return true; }
    bool ReadReplyNamesRegister() const override { return false; }
    int PanelTimeout(int timeoutMs) const override { return timeoutMs; }
    bool CarriesFourBytes() const override { return false; }
    // The address a request without an inverter number goes to.
    QString DefaultAddress() const override { return QString::number(kModbusDefaultAddress); }
    QString CommandName(char command) const override {
        return QStringLiteral("%1").arg(ModbusFunction(command), 2, 16, QLatin1Char('0'));
    }

    qsizetype RequestLength(QByteArrayView b, qsizetype start) const override {
        if (start + 1 >= b.size())
            return 0;
        switch (quint8(b[start + 1])) {
        case 0x01: // the requests of the fixed-size functions are all 8 bytes long
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
            return 8;
        case 0x0F: // ... and the multiple writes say how many data bytes follow
        case 0x10:
            return start + 6 < b.size() ? 9 + quint8(b[start + 6]) : 0;
        default:
            return -1;
        }
    }

protected:
    int CheckBytes() const override { return 2; }
};

} // namespace

QByteArray ProtocolCodec::PanelData(const QByteArray& reply, int n) const {
    // The data come last, before the check.
    return reply.mid(n - CheckBytes() - kPanelBytes, kPanelBytes);
}

const ProtocolCodec& CodecOf(Protocol protocol) {
    static const InverterCodec inverter;
    static const ModbusCodec modbus;
    switch (protocol) {
    case Protocol::Inverter:
        return inverter;
    case Protocol::Modbus:
        return modbus;
    }
    return inverter; // a value outside the enumeration: the settings' default
}

} // namespace vdk
