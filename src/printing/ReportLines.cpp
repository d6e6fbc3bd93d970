/*
 * Builds the printable rows of the parameter report and the texts printed around them. ReportLines
 * walks the rows the table view shows, in view order, and for each takes the definition fields
 * from the ParaDat and the current, low and high values from the UPara, passing every number
 * through the local scaled lambda. ReportNotesOf and ReportHeadingOf fetch the notes and column
 * headings from the Messenger, so painting needs no language lookups.
 */
#include "printing/ReportLines.h"

#include "data/ParaDat.h"
#include "data/ParameterValue.h"
#include "data/UPara.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"
#include "table/ParameterTable.h"

namespace vdk {

QList<ReportLine> ReportLines(const ParameterTable& view, const ParaDat& table, const UPara& values,
                              bool decimalComma, const ReportNotes& notes) {
    // A raw text that does not parse as a number after trimming, including an empty one, becomes
    // an empty cell rather than a printed zero; a parsed number goes through ScaledText with this
    // row and the decimal-comma choice.
    const auto scaled = [&](int row, const QString& raw) {
        bool ok = false;
        const double x = raw.trimmed().toDouble(&ok);
        return ok ? ScaledText(table, row, x, decimalComma) : QString();
    };
    QList<ReportLine> lines;
    for (const ParameterTable::Row& shown : view.Rows()) {
        // shown.param indexes both the ParaDat and the UPara, so a filtered or reordered view
        // still pairs each definition with its own values.
        const int row = shown.param;
        const QString& comNo = table.At(row, ComNo);
        const bool unread = values.Unread(row);
        const QString value = scaled(row, values.At(row, UPara::Value));
        // The shipment column is the default resolved from the row's communication number, empty
        // when none resolves; in the notes column an unread value wins over a changed one, and six
        // spaces fill it otherwise.
        lines.append({table.At(row, FTitle).toLower(), comNo, table.At(row, FName),
                      scaled(row, table.ResolveDefault(comNo).value_or(QString())),
                      unread ? QStringLiteral("(%1)").arg(value.trimmed()) : value,
                      scaled(row, values.At(row, UPara::LValue)),
                      scaled(row, values.At(row, UPara::HValue)), table.At(row, Unit),
                      unread                                       ? notes.notRead
                      : values.Marked(row, UPara::ChangeIndex) ? notes.changed
                                                                   : QStringLiteral("      ")});
    }
    return lines;
}

ReportNotes ReportNotesOf(const Messenger& messenger) {
    return {messenger.Text(kMsgChangedMark),
            messenger.Texts().LangText(QStringLiteral("Print"), QStringLiteral("NotRead"),
                                       QStringLiteral("Not read"))};
}

ReportHeading ReportHeadingOf(const Messenger& messenger, const QString& inverter,
                              const QDateTime& made) {
    QStringList columns;
    // Messages 22 through 30 inclusive give nine headings, one for each ReportLine field in order.
    for (int n = 22; n <= 30; ++n)
        columns.append(messenger.Text(n));
    return {columns, inverter, made};
}

} // namespace vdk
