// The printed parameter table: pages from the paper, the margins and the row
// height; every line on the page the layout gives it; the heading items and
// the shipment column as the page setup asks; and the PDF's text read back.
#include "TempTree.h"
#include "printing/ui/ParameterReport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace vdk;

namespace {

// Makes n report lines whose number column is i as four uppercase hex digits, so i = 26 gives
// 001A; every third line, starting at 0, has "*" in the last column and the others six spaces.
QList<ReportLine> Lines(int n) {
    QList<ReportLine> lines;
    for (int i = 0; i < n; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 4, 16, QLatin1Char('0')).toUpper();
        lines.append({QStringLiteral("f%1").arg(i), number, QStringLiteral("Function %1").arg(i),
                      QStringLiteral("1.00"), QStringLiteral("%1.50").arg(i),
                      QStringLiteral("0.00"), QStringLiteral("400.00"), QStringLiteral("Hz"),
                      i % 3 == 0 ? QStringLiteral("*") : QStringLiteral("      ")});
    }
    return lines;
}

// The column titles, a model text and a fixed time that pdfHoldsEveryLine looks for in each page's
// heading.
ReportHeading Heading() {
    return {{"Title", "Comm. No.", "Function", "Default", "Set Val.", "Low limit.", "Up limit.",
             "Unit", "Notes"},
            "QM40-2004",
            QDateTime(QDate(2026, 12, 11), QTime(9, 30))};
}

// The text of page `page` (from 1) of a PDF.
QString PdfText(const QString& path, int page) {
    // -raw keeps the text in content order and -f and -l limit it to the one page; "-" sends it to
    // standard output.
    QProcess p;
    p.start("pdftotext",
            {"-raw", "-f", QString::number(page), "-l", QString::number(page), path, "-"});
    // Waits at most 30 seconds; output read after a timeout or a failure may be partial or empty.
    p.waitForFinished(30000);
    // A page past the end gives no output, which pdfHoldsEveryLine uses to check the page count.
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each private slot is run by QTest as one test; a slot with a _data partner runs once per row
// that the partner adds.
class TestParameterReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesFollowThePaper_data();
    void pagesFollowThePaper();
    void pdfHoldsEveryLine();
    void japaneseFontMadeForJapanese_data();
    void japaneseFontMadeForJapanese();
    void pictures();
};

void TestParameterReport::pagesFollowThePaper_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<QString>("rowHeight");
    QTest::addColumn<int>("rows");
    // A4 portrait: 297 - 20 mm = 785 points; three rows of 15 and 3 for the
    // heading, footer and columns: (785.2 - 48) / 15 = 49.
    QTest::newRow("A4 portrait, 15") << 1 << true << "15" << 49;
    // Paper 1 is A4 and paper 4 is B5 (JIS). The same rule gives A4 landscape (190 mm, 538.6
    // points): (538.6 - 48) / 15 = 32.
    QTest::newRow("A4 landscape, 15") << 1 << false << "15" << 32;
    // The three fixed rows grow with the row height: (785.2 - 90) / 30 = 23.
    QTest::newRow("A4 portrait, 30") << 1 << true << "30" << 23;
    // B5 (JIS) portrait is 257 - 20 mm = 671.8 points: (671.8 - 48) / 15 = 41.
    QTest::newRow("B5 (JIS) portrait, 15") << 4 << true << "15" << 41;
}

void TestParameterReport::pagesFollowThePaper() {
    QFETCH(int, paper);
    QFETCH(bool, portrait);
    QFETCH(QString, rowHeight);
    QFETCH(int, rows);
    PageSetup setup;
    setup.paper = paper;
    setup.portrait = portrait;
    setup.rowHeight = rowHeight;
    const ParameterReport report(Lines(120), setup, Heading());
    QCOMPARE(report.RowsPerPage(), rows);
    QCOMPARE(report.PageCount(), (120 + rows - 1) / rows);
    // The last page must end exactly at the last line, so no line is dropped or repeated at the
    // end.
    const auto [first, count] = report.LinesOn(report.PageCount() - 1);
    QCOMPARE(first + count, 120);
}

void TestParameterReport::pdfHoldsEveryLine() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TempTree tree;
    PageSetup setup;
    // time and comment ask for those heading items; shipment is left off, so the Default column
    // must not print.
    setup.time = true;
    setup.comment = true;
    setup.commentText = QStringLiteral("Pump 3, after service");
    const ParameterReport report(Lines(120), setup, Heading());
    const QString pdf = tree.Path("table.pdf");
    QString error;
    QVERIFY2(report.WritePdf(pdf, &error), qPrintable(error));
    for (int page = 0; page < report.PageCount(); ++page) {
        const QString text = PdfText(pdf, page + 1);
        QVERIFY2(text.contains("QM40-2004") && text.contains("Pump 3, after service") &&
                     text.contains("2026/12/11 09:30") && text.contains("Set Val."),
                 qPrintable(text.left(400)));
        QVERIFY(!text.contains("Default")); // no shipment column
        const auto [first, count] = report.LinesOn(page);
        for (int i = first; i < first + count; ++i)
            QVERIFY2(text.contains(QStringLiteral("Function %1 ").arg(i)) &&
                         text.contains(QStringLiteral("%1.50").arg(i)),
                     qPrintable(QStringLiteral("line %1 not on page %2").arg(i).arg(page + 1)));
        // The first line of the next page must not also be on this page.
        QVERIFY(!text.contains(QStringLiteral("Function %1 ").arg(first + count)));
    }
    QVERIFY(PdfText(pdf, report.PageCount() + 1).isEmpty());

    // Turning shipment on brings the Default column back, checked on a one-page table.
    setup.shipment = true;
    QVERIFY(ParameterReport(Lines(3), setup, Heading()).WritePdf(pdf, &error));
    QVERIFY(PdfText(pdf, 1).contains("Default"));
}

void TestParameterReport::pictures() {
    const QString dir = qEnvironmentVariable("VDK_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("set VDK_SCREENSHOTS=DIR to leave a printed table there as parameter-report.pdf");
    PageSetup setup;
    setup.shipment = true;
    setup.valueColour = 0x0000C0;
    QVERIFY(ParameterReport(Lines(60), setup, Heading())
                .WritePdf(QDir(dir).filePath("parameter-report.pdf"), nullptr));
}

// Each row gives the installed families, whether a fixed-pitch font is wanted, and the family
// expected back.
void TestParameterReport::japaneseFontMadeForJapanese_data() {
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<bool>("fixedPitch");
    QTest::addColumn<QString>("chosen");
    const QStringList noto{"Noto Sans CJK SC", "Noto Sans Mono CJK KR", "Noto Serif CJK JP",
                           "Noto Sans CJK JP", "Noto Sans Mono CJK JP", "Noto Sans CJK HK"};
    // Among several CJK families, the Japanese cut is chosen over the SC, KR, HK and serif cuts.
    QTest::newRow("proportional") << noto << false << "Noto Sans CJK JP";
    QTest::newRow("fixed pitch") << noto << true << "Noto Sans Mono CJK JP";
    // When fixed pitch is wanted, IPAGothic is chosen over IPAPGothic, and the Chinese family is
    // passed over.
    QTest::newRow("IPA fonts") << QStringList{"AR PL UMing TW", "IPAPGothic", "IPAGothic"} << true
                               << "IPAGothic";
    // With no Japanese cut installed, the one CJK family present is still chosen.
    QTest::newRow("only a Chinese cut")
        << QStringList{"Noto Sans CJK SC"} << false << "Noto Sans CJK SC";
    // With no families at all, the empty string is returned.
    QTest::newRow("none") << QStringList{} << false << "";
}

void TestParameterReport::japaneseFontMadeForJapanese() {
    QFETCH(QStringList, families);
    QFETCH(bool, fixedPitch);
    QFETCH(QString, chosen);
    QCOMPARE(JapaneseFamily(families, fixedPitch), chosen);
}

// Runs the tests with a full application, since the report is drawn with Qt's painting classes.
QTEST_MAIN(TestParameterReport)
#include "tst_ParameterReport.moc"
