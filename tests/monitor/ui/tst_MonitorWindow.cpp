// The monitoring window on the simulated QM40 under the offscreen platform:
// what it loads, a run from "Start" to "Stop" with the chart and MonitorBusy,
// closing refused while running, and the set-up kept on closing. With
// VDK_SCREENSHOTS=DIR it saves a picture of the window.
#include "../../sim/SimTables.h"
#include "CutTexts.h"
#include "DataFixture.h"
#include "SimLine.h"
#include "base/EventPump.h"
#include "comm/CommLink.h"
#include "data/UPara.h"
#include "monitor/ui/MonitorChart.h"
#include "monitor/ui/MonitorWindow.h"
#include "options/EnvironmentOptions.h"
#include "printing/ui/PrintPreviewWindow.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace vdk;

namespace {

// The monitoring window on the simulated QM40; with `language`, in the
// shipped language file's texts (for pictures), else in the built-in ones.
struct Monitor {
    explicit Monitor(const QString& language = QString())
        : table(ShippedTable("QM40", "2.10", "-2004")), paths(VDK_SHARE_DIR, QString()) {
        paths.SelectLanguage(language.isEmpty() ? QStringLiteral("English") : language);
        if (!language.isEmpty()) {
            f.texts.SetLangFile(paths.LangFile, paths.FallbackEncoding());
            f.texts.LoadMessageList();
        }
        paths.SelectInverter("QM40", "2.10", "-2004");
        values.Resize(table.Count());
        line = std::make_unique<SimLine>(table, f.messenger, Protocol::Inverter,
                                         f.tree.Path("sim.txt"), "FA01=3000\n");
        options.MonKeep = true;
        session = std::make_unique<MonitorSession>(MonitorSession::Parts{
            line->link, line->clock, pump, f.messenger, table, values, paths, settings});
        window = std::make_unique<MonitorWindow>(MonitorWindow::Parts{
            *session, line->link, f.messenger, line->flags, values, settings, options, monDir,
            [this](bool on) { mainEnabled.append(on); }, [this](bool on) { commandEnabled = on; },
            [this] { ++tripReports; }});
    }
    // A triggered run on CH2, the frequency command, upward through 20 Hz,
    // `delay` percent of the record held before it.
    void TriggerOnTheCommand(const char* delay) {
        for (const auto& [key, value] : {std::pair{"Inv1", "QM40"},
                                         {"Inv3", "2.10"},
                                         {"Trig", "1"},
                                         {"TrigCh", "1"},
                                         {"TrigSlope", "0"},
                                         {"TrigLv", "20"},
                                         {"TrigPos", delay}})
            settings.WriteString("Monitor", key, value);
        window->Reload();
    }

    // Continuous monitoring for `minutes`, a sample every `seconds`, shown.
    void Continuous(int minutes, int seconds) {
        options.MonMode3 = true;
        options.MonMode3T = minutes;
        options.MonMode3Smp = seconds;
        window->Reload();
        window->show();
    }

    DataFixture f;
    ParaDat table;
    AppPaths paths;
    UPara values;
    IniFile settings{f.tree.Path("VDK330Q.ini")};
    EnvironmentOptions options;
    QString monDir = f.tree.Path();
    std::unique_ptr<SimLine> line;
    std::function<void()> onPump;
    FunctionPump pump{[this] {
        if (onPump)
            onPump();
    }};
    QList<bool> mainEnabled;
    bool commandEnabled = false;
    int tripReports = 0;
    std::unique_ptr<MonitorSession> session;
    std::unique_ptr<MonitorWindow> window;
};

} // namespace

class TestMonitorWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsTheTypesItems();
    void runFromStartToStop();
    void continuousRunWritesItsCsv();
    void continuousRowsTheFileRefusesAreKept();
    void measuringOnTheChart();
    void setupKeptOnClosing();
    void triggeredRecordSavedAndOpened();
    void tripStopShowsTheTripData();
    void printsTheRecord();
    void smallestSizeShowsEveryText();
    void pictures();
};

void TestMonitorWindow::loadsTheTypesItems() {
    Monitor m;
    QVERIFY(m.window->CatalogueLoaded());
    QVERIFY(m.commandEnabled);
    // Alarm and trip reads are on by default: CH9 and CH10 give way to them.
    QCOMPARE(m.window->Setup().UsableSlots(), 8);
    QCOMPARE(m.window->Setup().ReadsPerSample(), 7);
    QVERIFY(m.window->StartButton()->isEnabled());
    QVERIFY(!m.window->StopButton()->isEnabled());
    // A unit change only where the item has another unit: output current (A).
    QList<QCheckBox*> unitBoxes;
    for (QCheckBox* box : m.window->findChildren<QCheckBox*>())
        if (box->text().isEmpty())
            unitBoxes.append(box);
    QCOMPARE(unitBoxes.size(), 10);
    QVERIFY(!unitBoxes[0]->isEnabled()); // output frequency: (Hz) only
    QVERIFY(unitBoxes[2]->isEnabled());
    // The shortest time base: a division leaves every read its time.
    QCOMPARE(m.window->TimeBase()->value(), m.window->Setup().MinTimeBaseMs() / 1000.0);
}

void TestMonitorWindow::runFromStartToStop() {
    Monitor m;
    m.window->show();
    bool busy = false;
    bool closedWhileRunning = false;
    bool liveValues = false;
    m.window->setWindowTitle("Monitoring File:old.mon (QM40-2004)");
    m.onPump = [&] {
        busy |= m.line->flags.MonitorBusy;
        liveValues |= m.window->ValueBox(0)->isEnabled();
        if (m.line->clock.now > 10000 && m.line->flags.MonitorBusy) {
            closedWhileRunning |= m.window->close();
            m.window->Stop();
        }
    };
    m.window->Start();
    QVERIFY(busy);
    // Closing during the run is refused with a word; the values are live
    // only while the run reads them; the run's record is no opened file.
    QVERIFY(!closedWhileRunning);
    QCOMPARE(m.f.dialogs.messages.last().text, QStringLiteral("Stop the run first."));
    QVERIFY(liveValues && !m.window->ValueBox(0)->isEnabled());
    QCOMPARE(m.window->windowTitle(), QStringLiteral("Monitoring"));
    QVERIFY(!m.line->flags.MonitorBusy);
    QCOMPARE(m.mainEnabled, (QList<bool>{false, true}));
    const MonitorRecord& r = m.window->Record();
    QVERIFY(r.SampleCount() > 1);
    QCOMPARE(m.window->Trace(0)->count(), r.SampleCount()); // every point reached the chart
    QVERIFY(!m.window->Trace(8)->isVisible());
    QVERIFY(m.window->StartButton()->isEnabled());

    // Turning CH4's multiplier (the DC voltage, 100 %) redraws the trace.
    QCOMPARE(m.window->Trace(3)->at(1).y(), 100.0);
    m.window->MultiplierBox(3)->setValue(2.0);
    QCOMPARE(m.window->Trace(3)->at(1).y(), 200.0);
}

// Continuous monitoring: the notice, the CSV dialog in the monitor folder,
// the header and a row per sample of the record time.
void TestMonitorWindow::continuousRunWritesItsCsv() {
    Monitor m;
    m.Continuous(30, 300);
    // The time base follows from the options, in a read-only box.
    QVERIFY(m.window->TimeBase()->isHidden());
    const auto shown = [&] {
        for (const QLineEdit* box : m.window->findChildren<QLineEdit*>())
            if (box->isVisible() && !box->isEnabled() && box->text().contains('.'))
                return box->text();
        return QString();
    };
    QCOMPARE(shown(), QStringLiteral("1500.0")); // 300 s a point, K = 1
    // A continuous record is its CSV file: nothing to open, before or after a run.
    QPushButton* open = nullptr;
    for (QPushButton* b : m.window->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Open"))
            open = b;
    QVERIFY(open && !open->isEnabled());
    // "Open" follows the option as soon as it changes.
    m.options.MonMode3 = false;
    m.window->OptionsChanged();
    QVERIFY(open->isEnabled());
    m.options.MonMode3 = true;
    m.window->OptionsChanged();
    QVERIFY(!open->isEnabled());
    m.f.dialogs.files.enqueue(m.f.tree.Path("run"));
    m.window->Start();
    QCOMPARE(m.f.dialogs.Numbers(), QList<int>{51});
    QCOMPARE(m.f.dialogs.messages.first().text,
             QStringLiteral("M5130(min)\nM52300(s/point)\n\nM53\nM541M55")); // 7 samples: 1
    QCOMPARE(m.f.dialogs.fileRequests.last().directory, m.f.tree.Path());
    QFile csv(m.f.tree.Path("run.csv")); // ".csv" appended
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines[0].trimmed(), QByteArray("QM40-2004"));
    QVERIFY(QDateTime::fromString(QString(lines[1].trimmed()), "yyyy/MM/dd HH:mm:ss").isValid());
    QCOMPARE(lines[2].trimmed(), QByteArray("30(min)"));
    QCOMPARE(lines.size() - 1, 6 + 7); // samples at 0, 5, ... 30 minutes
    QVERIFY(lines[6].startsWith("0,"));
    QVERIFY(lines[12].startsWith("1800000,"));
    QCOMPARE(m.window->Record().SampleCount(), 7);
    QVERIFY(!open->isEnabled());
}

// The CSV file turns into a folder during the run: the window says at once
// that rows are waiting, and at the end offers them for another file, which
// gets the header and every row the first did not take.
void TestMonitorWindow::continuousRowsTheFileRefusesAreKept() {
    Monitor m;
    m.Continuous(30, 300);
    const QString path = m.f.tree.Path("run.csv");
    QStringList notices;
    m.onPump = [&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().count('\n') == 6 + 2) {
            file.close();
            QVERIFY(file.remove());
            QVERIFY(QDir().mkdir(path));
        }
        if (!notices.contains(m.window->Notice()->text()))
            notices.append(m.window->Notice()->text());
    };
    m.f.dialogs.files.enqueue(path);
    m.f.dialogs.files.enqueue(m.f.tree.Path("rest.csv"));
    m.window->Start();
    QVERIFY2(notices.contains("Rows waiting for the CSV file: 1"), qPrintable(notices.join('|')));
    QCOMPARE(m.f.dialogs.Numbers().last(), 68);
    QFile rest(m.f.tree.Path("rest.csv"));
    QVERIFY(rest.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = rest.readAll().split('\n');
    QCOMPARE(lines[0].trimmed(), QByteArray("QM40-2004"));
    QCOMPARE(lines.size() - 1, 6 + 5); // the header, and the samples at 10 to 30 minutes
    QVERIFY(lines[6].startsWith("600000,"));
}

// After a run: a click puts cursor A, Shift+click cursor B, and the readout
// below the chart reads both; a drag pans without moving a cursor; the wheel
// zooms twice around the pointer, Home shows all, arrows move a cursor.
void TestMonitorWindow::measuringOnTheChart() {
    Monitor m;
    m.window->resize(900, 600);
    m.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
    m.onPump = [&] {
        if (m.line->clock.now > 30000 && m.line->flags.MonitorBusy)
            m.window->Stop();
    };
    m.window->Start();
    MonitorChart* chart = m.window->Chart();
    QWidget* view = chart->viewport();
    const QRectF plot = chart->chart()->plotArea();
    // At a fifth and three tenths of the plot: points 20 and 30 of the 0..100 in view.
    const QPoint centre(int(plot.left() + plot.width() / 5), int(plot.center().y()));
    const QPoint later(int(plot.left() + plot.width() * 3 / 10), int(plot.center().y()));
    const QList<QTableWidget*> tables = m.window->findChildren<QTableWidget*>();
    QCOMPARE(tables.size(), 1);
    QTableWidget* readout = tables.first();
    QVERIFY(readout->isHidden());

    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    QVERIFY(chart->Cursors()[0]);
    QVERIFY(readout->isVisible());
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, later);
    QCOMPARE(*chart->Cursors()[0], 20);
    QCOMPARE(*chart->Cursors()[1], 30);
    const int selected = m.window->Setup().SelectedCount();
    QCOMPARE(readout->rowCount(), 1 + selected);
    QCOMPARE(readout->item(1, 0)->text(), QStringLiteral("CH1"));
    QCOMPARE(readout->item(1, 1)->text(), QStringLiteral("Output frequency(Hz)"));
    QVERIFY(readout->item(0, 4)->text().toDouble() > 0); // B - A in seconds

    // A drag is no click: it pans, the cursors stay. (The readout took room
    // from the chart.)
    QApplication::processEvents();
    const QPoint middle = chart->chart()->plotArea().center().toPoint();
    const auto cursors = chart->Cursors();
    m.window->Chart()->ZoomBy(0.5, chart->View().min);
    const AxisRange before = chart->View();
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    QMouseEvent move(QEvent::MouseMove, QPointF(middle - QPoint(60, 0)),
                     view->mapToGlobal(QPointF(middle - QPoint(60, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle - QPoint(60, 0));
    QCOMPARE(chart->Cursors(), cursors);
    QVERIFY(chart->View().min > before.min);

    // The wheel: twice in around the pointer; Home: the whole record.
    QWheelEvent wheel(QPointF(middle), view->mapToGlobal(QPointF(middle)), {}, {0, 120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QVERIFY(chart->Zoom() < 50);
    QTest::keyClick(chart, Qt::Key_Home);
    QCOMPARE(chart->Zoom(), 100);
    const int a = *chart->Cursors()[0];
    QTest::keyClick(chart, Qt::Key_Right);
    QCOMPARE(*chart->Cursors()[0], a + 1);
    QTest::keyClick(chart, Qt::Key_Escape);
    QVERIFY(readout->isHidden());

    // A click on a legend entry hides its trace, the entry and the set-up
    // stay; a second click shows it again.
    QLegendMarker* marker = chart->chart()->legend()->markers(m.window->Trace(0)).first();
    QCOMPARE(marker->label(), QStringLiteral("Output frequency(Hz)"));
    QVERIFY(marker->isVisible());
    Q_EMIT marker->clicked();
    QVERIFY(!m.window->Trace(0)->isVisible());
    QVERIFY(marker->isVisible());
    QVERIFY(m.window->Setup().slots[0].selected);
    Q_EMIT marker->clicked();
    QVERIFY(m.window->Trace(0)->isVisible());
    QVERIFY(!chart->chart()->legend()->markers(m.window->Trace(8)).first()->isVisible());

    // "Fit": the DC voltage, 100 % throughout, leaves the top of the plot for
    // its band; the record (and so the print) plots what the chart shows.
    QCOMPARE(m.window->Trace(3)->at(1).y(), 100.0);
    for (QPushButton* b : m.window->findChildren<QPushButton*>())
        if (b->text() == "Fit")
            b->click();
    const double fitted = m.window->Trace(3)->at(1).y();
    QVERIFY2(fitted < 100 && fitted > 0, qPrintable(QString::number(fitted)));
    QCOMPARE(m.window->Record().Plotted(3, 1), fitted);
}

void TestMonitorWindow::setupKeptOnClosing() {
    Monitor m;
    m.window->show();
    for (QCheckBox* box : m.window->findChildren<QCheckBox*>())
        if (box->text() == "CH7")
            box->setChecked(true);
    QVERIFY(m.window->close());
    QCOMPARE(m.settings.ReadString("Monitor", "Select7", ""), QStringLiteral("1"));
    QCOMPARE(m.settings.ReadString("Monitor", "Inv1", ""), QStringLiteral("QM40"));
}

// CH2, the frequency command, rises from 0 to 50 Hz through the level 20:
// the record holds the part before, is saved as a monitor file and a
// picture, and comes back from the file; a damaged file changes nothing.
void TestMonitorWindow::triggeredRecordSavedAndOpened() {
    Monitor m;
    m.TriggerOnTheCommand("50");
    m.window->show();
    const int command = m.table.FindRow(u"FA01");
    bool risen = false;
    m.onPump = [&] {
        if (!risen && m.line->clock.now > 20000) {
            risen = true;
            QVERIFY(m.line->link.Transact(command, "5000", u"P").ok());
        }
    };
    m.window->Start();
    const MonitorRecord& r = m.window->Record();
    QCOMPARE(r.kind, MonitorRecord::Kind::Triggered);
    QVERIFY(r.preTrigger > 0);
    QCOMPARE(r.SampleCount(), m.window->Setup().PointsPerChannel() + 1);
    QCOMPARE(m.window->Trace(1)->count(), r.SampleCount()); // the held part drawn too
    QCOMPARE(m.window->Trace(1)->at(0).y(), 0.0);
    QCOMPARE(m.window->Trace(1)->at(r.preTrigger).y(), 50.0);
    QVERIFY(m.window->SaveAsButton()->isEnabled());

    m.f.dialogs.files.enqueue(m.f.tree.Path("rise"));
    m.window->SaveAsButton()->click();
    QVERIFY(QFile::exists(m.f.tree.Path("rise.mon")));
    m.f.dialogs.files.enqueue(m.f.tree.Path("rise.png"));
    m.window->SaveAsButton()->click();
    QCOMPARE(QImage(m.f.tree.Path("rise.png")).isNull(), false);
    m.f.dialogs.files.enqueue(m.f.tree.Path("rise.png/rise.mon")); // under a file: no folder
    m.window->SaveAsButton()->click();
    QCOMPARE(m.f.dialogs.Numbers().last(), 68);

    const int samples = r.SampleCount();
    const int held = r.preTrigger;
    const QList<qint64> times = r.elapsedMs;
    m.f.dialogs.files.enqueue(m.f.tree.Path("rise.mon"));
    for (QPushButton* b : m.window->findChildren<QPushButton*>())
        if (b->text() == "Open")
            b->click();
    QCOMPARE(m.window->Record().kind, MonitorRecord::Kind::File);
    QCOMPARE(m.window->Record().SampleCount(), samples);
    QCOMPARE(m.window->Record().preTrigger, held); // the trigger's place kept
    QCOMPARE(m.window->Record().elapsedMs, times);
    QCOMPARE(m.window->Trace(1)->at(held).y(), 50.0);
    QVERIFY(m.window->windowTitle().contains("rise.mon (QM40-2004)"));

    QFile damaged(m.f.tree.Path("damaged.mon"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("###\nQM40\n-2004\n2.10\n0\n0\n0\n100\n1.0\n12\n");
    damaged.close();
    m.f.dialogs.files.enqueue(damaged.fileName());
    for (QPushButton* b : m.window->findChildren<QPushButton*>())
        if (b->text() == "Open")
            b->click();
    QCOMPARE(m.f.dialogs.Numbers().last(), 68);
    QCOMPARE(m.window->Record().SampleCount(), samples);
}

// "Display Datas at Trip": the run ends at the trip and the report follows.
void TestMonitorWindow::tripStopShowsTheTripData() {
    Monitor m;
    m.window->show();
    m.onPump = [&] {
        if (m.line->clock.now > 5000)
            m.line->sim.Trip(1);
    };
    m.window->Start();
    QVERIFY(m.window->Record().tripped);
    QCOMPARE(m.tripReports, 1);
}

// "Print" is there once a record is; its one page holds the summary and a
// row per usable channel, and without a printer it goes to a PDF file.
void TestMonitorWindow::printsTheRecord() {
    Monitor m;
    m.window->show();
    QVERIFY(!m.window->PrintButton()->isEnabled());
    m.onPump = [&] {
        if (m.line->clock.now > 10000)
            m.window->Stop();
    };
    m.window->Start();
    QVERIFY(m.window->PrintButton()->isEnabled());
    int pages = 0;
    m.f.dialogs.files.enqueue(m.f.tree.Path("record.pdf"));
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<PrintPreviewWindow*>(QApplication::activeModalWidget());
        QVERIFY(preview);
        QTRY_VERIFY(preview->Preview()->pageCount() > 0);
        pages = preview->Preview()->pageCount();
        preview->PrintButton()->click();
        preview->reject();
    });
    m.window->PrintButton()->click();
    QCOMPARE(pages, 1);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return;
    QProcess text;
    text.start("pdftotext", {"-raw", m.f.tree.Path("record.pdf"), "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Output frequency") && printed.contains("CH Monitor Title") &&
                 printed.contains("8 OFF"),
             qPrintable(printed));
    QVERIFY(!printed.contains("\n9 ")); // CH9 and CH10 carry the alarm and trip reads
}

// At its smallest the window still shows every button and label whole, in
// either language, on either tab.
void TestMonitorWindow::smallestSizeShowsEveryText() {
    for (const QString language : {"English", "Japanese"}) {
        Monitor m(language);
        m.window->show();
        m.window->resize(1, 1);
        auto* tabs = m.window->findChild<QTabWidget*>();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            QCOMPARE(CutTexts(*m.window), QStringList());
        }
    }
}

// Pictures for the README, in both languages: a triggered record with its
// trigger line, the times before it negative, and both cursors read; and a
// continuous record through a minute of silence on the line.
void TestMonitorWindow::pictures() {
    const QString dir = qEnvironmentVariable("VDK_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("set VDK_SCREENSHOTS=DIR to save pictures of the window");
    for (const auto& [language, suffix] :
         {std::pair{QStringLiteral("English"), "Eng"}, {QStringLiteral("Japanese"), "Jap"}}) {
        Monitor m(language);
        // CH2, the frequency command, ramps from 0 to 50 Hz and crosses 20 Hz
        // upward; the other channels beside it.
        m.settings.WriteString("Monitor", "Select5", "0");
        m.TriggerOnTheCommand("30");
        m.window->resize(960, 640);
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        const int command = m.table.FindRow(u"FA01");
        int hz = 0;
        m.onPump = [&] {
            const int wanted = int(std::clamp<qint64>((m.line->clock.now - 20000) / 500, 0, 50));
            if (wanted != hz &&
                m.line->link.Transact(command, QString::number(wanted * 100), u"P").ok())
                hz = wanted;
        };
        m.window->Start();
        MonitorChart* chart = m.window->Chart();
        const int held = m.window->Record().preTrigger;
        chart->SetCursor(0, held - 10);
        chart->SetCursor(1, held + 40);
        chart->ZoomBy(0.25, held);
        QApplication::processEvents();
        m.window->grab().save(
            QDir(dir).filePath(QStringLiteral("monitor-measure-%1.png").arg(suffix)));
    }

    Monitor m(QStringLiteral("English"));
    m.window->resize(960, 640);
    m.Continuous(30, 10);
    bool silent = false;
    const int command = m.table.FindRow(u"FA01");
    int hz = 0;
    m.onPump = [&] {
        // The command climbs a hertz every 40 s; the line is silent for the
        // eleventh minute.
        const int wanted = int(std::min<qint64>(m.line->clock.now / 40000, 50));
        if (wanted != hz && !silent &&
            m.line->link.Transact(command, QString::number(wanted * 100), u"P").ok())
            hz = wanted;
        const bool now = m.line->clock.now > 600000 && m.line->clock.now < 660000;
        if (now == silent)
            return;
        silent = now;
        SimOptions faults;
        faults.dropRate = silent ? 1 : 0;
        m.line->port.SetFaults(faults);
    };
    m.f.dialogs.files.enqueue(m.f.tree.Path("silence"));
    m.window->Start();
    QApplication::processEvents();
    m.window->grab().save(QDir(dir).filePath(QStringLiteral("monitor-silence-Eng.png")));
}

QTEST_MAIN(TestMonitorWindow)
#include "tst_MonitorWindow.moc"
