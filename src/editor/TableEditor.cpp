/*
 * Turns keys and menu commands on the parameter grid into edits of the value store. Typed
 * characters collect in a buffer that the current value cell shows, and Enter or a typed export
 * converts and commits them. The marked-row commands walk the rows through ForMarked. Each change
 * that keeps a value first records the parameter with Saved and PushUndo, under one step id per
 * command, and Restore moves a whole step between the undo and redo lists. After values change,
 * the grid's linked limits are resolved again. Find searches the grid's find text joined into one
 * string and maps a match back to a row. The window reads the requested scroll with TakeScroll
 * after each command.
 */
#include "editor/TableEditor.h"

#include "base/ProgramFlags.h"
#include "data/DefinitionLoader.h"
#include "data/ParaDat.h"
#include "data/ParameterLink.h"
#include "data/ParameterValue.h"
#include "data/UPara.h"
#include "settings/LanguageTexts.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <cmath>

namespace vdk {

namespace {

// Type refuses a character once the buffer already holds this many, so an entry is at most 12
// characters long.
constexpr int kMaxTyped = 12;
// Six spaces, written into the Changed column in place of the changed mark.
const QString kNotChanged = QStringLiteral("      ");

// 'h' or 'H' is taken only as the first character; after it come digits, A to F in either case,
// comma, minus and dot. For example "h1F" passes character by character, while in "1h" the 'h' is
// refused.
bool Accepted(QChar c, bool first) {
    if (c == QLatin1Char('h') || c == QLatin1Char('H'))
        return first;
    const char16_t u = c.unicode();
    return u == ',' || u == '-' || u == '.' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') ||
           (u >= 'a' && u <= 'f');
}

// For the whole-word search, a match counts only when the characters on both sides of it are none
// of these.
bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

TableEditor::TableEditor(ParameterTable& grid, ParaDat& table, UPara& values, Messenger& messenger,
                         const ProgramFlags& flags)
    : grid_(grid), table_(table), values_(values), messenger_(messenger), flags_(flags) {}

// Gives -1 for a row outside the grid, so callers test for "no parameter" with one comparison.
int TableEditor::ParamOf(int row) const {
    return row >= 0 && row < grid_.Rows().size() ? grid_.Rows()[row].param : -1;
}

// A linear search of the shown rows; -1 when the current view leaves the parameter out.
int TableEditor::RowOf(int param) const {
    const QList<ParameterTable::Row>& rows = grid_.Rows();
    for (int k = 0; k < rows.size(); ++k)
        if (rows[k].param == param)
            return k;
    return -1;
}

QString TableEditor::Shown(int param, double raw) const {
    return ShownValue(table_, values_, param, raw, grid_.decimalComma);
}

// Rows outside the grid are ignored, so callers may pass the -1 from RowOf without checking.
void TableEditor::SetCell(int row, ParameterTable::Column column, const QString& text) {
    if (row >= 0 && row < grid_.Rows().size())
        grid_.SetCell(row, column, text);
}

// The mark follows MarkChanged's verdict on the stored value, not on the cell's text.
void TableEditor::SetChangedMark(int param, int row) {
    const bool changed =
        MarkChanged(table_, values_, param, values_.At(param, UPara::Value), messenger_);
    SetCell(row, ParameterTable::Changed, changed ? messenger_.Text(kMsgChangedMark) : kNotChanged);
}

// ---- typing ----

bool TableEditor::Type(QChar c) {
    // Nothing is taken when the current row shows no parameter, the buffer is full, or the
    // character is refused at its position.
    if (ParamOf(currentRow) < 0 || editBuffer_.size() >= kMaxTyped ||
        !Accepted(c, editBuffer_.isEmpty()))
        return false;
    // The first character saves the cell's text, so that EndEntry can put it back if the entry is
    // abandoned.
    if (!editActive_) {
        savedCellText_ = grid_.Rows()[currentRow].cells[ParameterTable::ValueCol];
        editActive_ = true;
    }
    editBuffer_.append(c);
    SetCell(currentRow, ParameterTable::ValueCol, editBuffer_);
    return true;
}

// Emptying the buffer does not end the entry: the cell shows the empty buffer until EndEntry,
// Enter or an export.
void TableEditor::Backspace() {
    if (editBuffer_.isEmpty())
        return;
    editBuffer_.chop(1);
    SetCell(currentRow, ParameterTable::ValueCol, editBuffer_);
}

// The saved text is restored only when an entry was started; otherwise the cell keeps what it
// shows.
void TableEditor::EndEntry() {
    if (editActive_)
        SetCell(currentRow, ParameterTable::ValueCol, savedCellText_);
    editBuffer_.clear();
    editActive_ = false;
}

// The committed value in the row with the marks it gives; the entry ends.
void TableEditor::FinishEntry(int param) {
    // A committed value counts as meant, so it no longer stands in for one never read.
    values_.SetUnread(param, false);
    SetChangedMark(param, currentRow);
    SetCell(currentRow, ParameterTable::ValueCol,
            Shown(param, values_.At(param, UPara::Value).toDouble()));
    // The entry state is cleared without restoring the saved text, which would overwrite the
    // committed value just shown.
    editBuffer_.clear();
    editActive_ = false;
    // Resolved only once the new value is in place.
    grid_.ResolveLinkedLimits();
}

// The cell shows its text from before the entry; when nothing was typed it
// already does (an older saved text would belong to another entry).
void TableEditor::Reject(int message) {
    messenger_.Show(message, MsgIcon::Exclamation);
    EndEntry();
}

// What the value cell of the current row holds, converted; the hexadecimal
// mark follows the text. A reject is shown and ends the entry.
std::optional<Entry> TableEditor::ReadEntry() {
    const int r = ParamOf(currentRow);
    if (r < 0)
        return std::nullopt;
    const QString text = grid_.Rows()[currentRow].cells[ParameterTable::ValueCol];
    const Entry entry = ConvertEntry(table_, values_, r, text, grid_.decimalComma);
    // The hexadecimal mark changes only when something was typed, so an empty cell keeps the row's
    // previous mark.
    if (!text.trimmed().isEmpty())
        values_.SetMark(r, UPara::HexIndex, entry.hex);
    // On a reject, Accept has already shown the message and put back the cell's text.
    if (!Accept(entry))
        return std::nullopt;
    return entry;
}

bool TableEditor::Accept(const Entry& entry) {
    // An empty entry gets its own message; every other failed conversion is reported as not a
    // number.
    if (entry.status != Entry::Ok) {
        Reject(entry.status == Entry::Empty ? kMsgEmptyEntry : kMsgNotNumber);
        return false;
    }
    // A limit that could not be read only draws a warning; the entry is still taken.
    if (entry.range.unreadable)
        messenger_.Show(kMsgNotNumber, MsgIcon::Exclamation);
    return true;
}

// "Out of range", with the limit the value was set to, in display units.
void TableEditor::ShowClamped(int param, double limit) {
    // The second line is the limit formatted like the cell and trimmed, then a space and the unit:
    // a limit shown as "  50.0" appears as "50.0" followed by the unit.
    messenger_.ShowText(kMsgClamped,
                        messenger_.Text(kMsgClamped) + QLatin1Char('\n') +
                            Shown(param, limit).trimmed() + QLatin1Char(' ') +
                            table_.At(param, Unit),
                        MsgIcon::Exclamation);
}

void TableEditor::Enter() {
    const int r = ParamOf(currentRow);
    if (r < 0)
        return;
    // The state is taken before CommitValue changes the store. Its step is filled in only after
    // the entry is accepted, so a rejected entry uses no step id.
    UndoEntry before = Saved(r, 0);
    const CommittedValue committed =
        CommitValue(table_, values_, r, grid_.Rows()[currentRow].cells[ParameterTable::ValueCol],
                    grid_.decimalComma, messenger_);
    if (!Accept(committed.entry))
        return;
    // A clamped value is still committed, at the limit, after the message.
    if (committed.entry.range.clamped)
        ShowClamped(r, committed.entry.range.value);
    before.step = NewStep();
    PushUndo(before);
    FinishEntry(r);
    // With the option on, the next row becomes current unless this was the last one.
    if (CurrentOptions().moveOnEnter && currentRow + 1 < grid_.Rows().size()) {
        ++currentRow;
        scroll_ = Scroll::Visible;
    }
}

// ---- commands over the marked rows ----

template <typename F> void TableEditor::ForMarked(const Selection& s, F&& f) {
    // The marks are brought up to date from the selection and the current row before the walk
    // reads them.
    grid_.MarkCurrentSelection(s.top, s.bottom, currentRow);
    const QList<ParameterTable::Row>& rows = grid_.Rows();
    for (int k = 0; k < rows.size(); ++k) {
        const int p = rows[k].param;
        // A row is handled when it carries SelectIndex or OneSelectIndex. OneSelectIndex is then
        // cleared on every shown row, handled or not, so it lasts for this command only.
        if (values_.Marked(p, UPara::SelectIndex) || values_.Marked(p, UPara::OneSelectIndex))
            f(k, p);
        values_.SetMark(p, UPara::OneSelectIndex, false);
    }
    ClearCurrentMark();
}

// Used where a command ends without a walk, so that the current row's OneSelectIndex does not
// carry over to the next command.
void TableEditor::ClearCurrentMark() {
    if (const int p = ParamOf(currentRow); p >= 0)
        values_.SetMark(p, UPara::OneSelectIndex, false);
}

// Hexadecimal from the stored value: the cell's decimal text is rounded.
void TableEditor::Hex(const Selection& s) {
    EndEntry();
    ForMarked(s, [this](int k, int p) {
        // Rows already shown in hexadecimal are left as they are.
        if (values_.Marked(p, UPara::HexIndex))
            return;
        SetCell(k, ParameterTable::ValueCol,
                QStringLiteral("h") + FormatHex(values_.At(p, UPara::Value).toDouble()));
        values_.SetMark(p, UPara::HexIndex, true);
    });
}

void TableEditor::Dec(const Selection& s) {
    EndEntry();
    ForMarked(s, [this](int k, int p) {
        // Only rows shown in hexadecimal are converted. Dec changes the cell text and the mark,
        // but not the stored value.
        if (!values_.Marked(p, UPara::HexIndex))
            return;
        QString t = grid_.Rows()[k].cells[ParameterTable::ValueCol];
        // An empty cell reads as zero.
        if (t.isEmpty())
            t = QStringLiteral("0000");
        // mid(1) drops the leading 'h'. Text that does not parse falls back to the stored value.
        const double raw = ParseHex(QStringView(t).mid(1), NegativeLow(table_, values_, p))
                               .value_or(values_.At(p, UPara::Value).toDouble());
        values_.SetMark(p, UPara::HexIndex, false);
        SetCell(k, ParameterTable::ValueCol, Shown(p, raw));
    });
}

void TableEditor::Shipment(const Selection& s) {
    EndEntry();
    const int step = NewStep(); // the command is one step
    ForMarked(s, [&](int k, int p) {
        bool ok = false;
        // The resolved default is cut toward zero: "12.7" gives 12 and "-3.9" gives -3.
        const double d =
            std::trunc(DefaultOf(table_, table_.At(p, ComNo), messenger_).toDouble(&ok));
        if (!ok)
            return; // a default that does not resolve was reported; the value stays
        QString& value = values_.At(p, UPara::Value);
        // Undo is recorded only when the stored text actually changes.
        if (value != RawText(d))
            PushUndo(Saved(p, step));
        // The write mark is set when the whole-number parts differ; otherwise it is left as it
        // was.
        if (std::trunc(value.toDouble()) != d)
            values_.SetMark(p, UPara::WriteIndex, true);
        // The changed mark is cleared outright instead of asking MarkChanged, since the value
        // becomes the resolved default.
        values_.SetMark(p, UPara::ChangeIndex, false);
        SetCell(k, ParameterTable::Changed, kNotChanged);
        value = RawText(d);
        values_.SetUnread(p, false); // the shipment value is meant
        values_.SetMark(p, UPara::HexIndex, false);
        SetCell(k, ParameterTable::ValueCol, Shown(p, d));
    });
}

// ---- single-parameter transfers ----

bool TableEditor::LinkReady() {
    // A missing link and a link that is not ready get the same message.
    if (link_ && link_->Ready())
        return true;
    messenger_.Show(kMsgNoLink, MsgIcon::Exclamation);
    return false;
}

void TableEditor::SelectedImport(const Selection& s) {
    // While the monitor is busy the command does nothing, not even a message.
    if (flags_.MonitorBusy)
        return;
    EndEntry();
    if (!LinkReady()) {
        // With no walk, the current row's OneSelectIndex is cleared here instead.
        ClearCurrentMark();
        return;
    }
    const int step = NewStep(); // the import is one step
    ForMarked(s, [&](int k, int p) {
        // A value read is the inverter's: nothing left to write. A failed
        // read keeps the value and whether it still waits to be written.
        const UndoEntry before = Saved(p, step);
        if (link_->Read(p)) {
            // Undo is recorded only when the read brings a different value.
            if (values_.At(p, UPara::Value) != before.value)
                PushUndo(before);
            SetCell(k, ParameterTable::ValueCol, Shown(p, values_.At(p, UPara::Value).toDouble()));
            values_.SetMark(p, UPara::WriteIndex, false);
        }
        // Refreshed for failed reads too, from whatever the store now holds.
        SetChangedMark(p, k);
    });
    grid_.ResolveLinkedLimits();
}

void TableEditor::SelectedExport(const Selection& s) {
    // Typed characters make this an export of the entry alone, and the marked rows are not sent.
    // While the monitor is busy nothing happens and the entry stays open.
    if (!editBuffer_.isEmpty()) {
        if (!flags_.MonitorBusy)
            TypedExport();
        return;
    }
    EndEntry();
    MarkedExport(s);
}

void TableEditor::TypedExport() {
    const int r = ParamOf(currentRow);
    if (r < 0)
        return;
    // As in Enter, the step is a placeholder until the entry is accepted and sent.
    UndoEntry before = Saved(r, 0);
    const auto entry = ReadEntry();
    if (!entry)
        return;
    if (entry->range.clamped) {
        ShowClamped(r, entry->range.value);
        return; // nothing is sent; the entry goes on
    }
    // A missing link, or one that may not write, ends here with the entry still open.
    if (!LinkReady() || !link_->MayWrite())
        return;
    // A write-protected parameter is refused with a stop message; the entry stays open.
    if (table_.WriteProtected(r)) {
        messenger_.Show(kMsgWriteProtected, MsgIcon::Stop);
        values_.SetMark(r, UPara::OneSelectIndex, false);
        return;
    }
    // The store takes what Write returns, which can differ from the text sent.
    const QString stored =
        link_->Write(r, RawText(entry->range.value), CurrentOptions().eepromWrite);
    before.step = NewStep();
    PushUndo(before);
    values_.At(r, UPara::Value) = stored;
    // The marks describe the value the table now holds, sent or not.
    FinishEntry(r);
}

// Each marked row sends the value the table holds, not its rounded display.
void TableEditor::MarkedExport(const Selection& s) {
    // Without a usable link nothing is sent, and the current row's OneSelectIndex is cleared.
    if (!LinkReady() || !link_->MayWrite()) {
        ClearCurrentMark();
        return;
    }
    ForMarked(s, [&](int k, int p) {
        // Each protected row shows the message once, and the walk goes on.
        if (table_.WriteProtected(p)) {
            messenger_.Show(kMsgWriteProtected, MsgIcon::Stop);
            return;
        }
        // No undo is recorded for these writes. The store and the cell take what Write returns.
        const QString stored =
            link_->Write(p, values_.At(p, UPara::Value), CurrentOptions().eepromWrite);
        values_.At(p, UPara::Value) = stored;
        SetCell(k, ParameterTable::ValueCol, Shown(p, stored.toDouble()));
    });
}

// ---- undo and redo ----

TableEditor::UndoEntry TableEditor::Saved(int param, int step) const {
    return {table_.At(param, ComNo),
            values_.At(param, UPara::Value),
            step,
            values_.Marked(param, UPara::HexIndex),
            values_.Marked(param, UPara::WriteIndex),
            values_.Unread(param)};
}

void TableEditor::PushUndo(UndoEntry before) {
    // A new edit makes the redo store obsolete, so it is emptied.
    undo_.append(std::move(before));
    redo_.clear();
    // Counts the runs of equal step ids, which is the number of steps the store holds.
    const auto steps = [this] {
        QList<int> ids;
        for (const UndoEntry& e : std::as_const(undo_))
            if (ids.isEmpty() || ids.last() != e.step)
                ids.append(e.step);
        return ids.size();
    };
    // Whole steps are dropped from the oldest end until no more than undoMax remain. With undoMax
    // 10, an eleventh step pushes out every entry of the first. An undoMax of 0 or less empties
    // the store on each push.
    while (!undo_.isEmpty() && steps() > std::max(0, CurrentOptions().undoMax)) {
        const int oldest = undo_.first().step;
        while (!undo_.isEmpty() && undo_.first().step == oldest)
            undo_.removeFirst();
    }
}

// Undo and redo are mirror images: the newest step of `from` is restored and
// the values it replaces go to `to`, as one step again.
void TableEditor::Restore(QList<UndoEntry>& from, QList<UndoEntry>& to) {
    if (from.isEmpty())
        return;
    EndEntry();
    // Every entry sharing the newest step is taken, from the end of the list backward.
    const int step = from.last().step;
    while (!from.isEmpty() && from.last().step == step) {
        const UndoEntry entry = from.takeLast();
        // Entries find their parameter by ComNo, so they still apply after the view was rebuilt.
        // An unknown ComNo, or a row past the value store, is skipped.
        const int r = table_.FindRow(entry.comNo);
        if (r < 0 || r >= values_.Count())
            continue;
        // The current state goes to the other store under the same step before it is overwritten,
        // so the opposite command can reverse this one. It is appended directly, so it neither
        // clears the other store nor applies the undo depth.
        to.append(Saved(r, step));
        values_.At(r, UPara::Value) = entry.value;
        values_.SetMark(r, UPara::HexIndex, entry.hex);
        values_.SetMark(r, UPara::WriteIndex, entry.unwritten);
        values_.SetUnread(r, entry.unread);
        // A parameter the view does not show changes in the tables only.
        const int g = RowOf(r);
        if (g >= 0) {
            // In a step of several rows, the row restored last, which was saved first, ends up
            // current.
            currentRow = g;
            scroll_ = Scroll::TopWhenHidden;
            SetCell(g, ParameterTable::ValueCol,
                    entry.hex ? QStringLiteral("h") + FormatHex(entry.value.toDouble())
                              : Shown(r, entry.value.toDouble()));
        }
        // With g at -1 the change state is recomputed, but no cell is written.
        SetChangedMark(r, g);
    }
    grid_.ResolveLinkedLimits();
}

void TableEditor::Undo() {
    Restore(undo_, redo_);
}

void TableEditor::Redo() {
    Restore(redo_, undo_);
}

// ---- copy and find ----

QString TableEditor::CopySelection(const Selection& s) const {
    // Columns are clamped to ComNoCol and the last column. The Title cell leads each line whatever
    // the selection.
    const int left = std::max<int>(s.left, ParameterTable::ComNoCol);
    const int right = std::min<int>(s.right, ParameterTable::ColumnCount - 1);
    const auto line = [&](const auto& cells) {
        QString text = cells[ParameterTable::Title];
        for (int c = left; c <= right; ++c)
            text += QLatin1Char('\t') + cells[c];
        return text + QStringLiteral("\r\n");
    };
    // The header line comes first. A selection whose bottom is above its top gives the header
    // alone.
    QString text = line(grid_.Header());
    for (int k = std::max(0, s.top); k <= s.bottom && k < grid_.Rows().size(); ++k)
        text += line(grid_.Rows()[k].cells);
    return text;
}

QString TableEditor::OpenFind(const Selection& s) {
    // Both positions restart, so the next forward search begins at the top and the next backward
    // one at the end.
    findPosition_ = 0;
    findStart_ = -1;
    if (s.top < 0 || s.top >= grid_.Rows().size() || s.left < 0 ||
        s.left >= ParameterTable::ColumnCount)
        return QString();
    // The offered text is the trimmed top-left cell, or empty when that cell is outside the grid.
    return grid_.Rows()[s.top].cells[s.left].trimmed();
}

bool TableEditor::FindNext(const QString& what, bool matchCase, bool wholeWord) {
    return Find(what, matchCase, wholeWord, true);
}

bool TableEditor::FindPrevious(const QString& what, bool matchCase, bool wholeWord) {
    return Find(what, matchCase, wholeWord, false);
}

bool TableEditor::Find(const QString& what, bool matchCase, bool wholeWord, bool forward) {
    // All searchable rows become one string joined by CR LF, so a match is turned back into a row
    // by counting the line feeds before it.
    const QString text = grid_.FindText().join(QStringLiteral("\r\n"));
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A negative start for the backward search is caught here, because lastIndexOf treats a
    // negative position as an offset from the end.
    const auto next = [&](qsizetype from) {
        return forward ? text.indexOf(what, from, cs)
                       : (from < 0 ? -1 : text.lastIndexOf(what, from, cs));
    };
    // Forward searching resumes at the end of the last match. Backward searching starts at the end
    // of the text before any match, and afterwards one character before the last match's start.
    qsizetype p = what.isEmpty()   ? -1
                  : forward        ? next(findPosition_)
                  : findStart_ < 0 ? next(text.size())
                                   : next(findStart_ - 1);
    // A match not bounded by non-word characters or the ends of the text is skipped, one character
    // at a time in the search direction.
    while (p >= 0 && wholeWord) {
        const qsizetype end = p + what.size();
        if ((p == 0 || !IsWordChar(text[p - 1])) && (end == text.size() || !IsWordChar(text[end])))
            break;
        p = next(forward ? p + 1 : p - 1);
    }
    // When nothing matches, the positions stay as they were, so the next search resumes from the
    // last match.
    if (p < 0) {
        messenger_.Show(kMsgNotFound, MsgIcon::Stop);
        return false;
    }
    findStart_ = int(p);
    findPosition_ = int(p + what.size());
    // The row is the number of line feeds before the match. In "ab\r\ncd", a match at 4 follows
    // one line feed, so it is in row 1, as long as no row's text holds a line break of its own.
    currentRow = int(QStringView(text).left(p).count(QLatin1Char('\n')));
    scroll_ = Scroll::Top;
    return true;
}

// ---- the table as a whole ----

void TableEditor::ResetTable() {
    grid_.ResetTable();
    // Both stores are emptied along with the old set.
    undo_.clear();
    redo_.clear();
    editBuffer_.clear();
    editActive_ = false;
    currentRow = 0;
    findPosition_ = 0;
    findStart_ = -1;
}

TableEditor::Scroll TableEditor::TakeScroll() {
    // Reading resets the request, so each scroll is acted on once.
    return std::exchange(scroll_, Scroll::None);
}

} // namespace vdk
