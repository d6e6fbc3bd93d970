// Environment options (defaults, ranges, the rules that tie them together),
// the maintenance codes and login, and the registration of the file type.
#include "DataFixture.h"
#include "ScriptedPort.h"
#include "SimLine.h"
#include "base/ProgramFlags.h"
#include "comm/CommLink.h"
#include "options/EnvironmentOptions.h"
#include "options/FileTypeRegistration.h"
#include "options/Maintenance.h"
#include "options/ProgramOptions.h"
#include "settings/IniFile.h"

#include <QTest>

using namespace vdk;

namespace {

// Codes of the test file (few iterations: the shipped file uses many more).
const QStringList kCodes{"one", "two", "three", "master"};

// Builds a four-level code file in the layout MaintenanceCodes::Load reads: each [LevelN] section
// holds one Code1 entry hashed from kCodes[N-1], with QByteArray::number(N * 7) as the second
// argument (so "14" for level 2) and 1000 as the third, each line ending in CRLF.
QByteArray CodeFile() {
    QByteArray text;
    for (int level = 1; level <= 4; ++level)
        text += "[Level" + QByteArray::number(level) + "]\r\nCode1=" +
                MaintenanceCodes::HashOf(kCodes[level - 1], QByteArray::number(level * 7), 1000)
                    .toLatin1() +
                "\r\n";
    return text;
}

// Builds one scripted reply frame: a fixed two-byte prefix, the number and the value each as two
// bytes high byte first, and then one more byte that is ByteSum over the six bytes before it.
QByteArray Reply(quint16 number, int value) {
    QByteArray r = QByteArray::fromHex("2F50");
    // Only the low 16 bits of value reach the frame, because each char keeps one byte of the
    // shifted value.
    r.append(char(number >> 8))
        .append(char(number & 0xFF))
        .append(char(value >> 8))
        .append(char(value & 0xFF));
    // The checksum is taken before it is appended, so it covers the prefix, number and value but
    // not itself.
    return r.append(char(ByteSum(r.constData(), r.size())));
}

} // namespace

// Each private slot is run by QTest as one test; a slot with a _data partner runs once per row
// that the partner adds.
class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsAndRoundTrip();
    void valuesOutOfRangeAreClamped();
    void comparisonBoxesNeverBothOff();
    void availability_data();
    void availability();
    void multiplier_data();
    void multiplier();
    void codesMatchExactly_data();
    void codesMatchExactly();
    void shippedCodeFileIsHashesOnly();
    void login_data();
    void login();
    void registration();
    void useMaintenanceModeWritesTheAccessValue_data();
    void useMaintenanceModeWritesTheAccessValue();
    void programOptionsReact();
};

void TestOptions::defaultsAndRoundTrip() {
    TempTree t;
    IniFile ini(t.Path("VDK330Q.ini"));
    EnvironmentOptions o;
    o.Load(ini); // an empty file: the defaults
    // Loading an empty file must leave the boolean defaults on; the numeric defaults are checked
    // one by one below.
    QVERIFY(o.CheckLang && o.Eeprom && o.RegistFile && o.MonMode5 && o.ReviewExport);
    QCOMPARE(o.SnapshotKeep, 50);
    QCOMPARE(o.UndoMax, 10);
    QCOMPARE(o.PanelTime1, 260);
    QCOMPARE(o.MBC, 14745599u);
    QVERIFY(o.Save(ini, false));
    // A save with maintenance mode off writes the whole Options section, so a missing or extra key
    // changes this count.
    QCOMPARE(ini.ReadSection("Options").size(), 37); // every stored key
    o.Mainte = true;
    o.UndoMax = 33;
    // The first save stored the default Mainte, and this save keeps that stored value while
    // UndoMax is written, so the reload below reads 33 but Mainte false.
    QVERIFY(o.Save(ini, true)); // maintenance mode on: Mainte keeps its stored value
    EnvironmentOptions again;
    again.Load(ini);
    QCOMPARE(again.UndoMax, 33);
    QVERIFY(!again.Mainte);
}

// Each out-of-range value is pulled to its nearest bound on load: UndoMax 500 becomes 100,
// MonMode3Smp 1 becomes 10, PanelTime1 -4 becomes 0, MonMode2Multi 0 becomes 1 and MMG -3 becomes
// 0.
void TestOptions::valuesOutOfRangeAreClamped() {
    TempTree t;
    const IniFile ini(t.Write("a.ini",
                              "[Options]\r\nUndoMax=500\r\nMonMode3Smp=1\r\nPanelTime1=-4\r\n"
                              "MonMode2Multi=0\r\nMMG=-3\r\nCompDisp=0\r\nResultC=0\r\n"));
    EnvironmentOptions o;
    o.Load(ini);
    QCOMPARE(o.UndoMax, 100);
    QCOMPARE(o.MonMode3Smp, 10);
    QCOMPARE(o.PanelTime1, 0);
    QCOMPARE(o.MonMode2Multi, 1);
    QCOMPARE(o.MMG, 0);
    // CompDisp=0 and ResultC=0 were both stored, and the load turns ResultC back on.
    QVERIFY(o.ResultC); // never both comparison boxes off
    // A margin near the integer's end would overflow the shortest read time.
    o.Load(IniFile(t.Write("b.ini", "[Options]\r\nMMG=2147483600\r\n")));
    // The same load object is reused, so this also shows a second Load overwriting the value from
    // the first file.
    QCOMPARE(o.MMG, 5950);
}

void TestOptions::comparisonBoxesNeverBothOff() {
    EnvironmentOptions o;
    o.SetCompDisp(true);
    o.SetResultC(false);
    QVERIFY(o.CompDisp && !o.ResultC);
    // With ResultC already off, unticking CompDisp cannot leave both off, so the setter switches
    // ResultC on.
    o.SetCompDisp(false);
    QVERIFY(o.ResultC);
}

// The expected strings list the controls in the order the loop in availability() checks them, so a
// row that names the right controls in a different order fails.
void TestOptions::availability_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("maintenance");
    QTest::addColumn<QString>("expected"); // the available controls
    QTest::newRow("defaults") << "" << false << "alarm trip tripData runStop";
    QTest::newRow("both results ticked hide save") << "" << false << "alarm trip tripData runStop";
    QTest::newRow("Option1 keeps save")
        << "option1" << false << "alarm trip tripData saveResult runStop";
    // Option2 without maintenance mode takes away RUN/STOP.
    QTest::newRow("Option2 needs maintenance") << "option2" << false << "alarm trip tripData";
    QTest::newRow("Option2 in maintenance") << "option2" << true << "alarm trip tripData runStop";
    QTest::newRow("continuous monitoring")
        << "continuous" << false << "alarm trip tripData continuousFields";
    // Every setup except "tripoff" keeps MonMode6 set, and that setup alone drops tripData from
    // the list.
    QTest::newRow("trip off") << "tripoff" << false << "alarm trip runStop";
    QTest::newRow("hints with RUN/STOP")
        << "runstop" << false << "alarm trip tripData runStop runStopHints";
}

void TestOptions::availability() {
    QFETCH(QString, setup);
    QFETCH(bool, maintenance);
    QFETCH(QString, expected);
    EnvironmentOptions o;
    o.Option1 = setup == "option1";
    o.Option2 = setup == "option2";
    o.MonMode3 = setup == "continuous";
    // MonMode6 is inverted against the other flags: it is on unless the row turns trip off.
    o.MonMode6 = setup != "tripoff";
    o.MonMode4 = setup == "runstop";
    // The two true arguments let alarm appear; the last check in this slot calls AvailabilityOf
    // again with both false.
    const OptionAvailability a = AvailabilityOf(o, true, true, maintenance);
    QStringList available;
    // No row expects "multiplier", so each of these setups must keep that control unavailable.
    for (const auto& [name, on] : {std::pair{"alarm", a.alarm},
                                   {"trip", a.trip},
                                   {"tripData", a.tripData},
                                   {"saveResult", a.saveResult},
                                   {"runStop", a.runStop},
                                   {"runStopHints", a.runStopHints},
                                   {"multiplier", a.multiplier},
                                   {"continuousFields", a.continuousFields}})
        if (on)
            available.append(QString::fromLatin1(name));
    QCOMPARE(available.join(' '), expected);
    // With the first two arguments false, alarm is off whatever the options and maintenance state.
    QVERIFY(!AvailabilityOf(o, false, false, maintenance).alarm);
}

void TestOptions::multiplier_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("stored");
    // Message 42 marks a value pulled into range: 0 is stored as 1 hundredth and 250 as 20000
    // hundredths.
    QTest::newRow("0 becomes 0.01") << "0" << 42 << 1;
    QTest::newRow("250 becomes 200.00") << "250" << 42 << 20000;
    // The third decimal is dropped, not rounded: 1.239 is stored as 123, not 124.
    QTest::newRow("hundredths") << "1.239" << 0 << 123;
    QTest::newRow("0.07") << "0.07" << 0 << 7;
    // Message 68 marks text that is not a number; the stored value is then not compared.
    QTest::newRow("not a number") << "x" << 68 << 0;
}

void TestOptions::multiplier() {
    QFETCH(QString, text);
    QFETCH(int, message);
    QFETCH(int, stored);
    const MultiplierCheck c = CheckMultiplier(text);
    QCOMPARE(c.message, message);
    // A text that is not a number leaves nothing meaningful in stored, so the comparison applies
    // only to the other messages.
    if (message != 68)
        QCOMPARE(c.stored, stored);
}

void TestOptions::codesMatchExactly_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::newRow("level 1") << "one" << 1;
    QTest::newRow("level 4") << "master" << 4;
    // LevelOf returns 0 for no match, and the comparison is exact, so a change of letter case
    // alone is refused.
    QTest::newRow("other letter case") << "Master" << 0;
    QTest::newRow("empty") << "" << 0;
    // A text that starts with a valid code but runs past the field is refused, not cut down to
    // match.
    QTest::newRow("longer than the field") << "mastermaster" << 0;
    QTest::newRow("unknown") << "four" << 0;
}

void TestOptions::codesMatchExactly() {
    QFETCH(QString, code);
    QFETCH(int, level);
    TempTree t;
    MaintenanceCodes codes;
    QVERIFY(codes.Load(t.Write("Maintenance.ini", CodeFile())));
    // Each row loads a fresh code file built by CodeFile, so each row starts from the same four
    // codes.
    QCOMPARE(codes.LevelOf(code), level);
}

void TestOptions::shippedCodeFileIsHashesOnly() {
    MaintenanceCodes codes;
    QVERIFY(codes.Load(QStringLiteral(VDK_SHARE_DIR "/dat/Maintenance.ini")));
    const IniFile ini(QStringLiteral(VDK_SHARE_DIR "/dat/Maintenance.ini"));
    // Every value in every level section of the shipped file must be 32 lowercase hex digits,
    // 100000 and 64 lowercase hex digits, joined by colons, so the file holds no code as typed.
    for (int level = 1; level <= 4; ++level)
        for (const QString& value : ini.ReadSectionValues(QStringLiteral("Level%1").arg(level)))
            QVERIFY(
                QRegularExpression("^[0-9a-f]{32}:100000:[0-9a-f]{64}$").match(value).hasMatch());
}

void TestOptions::login_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("master");
    QTest::newRow("level 1, inverter opened") << "one" << true << true << "M58" << false;
    // Levels 1 and 4 are still accepted without a link; M59 is then added below their first
    // message.
    QTest::newRow("level 1, no link") << "one" << false << true << "M58\nM59" << false;
    QTest::newRow("level 2, inverter opened") << "two" << true << true << "M58" << false;
    // Level 2 needs the link: without it the code is refused with M4 and no flag is set.
    QTest::newRow("level 2 refused without link") << "two" << false << false << "M4" << false;
    // Level 3 is accepted but only reports that the inverter's parameters stay closed.
    QTest::newRow("level 3 never opens, and says so, not that it failed")
        << "three" << true << true
        << "M58\nThis level leaves the inverter's maintenance parameters closed." << false;
    QTest::newRow("level 4") << "master" << true << true << "Hello, the master." << true;
    QTest::newRow("level 4, no link")
        << "master" << false << true << "Hello, the master.\nM59" << true;
    QTest::newRow("wrong code") << "nope" << true << false << "M60" << false;
}

void TestOptions::login() {
    QFETCH(QString, code);
    QFETCH(bool, linkUp);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    QFETCH(bool, master);
    DataFixture f;
    f.Load();
    TempTree t;
    MaintenanceCodes codes;
    QVERIFY(codes.Load(t.Write("Maintenance.ini", CodeFile())));
    VirtualClock clock;
    ScriptedPort port(clock);
    ProgramFlags flags;
    CommLink link(port, clock, f.messenger, flags);
    link.SetTable(&f.table);
    // Two replies are queued, the second answering the read of FB91 with 463; with no replies
    // queued the link counts as down.
    if (linkUp) {
        port.replies.enqueue({QByteArray::fromHex("2F5200000063E4"), 1}); // 0000 answers
        port.replies.enqueue({Reply(0xFB91, 463), 1});
    }
    // MaintenanceLogin sets the flags itself, so the checks below read them back from flags.
    const LoginResult r = MaintenanceLogin(code, codes, link, f.messenger, flags);
    QCOMPARE(r.accepted, accepted);
    QCOMPARE(flags.MainteFlag, accepted);
    // SMainteFlag is set only for the level 4 code.
    QCOMPARE(flags.SMainteFlag, master);
    QCOMPARE(f.dialogs.messages.last().text, text);
    // Only the wrong code uses the Stop icon; every accepted code and the refused level 2 use
    // Exclamation.
    QCOMPARE(f.dialogs.messages.last().icon, code == "nope" ? MsgIcon::Stop : MsgIcon::Exclamation);
}

void TestOptions::registration() {
    TempTree t;
    FileTypeRegistration reg(t.Path("data"), t.Path("config"), {t.Path("system")},
                             "/opt/vdk330q/bin/vdk330q");
    // The caches are not updated, so this test runs without touching anything outside the
    // temporary tree.
    reg.updateCaches = false;
    // An entry for another type is already present, so the checks below show Register adding its
    // own line and Unregister taking only that line away.
    t.Write("config/mimeapps.list", "[Default Applications]\r\ntext/plain=editor.desktop\r\n");
    QCOMPARE(reg.Register(false), FileTypeRegistration::Result::Written);
    QVERIFY(reg.IsRegistered());
    QVERIFY(t.Read("data/mime/packages/vdk330q.xml").contains("pattern=\"*.vdk\""));
    QVERIFY(t.Read("data/applications/vdk330q.desktop")
                .contains("Exec=\"/opt/vdk330q/bin/vdk330q\" %f"));
    QVERIFY(t.Read("config/mimeapps.list")
                .contains("application/x-vdk330q-parameters=vdk330q.desktop"));
    // A second Register with nothing changed reports NothingToDo instead of writing again.
    QCOMPARE(reg.Register(false), FileTypeRegistration::Result::NothingToDo);

    QCOMPARE(reg.Unregister(), FileTypeRegistration::Result::Written);
    QVERIFY(!QFile::exists(t.Path("data/applications/vdk330q.desktop")));
    // After Unregister the list is back to its exact original bytes, CRLF line endings included.
    QCOMPARE(t.Read("config/mimeapps.list"),
             QByteArray("[Default Applications]\r\ntext/plain=editor.desktop\r\n"));

    // The package installed with the program is ours, not another program's.
    QVERIFY(QDir().mkpath(t.Path("system/mime/packages")));
    // A copy of the program's own package in the system directory does not count as another owner,
    // so Register still writes.
    QVERIFY(QFile::copy(QStringLiteral(VDK_SHARE_DIR "/desktop/vdk330q.xml"),
                        t.Path("system/mime/packages/vdk330q.xml")));
    QCOMPARE(reg.Register(false), FileTypeRegistration::Result::Written);
    QCOMPARE(reg.Unregister(), FileTypeRegistration::Result::Written);

    // Another program owns *.vdk: the tick box leaves it alone, the button does not.
    t.Write("system/mime/packages/other.xml", "<mime-type><glob pattern=\"*.vdk\"/></mime-type>");
    // Another package claiming *.vdk makes Register(false) report OwnedElsewhere and register
    // nothing.
    QCOMPARE(reg.Register(false), FileTypeRegistration::Result::OwnedElsewhere);
    QVERIFY(!reg.IsRegistered());
    // Register(true) writes even though another package claims the pattern.
    QCOMPARE(reg.Register(true), FileTypeRegistration::Result::Written);
    QCOMPARE(reg.Unregister(), FileTypeRegistration::Result::Written);
    // Unregister removes only what the program wrote and leaves the other package in place.
    QVERIFY(QFile::exists(t.Path("system/mime/packages/other.xml")));
}

void TestOptions::useMaintenanceModeWritesTheAccessValue_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<bool>("withAccess"); // the table has FB91
    QTest::addColumn<QString>("written"); // empty: nothing written
    QTest::addColumn<bool>("ok");
    // The value written to FB91 follows the tick: 463 when ticked, 0 when unticked.
    QTest::newRow("ticked") << true << true << true << "463" << true;
    QTest::newRow("unticked") << false << true << true << "0" << true;
    QTest::newRow("no link") << true << false << true << "" << false;
    // Nothing to open is not an open maintenance mode.
    QTest::newRow("no FB91 in the table") << true << true << false << "" << false;
}

void TestOptions::useMaintenanceModeWritesTheAccessValue() {
    QFETCH(bool, on);
    QFETCH(bool, linkUp);
    QFETCH(bool, withAccess);
    QFETCH(QString, written);
    QFETCH(bool, ok);
    DataFixture f;
    f.Load();
    // Renaming the FB91 row to FB92 leaves the table with no FB91 at all; Finish with Disp() is
    // called after the edit.
    if (!withAccess) {
        f.table.At(f.table.FindRow(u"FB91"), ComNo) = "FB92";
        f.table.Finish(f.table.Disp());
    }
    VirtualClock clock;
    ScriptedPort port(clock);
    ProgramFlags flags;
    CommLink link(port, clock, f.messenger, flags);
    link.SetTable(&f.table);
    if (linkUp) {
        port.replies.enqueue({QByteArray::fromHex("2F5200000063E4"), 1});
        // The scripted reply echoes the value the row expects to be written, so a row with written
        // empty turns into a reply value of 0.
        port.replies.enqueue({Reply(0xFB91, written.toInt()), 1});
    }
    QCOMPARE(UseMaintenanceMode(link, on), ok);
    // When nothing is written, the port must have sent only the single read, and the slot ends
    // there.
    if (written.isEmpty()) {
        QCOMPARE(port.sent.size(), 1); // only the check's read
        return;
    }
    // The last frame sent must be exactly the encoded write of the expected value to FB91.
    QCOMPARE(port.sent.last(), EncodeInverterRequest(Request{"FB91", false, 'P', written, {}}));
}

// The running program's options: loaded, they react once; New may end
// maintenance mode and read the line settings again; a login turns the option on.
void TestOptions::programOptionsReact() {
    DataFixture f;
    f.Load();
    // The simulated line answers the link, so its state can be checked through line.sim instead of
    // through queued replies.
    SimLine line(f.table, f.messenger, Protocol::Inverter, f.tree.Path("sim.txt"), {});
    IniFile settings(f.tree.Path("VDK330Q.ini"));
    EnvironmentOptions stored;
    // The stored options have RegistFile and Mainte on, and Start must act on both once.
    stored.RegistFile = stored.Mainte = true;
    QVERIFY(stored.Save(settings, false));
    QList<bool> registered, buffers;
    EnvironmentOptions options;
    ProgramFlags flags;
    ProgramOptions program(
        options, settings, line.link, flags,
        {[&](bool on) { registered.append(on); }, [&](bool on) { buffers.append(on); }});
    // Start loads the stored options into options and reports them through the callbacks:
    // registration once with true, and the simulated maintenance mode opened.
    program.Start(f.paths.InfoIni);
    QCOMPARE(registered, QList<bool>{true});
    QVERIFY(line.sim.MaintenanceOpen());

    // New in maintenance mode, with "Clear Maintenance Mode" and the buffer window up.
    flags.MainteFlag = flags.SMainteFlag = true;
    options.MainteClear = options.DispBuffer = true;
    line.link.settings.delay = 999; // not what the settings file holds
    // With MainteClear set, AfterNew clears both maintenance flags and DispBuffer, and tells the
    // buffer callback false once.
    program.AfterNew();
    QVERIFY(!flags.MainteFlag && !flags.SMainteFlag && !options.DispBuffer);
    QCOMPARE(buffers, QList<bool>{false});
    QCOMPARE(line.link.settings.delay, 999); // the inverter check keeps the line
    options.CheckInv = false;
    // With CheckInv off, AfterNew reads the line settings from the settings file again, replacing
    // the delay of 999.
    program.AfterNew();
    QCOMPARE(line.link.settings.delay, LoadCommSettings(settings).delay);

    options.Mainte = false;
    UseMaintenanceMode(line.link, false);
    // The maintenance mode is closed just above, so the two checks below show the login itself
    // turning Mainte on and opening it again.
    program.MaintenanceLoggedIn();
    QVERIFY(options.Mainte);
    QVERIFY(line.sim.MaintenanceOpen());
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_Options.moc"
