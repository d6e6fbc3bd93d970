/*
 * Shows the line log as a table that grows in steps: Refresh takes the records after the last
 * sequence number it saw, keeps those the filter passes, drops the oldest shown rows so the table
 * stays within the log's capacity, and tells views about each removal and insertion. SetFilter and
 * Clear reset the table and the sequence mark. data renders the verdict and protocol columns
 * through replaceable text lists and falls back to the log's own field text.
 */
#include "comm/LineLogModel.h"

namespace vdk {

bool LineFilter::Passes(const LineRecord& r) const {
    // A blank number passes every record; otherwise the trimmed number must equal the record's,
    // ignoring case.
    if (!comNo.trimmed().isEmpty() &&
        LineLog::Field(r, LineLog::ComNo).compare(comNo.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    switch (verdict) {
    case All:
        return true;
    case FailuresOnly:
        return r.Failed();
    default:
        // Any other value is a verdict number, e.g. 3 passes only records whose verdict converts
        // to 3.
        return int(r.verdict) == verdict;
    }
}

LineLogModel::LineLogModel(LineLog& log, QObject* parent) : QAbstractTableModel(parent), log_(log) {
    for (int c = 0; c < LineLog::ColumnCount; ++c)
        headers_.append(LineLog::ColumnName(LineLog::Column(c)));
}

bool LineLogModel::Refresh() {
    // While paused seen_ is left as it is, so the first Refresh after resuming asks for everything
    // since the same mark.
    if (paused_ || log_.LastSequence() == seen_)
        return false;
    QList<LineRecord> fresh;
    for (LineRecord& r : log_.Since(seen_))
        if (filter_.Passes(r))
            fresh.append(std::move(r));
    // The mark advances even when nothing passed, so filtered-out records are not looked at again.
    seen_ = log_.LastSequence();
    if (fresh.isEmpty())
        return false;
    // No more rows than the log keeps: the oldest go first.
    const qsizetype over = shown_.size() + fresh.size() - LineLog::kCapacity;
    if (over > 0) {
        // With capacity 1000, 5 shown and 1200 fresh: over is 205, drop is 5, and the 200 oldest
        // fresh records go too, leaving 1000.
        const qsizetype drop = std::min(over, shown_.size());
        beginRemoveRows(QModelIndex(), 0, int(drop) - 1);
        shown_.remove(0, drop);
        endRemoveRows();
        fresh.remove(0, over - drop);
    }
    beginInsertRows(QModelIndex(), int(shown_.size()), int(shown_.size() + fresh.size()) - 1);
    shown_ += fresh;
    endInsertRows();
    return true;
}

void LineLogModel::SetFilter(const LineFilter& filter) {
    filter_ = filter;
    beginResetModel();
    shown_.clear();
    // A mark of 0 makes the following Refresh reread all the log still holds under the new filter.
    seen_ = 0;
    endResetModel();
    const bool paused = paused_;
    // The refill happens even while paused; the pause state is restored afterwards.
    paused_ = false;
    Refresh();
    paused_ = paused;
}

void LineLogModel::Clear() {
    log_.Clear();
    beginResetModel();
    shown_.clear();
    // The mark is set to the cleared log's sequence, so Refresh finds nothing new until records
    // arrive.
    seen_ = log_.LastSequence();
    endResetModel();
}

int LineLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int LineLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : LineLog::ColumnCount;
}

QVariant LineLogModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_.size())
        return QVariant();
    const LineRecord& r = shown_[index.row()];
    // The verdict text is used only when the list covers that verdict; an exception adds its code
    // as two hex digits, e.g. code 2 gives "text 02".
    if (index.column() == LineLog::Verdict && int(r.verdict) < verdictTexts_.size()) {
        const QString& text = verdictTexts_[int(r.verdict)];
        return r.verdict == LineVerdict::Exception
                   ? QStringLiteral("%1 %2").arg(text).arg(r.exceptionCode, 2, 16, QLatin1Char('0'))
                   : text;
    }
    if (index.column() == LineLog::ProtocolColumn && int(r.protocol) < protocolTexts_.size())
        return protocolTexts_[int(r.protocol)];
    return LineLog::Field(r, LineLog::Column(index.column()));
}

QVariant LineLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A section past the list's end gets an empty title.
    return headers_.value(section);
}

} // namespace vdk
