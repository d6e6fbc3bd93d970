/*
 * Keeps the newest exchange records in a fixed-size ring together with running totals, and formats
 * records on request as single fields, one readable line, or CSV. Record numbers each record and
 * overwrites the oldest slot once the ring is full. Since starts at head_ to return the records
 * newer than a given number in order. The formatting functions are static, and each looks up
 * protocol names, command names and default addresses through CodecOf.
 */
#include "comm/LineLog.h"

#include "comm/ProtocolCodec.h"

#include <algorithm>

namespace vdk {

namespace {

// Tenths of a millisecond as seconds or milliseconds with their decimals.
QString Ticks(qint64 ticks, int perUnit, int decimals) {
    // Example: 123456 ticks with perUnit 10000 and 4 decimals give "12.3456", and 57 ticks with
    // perUnit 10 and 1 decimal give "5.7".
    return QStringLiteral("%1.%2")
        .arg(ticks / perUnit)
        .arg(ticks % perUnit, decimals, 10, QLatin1Char('0'));
}

// Gives upper-case hex with a space between bytes, for example "2F 52".
QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString Address(const LineRecord& r) {
    switch (r.addressing.mode) {
    case Addressing::Number:
        return QString::number(r.addressing.number);
    case Addressing::Broadcast:
        return QStringLiteral("broadcast");
    case Addressing::None:
        break;
    }
    // MODBUS always names a slave: the default address when no number is set.
    return CodecOf(r.protocol).DefaultAddress();
}

// A cell is quoted only when it holds a comma or a quote, and any inner quotes are doubled.
QString CsvCell(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

// A wide parameter takes 4 bytes only in a protocol whose codec carries four bytes, and otherwise
// it logs as 2.
int LineRecord::Width() const {
    if (panel)
        return kPanelBytes;
    return wide && CodecOf(protocol).CarriesFourBytes() ? 4 : 2;
}

// The value text is kept for writes only. A read's value is filled in later from its reply.
LineRecord LineRecordOf(Protocol protocol, const Request& request) {
    LineRecord r;
    r.protocol = protocol;
    r.addressing = request.addressing;
    r.command = request.command;
    r.wide = request.wide;
    r.panel = request.panel;
    r.comNo = ComNoBytes(request.comNo);
    if (request.command != 'R')
        r.valueText = request.valueText;
    return r;
}

// A capacity below 1 becomes 1, so the ring always has a slot and the modulo by capacity_ never
// divides by zero.
LineLog::LineLog(int capacity) : capacity_(size_t(std::max(1, capacity))) {}

// A refused exchange counts as an exchange and as a failure, but stays out of the round-trip
// totals because nothing was sent.
void LineLog::Record(LineRecord record) {
    if (!recording_)
        return;
    record.sequence = next_++;
    ++exchanges_;
    failures_ += record.Failed();
    if (record.verdict != LineVerdict::Refused) {
        ++sent_;
        roundTripSum_ += record.roundTrip;
        worstRoundTrip_ = std::max<qint64>(worstRoundTrip_, record.roundTrip);
    }
    const LineRecord* kept;
    // The ring grows until it reaches capacity. After that each record overwrites slot head_, and
    // head_ moves on, so it always points at the oldest record. The listener receives the stored
    // copy.
    if (ring_.size() < capacity_) {
        ring_.push_back(std::move(record));
        kept = &ring_.back();
    } else {
        ring_[head_] = std::move(record);
        kept = &ring_[head_];
        head_ = (head_ + 1) % capacity_;
    }
    if (listener_)
        listener_(*kept);
}

// next_ is left alone, so sequence numbers go on after a Clear.
void LineLog::Clear() {
    ring_.clear();
    head_ = 0;
    exchanges_ = failures_ = sent_ = 0;
    roundTripSum_ = worstRoundTrip_ = 0;
}

// Example: with capacity 3 and records 1 to 5 made, the ring holds 3, 4 and 5, and oldest is 6 - 3
// = 3. Since(3) starts at offset 1 and returns 4 and 5, while Since(1) lies below oldest and
// returns all three. Before the ring fills, head_ is 0, so the same indexing holds.
QList<LineRecord> LineLog::Since(quint64 sequence) const {
    const quint64 oldest = next_ - ring_.size();
    const size_t first = sequence >= oldest ? size_t(sequence - oldest + 1) : 0;
    QList<LineRecord> records;
    if (first >= ring_.size())
        return records;
    records.reserve(qsizetype(ring_.size() - first));
    for (size_t i = first; i < ring_.size(); ++i)
        records.append(ring_[(head_ + i) % ring_.size()]);
    return records;
}

LineLog::Counts LineLog::Count() const {
    // The mean uses integer division over the exchanges that were sent, and it is 0 when none
    // were.
    return {exchanges_, failures_, sent_ ? roundTripSum_ / qint64(sent_) : 0, worstRoundTrip_};
}

QString LineLog::VerdictText(LineVerdict verdict, quint8 exceptionCode) {
    switch (verdict) {
    case LineVerdict::Answered:
        return QStringLiteral("answered");
    case LineVerdict::NoReply:
        return QStringLiteral("no reply");
    case LineVerdict::ShortReply:
        return QStringLiteral("short reply");
    case LineVerdict::ChecksumFailure:
        return QStringLiteral("checksum failure");
    case LineVerdict::CrcFailure:
        return QStringLiteral("CRC failure");
    case LineVerdict::Exception:
        // The exception code is shown as two lower-case hex digits, for example "exception 02".
        return QStringLiteral("exception %1").arg(exceptionCode, 2, 16, QLatin1Char('0'));
    case LineVerdict::Ambiguous:
        return QStringLiteral("ambiguous reply");
    case LineVerdict::Refused:
        return QStringLiteral("refused, does not fit");
    case LineVerdict::NotItsAnswer:
        return QStringLiteral("not its answer");
    case LineVerdict::Backlog:
        return QStringLiteral("backlog, passed over");
    }
    return QString();
}

namespace {

// A key word (FA11) reads as its two bytes: the cycle and the key's code.
QString KeyWordText(const LineRecord& r) {
    // Only a write to FA11 whose value text is a non-negative decimal is reformatted, for example
    // "4353" becomes "0x1101". Any other text is returned unchanged.
    constexpr quint16 kKeyWord = 0xFA11;
    bool number = false;
    const int word = r.valueText.toInt(&number);
    return r.comNo == kKeyWord && number && word >= 0
               ? QStringLiteral("0x") +
                     QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper()
               : r.valueText;
}

} // namespace

// Time is given in seconds with four decimals and round trip in milliseconds with one. A read
// shows its value only when it was answered and was not a panel read.
QString LineLog::Field(const LineRecord& r, Column column) {
    const ProtocolCodec& codec = CodecOf(r.protocol);
    switch (column) {
    case Time:
        return Ticks(r.time, 10000, 4);
    case ProtocolColumn:
        return codec.Name();
    case Address:
        return vdk::Address(r);
    case Command:
        return codec.CommandName(r.command);
    case ComNo:
        return QStringLiteral("%1").arg(r.comNo, 4, 16, QLatin1Char('0')).toUpper();
    case Value:
        if (r.command != 'R')
            return KeyWordText(r);
        return r.verdict == LineVerdict::Answered && !r.panel ? QString::number(r.value)
                                                              : QString();
    case Width:
        return QString::number(r.Width());
    case Verdict:
        return VerdictText(r.verdict, r.exceptionCode);
    case RoundTrip:
        return r.verdict == LineVerdict::Refused ? QString() : Ticks(r.roundTrip, 10, 1);
    case RequestBytes:
        return Hex(r.request);
    case ReplyBytes:
        return Hex(r.reply);
    case ColumnCount:
        break;
    }
    return QString();
}

// The names are indexed by Column, so their order has to follow the enum.
QString LineLog::ColumnName(Column column) {
    static const char* const names[ColumnCount] = {
        "time s", "protocol", "address",       "command", "com. no.", "value",
        "width",  "verdict",  "round trip ms", "request", "reply"};
    return QString::fromLatin1(names[column]);
}

// Empty fields become "-" so that the double-space separators still show every column.
QString LineLog::Text(const LineRecord& record) {
    QStringList fields;
    for (int c = 0; c < ColumnCount; ++c)
        fields.append(Field(record, Column(c)));
    // Units and directions marked, so a line reads without its header.
    if (!fields[RoundTrip].isEmpty())
        fields[RoundTrip] += QStringLiteral(" ms");
    for (QString& field : fields)
        if (field.isEmpty())
            field = QStringLiteral("-");
    fields[RequestBytes].prepend(QStringLiteral("> "));
    fields[ReplyBytes].prepend(QStringLiteral("< "));
    return fields.join(QStringLiteral("  "));
}

// The header row and the data rows share one lambda, so the two always have the same columns. Each
// row is UTF-8 and ends in CR LF.
QByteArray LineLog::Csv(const QList<LineRecord>& records) {
    const auto row = [](const auto& cell) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells.append(CsvCell(cell(Column(c))));
        return cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
    };
    QByteArray csv = row([](Column c) { return ColumnName(c); });
    for (const LineRecord& r : records)
        csv += row([&r](Column c) { return Field(r, c); });
    return csv;
}

} // namespace vdk
