/*
 * Builds the text lines of a comparison report from a parameter table: a title and a name per row,
 * a fixed-width heading, difference lines and change lines. Values arrive as raw text and are
 * shown in display units through ScaledText when they parse as numbers; otherwise they stand as
 * given. ReviewLines combines these pieces for an ExportReview. It lists the differences under the
 * heading and the unreadable rows under the error heading, and puts a count of the uncompared rows
 * on top when there are any.
 */
#include "transfer/ComparisonLines.h"

#include "data/ParaDat.h"
#include "data/ParameterValue.h"
#include "data/UPara.h"
#include "transfer/ExportReview.h"
#include "transfer/TransferRun.h"

namespace vdk {

namespace {

// Pads on the left to ten characters. Longer text is kept whole rather than cut, so a wide value
// pushes the rest of its line to the right.
QString Right(const QString& text) {
    return text.rightJustified(10);
}

// A raw text that parses as a double, such as "500", goes through ScaledText for the row's display
// units. Anything else, such as the empty text of a failed read, is returned unchanged.
QString Shown(const ParaDat& table, int row, const QString& raw, bool decimalComma) {
    bool number = false;
    const double value = raw.toDouble(&number);
    return number ? ScaledText(table, row, value, decimalComma) : raw;
}

} // namespace

QString ReportTitle(const ParaDat& table, int row) {
    const QString& title = table.At(row, FTitle);
    return title.isEmpty() ? table.At(row, ComNo) : title;
}

QString ReportName(const ParaDat& table, int row, const QString& maintenanceText,
                   bool maintenanceNames) {
    const QString& title = table.At(row, FTitle);
    // The maintenanceNames switch only matters for rows whose title is empty or begins "Fb". Every
    // other row is always named by FName.
    const bool maintenance = title.isEmpty() || title.startsWith(QLatin1String("Fb"));
    return maintenance && !maintenanceNames ? maintenanceText : table.At(row, FName);
}

bool IsLiveStatus(const ParaDat& table, int row) {
    return table.WriteProtected(row);
}

QString ComparisonHeading(const QString& left, const QString& right, const QString& title) {
    return QString(6, QLatin1Char(' ')) + Right(left) + QStringLiteral("  ") + Right(right) +
           QStringLiteral("  ") + title;
}

QString DifferenceLine(const ParaDat& table, int row, const QString& left, const QString& right,
                       const QString& name, bool decimalComma) {
    QString title = ReportTitle(table, row);
    // Titles of two or three characters are padded to four, so "f1" becomes "  f1" and the colon
    // lines up with four-character titles. Other lengths are left as they are.
    if (title.size() == 2 || title.size() == 3)
        title = title.rightJustified(4);
    return title + QStringLiteral(": ") + Right(Shown(table, row, left, decimalComma)) +
           QStringLiteral(" ,") + Right(Shown(table, row, right, decimalComma)) +
           QStringLiteral("  (") + name + QLatin1Char(')');
}

QString ChangeLine(const QString& listed, const ParaDat& table, int row, const QString& before,
                   const QString& after, bool decimalComma) {
    // Both values are trimmed so that only the arrow separates them, whatever padding the scaled
    // text carries.
    return listed + QStringLiteral("   ") + Shown(table, row, before, decimalComma).trimmed() +
           QStringLiteral(" \u2192 ") + Shown(table, row, after, decimalComma).trimmed();
}

QStringList ReviewLines(const ExportReview& review, const ParaDat& table, const UPara& values,
                        const ReportTexts& texts, bool decimalComma, bool maintenanceNames) {
    QStringList lines{texts.differences,
                      ComparisonHeading(texts.inverter, texts.table, texts.title)};
    QStringList unread;
    for (const ExportReview::Row& r : review.Rows()) {
        const QString name = ReportName(table, r.row, texts.maintenance, maintenanceNames);
        // The left column is the inverter's read value and the right column is what `values` holds
        // for the row. Equal rows add no line.
        if (r.state == ExportReview::Row::State::Different)
            lines.append(DifferenceLine(table, r.row, r.inverter, values.At(r.row, UPara::Value),
                                        name, decimalComma));
        else if (r.state == ExportReview::Row::State::Unreadable)
            unread.append(ReportTitle(table, r.row) + QStringLiteral(": ") + name);
    }
    // A blank line, then the error heading. When nothing was unreadable, the noItem text fills the
    // section.
    lines << QString() << texts.errors;
    lines += unread.isEmpty() ? QStringList{texts.noItem} : unread;
    // What could not be read is not known to be equal: said first.
    if (!unread.isEmpty())
        lines.prepend(texts.notCompared.arg(unread.size()));
    return lines;
}

} // namespace vdk
