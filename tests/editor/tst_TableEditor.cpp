// The table as an editor, driven by key sequences as data: typed entry and
// its conversion, range check and rejects; Hex., Dec. and Shipment; undo and
// redo; copy; find.
#include "EditorFixture.h"
#include "data/ParameterValue.h"

#include <QTest>

using namespace vdk;

// Each private slot is one QtTest case, and a slot with a _data companion runs once for each row
// added there; every case builds its own Editor, so no values, marks or undo records carry over
// from one case to the next.
class TestTableEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedEntries_data();
    void typedEntries();
    void typingKeepsTwelveCharacters();
    void decimalCommaRecommits();
    void enterMovesDown();
    void rejectWithoutTypingKeepsTheCell();
    void hexFromTheStoredValue();
    void decShowsTheSixteenBitPattern();
    void shipment();
    void undoDepthAndOrder();
    void redoClearedByANewEdit();
    void undoRedoUndo();
    void undoPutsBackTheFormAndTheMarks();
    void undoOfAHiddenParameter();
    void noUndoWithDepthZero();
    void copy_data();
    void copy();
    void find();
};

// Each row gives the row to edit, the keys (⏎ commits, ⌫ erases, ⎋ rejects), the expected stored
// raw value, the expected cell text and the expected message numbers; a rejected entry leaves row
// 0 at its default raw 600.
void TestTableEditor::typedEntries_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("value"); // stored raw value
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QList<int>>("messages");
    const QList<int> none;
    // Row 0 stores ten times what is shown: typing 60 stores 600, and the cell shows 60.0
    // right-aligned in eight characters.
    QTest::newRow("display units") << 0 << "60⏎"
                                   << "600"
                                   << "    60.0" << none;
    // Going by this row, 500 lies above row 0's limit, so the value is set to 400 (raw 4000) with
    // message 42 instead of being refused.
    QTest::newRow("clamped high") << 0 << "500⏎"
                                  << "4000"
                                  << "   400.0" << QList<int>{42};
    QTest::newRow("equal to a limit") << 0 << "400⏎"
                                      << "4000"
                                      << "   400.0" << none;
    // A leading h makes the entry a hexadecimal raw value that bypasses the scale: h1F4 stores
    // 500, and the cell keeps the hexadecimal form.
    QTest::newRow("hexadecimal raw") << 0 << "h1F4⏎"
                                     << "500"
                                     << "h1F4" << none;
    // An h after the digits does not make the entry hexadecimal: 1h is taken as 1 and stored as
    // 10.
    QTest::newRow("h only first") << 0 << "1h⏎"
                                  << "10"
                                  << "     1.0" << none;
    QTest::newRow("backspace") << 0 << "65⌫1⏎"
                               << "610"
                               << "    61.0" << none;
    // The raw value is a whole number: 60.06 times 10 is 600.6, which is rounded to 601 and shown
    // as 60.1.
    QTest::newRow("rounded to whole raw") << 0 << "60.06⏎"
                                          << "601"
                                          << "    60.1" << none;
    // Rows 2 and 7 have limits of -30.0 and 30.0 here, so -40 and 40 are set to those limits with
    // message 42.
    QTest::newRow("negated linked low") << 2 << "-40⏎"
                                        << "-300"
                                        << "   -30.0" << QList<int>{42};
    QTest::newRow("linked high") << 7 << "40⏎"
                                 << "300"
                                 << "    30.0" << QList<int>{42};
    // Row 3 reads a 32-bit pattern as signed (hFFFFFFFF stores -1), while row 4 keeps hFFFF as
    // 65535.
    QTest::newRow("signed pattern") << 3 << "hFFFFFFFF⏎"
                                    << "-1"
                                    << "hFFFFFFFF" << none;
    QTest::newRow("unsigned pattern") << 4 << "hFFFF⏎"
                                      << "65535"
                                      << "hFFFF" << none;
    // Nine hexadecimal digits are refused with message 43, and row 6 keeps its -5.
    QTest::newRow("too many hex digits") << 6 << "h123456789⏎"
                                         << "-5"
                                         << "      -5" << QList<int>{43};
    // An entry left empty, whether erased with ⌫ or made of a lone h, gives message 41; malformed
    // text gives 43; both keep the old value.
    QTest::newRow("empty") << 0 << "5⌫⏎"
                           << "600"
                           << "    60.0" << QList<int>{41};
    QTest::newRow("h alone") << 0 << "h⏎"
                             << "600"
                             << "    60.0" << QList<int>{41};
    QTest::newRow("two points") << 0 << "1.2.3⏎"
                                << "600"
                                << "    60.0" << QList<int>{43};
    QTest::newRow("two minus") << 0 << "--5⏎"
                               << "600"
                               << "    60.0" << QList<int>{43};
    QTest::newRow("hex without h") << 0 << "A1⏎"
                                   << "600"
                                   << "    60.0" << QList<int>{43};
    // Escape drops the typed text without any message.
    QTest::newRow("escape") << 0 << "55⎋"
                            << "600"
                            << "    60.0" << none;
    // While the decimal comma is off, a comma is malformed input, not a decimal separator.
    QTest::newRow("comma without decimal comma") << 0 << "6,5⏎"
                                                 << "600"
                                                 << "    60.0" << QList<int>{43};
}

// Starts from the defaults and types on the fetched row, then checks the value, the cell and the
// messages. Afterwards no edit may be active and the typed count must be 0. The Write and Change
// marks and the Changed column are set exactly when the stored value differs from the start:
// "equal to a limit" moves 600 to 4000, so the marks are 1, while "escape" leaves 600, so they are
// 0.
void TestTableEditor::typedEntries() {
    QFETCH(int, row);
    QFETCH(QString, keys);
    QFETCH(QString, value);
    QFETCH(QString, cell);
    QFETCH(QList<int>, messages);
    Editor e;
    // With this off, a commit leaves the current row on the fetched row, so the checks that follow
    // apply to the edited row.
    e.options.moveOnEnter = false;
    e.editor.currentRow = row;
    // The starting value is captured here so that "changed" is judged against the real default,
    // not a constant.
    const QString initial = e.Value(row); // every value starts at its default
    e.Keys(keys);
    QCOMPARE(e.Value(row), value);
    QCOMPARE(e.Cell(row), cell);
    QCOMPARE(e.Messages(), messages);
    // "Out of range" names the limit the value was set to, with its unit.
    if (messages == QList<int>{42})
        QCOMPARE(e.f.dialogs.messages.first().text,
                 "M42\n" + cell.trimmed() + ' ' + e.f.table.At(row, Unit));
    QVERIFY(!e.editor.EditActive());
    QCOMPARE(e.editor.TypedCount(), 0);
    const bool changed = value != initial;
    QCOMPARE(e.Mark(row, UPara::WriteIndex), changed ? "1" : "0");
    QCOMPARE(e.Cell(row, PT::Changed), changed ? "M31" : "      ");
    QCOMPARE(e.Mark(row, UPara::ChangeIndex), changed ? "1" : "0");
}

// Typing stops at twelve characters: of the fourteen keys only "-12345678901" is kept and counted,
// and Escape then puts back -5.
void TestTableEditor::typingKeepsTwelveCharacters() {
    Editor e;
    e.editor.currentRow = 6;
    e.Keys(u"-1234567890123");
    QCOMPARE(e.Cell(6), "-12345678901");
    QCOMPARE(e.editor.TypedCount(), 12);
    e.Keys(u"⎋");
    QCOMPARE(e.Cell(6), "      -5");
}

// The program takes its own display back in a decimal-comma language.
void TestTableEditor::decimalCommaRecommits() {
    // With the decimal comma on, 60,5 stores 605 and shows "60,5". A bare Enter re-commits that
    // shown text, which must parse back to 605. A point is still accepted, so 61.5 stores 615, and
    // none of these raise a message.
    Editor e;
    e.grid.decimalComma = true;
    e.options.moveOnEnter = false;
    e.Keys(u"60,5⏎");
    QCOMPARE(e.Value(0), "605");
    QCOMPARE(e.Cell(0), "    60,5");
    e.Keys(u"⏎");
    QCOMPARE(e.Value(0), "605");
    e.Keys(u"61.5⏎");
    QCOMPARE(e.Value(0), "615");
    QVERIFY(e.Messages().isEmpty());
}

// moveOnEnter is on by default: two commits move from row 0 to row 2 and request a Visible scroll.
// On row 8 a commit keeps the row, and with the option off Enter stays on row 0.
void TestTableEditor::enterMovesDown() {
    Editor e;
    e.Keys(u"61⏎62⏎");
    QCOMPARE(e.editor.currentRow, 2);
    QCOMPARE(e.editor.TakeScroll(), TableEditor::Scroll::Visible);
    QCOMPARE(e.Value(1), "620");
    e.editor.currentRow = 8; // the last row stays
    e.Keys(u"7⏎");
    QCOMPARE(e.editor.currentRow, 8);
    e.options.moveOnEnter = false;
    e.editor.currentRow = 0;
    e.Keys(u"⏎");
    QCOMPARE(e.editor.currentRow, 0);
}

// Enter without typing re-commits the shown value and leaves an undo record;
// a reject then must not paint a text saved by an earlier entry.
void TestTableEditor::rejectWithoutTypingKeepsTheCell() {
    // The two Enters leave two undo records for row 0. 9 is then typed and rejected, and ↓ moves
    // to row 1. The grid cell is set to "x" directly, so the bare Enter re-commits "x". That fails
    // with 43, and the cell must keep "x" while the value stays 300.
    Editor e;
    e.options.moveOnEnter = false;
    e.Keys(u"61⏎");
    e.Keys(u"⏎");
    QCOMPARE(e.editor.UndoStore().size(), 2);
    QCOMPARE(e.Value(0), "610");
    e.Keys(u"9⎋↓");
    e.grid.SetCell(1, PT::ValueCol, "x");
    e.Keys(u"⏎");
    QCOMPARE(e.Messages(), QList<int>{43});
    QCOMPARE(e.Cell(1), "x");
    QCOMPARE(e.Value(1), "300");
}

// 605 with scale 10 and no decimals shows "60": the hexadecimal form is made
// from the stored 605 (h25D), not from the rounded text (h258).
void TestTableEditor::hexFromTheStoredValue() {
    // Setting row 0's select mark adds row 0 to the Hex call alongside row 8: its 600 becomes
    // h258, next to row 8's h25D. After Hex no row has a one-select mark, and Dec brings both rows
    // back and clears the hex mark.
    Editor e;
    QCOMPARE(e.Cell(8), "      60");
    e.f.values.At(0, UPara::SelectIndex) = "1";
    e.editor.currentRow = 8;
    e.editor.Hex(Editor::Rows(8, 8));
    QCOMPARE(e.Cell(8), "h25D");
    QCOMPARE(e.Cell(0), "h258");
    QCOMPARE(e.Mark(8, UPara::HexIndex), "1");
    QCOMPARE(e.Value(8), "605");
    QCOMPARE(e.f.values.CountMarked(UPara::OneSelectIndex), 0);
    e.editor.Dec(Editor::Rows(8, 8));
    QCOMPARE(e.Cell(8), "      60");
    QCOMPARE(e.Cell(0), "    60.0");
    QCOMPARE(e.Mark(0, UPara::HexIndex), "0");
}

void TestTableEditor::decShowsTheSixteenBitPattern() {
    // Row 3 holding 65535 shows hFFFF, and Dec then shows 65535 rather than a negative number.
    Editor e;
    e.Value(3) = "65535";
    e.editor.currentRow = 3;
    e.editor.Hex(Editor::Rows(3, 3));
    QCOMPARE(e.Cell(3), "hFFFF");
    e.editor.Dec(Editor::Rows(3, 3));
    QCOMPARE(e.Cell(3), "   65535");
}

// Shipment puts a row back to its default in decimal form, sets its Write mark (cleared by hand
// above) and clears its Change mark and Changed column. Row 1 is already at its default, so it
// gets neither mark.
void TestTableEditor::shipment() {
    Editor e;
    e.options.moveOnEnter = false;
    e.Keys(u"h10⏎"); // row 0 holds 16 in hexadecimal
    e.f.values.At(0, UPara::WriteIndex) = "0";
    e.editor.Shipment(Editor::Rows(0, 1)); // row 1 holds its default
    QCOMPARE(e.Value(0), "600");
    QCOMPARE(e.Cell(0), "    60.0");
    QCOMPARE(e.Mark(0, UPara::HexIndex), "0");
    QCOMPARE(e.Mark(0, UPara::WriteIndex), "1");
    QCOMPARE(e.Mark(0, UPara::ChangeIndex), "0");
    QCOMPARE(e.Cell(0, PT::Changed), "      ");
    QCOMPARE(e.Mark(1, UPara::WriteIndex), "0");
    QCOMPARE(e.Mark(1, UPara::ChangeIndex), "0");
    // Shipment is one undo step, over every row it changed.
    e.editor.currentRow = 0;
    // Both rows now have an edit, so the Shipment adds two undo records, yet a single Undo takes
    // back both, and a single Redo reapplies both.
    e.Keys(u"7⏎↓5⏎");
    const qsizetype before = e.editor.UndoStore().size();
    e.editor.Shipment(Editor::Rows(0, 1));
    QCOMPARE(e.Value(0), "600");
    QCOMPARE(e.Value(1), "300");
    QCOMPARE(e.editor.UndoStore().size(), before + 2);
    e.editor.Undo();
    QCOMPARE(e.Value(0), "70");
    QCOMPARE(e.Value(1), "50");
    QCOMPARE(e.Cell(1), "     5.0");
    QCOMPARE(e.editor.UndoStore().size(), before);
    e.editor.Redo();
    QCOMPARE(e.Value(0), "600");
    QCOMPARE(e.Value(1), "300");
    QVERIFY(!e.editor.CanRedo());
}

// With undoMax 3, four commits keep only the last three records. Each Undo goes back in reverse
// order, moves the current row to the undone row and requests TopWhenHidden. Row 0's record was
// dropped, so it stays at 110.
void TestTableEditor::undoDepthAndOrder() {
    Editor e;
    e.options.undoMax = 3;
    e.Keys(u"11⏎12⏎13⏎14⏎"); // rows 0..3
    QCOMPARE(e.editor.UndoStore().size(), 3);
    e.editor.Undo();
    QCOMPARE(e.Value(3), "0");
    QCOMPARE(e.editor.currentRow, 3);
    QCOMPARE(e.editor.TakeScroll(), TableEditor::Scroll::TopWhenHidden);
    e.editor.Undo();
    QCOMPARE(e.Value(2), "0");
    e.editor.Undo();
    QCOMPARE(e.Value(1), "300");
    QCOMPARE(e.Cell(1), "    30.0");
    QCOMPARE(e.Cell(1, PT::Changed), "      ");
    QCOMPARE(e.Value(0), "110"); // beyond the depth
    QVERIFY(!e.editor.CanUndo());
    QVERIFY(e.editor.CanRedo());
    QCOMPARE(e.editor.RedoStore().size(), 3);
}

// A new commit after an Undo empties the redo store; the undo store then holds the remaining first
// edit plus the new one.
void TestTableEditor::redoClearedByANewEdit() {
    Editor e;
    e.Keys(u"11⏎12⏎");
    e.editor.Undo();
    QVERIFY(e.editor.CanRedo());
    e.editor.currentRow = 4;
    e.Keys(u"9⏎");
    QVERIFY(!e.editor.CanRedo());
    QCOMPARE(e.editor.UndoStore().size(), 2);
}

// A hexadecimal entry undone shows in its units again and no longer waits
// to be written; redone, it is hexadecimal and waiting again.
void TestTableEditor::undoPutsBackTheFormAndTheMarks() {
    // h1F4 stores raw 500 on row 1, whose default is 300.
    Editor e;
    e.editor.currentRow = 1;
    e.Keys(u"h1F4⏎");
    QCOMPARE(e.Cell(1), "h1F4");
    QCOMPARE(e.Mark(1, UPara::WriteIndex), "1");
    e.editor.Undo();
    QCOMPARE(e.Value(1), "300");
    QCOMPARE(e.Cell(1), "    30.0");
    QCOMPARE(e.Mark(1, UPara::HexIndex), "0");
    QCOMPARE(e.Mark(1, UPara::WriteIndex), "0");
    QCOMPARE(e.Cell(1, PT::Changed), "      ");
    e.editor.Redo();
    QCOMPARE(e.Cell(1), "h1F4");
    QCOMPARE(e.Mark(1, UPara::HexIndex), "1");
    QCOMPARE(e.Mark(1, UPara::WriteIndex), "1");
}

// Redo reapplies the oldest undone record first (row 0's 110). Undoing and redoing that same
// record brings back M31 in the Changed column, and the last Redo, row 1's 120, empties the redo
// store.
void TestTableEditor::undoRedoUndo() {
    Editor e;
    e.Keys(u"11⏎12⏎");
    e.editor.Undo();
    e.editor.Undo();
    QCOMPARE(e.Value(0), "600");
    e.editor.Redo();
    QCOMPARE(e.Value(0), "110");
    QCOMPARE(e.Value(1), "300");
    e.editor.Undo();
    QCOMPARE(e.Value(0), "600");
    e.editor.Redo();
    QCOMPARE(e.Value(0), "110");
    QCOMPARE(e.Cell(0), "    11.0");
    QCOMPARE(e.Cell(0, PT::Changed), "M31");
    e.editor.Redo();
    QCOMPARE(e.Value(1), "120");
    QVERIFY(!e.editor.CanRedo());
}

// An undone parameter that the filtered view does not show changes in the
// tables only: no other row is painted, the current row stays.
void TestTableEditor::undoOfAHiddenParameter() {
    // Three records are made: row 4's 9 and two for row 0, since Enter is pressed twice. The two
    // Undos take back only row 0's, so row 4 keeps 9 and its Change mark.
    Editor e;
    e.options.moveOnEnter = false;
    e.editor.currentRow = 4;
    e.Keys(u"9⏎");
    QVERIFY(e.grid.ToggleChanged()); // 0004 is the only changed row
    e.editor.currentRow = 0;
    e.Keys(u"h5⏎⏎");
    QVERIFY(e.grid.ToggleChanged());
    e.grid.ToggleQuick(); // rows 0000, 0001
    e.editor.currentRow = 1;
    const PT::Cells before = e.grid.Rows()[1].cells;
    e.editor.Undo();
    e.editor.Undo();
    QCOMPARE(e.Value(4), "9");
    QCOMPARE(e.editor.currentRow, 1);
    QCOMPARE(e.grid.Rows()[1].cells, before);
    QCOMPARE(e.Mark(4, UPara::ChangeIndex), "1");
}

// With undoMax 0 no record is kept, so Undo does nothing and the entry stays.
void TestTableEditor::noUndoWithDepthZero() {
    Editor e;
    e.options.undoMax = 0;
    e.Keys(u"11⏎");
    QVERIFY(!e.editor.CanUndo());
    e.editor.Undo();
    QCOMPARE(e.Value(0), "110");
}

// Copied text is a header line and then one line per copied row, with cells split by tabs and
// lines ended by CRLF; the quick view copies only the F01 row.
void TestTableEditor::copy_data() {
    QTest::addColumn<bool>("quick");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all") << false
                         << "M22\tM23\tM24\tM26\r\nF01\t0001\tBasefreq\t    30.0\r\n"
                            "F02\t0002\tLower\t     0.0\r\n";
    QTest::newRow("quick") << true << "M22\tM23\tM24\tM26\r\nF01\t0001\tBasefreq\t    30.0\r\n";
}

void TestTableEditor::copy() {
    QFETCH(bool, quick);
    QFETCH(QString, expected);
    Editor e;
    if (quick)
        e.grid.ToggleQuick();
    QCOMPARE(e.editor.CopySelection({1, 2, 1, 3}), expected);
}

// OpenFind with a selection returns the selected text to search for. FindNext searches forward
// from the last match and requests a Top scroll; a failed search gives message 46 with the Stop
// icon and does not wrap, so 0000 is not found. OpenFind({}) starts over. "Freq" fails with the
// first flag set while "freq" without it finds rows 0 and 1.
void TestTableEditor::find() {
    Editor e;
    QCOMPARE(e.editor.OpenFind({4, 4, 1, 1}), "0004");
    QVERIFY(e.editor.FindNext("0004", false, false));
    QCOMPARE(e.editor.currentRow, 4);
    QCOMPARE(e.editor.TakeScroll(), TableEditor::Scroll::Top);
    QVERIFY(!e.editor.FindNext("0004", false, false)); // no further occurrence
    QVERIFY(!e.editor.FindNext("0000", false, false)); // still behind it
    QCOMPARE(e.Messages(), (QList<int>{46, 46}));
    QCOMPARE(e.f.dialogs.messages.last().icon, MsgIcon::Stop);
    e.editor.OpenFind({});
    QVERIFY(e.editor.FindNext("freq", false, false));
    QCOMPARE(e.editor.currentRow, 0);
    QVERIFY(e.editor.FindNext("freq", false, false));
    QCOMPARE(e.editor.currentRow, 1);
    e.editor.OpenFind({});
    QVERIFY(!e.editor.FindNext("Freq", true, false));
    e.editor.OpenFind({});
    QVERIFY(!e.editor.FindNext("000", false, true)); // whole words only
    QVERIFY(e.editor.FindNext("Lower", true, true));
    QCOMPARE(e.editor.currentRow, 2);

    // Backwards: from the end at first, then from before the last match.
    e.editor.OpenFind({});
    // A failed FindPrevious keeps the last match as the start, so FindNext finds row 1 next.
    QVERIFY(e.editor.FindPrevious("freq", false, false));
    QCOMPARE(e.editor.currentRow, 1);
    QVERIFY(e.editor.FindPrevious("freq", false, false));
    QCOMPARE(e.editor.currentRow, 0);
    QVERIFY(!e.editor.FindPrevious("freq", false, false)); // none before the first
    QVERIFY(e.editor.FindNext("freq", false, false));      // forward again from there
    QCOMPARE(e.editor.currentRow, 1);
}

// Provides main() without a GUI application and runs every slot in order.
QTEST_GUILESS_MAIN(TestTableEditor)
#include "tst_TableEditor.moc"
