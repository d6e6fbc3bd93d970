/*
 * Builds and checks the frames of two serial protocols: the inverter protocol, which starts with a
 * '/' header and ends with an 8-bit byte sum, and MODBUS-RTU, which ends with a CRC-16 sent low
 * byte first. The encoders turn a Request into bytes, and the length functions say how many reply
 * bytes to wait for. The Begins functions let a reader throw away bytes that cannot start this
 * request's reply, while the Holds functions search a buffer, at any offset, for any whole frame.
 * The decoders read the value word at a fixed offset, and any byte past the end of the reply reads
 * as 0 through At.
 */
#include "comm/FrameCodec.h"

#include <QList>
#include <algorithm>
#include <limits>
#include <span>

namespace vdk {

namespace {

// Any character that is not a hexadecimal digit counts as 0, so a malformed communication number
// still encodes instead of failing.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return 0;
}

// Words go high byte first, as both protocols carry them.
void AppendWord(QByteArray& frame, quint16 word) {
    frame.append(char(word >> 8));
    frame.append(char(word & 0xFF));
}

// A byte past the end reads as 0, so a decoder handed a short reply never indexes outside it.
quint8 At(const QByteArray& bytes, int index) {
    return index < bytes.size() ? quint8(bytes[index]) : 0;
}

bool HasAddressByte(const Request& r) {
    return r.addressing.mode != Addressing::None;
}

} // namespace

// Capping the value at kHighest + 1 keeps value * 10 far from qint64 overflow on long digit
// strings, and the final clamp moves it to the range edge. Example: "-5000000000" stops growing at
// 4294967296, is negated to -4294967296 and is then clamped to -2147483648.
qint64 ValueFromText(QStringView text) {
    constexpr qint64 kLowest = std::numeric_limits<qint32>::min();
    constexpr qint64 kHighest = std::numeric_limits<quint32>::max();
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i].unicode() - u'0'), kHighest + 1); // stop growing
    return std::clamp(negative ? -value : value, kLowest, kHighest);
}

// Only the first four characters count, and a shorter text is padded with zero nibbles at its end,
// so "FA" gives 0xFA00.
quint16 ComNoBytes(QStringView comNo) {
    quint16 word = 0;
    for (qsizetype i = 0; i < 4; ++i)
        word = quint16(word << 4 | (i < comNo.size() ? HexDigit(comNo[i]) : 0));
    return word;
}

bool IsFc10(QStringView comNo) {
    return comNo.compare(u"FC10", Qt::CaseInsensitive) == 0;
}

// A bitwise, reflected computation with no lookup table, shifting right eight times per byte.
quint16 Crc16(const char* data, qsizetype size) {
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

quint8 ByteSum(const char* data, qsizetype size) {
    quint8 sum = 0;
    for (qsizetype i = 0; i < size; ++i)
        sum = quint8(sum + quint8(data[i]));
    return sum;
}

// The layout is '/', an optional address byte (the number, or 0xFF for a broadcast), 'L' for a
// wide parameter, the command, two communication-number bytes, for writes a 2- or 4-byte value,
// and last the sum of every earlier byte, '/' included.
QByteArray EncodeInverterRequest(const Request& r) {
    QByteArray frame;
    frame.append('/');
    if (r.addressing.mode == Addressing::Number)
        frame.append(char(r.addressing.number));
    else if (r.addressing.mode == Addressing::Broadcast)
        frame.append(char(0xFF));
    if (r.wide)
        frame.append('L');
    frame.append(r.command);
    AppendWord(frame, ComNoBytes(r.comNo));
    if (r.command != 'R') {
        // Casting through quint64 keeps the low 32 bits of a negative value, so -1 goes out as
        // 0xFFFFFFFF, or as 0xFFFF when the parameter is narrow.
        const quint32 value = quint32(quint64(ValueFromText(r.valueText)));
        if (r.wide)
            AppendWord(frame, quint16(value >> 16));
        AppendWord(frame, quint16(value));
    }
    frame.append(char(ByteSum(frame.constData(), frame.size())));
    return frame;
}

// Example: a narrow read with a number byte is '/', the number, 'R', two com bytes, two value
// bytes and the sum, which gives 7 + 1 = 8. A wide reply without a number is '/', 'L', the
// command, two com bytes, four value bytes and the sum, which gives 10.
int InverterReplyLength(const Request& r) {
    if (r.panel)
        return 5 + kPanelBytes + (HasAddressByte(r) ? 1 : 0);
    if (r.command == 'R' && IsFc10(r.comNo))
        return 15; // the panel block; waited for with or without a number byte
    return (r.wide ? 10 : 7) + (HasAddressByte(r) ? 1 : 0);
}

// A negative n or an n beyond the reply fails: first(0) leaves nothing for SumHolds to check.
bool CheckInverterReply(const QByteArray& reply, int n) {
    return n <= reply.size() && SumHolds(QByteArrayView(reply).first(std::max(n, 0)));
}

quint32 DecodeInverterReply(const QByteArray& reply, const Request& r) {
    // The value follows '/', the optional number byte, the optional 'L', the command and the two
    // com bytes, so it sits at index 4 in a plain narrow reply.
    int i = 1 + (HasAddressByte(r) ? 1 : 0) + (r.wide ? 1 : 0) + 3;
    if (r.wide)
        return quint32(At(reply, i)) << 24 | quint32(At(reply, i + 1)) << 16 |
               quint32(At(reply, i + 2)) << 8 | At(reply, i + 3);
    return quint32(At(reply, i)) << 8 | At(reply, i + 1);
}

namespace {

// The bytes a reply holds at its start, known before it comes; -1 where any
// byte may stand.
QList<int> InverterReplyHead(const Request& r) {
    // The reply to a broadcast may come from any number, so that position holds -1, which matches
    // any byte.
    const quint16 number = ComNoBytes(r.comNo);
    QList<int> head{'/'};
    if (r.addressing.mode == Addressing::Number)
        head.append(r.addressing.number);
    else if (r.addressing.mode == Addressing::Broadcast)
        head.append(-1);
    if (r.wide)
        head.append('L');
    head << quint8(r.command) << (number >> 8) << (number & 0xFF);
    return head;
}

// For a read, the third byte is the byte count: 2, or kPanelBytes for the panel block. For a
// write, the echo repeats the register address.
QList<int> ModbusReplyHead(const Request& r) {
    const quint16 number = ComNoBytes(r.comNo);
    // Standard slaves answer with their own address; the default address
    // and a broadcast say nothing about who answers.
    QList<int> head{r.addressing.mode == Addressing::Number ? r.addressing.number : -1};
    if (r.command == 'R')
        head << 0x03 << (r.panel ? kPanelBytes : 0x02);
    else
        head << 0x06 << (number >> 8) << (number & 0xFF);
    return head;
}

// Only the bytes received so far are compared, so a partial buffer that agrees up to its end still
// counts as a beginning, and an empty buffer always does.
bool Begins(const QList<int>& head, QByteArrayView bytes) {
    for (qsizetype i = 0; i < head.size() && i < bytes.size(); ++i)
        if (head[i] >= 0 && head[i] != quint8(bytes[i]))
            return false;
    return true;
}

// The lengths a reply can have: read and write replies of 2- and 4-byte
// parameters and the panel block, each with or without the number byte; in
// MODBUS an exception, a read, a write echo and the panel block.
constexpr int kInverterLengths[] = {7, 8, 10, 11, 15, 16};
constexpr int kModbusLengths[] = {kModbusExceptionLength, 7, 8, 5 + kPanelBytes};

bool IsInverterReplyCommand(quint8 byte) {
    return IsRequestCommand(char(byte)) || byte == 'L';
}

// Callers pass at least seven bytes, so f[2] and back() exist. Counting 'L' as a command byte lets
// a wide frame pass whether or not a number byte comes before it.
bool IsInverterFrame(QByteArrayView f) {
    if (f[0] != '/' ||
        !(IsInverterReplyCommand(quint8(f[1])) || IsInverterReplyCommand(quint8(f[2]))))
        return false;
    return ByteSum(f.data(), f.size() - 1) == quint8(f.back());
}

// The high bit is masked off so that exception replies (0x83, 0x86) are recognised as frames too.
bool IsModbusFrame(QByteArrayView f) {
    const quint8 function = quint8(f[1]) & 0x7F;
    return (function == 0x03 || function == 0x06) && CrcHolds(f);
}

// Every start offset is tried with every candidate length, so a frame is still found when noise
// comes before it or more bytes follow it.
bool HoldsFrame(QByteArrayView bytes, std::span<const int> lengths,
                bool (*isFrame)(QByteArrayView)) {
    for (qsizetype start = 0; start < bytes.size(); ++start)
        for (int n : lengths)
            if (bytes.size() - start >= n && isFrame(bytes.sliced(start, n)))
                return true;
    return false;
}

} // namespace

bool BeginsInverterReply(const Request& request, QByteArrayView bytes) {
    return Begins(InverterReplyHead(request), bytes);
}

bool BeginsModbusReply(const Request& request, QByteArrayView bytes) {
    return Begins(ModbusReplyHead(request), bytes);
}

// This returns true while only the address byte has arrived. From the second byte on, it needs the
// function with bit 7 set, for example 0x83 for a read.
bool BeginsModbusException(const Request& request, QByteArrayView bytes) {
    const QList<int> head = ModbusReplyHead(request);
    if (bytes.isEmpty() || (head[0] >= 0 && head[0] != quint8(bytes[0])))
        return false;
    return bytes.size() < 2 || quint8(bytes[1]) == (head[1] | 0x80);
}

bool HoldsInverterReply(QByteArrayView bytes) {
    return HoldsFrame(bytes, kInverterLengths, IsInverterFrame);
}

bool HoldsModbusReply(QByteArrayView bytes) {
    return HoldsFrame(bytes, kModbusLengths, IsModbusFrame);
}

// Fewer than three bytes cannot hold a data byte as well as the two CRC bytes.
bool CrcHolds(QByteArrayView frame) {
    const qsizetype n = frame.size();
    if (n < 3)
        return false;
    const quint16 crc = Crc16(frame.data(), n - 2);
    return quint8(frame[n - 2]) == (crc & 0xFF) && quint8(frame[n - 1]) == (crc >> 8);
}

bool SumHolds(QByteArrayView frame) {
    const qsizetype n = frame.size();
    return n >= 1 && ByteSum(frame.data(), n - 1) == quint8(frame[n - 1]);
}

// A request with no number goes to the default address, and a broadcast goes to address 0.
QByteArray EncodeModbusRequest(const Request& r) {
    QByteArray frame;
    switch (r.addressing.mode) {
    case Addressing::Number:
        frame.append(char(r.addressing.number));
        break;
    case Addressing::Broadcast:
        frame.append(char(0));
        break;
    case Addressing::None:
        frame.append(char(kModbusDefaultAddress));
        break;
    }
    frame.append(char(ModbusFunction(r.command)));
    AppendWord(frame, ComNoBytes(r.comNo));
    // A panel read asks for five registers and a plain read for one. A write puts the value's low
    // 16 bits where the register count would stand.
    const quint16 registers = r.panel ? kPanelBytes / 2 : 1;
    AppendWord(frame, r.command == 'R' ? registers : quint16(quint64(ValueFromText(r.valueText))));
    const quint16 crc = Crc16(frame.constData(), frame.size());
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

// A read reply is the address, 03, the count, two data bytes and two CRC bytes, which makes 7. A
// write echo is the address, 06, the register, the value and the CRC, which makes 8. A panel reply
// is 5 + 10.
int ModbusReplyLength(const Request& r) {
    if (r.panel)
        return 5 + kPanelBytes;
    return r.command == 'R' ? 7 : 8;
}

bool CheckModbusReply(const QByteArray& reply, int n) {
    return n >= 0 && n <= reply.size() && CrcHolds(QByteArrayView(reply).first(n));
}

// Exception replies, with the function's high bit set, fall to default. The function only ever
// sets `error` and never clears it, so the caller has to start it at false.
quint32 DecodeModbusReply(const QByteArray& reply, bool& error) {
    switch (At(reply, 1)) {
    case 0x03:
        return quint32(At(reply, 3)) << 8 | At(reply, 4);
    case 0x06:
        return quint32(At(reply, 4)) << 8 | At(reply, 5);
    default:
        error = true;
        return 0;
    }
}

} // namespace vdk
