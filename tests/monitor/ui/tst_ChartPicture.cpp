// Pictures of the monitor's chart: each format read back, the legend's
// traces only, failed saves that leave no file or the old one, and the
// colours traces take on paper.
#include "FullDisk.h"
#include "monitor/MonitorRun.h"
#include "monitor/ui/MonitorChart.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

using namespace vdk;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 160, 0); // the trace left out of the legend
const QString kFrequency = QStringLiteral("Output Freq.");
const QString kCurrent = QStringLiteral("\u51FA\u529B\u96FB\u6D41"); // output current
const QString kStart = QStringLiteral("Start : 2026/12/12 09:30:15");

// The monitor's chart showing three flat traces at 50, 25 and 75 %, with
// an error count over it; the green one is not named, so not in the legend.
struct Chart {
    // Builds 101 samples per trace and three flat traces at 50, 25 and 75 %, then shows and
    // exposes the widget so the plot area and size that the tests read are laid out.
    Chart() {
        MonitorRecord record;
        const std::pair<QColor, double> traces[] = {{kRed, 50}, {kBlue, 25}, {kGreen, 75}};
        // Sample i is at i × 100 ms, so the record spans 0 to 10000 ms in 101 points.
        for (int i = 0; i <= 100; ++i)
            record.elapsedMs.append(i * 100);
        for (int slot = 0; slot < 3; ++slot) {
            const auto& [colour, level] = traces[slot];
            record.active[slot] = true;
            record.setup.multiplier[slot] = 10; // x 1
            // The times are appended before this loop, and each slot's value list is sized from
            // SampleCount() and filled with its level.
            record.values[slot] = QList<double>(record.SampleCount(), level);
            view.SetTraceColour(slot, colour);
        }
        view.Show(record);
        view.SetErrorCount(3);
        view.resize(480, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    ChartPictureContent Picture() const {
        // Ten names, one per slot; only the first two are non-empty, so slot 2 (green) gets an
        // empty name and stays out of the legend.
        ChartPictureContent picture =
            view.Picture({kFrequency, kCurrent, QString(), QString(), QString(), QString(),
                          QString(), QString(), QString(), QString()});
        // The footnote is set after Picture() returns, and the SVG and WMF branches look for its
        // text in the saved bytes.
        picture.footnote = kStart;
        return picture;
    }

    MonitorChart view;
};

// Of the same hue and clearly coloured: JPEG spreads a thin line's colour.
bool Near(const QColor& a, const QColor& b) {
    // Hue difference wraps at 360: hues 355 and 5 give 350, and min(350, 10) = 10 is under 20, so
    // they count as near.
    const int hue = std::abs(a.hsvHue() - b.hsvHue());
    // The saturation and value floors reject greys and dark pixels, whose hue says little.
    return a.hsvSaturation() > 100 && a.value() > 80 && std::min(hue, 360 - hue) < 20;
}

// Whether a pixel near `colour` lies within columns [left, right).
bool HasColour(const QImage& image, const QColor& colour, int left, int right) {
    // Scans every row but only the given columns, returning at the first near pixel.
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (Near(image.pixelColor(x, y), colour))
                return true;
    return false;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty array, so later comparisons fail instead of stopping the
    // test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestChartPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatOf_data();
    void formatOf();
    void savesEachFormat_data();
    void savesEachFormat();
    void paperColours_data();
    void paperColours();
    void failedSave_data();
    void failedSave();
};

void TestChartPicture::formatOf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format"); // -1: none
    // Extensions match regardless of case, with or without a folder in front.
    QTest::newRow("bmp") << "/a/chart.BMP" << int(PictureFormat::Bmp);
    QTest::newRow("jpg") << "chart.jpg" << int(PictureFormat::Jpeg);
    QTest::newRow("jpeg") << "chart.JPeg" << int(PictureFormat::Jpeg);
    QTest::newRow("wmf") << "chart.Wmf" << int(PictureFormat::Wmf);
    QTest::newRow("png") << "chart.png" << int(PictureFormat::Png);
    QTest::newRow("svg") << "chart.SVG" << int(PictureFormat::Svg);
    QTest::newRow("gif") << "chart.gif" << -1;
    QTest::newRow("none") << "chart" << -1;
    // Only the last path component's suffix counts: "/a.png/chart" has none.
    QTest::newRow("dot in folder") << "/a.png/chart" << -1;
}

void TestChartPicture::formatOf() {
    QFETCH(QString, path);
    QFETCH(int, format);
    const std::optional<PictureFormat> found = PictureFormatOf(path);
    // Maps "no format" to -1 so one int column covers both outcomes.
    QCOMPARE(found ? int(*found) : -1, format);
}

void TestChartPicture::savesEachFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("bmp") << "chart.bmp";
    QTest::newRow("jpeg") << "chart.jpg";
    QTest::newRow("png") << "chart.png";
    QTest::newRow("svg") << "chart.svg";
    QTest::newRow("wmf") << "chart.wmf";
}

void TestChartPicture::savesEachFormat() {
    QFETCH(QString, name);
    Chart c;
    // Size and plot area come from the live widget before saving; the picture must match the
    // chart's height and be wider by over 30 pixels for the legend.
    const QSizeF size = c.view.chart()->size();
    const QRectF plot = c.view.chart()->plotArea();
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString error;
    QVERIFY2(SaveChartPicture(c.Picture(), path, &error), qPrintable(error));

    const QByteArray bytes = ReadAll(path);
    const int width = int(size.width());
    // SVG is checked as text: valid to the renderer, with both labels, the red trace, the
    // footnote, and no green anywhere.
    if (name.endsWith(QLatin1String(".svg"))) {
        QVERIFY(QSvgRenderer(bytes).isValid());
        const QString text = QString::fromUtf8(bytes);
        QVERIFY(text.contains(kFrequency));
        QVERIFY(text.contains(kCurrent));
        QVERIFY(text.contains(kRed.name()));
        QVERIFY(text.contains(kStart));
        QVERIFY(!text.contains(kGreen.name()));
    } else if (name.endsWith(QLatin1String(".wmf"))) {
        QVERIFY(bytes.startsWith(QByteArray("\xD7\xCD\xC6\x9A")));
        // Offsets 10–11 and 12–13 are read as little-endian 16-bit numbers and compared with the
        // chart's width and height.
        QVERIFY((quint8(bytes[10]) | quint8(bytes[11]) << 8) > width + 30); // and the legend
        QCOMPARE(quint8(bytes[12]) | quint8(bytes[13]) << 8, int(size.height()));
        QVERIFY(bytes.contains(kFrequency.toLatin1()));
        // The non-Latin label is looked for in its Shift-JIS bytes, the Latin ones in Latin-1.
        QVERIFY(bytes.contains(QByteArray(QStringEncoder("Shift-JIS").encode(kCurrent))));
        // The error count set on the chart (3) must be written into the picture.
        QVERIFY(bytes.contains("Err.:3"));
        QVERIFY(bytes.contains(kStart.toLatin1()));
    } else {
        const QImage image(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.height(), int(size.height()));
        QVERIFY(image.width() > width + 30);
        // The traces inside the plot, the legend's boxes to the right of
        // the chart, and nowhere the trace that is not in the legend.
        QVERIFY(HasColour(image, kRed, int(plot.left()) + 2, int(plot.right()) - 2));
        QVERIFY(HasColour(image, kBlue, int(plot.left()) + 2, int(plot.right()) - 2));
        // Columns from the chart's width to the image's right edge lie beyond the chart, where the
        // legend's boxes are drawn.
        QVERIFY(HasColour(image, kRed, width, image.width()));
        QVERIFY(HasColour(image, kBlue, width, image.width()));
        // Green is searched across the full width: the unnamed trace must not appear even inside
        // the plot.
        QVERIFY(!HasColour(image, kGreen, 0, image.width()));
        if (name.endsWith(QLatin1String(".bmp")))
            QCOMPARE(int(bytes[28]), 24); // bits per pixel
        if (name.endsWith(QLatin1String(".jpg")))
            QVERIFY(bytes.contains(QByteArray("\xFF\xC0", 2))); // a baseline frame
    }
}

void TestChartPicture::failedSave_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fullDisk");
    // A missing folder and an unsupported extension fail before any file exists; the full-disk
    // rows first write an older file to be kept.
    QTest::newRow("missing folder") << "gone/chart.png" << false;
    QTest::newRow("unknown format") << "chart.gif" << false;
    QTest::newRow("full disk, png") << "chart.png" << true;
    QTest::newRow("full disk, wmf") << "chart.wmf" << true;
}

// Nothing is left where nothing was, and a full disk keeps the old picture.
void TestChartPicture::failedSave() {
    QFETCH(QString, name);
    QFETCH(bool, fullDisk);
    Chart c;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray old("an older picture");
    if (fullDisk) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QString error;
    {
        // The full-disk condition exists only for those rows, and its scope ends before the checks
        // below.
        std::optional<FullDisk> disk;
        if (fullDisk)
            disk.emplace(100);
        QVERIFY(!SaveChartPicture(c.Picture(), path, &error));
    }
    QVERIFY(!error.isEmpty());
    if (fullDisk) {
        QCOMPARE(error, FullDisk::Reason());
        QCOMPARE(ReadAll(path), old);
    }
    // Afterwards the folder holds only the older file on a full disk, and nothing otherwise, so a
    // failed save leaves no partial file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             fullDisk ? QStringList{name} : QStringList{});
}

void TestChartPicture::paperColours_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("kept");
    QTest::newRow("pure green") << QColor(0, 255, 0) << false;
    QTest::newRow("cyan") << QColor(0, 255, 255) << false;
    QTest::newRow("yellow") << QColor(255, 255, 0) << false;
    QTest::newRow("red") << QColor(255, 0, 0) << true;
    QTest::newRow("blue") << QColor(0, 0, 255) << true;
    QTest::newRow("navy") << QColor(0, 0, 128) << true;
}

// On paper a trace keeps its hue, dark enough to read on white (3:1).
void TestChartPicture::paperColours() {
    QFETCH(QColor, colour);
    QFETCH(bool, kept);
    const QColor paper = OnPaper(colour);
    // Red, blue and navy come back unchanged; the light colours must be altered.
    QCOMPARE(paper == colour, kept);
    // Relative luminance from the sRGB channels: linearise each channel, then weight it.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    // Contrast against white (luminance 1): blue has L = 0.0722, giving 1.05 / 0.1222 ≈ 8.6; pure
    // green has L ≈ 0.715, giving about 1.37, which is why it cannot be kept.
    QVERIFY(1.05 / (luminance(paper) + 0.05) >= 3);
    // A changed colour may only darken, its hue within 2 degrees of the original.
    if (!kept)
        QVERIFY(std::abs(paper.hsvHue() - colour.hsvHue()) <= 2);
}

// Creates the application object the widgets need and runs each private slot, each _data slot
// supplying rows to the test of the same name.
QTEST_MAIN(TestChartPicture)
#include "tst_ChartPicture.moc"
