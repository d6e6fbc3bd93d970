// Monitor files and tables: a record written and read back in both file
// forms, damaged files refused whole, and the CSV table in both separators.
#include "monitor/MonitorFile.h"
#include "monitor/MonitorReportRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vdk;

namespace {

// CH1 and CH3 of a normal run stopped after 37 samples.
MonitorRecord StoppedRun() {
    MonitorRecord r;
    MonitorRecordSetup& s = r.setup;
    // Slot 2 (CH3) names item 4, which is in range when parsed with 20 items but out of range when
    // the capped file below is parsed with 4, so it becomes 0 there.
    s.item = {0, 1, 4, 3, 4, 5, 6, 7, 8, 9};
    // Multipliers are kept in tenths: 10 is 1.0 and the 7 below is 0.7, as the CSV table later
    // prints them.
    s.multiplier.fill(10);
    s.multiplier[0] = 7; // 0.7
    s.offset[2] = 10;
    s.selected[0] = s.selected[2] = true;
    s.timeBaseSeconds = 0.5;
    s.fullScale = 200;
    s.alarm = true;
    // Trigger fields as the summary test reads them: source 2 (shown as CH3), slope 1 (Down),
    // level 40, delay 25, in use.
    s.trigger = {2, 1, 40, 25, true};
    // Only active slots get values, so CH1 and CH3 read 50.01 + x and every other slot holds 0.0.
    r.active = s.selected;
    for (int x = 0; x < 37; ++x) {
        r.elapsedMs.append(x * 100);
        for (int slot = 0; slot < kMonitorSlots; ++slot)
            r.values[slot].append(r.active[slot] ? 50.01 + x : 0.0);
    }
    r.errors = 2;
    return r;
}

// The written bytes end in CRLF, so splitting leaves one empty element after the last line; the
// helper assumes that element is there.
QStringList Lines(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line's end
    return lines;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows its namesake fetches
// with QFETCH.
class TestMonitorFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void triggeredTimeLine();
    void earlierForm();
    void damagedEarlierFilesAreRefused_data();
    void damagedEarlierFilesAreRefused();
    void onlyRegularFilesOfAMonitorFilesSizeAreRead_data();
    void onlyRegularFilesOfAMonitorFilesSizeAreRead();
    void csvTable_data();
    void csvTable();
    void saveNames_data();
    void saveNames();
    void reportRowsAndSummary();
};

void TestMonitorFile::roundTrip() {
    const MonitorRecord r = StoppedRun();
    const QByteArray bytes = MonitorFileBytes(r, {"QM40", "-2004", "2.10"});
    const QStringList lines = Lines(bytes);
    // Header lines in order: the marker, the three identity strings, then the setup and error
    // fields. Index 8 is the 0.5 time base, 9 to 13 are the trigger fields, and the last is the
    // error count 2.
    QCOMPARE(lines.mid(0, 15), (QStringList{"###", "QM40", "-2004", "2.10", "1", "0", "0", "200",
                                            "0.5", "2", "1", "40", "25", "1", "2"}));
    QCOMPARE(lines[16], QStringLiteral("Data2,7,10,10,10,10,10,10,10,10,10")); // 0.7 stays 0.7
    QCOMPARE(lines[18], QStringLiteral("Data4,1,0,1,0,0,0,0,0,0,0"));
    // 19 header and Data lines, 37 sample rows, then a blank line and the Trigger line.
    QCOMPARE(lines.size(), 19 + 37 + 2);
    QCOMPARE(lines.mid(19 + 37), (QStringList{"", "Trigger,0,0,0"})); // set, never fired
    // A row is the elapsed time and then all ten slots at six decimals, including the unselected
    // ones.
    QCOMPARE(lines[19], QStringLiteral("0,50.010000,0.000000,50.010000,0.000000,0.000000,0.000000,"
                                       "0.000000,0.000000,0.000000,0.000000"));

    int bad = -1;
    // The second argument is the catalogue size that items are checked against. bad starts at -1,
    // so an untouched value is distinguishable from the line numbers a refusal reports.
    const std::optional<MonitorFile> read = ParseMonitorFile(bytes, 20, &bad);
    QVERIFY(read);
    QCOMPARE(read->inverter.cpuVer, QStringLiteral("2.10"));
    const MonitorRecord& back = read->record;
    QCOMPARE(back.SampleCount(), 37);
    QCOMPARE(back.elapsedMs, r.elapsedMs);
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        for (int x = 0; x < 37; ++x)
            QCOMPARE(back.values[slot][x], r.values[slot][x]); // fuzzy: six decimals
    QCOMPARE(back.setup.item, r.setup.item);
    QCOMPARE(back.setup.multiplier, r.setup.multiplier);
    QCOMPARE(back.setup.offset, r.setup.offset);
    QCOMPARE(back.setup.selected, r.setup.selected);
    QCOMPARE(back.setup.timeBaseSeconds, 0.5);
    QCOMPARE(back.setup.fullScale, 200);
    QVERIFY(back.setup.alarm && !back.setup.trip);
    QCOMPARE(back.setup.trigger.source, 2);
    QCOMPARE(back.setup.trigger.level, 40);
    QCOMPARE(back.errors, 2);
    // Slot 2, sample 1: the stored value 51.01 times multiplier 1.0 plus offset 10 gives 61.01.
    QCOMPARE(back.Plotted(2, 1), 51.01 + 10);

    // Items beyond the catalogue become 0; rows after sample 1250 stay out.
    QByteArray longer = bytes.left(bytes.indexOf("\r\n\r\n") + 2); // the rows without what follows
    // Appends samples 37 to 1299, 1300 rows in all; the parser keeps samples 0 to 1250 and ignores
    // the rest.
    for (int x = 37; x < 1300; ++x)
        longer += QByteArray::number(x * 100) + ",1,0,1,0,0,0,0,0,0,0\r\n";
    const std::optional<MonitorFile> capped = ParseMonitorFile(longer, 4, &bad);
    QVERIFY(capped);
    QCOMPARE(capped->record.SampleCount(), 1251);
    QCOMPARE(capped->record.setup.item[2], 0);
}

void TestMonitorFile::damagedFilesAreRefused_data() {
    // The line number is also the value the parser must report in bad.
    QTest::addColumn<int>("line"); // 1-based; the line replaced
    QTest::addColumn<QString>("text");
    // The source is 0-based, so 9 is CH10 and 10 is past it.
    QTest::newRow("trigger source beyond CH10") << 10 << "10";
    QTest::newRow("slope beyond Both") << 11 << "3";
    QTest::newRow("time base not a number") << 9 << "fast";
    QTest::newRow("a flag not a number") << 5 << "yes";
    // Multipliers are in tenths, so 0 and 101 (0.0 and 10.1) both fall outside what the parser
    // accepts.
    QTest::newRow("multiplier 0") << 17 << "Data2,0,10,10,10,10,10,10,10,10,10";
    QTest::newRow("multiplier 10.1") << 17 << "Data2,101,10,10,10,10,10,10,10,10,10";
    QTest::newRow("item not a number") << 16 << "Data1,x,1,2,3,4,5,6,7,8,9";
    QTest::newRow("a value not a number") << 25 << "500,1,0,abc,0,0,0,0,0,0,0";
    QTest::newRow("a short row") << 30 << "1000,1,0";
    QTest::newRow("Data1 short") << 16 << "Data1,0,1,2";
    QTest::newRow("Data1 empty") << 16 << "";
    QTest::newRow("Data1 NUL-separated") << 16
                                         << QString("Data1\0"
                                                    "0\0"
                                                    "1\0"
                                                    "2\0"
                                                    "3\0"
                                                    "4\0"
                                                    "5\0"
                                                    "6\0"
                                                    "7\0"
                                                    "8\0"
                                                    "9");
    QTest::newRow("Data4 short") << 19 << "Data4,1,0,1";
    // Each Data line's label is checked against its position, not just its field count.
    QTest::newRow("Data3 labelled Data2") << 18 << "Data2,0,0,10,0,0,0,0,0,0,0";
    QTest::newRow("alarm flag -1") << 5 << "-1";
    QTest::newRow("full scale 99") << 8 << "99";
    // Twenty digits cannot fit the level's integer, so reading it must fail instead of wrapping.
    QTest::newRow("level 20 digits") << 12 << "12345678901234567890";
    QTest::newRow("delay -1") << 13 << "-1";
    QTest::newRow("trigger use 2") << 14 << "2";
}

// Nothing of a damaged file is taken, wherever the damage is.
void TestMonitorFile::damagedFilesAreRefused() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QStringList lines = Lines(MonitorFileBytes(StoppedRun(), {"QM40", "-2004", "2.10"}));
    // Replaces exactly one line of a good file. Any refusal here therefore comes from that line
    // alone.
    lines[line - 1] = text;
    int bad = 0;
    // Rejoined with CRLF plus a final CRLF so that the replaced line is the only difference from
    // the writer's output.
    QVERIFY(!ParseMonitorFile((lines.join("\r\n") + "\r\n").toUtf8(), 20, &bad));
    QCOMPARE(bad, line);
}

// A triggered record: three samples held before the trigger. The rows keep
// the stored form (the held part from its first sample, the rest from the
// trigger); read back, with or without the lines after the rows, the time
// runs on through 0 at the trigger. CH9 and CH10, ticked but handed to the
// alarm and trip reads, were not recorded and stay out.
void TestMonitorFile::triggeredTimeLine() {
    MonitorRecord r = StoppedRun();
    r.setup.alarm = r.setup.trip = true;
    // CH9 and CH10 are ticked, but with alarm and trip on they are not recorded and must not read
    // back as active.
    r.setup.selected[8] = r.setup.selected[9] = true;
    r.preTrigger = 3;
    r.triggered = true;
    r.start = QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15, 250));
    for (int x = 0; x < r.SampleCount(); ++x)
        r.elapsedMs[x] = (x - 3) * 100;
    const QByteArray bytes = MonitorFileBytes(r, {"QM40", "-2004", "2.10"});
    const QStringList lines = Lines(bytes);
    // Sample 0, at -300 ms, is stored as 0: the held part counts from its own first sample.
    QCOMPARE(lines[19].section(',', 0, 0), QStringLiteral("0"));
    QCOMPARE(lines[21].section(',', 0, 0), QStringLiteral("200"));
    // Sample 3 is the trigger, so the stored time starts again from 0 there.
    QCOMPARE(lines[22].section(',', 0, 0), QStringLiteral("0"));
    QCOMPARE(lines.mid(19 + 37),
             (QStringList{"", "Trigger,3,1,300", "Start,2026-12-12T09:30:15.250"}));

    int bad = 0;
    QByteArray stored = bytes;
    // Cutting after the last row's CRLF removes the Trigger and Start lines. The times must still
    // come back through 0.
    stored.truncate(bytes.indexOf("\r\n\r\n") + 2); // as the stored form's writer left it
    for (const QByteArray& file : {bytes, stored}) {
        const std::optional<MonitorFile> read = ParseMonitorFile(file, 20, &bad);
        QVERIFY(read);
        QCOMPARE(read->record.elapsedMs, r.elapsedMs);
        QCOMPARE(read->record.preTrigger, 3);
        QVERIFY(read->record.triggered);
        QVERIFY(!read->record.active[8] && !read->record.active[9]);
        QVERIFY(read->record.active[0]);
    }
    // Only the full bytes carry the Start line, so the start is checked on them alone.
    QCOMPARE(ParseMonitorFile(bytes, 20, &bad)->record.start, r.start);
}

// Five channels: the full scale in CH1's multiplier column, the time base
// in milliseconds beside the selections.
void TestMonitorFile::earlierForm() {
    // Earlier form: LF endings, five channels, and a leading empty field on the item, multiplier
    // and offset lines. The time base line reads 500 ms and selects CH1 and CH2.
    const QByteArray bytes = "QM40\n-2004\n"
                             ",0,1,2,3,4\n"
                             ",200,20,10,10,10\n"
                             ",0,5,0,0,0\n"
                             "500,1,1,0,0,0\n"
                             "0,10.5,20,0,0,0\n"
                             "100,11.5,21,0,0,0\n"
                             "\n"
                             "200,99,99,0,0,0\n";
    int bad = 0;
    const std::optional<MonitorFile> file = ParseMonitorFile(bytes, 20, &bad);
    QVERIFY(file);
    QVERIFY(file->earlier);
    const MonitorRecord& r = file->record;
    QCOMPARE(file->inverter.typeForm, QStringLiteral("QM40"));
    QCOMPARE(r.setup.fullScale, 200);
    QCOMPARE(r.setup.timeBaseSeconds, 0.5);
    // CH1's multiplier column held the full scale 200, so CH1's multiplier comes back as the
    // default 10 (1.0).
    QCOMPARE(r.setup.multiplier[0], 10);
    QCOMPARE(r.setup.multiplier[1], 20);
    QCOMPARE(r.setup.offset[1], 5);
    QCOMPARE(r.setup.selected, (std::array<bool, kMonitorSlots>{true, true}));
    QCOMPARE(r.SampleCount(), 2); // the empty line ends the data
    QCOMPARE(r.values[1][1], 21.0);
    // Slot 1, sample 1: 21 times multiplier 2.0 (20 tenths) plus offset 5 gives 47.
    QCOMPARE(r.Plotted(1, 1), 21 * 2.0 + 5);
}

void TestMonitorFile::damagedEarlierFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::newRow("six bytes") << QByteArray("\n\n\n\n\n1") << 4;
    QTest::newRow("full scale alone") << QByteArray("QM40\n-2004\n"
                                                    ",0,1,2,3,4\n"
                                                    "200\n"
                                                    ",0,5,0,0,0\n"
                                                    "500,1,1,0,0,0\n"
                                                    "0,10.5,20,0,0,0\n")
                                      << 4;
    // Read past the list's end, these wrote a language text or stray bytes
    // in place of the capacity.
    QTest::newRow("capacity overwritten") << QByteArray("QM40\n-2004\n0\n200\n\n500\n") << 4;
    QTest::newRow("stray bytes written") << QByteArray("QM40\n-2\n00\n200\n\n500\n") << 4;
    QTest::newRow("no time base") << QByteArray("QM40\n-2004\n,0,1,2,3,4\n,200,20,10,10,10\n") << 6;
}

// A set-up line short of CH1's column is refused, not read past its end.
void TestMonitorFile::damagedEarlierFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    int bad = 0;
    QVERIFY(!ParseMonitorFile(bytes, 20, &bad));
    QCOMPARE(bad, line);
}

void TestMonitorFile::onlyRegularFilesOfAMonitorFilesSizeAreRead_data() {
    QTest::addColumn<QString>("name"); // in a temporary folder, unless absolute
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("readError");
    QTest::addColumn<bool>("damaged");
    const QByteArray good = MonitorFileBytes(StoppedRun(), {"QM40", "-2004", "2.10"});
    const auto none = int(FileReadError::None);
    QTest::newRow("a monitor file") << "a.mon" << good << none << false;
    // Only the first line of a good file: it reads without error but fails to parse, so badLine is
    // set.
    QTest::newRow("damaged") << "b.mon" << good.left(good.indexOf('\n')) << none << true;
    QTest::newRow("endless device")
        << "/dev/zero" << QByteArray() << int(FileReadError::NotRegularFile) << false;
    QTest::newRow("a folder") << "." << QByteArray() << int(FileReadError::NotRegularFile) << false;
    QTest::newRow("missing") << "none.mon" << QByteArray() << int(FileReadError::CannotOpen)
                             << false;
    // A good file followed by kMaxMonitorFileBytes extra bytes is necessarily over the limit.
    QTest::newRow("too large") << "c.mon" << good + QByteArray(kMaxMonitorFileBytes, '0')
                               << int(FileReadError::TooLarge) << false;
}

// A monitor file is opened through the size-checked reader: /dev/zero once
// read until memory ran out.
void TestMonitorFile::onlyRegularFilesOfAMonitorFilesSizeAreRead() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, readError);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    // Absolute names such as /dev/zero are used as they are; "." stands for the temporary folder
    // itself.
    QString path = QDir::isAbsolutePath(name) ? name : dir.filePath(name);
    if (name == ".")
        path = dir.path();
    // Rows with empty bytes create no file, which is how "missing" stays absent.
    if (!bytes.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const MonitorFileLoad load = LoadMonitorFile(path, 30);
    QCOMPARE(int(load.readError), readError);
    // A record exists only when the read succeeded and the parse accepted the bytes.
    QCOMPARE(load.mon.has_value(), readError == int(FileReadError::None) && !damaged);
    QCOMPARE(load.badLine > 0, damaged);
    if (load.readError == FileReadError::CannotOpen)
        QVERIFY(!load.reason.isEmpty());
}

void TestMonitorFile::csvTable_data() {
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<QStringList>("expected"); // the lines after the inverter
    // With ',' values keep six decimals. A slot without a title prints "-", and multiplier 7
    // prints as 0.7.
    QTest::newRow(",") << false
                       << QStringList{"Title,Output frequency,-,DC voltage,-,-,-,-,-,-,-",
                                      "Multi.,0.7,1,1,1,1,1,1,1,1,1",
                                      "Offset,0,0,10,0,0,0,0,0,0,0",
                                      "Time(ms),(CH1),(CH2),(CH3),(CH4),(CH5),(CH6),(CH7),(CH8),"
                                      "(CH9),(CH10)",
                                      "Err.:2",
                                      "0,50.010000,0.000000,50.010000,0.000000,0.000000,0.000000,"
                                      "0.000000,0.000000,0.000000,0.000000"};
    // With ';' the decimal separator is a comma and values drop trailing zeros: 50.01 becomes
    // 50,01 and 0.0 becomes 0.
    QTest::newRow(";") << true
                       << QStringList{"Title;Output frequency;-;DC voltage;-;-;-;-;-;-;-",
                                      "Multi.;0,7;1;1;1;1;1;1;1;1;1",
                                      "Offset;0;0;10;0;0;0;0;0;0;0",
                                      "Time(ms);(CH1);(CH2);(CH3);(CH4);(CH5);(CH6);(CH7);(CH8);"
                                      "(CH9);(CH10)",
                                      "Err.:2",
                                      "0;50,01;0;50,01;0;0;0;0;0;0;0"};
}

void TestMonitorFile::csvTable() {
    QFETCH(bool, decimalComma);
    QFETCH(QStringList, expected);
    const QStringList lines =
        Lines(MonitorCsvTable(StoppedRun(), "QM40-2004", {"Output frequency", "", "DC voltage"},
                              {"Title", "Multi.", "Offset", "Time(ms)", "Err.:"}, decimalComma));
    // Seven lines come before the 37 rows: inverter, start, Title, Multi., Offset, column heads
    // and Err.
    QCOMPARE(lines.size(), 7 + 37);
    QCOMPARE(lines[0], QStringLiteral("QM40-2004"));
    QCOMPARE(lines[1], QStringLiteral("-")); // no start known
    QCOMPARE(lines.mid(2, 6), expected);
}

void TestMonitorFile::saveNames_data() {
    QTest::addColumn<bool>("picturesOnly");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("saved");
    // The preset filter comes from the last name's extension without regard to case; the chosen
    // name gets the filter's extension unless it already ends with it.
    QTest::newRow("first save") << false << "" << 1 << "run" << 1 << "run.mon";
    QTest::newRow(".txt under the CSV filter")
        << false << "a.MON" << 1 << "run.txt" << 2 << "run.txt.csv";
    QTest::newRow("the last name's picture")
        << false << "a.JPG" << 4 << "run.Bmp" << 4 << "run.Bmp";
    QTest::newRow("pictures only: a CSV name")
        << true << "a.csv" << 1 << "run.csv" << 3 << "run.csv.wmf";
    QTest::newRow("pictures only: SVG") << true << "a.svg" << 5 << "run" << 5 << "run.svg";
}

void TestMonitorFile::saveNames() {
    QFETCH(bool, picturesOnly);
    QFETCH(QString, lastName);
    QFETCH(int, preset);
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, saved);
    QCOMPARE(MonitorSaveFilter(lastName, picturesOnly), preset);
    QCOMPARE(MonitorSaveName(chosen, filter, picturesOnly), saved);
}

// The printed report's table and summary come from the record: eight rows
// when the alarm and trip reads take CH9 and CH10, "-" for a slot without
// values, and the delay only at zoom 100.
void TestMonitorFile::reportRowsAndSummary() {
    MonitorRecord r = StoppedRun();
    std::array<int, kMonitorSlots> decimals;
    decimals.fill(2);
    QList<MonitorReportRow> rows =
        MonitorReportRows(r, {"Output frequency", "x", "DC voltage"}, decimals, 8, false);
    QCOMPARE(rows.size(), 8);
    const MonitorReportRow& first = rows[0];
    // min, max, start and stop are the stored values (50.01 to 50.01 + 36), not scaled by the 0.7
    // multiplier, and are shown with two decimals.
    QCOMPARE((QStringList{first.channel, first.monitor, first.title, first.multiplier, first.offset,
                          first.min, first.max, first.start, first.stop}),
             (QStringList{"1", "ON", "Output frequency", "0.7", "0", "50.01", "86.01", "50.01",
                          "86.01"}));
    QCOMPARE(rows[1].monitor, QStringLiteral("OFF"));
    QCOMPARE(rows[1].min, QStringLiteral("-"));
    // With no samples, every slot shows "-" in all four columns.
    r.elapsedMs.clear();
    for (QList<double>& v : r.values)
        v.clear();
    for (const MonitorReportRow& row : MonitorReportRows(r, {}, decimals, 10, false))
        QCOMPARE((QStringList{row.min, row.max, row.start, row.stop}),
                 (QStringList{"-", "-", "-", "-"}));

    const MonitorSummaryTexts texts{"Time",  "Zoom",          "Source",
                                    "Level", "Slope",         "Delay",
                                    "Start", "Not triggered", {"Up", "Down", "Both"}};
    AxisRange view{0, 100};
    // The summary is read by row index: 0 is the time base, 2 to 5 the trigger source, level,
    // slope and delay, and 6 the start.
    const auto value = [&](int zoom, int row) {
        return MonitorReportSummary(r, view, zoom, texts).value(row).second;
    };
    QCOMPARE(value(100, 0), QStringLiteral("0.5(s/div)"));
    QCOMPARE(value(100, 2), QStringLiteral("-")); // a normal run
    QCOMPARE(value(100, 6), QStringLiteral("-")); // no start known
    // A triggered kind that never fired shows "Not triggered" and no level.
    r.kind = MonitorRecord::Kind::Triggered;
    QCOMPARE(value(100, 2), QStringLiteral("Not triggered"));
    QCOMPARE(value(100, 3), QStringLiteral("-"));
    r.triggered = true;
    r.start = QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15));
    // Source 2 prints as CH3, one-based.
    QCOMPARE(value(100, 2), QStringLiteral("CH3"));
    QCOMPARE(value(100, 4), QStringLiteral("Down"));
    QCOMPARE(value(100, 5), QStringLiteral("25"));
    QCOMPARE(value(100, 6), QStringLiteral("2026/12/12 09:30:15"));
    // Zoomed to a fifth: the printed division is a fifth of the time base.
    view = {0, 20};
    // A view of 20 out of 100 divides the 0.5 s time base by five.
    QCOMPARE(value(20, 0), QStringLiteral("0.1(s/div)"));
    // Away from zoom 100 the delay is shown as "-".
    QCOMPARE(value(20, 5), QStringLiteral("-"));
}

// Runs the tests without a GUI application. The moc include is required because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMonitorFile)
#include "tst_MonitorFile.moc"
