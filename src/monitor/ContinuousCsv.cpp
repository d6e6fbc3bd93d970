/*
 * Writes the CSV of a continuous run row by row and builds its header, rows and cells. Start turns
 * the header lines into CRLF-ended UTF-8 bytes and writes them into a fresh file, or, when a file
 * of that path exists, holds them back. Append joins every waiting row with the new one and either
 * replaces the old file at once with header and rows, or appends the rows. Only a write that
 * succeeds clears the waiting rows and the hold, so a failed row is retried with the next one.
 */
#include "monitor/ContinuousCsv.h"

#include "settings/FileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace vdk {

namespace {
const QByteArray kEol = QByteArrayLiteral("\r\n");
} // namespace

// A write that fails part way is taken back, so a row is on disk whole or
// not at all, and its retry does not leave half a line before it.
bool ContinuousCsv::Write(const QByteArray& bytes, bool append) {
    QFile file(path_);
    // Unbuffered: nothing of a failed write is left to go out at closing.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                     (append ? QIODevice::Append : QIODevice::Truncate);
    if (!file.open(mode)) {
        error_ = file.errorString();
        return false;
    }
    // With Truncate the file is already empty here; with Append this is the length a failed write
    // is cut back to.
    const qint64 before = file.size();
    qint64 done = 0;
    while (done < bytes.size()) { // a short write is followed by the one that says why
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        // A write that takes nothing or fails ends the loop, so the count falls short and the
        // failure path below runs.
        if (n <= 0)
            break;
        done += n;
    }
    // Closing is part of the write: only a full count and no error after close count as done.
    if (done == bytes.size()) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    error_ = file.errorString();
    file.resize(before);
    return false;
}

bool ContinuousCsv::Start(const QStringList& header) {
    waiting_.clear();
    // Each header line ends in CRLF, the last one too, so the first row starts on its own line.
    header_ = (header.join(QLatin1String(kEol)) + QLatin1String(kEol)).toUtf8();
    // An existing file is not touched here: the header waits for the first row and Start reports
    // success without writing.
    keepingOld_ = QFileInfo::exists(path_);
    return keepingOld_ || Write(header_, false);
}

bool ContinuousCsv::Append(const QString& row) {
    waiting_.append(row);
    // All waiting rows go out in one write, oldest first: with row A waiting, appending B sends A,
    // CRLF, B, CRLF.
    const QByteArray rows = (waiting_.join(QLatin1String(kEol)) + QLatin1String(kEol)).toUtf8();
    // While the old file is kept, header and rows replace it as a whole, so its content stays
    // until the new file has its first row; after that, rows are appended.
    if (keepingOld_ ? !WriteFileAtomically(path_, header_ + rows, &error_) : !Write(rows, true))
        return false;
    // Cleared only after success; on failure both stay, so the next call sends the same bytes
    // again.
    keepingOld_ = false;
    waiting_.clear();
    return true;
}

QByteArray ContinuousCsv::Unwritten() const {
    return header_ + (waiting_.join(QLatin1String(kEol)) + QLatin1String(kEol)).toUtf8();
}

QString StartText(const QDateTime& start) {
    return start.isValid() ? start.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                           : QStringLiteral("-");
}

QStringList ContinuousHeader(const QString& inverter, const QDateTime& start,
                             const QString& recordMinutes, const QString& sampleSeconds,
                             const QString& timeLabel, const QStringList& itemHeadings,
                             QChar separator) {
    QStringList names{timeLabel};
    QStringList channels{QStringLiteral(" ")};
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        const QString name = itemHeadings.value(slot);
        names.append(name.isEmpty() ? QStringLiteral("-") : name);
        channels.append(QStringLiteral("(CH%1)").arg(slot + 1));
    }
    return {inverter,
            StartText(start),
            recordMinutes + QStringLiteral("(min)"),
            sampleSeconds + QStringLiteral("(s/point)"),
            names.join(separator),
            channels.join(separator)};
}

QString ContinuousRow(qint64 elapsedMs, const QStringList& cells, QChar separator) {
    QStringList row{QString::number(elapsedMs)};
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        row.append(cells.value(slot, ContinuousCell(0, separator)));
    return row.join(separator);
}

QString ContinuousCell(std::optional<double> read, QChar separator) {
    if (!read)
        return QStringLiteral("ERROR");
    const double value = *read;
    // Example: 100.0 + 1/3 gives "100.333333" here, and "100,333333333333" in the general form
    // below.
    if (separator == QLatin1Char(','))
        return QString::number(value, 'f', 6);
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

int ContinuousKilobytes(const QStringList& header, qint64 recordMs, double intervalMs,
                        const std::array<bool, kMonitorSlots>& active, QChar separator) {
    const QByteArray eol = kEol;
    qint64 bytes = (header.join(QLatin1String(eol)) + QLatin1String(eol)).toUtf8().size();
    QStringList cells;
    for (bool on : active)
        cells.append(ContinuousCell(on ? 100.0 + 1.0 / 3 : 0.0, separator));
    // The width of one row without its time: the sample row at time 0, less its one-digit "0",
    // plus the line end.
    const qint64 cellBytes = ContinuousRow(0, cells, separator).toUtf8().size() - 1 + eol.size();
    // One row per sample time up to and including recordMs, each adding its own time's digits:
    // recordMs 1000 with intervalMs 500 gives rows at 0, 500 and 1000, times of 1, 3 and 4 digits.
    // An interval of 0 or less counts the header only.
    for (qint64 n = 0; intervalMs > 0 && std::llround(n * intervalMs) <= recordMs; ++n)
        bytes += cellBytes + QByteArray::number(std::llround(n * intervalMs)).size();
    // Rounds up: 1025 bytes are 2 kilobytes.
    return int((bytes + 1023) / 1024);
}

} // namespace vdk
