// The line overview on a simulated line of three inverters (two QM40, one
// QS20): the scan fills the table, Back Up All writes a file per station and
// the manifest, Compare All counts each station's differences, and a
// double-click takes a station of the main window's selection only.
#include "../../sim/SimTables.h"
#include "ScriptedDialogs.h"
#include "TempTree.h"
#include "VirtualClock.h"
#include "base/EventPump.h"
#include "base/ProgramFlags.h"
#include "comm/CommLink.h"
#include "data/Catalogue.h"
#include "sim/SimStations.h"
#include "sim/SimulatedPort.h"
#include "transfer/ui/LineOverviewWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace vdk;

class TestLineOverviewWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scanBackUpCompareAndTake();
};

void TestLineOverviewWindow::scanBackUpCompareAndTake() {
    AppPaths paths(VDK_SHARE_DIR, QString());
    paths.SelectLanguage(QStringLiteral("English"));
    paths.SelectInverter("QM40", "2.10", "-2004");
    const Catalogue catalogue(paths);
    SimStations line(SimOptions{});
    const ParaDat qm40 = ShippedTable("QM40", "2.10", "-2004");
    for (int n : {1, 2})
        line.Add(n, qm40, catalogue.FreqCommNo("QM40"), true);
    line.Add(5, ShippedTable("QS20", "1.20", "-S2004"), catalogue.FreqCommNo("QS20"), true);

    VirtualClock clock;
    SimulatedPort port(line, clock);
    LanguageTexts texts;
    ScriptedDialogs dialogs;
    Messenger messenger(texts, dialogs);
    ProgramFlags flags;
    CommLink link(port, clock, messenger, flags);
    link.settings.port.portName = QStringLiteral("sim0");
    const CommSettings before = link.settings;
    FunctionPump pump([] { QCoreApplication::processEvents(); });
    TempTree tree;
    int taken = -1;
    QString takenForm;
    TransferSession::Config run;
    run.setup.run.errorPrompt = false;
    {
        LineOverviewWindow w({{paths, messenger, port, clock, link, pump},
                              link.settings,
                              texts,
                              dialogs,
                              paths.Identity(),
                              run,
                              false,
                              tree.Path(),
                              QByteArray(),
                              [&](int n, const InverterIdentity& id) {
                                  taken = n;
                                  takenForm = id.TypeForm;
                              }});
        w.StationsField()->setText("0-6");
        w.Scan();
        QTableWidget* table = w.Table();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(2, 1)->text(), "QS20-S2004 (CPU Ver.1.20)");
        QVERIFY(w.BackUpButton()->isEnabled());

        const QString folder = w.BackUpAll();
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 4); // three stations and the manifest
        QVERIFY(files.contains("manifest.csv"));
        QVERIFY(table->item(0, 3)->toolTip().contains("QM40-2004_01_"));

        // Station 1's own set: it equals itself, station 2 differs where
        // either was seeded, the QS20 is another inverter than the file.
        w.CompareAllWith(QDir(folder).filePath(files.filter("_01_").first()));
        QCOMPARE(table->item(0, 4)->text(), "0");
        QVERIFY(table->item(1, 4)->text().toInt() > 0);
        QCOMPARE(table->item(2, 4)->text(), QString());

        // Another inverter than the main window's is asked about first.
        dialogs.answers.enqueue(Answer::No);
        table->cellDoubleClicked(2, 0);
        QCOMPARE(taken, -1);
        QCOMPARE(dialogs.messages.size(), 1);
        dialogs.answers.enqueue(Answer::Yes);
        table->cellDoubleClicked(2, 0);
        QCOMPARE(taken, 5);
        QCOMPARE(takenForm, "QS20");
        table->cellDoubleClicked(1, 0); // the same inverter: taken without a question
        QCOMPARE(taken, 2);
        QCOMPARE(dialogs.messages.size(), 2);
    }
    QCOMPARE(link.settings, before); // the main window's link is given back
}

QTEST_MAIN(TestLineOverviewWindow)
#include "tst_LineOverviewWindow.moc"
