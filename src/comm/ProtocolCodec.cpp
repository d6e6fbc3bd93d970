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

// MODBUS TCP to a gateway: the PDU of MODBUS-RTU behind the MBAP header
// (transaction, protocol 0, length, unit id = the inverter number) instead of
// the address and the CRC. The transaction is the register asked for, so a
// late answer to another register is told apart as on the serial line.
class ModbusTcpCodec final : public ProtocolCodec {
public:
    static constexpr int kHeader = 7; // MBAP: transaction, protocol, length, unit

    QString Name() const override { return QStringLiteral("modbus-tcp"); }
    QString Title() const override { return QStringLiteral("MODBUS TCP"); }
    QByteArray Encode(const Request& r) const override { return ToMbap(rtu_.Encode(r), r); }
    int ReplyLength(const Request& r) const override { return rtu_.ReplyLength(r) - 3 + kHeader; }
    bool BeginsReply(const Request& r, QByteArrayView bytes) const override {
        return Answers(r, bytes) && rtu_.BeginsReply(r, ToRtuPrefix(bytes));
    }
    bool BeginsRefusal(const Request& r, QByteArrayView bytes) const override {
        return Answers(r, bytes) && rtu_.BeginsRefusal(r, ToRtuPrefix(bytes));
    }
    int RefusalLength() const override { return rtu_.RefusalLength() - 3 + kHeader; }
    bool Check(QByteArrayView reply, int n) const override {
        // No check sum: the header must say what came.
        return n >= kHeader && n <= reply.size() && reply[2] == 0 && reply[3] == 0 &&
               Word(reply, 4) == n - 6;
    }
    LineVerdict CheckFailure() const override { return LineVerdict::ShortReply; }
    std::optional<quint32> Decode(const QByteArray& reply, const Request& r) const override {
        return rtu_.Decode(ToRtu(reply), r);
    }
    bool HoldsReply(QByteArrayView bytes) const override {
        return bytes.size() >= kHeader && bytes[2] == 0 && bytes[3] == 0 &&
               bytes.size() >= 6 + Word(bytes, 4);
    }
    bool SilenceEndsFrames() const override { return false; }
    bool ReadReplyNamesRegister() const override { return true; } // its transaction does
    int PanelTimeout(int timeoutMs) const override { return timeoutMs; }
    bool CarriesFourBytes() const override { return false; }
    QString DefaultAddress() const override { return rtu_.DefaultAddress(); }
    QString CommandName(char command) const override { return rtu_.CommandName(command); }
    qsizetype RequestLength(QByteArrayView b, qsizetype start) const override {
        return start + 6 > b.size() ? 0 : 6 + Word(b, start + 4);
    }

protected:
    int CheckBytes() const override { return 0; }

private:
    static int Word(QByteArrayView b, qsizetype at) {
        return quint8(b[at]) << 8 | quint8(b[at + 1]);
    }
    static quint16 Transaction(const Request& r) { return quint16(r.comNo.toUInt(nullptr, 16)); }
    static QByteArray ToMbap(const QByteArray& rtu, const Request& r) {
        const QByteArrayView pdu = QByteArrayView(rtu).sliced(1, rtu.size() - 3);
        QByteArray frame;
        const quint16 t = Transaction(r);
        frame.append(char(t >> 8)).append(char(t & 0xFF)).append('\0').append('\0');
        frame.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xFF));
        frame.append(rtu[0]).append(pdu);
        return frame;
    }
    // The frame as MODBUS-RTU would carry it: the unit id as the address,
    // the PDU, and a CRC that holds.
    static QByteArray ToRtu(QByteArrayView mbap) {
        QByteArray rtu = mbap.sliced(6).toByteArray();
        const quint16 crc = Crc16(rtu.constData(), rtu.size());
        return rtu.append(char(crc & 0xFF)).append(char(crc >> 8));
    }
    static QByteArrayView ToRtuPrefix(QByteArrayView mbap) {
        return mbap.size() > 6 ? mbap.sliced(6) : QByteArrayView();
    }
    // The header of an answer to `r`: its transaction, protocol 0, its unit.
    static bool Answers(const Request& r, QByteArrayView b) {
        const quint16 t = Transaction(r);
        const int n = int(b.size());
        return (n < 1 || quint8(b[0]) == t >> 8) && (n < 2 || quint8(b[1]) == (t & 0xFF)) &&
               (n < 3 || b[2] == 0) && (n < 4 || b[3] == 0);
    }

    ModbusCodec rtu_;
};

} // namespace

QByteArray ProtocolCodec::PanelData(const QByteArray& reply, int n) const {
    // The data come last, before the check.
    return reply.mid(n - CheckBytes() - kPanelBytes, kPanelBytes);
}

const ProtocolCodec& CodecOf(Protocol protocol) {
    static const InverterCodec inverter;
    static const ModbusCodec modbus;
    static const ModbusTcpCodec modbusTcp;
    switch (protocol) {
    case Protocol::Inverter:
        return inverter;
    case Protocol::Modbus:
        return modbus;
    case Protocol::ModbusTcp:
        return modbusTcp;
    }
    return inverter; // a value outside the enumeration: the settings' default
}

} // namespace vdk
