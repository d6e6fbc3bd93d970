// Monitoring as one use case on the simulated QM40: the command line's
// triggered record is the window's configuration of the same set-up, the
// report takes the stored colours and the record's own room, and an opened
// file is saved and printed under the inverter it was recorded on.
#include "../sim/SimTables.h"
#include "RecordedInverter.h"
#include "base/EventPump.h"
#include "monitor/MonitorSession.h"
#include "options/EnvironmentOptions.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"

#include <QTest>

using namespace vdk;

namespace {

struct Session : RecordedInverter {
    Session() : RecordedInverter(ShippedTable("QM40", "2.10", "-2004")) {
        link->OpenPort();
        paths.SelectLanguage("English");
        paths.SelectInverter("QM40", "2.10", "-2004");
    }
    AppPaths paths{VDK_SHARE_DIR, QString()};
    IniFile settings{f.tree.Path("VDK330Q.ini")};
    FunctionPump pump{{}};
    MonitorSession monitor{{*link, clock, pump, f.messenger, table, values, paths, settings}};
};

} // namespace

class TestMonitorSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void triggeredRecordIsTheWindowsConfiguration();
    void reportTakesTheStoredColoursAndTheRecordsRoom();
    void openedFileKeepsItsInverter();
};

// Three items at 50 ms a sample, triggered on the second: the command line's
// configuration and the window's for the same slots at the same time base.
void TestMonitorSession::triggeredRecordIsTheWindowsConfiguration() {
    Session s;
    s.monitor.Load();
    const QList<int> items{0, 3, 5};
    const TriggerSettings trigger{1, 2, 40, 25, true};
    const MonitorRunConfig cli = s.monitor.ConfigureTriggered(items, 50, trigger, 15);

    MonitorSetup& setup = s.monitor.Setup();
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        setup.slots[slot].selected = slot < items.size();
        setup.slots[slot].item = items.value(slot);
    }
    setup.trigger = true;
    setup.triggerChannel = 1;
    setup.triggerSlope = 2;
    setup.triggerLevel = "40";
    setup.triggerDelay = "25";
    EnvironmentOptions options;
    options.MonMode5 = options.MonMode6 = false; // no alarm or trip read
    s.monitor.ApplyOptions(options, false);
    const MonitorRunConfig window = s.monitor.Configure(options, false, 0.25);

    QCOMPARE(cli.sampleIntervalMs, 50.0);
    QCOMPARE(window.sampleIntervalMs, cli.sampleIntervalMs);
    QCOMPARE(cli.setup.timeBaseSeconds, 0.25);
    QCOMPARE(window.setup.timeBaseSeconds, cli.setup.timeBaseSeconds);
    QCOMPARE(cli.pointsPerChannel, 1250 / 3);
    QCOMPARE(window.pointsPerChannel, cli.pointsPerChannel);
    QCOMPARE(window.active, cli.active);
    QCOMPARE(window.setup.item, cli.setup.item);
    QCOMPARE(window.setup.multiplier, cli.setup.multiplier);
    QCOMPARE(window.setup.offset, cli.setup.offset);
    QCOMPARE(window.displayFactor, cli.displayFactor);
    QCOMPARE(window.setup.trigger.source, 1);
    QCOMPARE(cli.setup.trigger.source, 1);
    QCOMPARE(cli.setup.trigger.level, window.setup.trigger.level);
    QCOMPARE(cli.setup.trigger.delay, window.setup.trigger.delay);
    for (int slot = 0; slot < 3; ++slot)
        QCOMPARE(cli.channels[slot].row, window.channels[slot].row);
    QVERIFY(!cli.alarm && !cli.trip);

    // Continuous monitoring is never triggered, on its own time base.
    options.MonMode3 = true;
    options.MonMode3T = 30;
    options.MonMode3Smp = 10;
    const MonitorRunConfig continuous = s.monitor.Configure(options, false, 0.25);
    QVERIFY(!continuous.setup.trigger.use);
    QCOMPARE(continuous.sampleSeconds, 10);
    QCOMPARE(continuous.setup.timeBaseSeconds,
             PlanContinuous(30, 10, setup.PointsPerChannel()).timeBaseSeconds);
}

// The printed colours are those the user chose in the window, whichever
// program prints; slots 9 and 10 count only when the record had them.
void TestMonitorSession::reportTakesTheStoredColoursAndTheRecordsRoom() {
    Session s;
    s.settings.WriteString("Monitor", "Inv1", "QM40");
    s.settings.WriteString("Monitor", "Inv3", "2.10");
    s.settings.WriteInteger("Monitor", "MonCh1", 4242);
    s.monitor.Load();
    MonitorFile file;
    file.inverter = {"QM40", "-2004", "2.10"};
    file.record.kind = MonitorRecord::Kind::File;
    file.record.elapsedMs = {0, 100};
    file.record.active[0] = true;
    file.record.values[0] = {1, 2};
    file.record.setup.multiplier.fill(10);
    file.record.setup.selected[0] = true;
    file.record.setup.trip = true;
    s.monitor.Take(file);
    const MonitorReportContent report = s.monitor.Report({0, 100}, 100);
    QCOMPARE(report.colours[0], 4242u);
    QCOMPARE(report.colours[1], MonitorSetup::kDefaultColours[1]);
    QCOMPARE(report.rows.size(), 9);
}

// A file recorded on another capacity is saved and printed under it, not
// under the selection it was opened with.
void TestMonitorSession::openedFileKeepsItsInverter() {
    Session s;
    s.monitor.Load();
    MonitorFile file;
    file.inverter = {"QM40", "-4015", "2.10"};
    file.record.kind = MonitorRecord::Kind::File;
    file.record.elapsedMs = {0};
    file.record.setup.multiplier.fill(10);
    s.monitor.Take(file);
    QVERIFY(s.monitor.CsvTable().startsWith("QM40-4015"));
    QVERIFY(s.monitor.FileBytes("again.mon")->contains("-4015"));
    QCOMPARE(s.monitor.Report({0, 100}, 100).inverter, QStringLiteral("QM40-4015"));
}

QTEST_GUILESS_MAIN(TestMonitorSession)
#include "tst_MonitorSession.moc"
