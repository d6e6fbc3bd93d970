#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vdk {

// The CSV file a continuous run writes while it samples: the header first,
// then one row per sample, each appended and closed at once, so a run that
// ends abnormally leaves every written row on disk. A row that cannot be
// written (the file locked by a spreadsheet, a full disk) is kept and tried
// again before the next one; nothing taken is lost. An older file of the
// name stays whole until the new one, with its first row, replaces it.
class ContinuousCsv {
public:
    explicit ContinuousCsv(QString path) : path_(std::move(path)) {}

    // Writes the header lines into a new file; with a file of that name, the
    // header waits for the first row.
    bool Start(const QStringList& header);
    // Appends `row` after any row still waiting; false while any row is not
    // on disk.
    bool Append(const QString& row);
    const QStringList& Waiting() const { return waiting_; }
    // The header and the rows still waiting: a CSV file of what the target
    // did not take, to be saved elsewhere.
    QByteArray Unwritten() const;
    // The system's text of the last failure.
    const QString& Error() const { return error_; }
    const QString& Path() const { return path_; }

private:
    bool Write(const QByteArray& bytes, bool append);

    QString path_;
    QByteArray header_;
    bool keepingOld_ = false; // the header waits for the first row: an older file is kept
    QStringList waiting_;
    QString error_;
};

// The header of a continuous CSV: the inverter's type-form and capacity, the
// start date and time, the record time in minutes, the sampling time in
// seconds per point, the time label (message 56) with the ten item headings
// (name and unit, "-" for a free slot), and the channel names.
QStringList ContinuousHeader(const QString& inverter, const QDateTime& start,
                             const QString& recordMinutes, const QString& sampleSeconds,
                             const QString& timeLabel, const QStringList& itemHeadings,
                             QChar separator);
// A start date and time as the CSV headers give it, "-" when not known.
QString StartText(const QDateTime& start);
// One row: the elapsed milliseconds and ten cells.
QString ContinuousRow(qint64 elapsedMs, const QStringList& cells, QChar separator);
// The separator of the program's language: ";" where the decimal mark is a
// comma.
inline QChar ContinuousSeparator(bool decimalComma) {
    return QLatin1Char(decimalComma ? ';' : ',');
}
// A value cell: six decimals with ",", general format (15 digits, decimal
// comma) with ";"; "ERROR" for a failed read, never a value that was not read.
QString ContinuousCell(std::optional<double> value, QChar separator);

constexpr int kMonitorSlots = 10;

// What a continuous CSV will take on disk, in kilobytes rounded up: `header`
// and a row every `intervalMs` for `recordMs`, each `active` slot's cell as
// wide as a three-digit value's, the others 0.
int ContinuousKilobytes(const QStringList& header, qint64 recordMs, double intervalMs,
                        const std::array<bool, kMonitorSlots>& active, QChar separator);

} // namespace vdk
