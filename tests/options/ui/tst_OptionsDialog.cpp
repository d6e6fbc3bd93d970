// The options window: the rules that tie its boxes together, the field
// checks that keep it open, the master's page, the reactions, and what it
// writes. With VDK_SCREENSHOTS=DIR it saves pictures of its pages.
#include "DataFixture.h"
#include "base/ProgramFlags.h"
#include "options/ui/OptionsDialog.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace vdk;

namespace {
// Holds a dialog and the objects it needs, and records every value the dialog passes to its three
// callbacks so tests can check them in order.
struct Window {
    // Builds a new dialog from the current hasKeys and flags and shows it; set those before
    // calling Make.
    OptionsDialog& Make() {
        // The three lambdas append each value to maintenance, registration and buffers, so a test
        // can read what was done at once and what was undone.
        OptionsDialog::Context context{true,
                                       true,
                                       [this](bool on) { maintenance.append(on); },
                                       [this](bool on) { registration.append(on); },
                                       [this](bool on) { buffers.append(on); },
                                       hasKeys};
        window = std::make_unique<OptionsDialog>(options, settings, f.texts, f.messenger, flags,
                                                 context);
        window->show();
        return *window;
    }
    DataFixture f;
    // Declared after f because its path comes from f.tree, and members are initialised in
    // declaration order.
    IniFile settings{f.tree.Path("VDK330Q.ini")};
    EnvironmentOptions options;
    ProgramFlags flags;
    QList<bool> maintenance, registration, buffers;
    bool hasKeys = true;
    // Declared last, so it is destroyed before every other member.
    std::unique_ptr<OptionsDialog> window;
};
} // namespace

// Each private slot is run by QTest as one test; fieldsKeepTheWindowOpen runs once per row of its
// _data slot.
class TestOptionsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxesFollowTheRules();
    void fieldsKeepTheWindowOpen_data();
    void fieldsKeepTheWindowOpen();
    void okWritesTheOptions();
    void mastersPageOnlyForTheMaster();
    void screenshots();
};

void TestOptionsDialog::boxesFollowTheRules() {
    Window w;
    OptionsDialog& o = w.Make();
    // With both result boxes ticked by default, SkipFile is disabled; unticking ResultC enables
    // it.
    QVERIFY(!o.Box("SkipFile")->isEnabled()); // both result boxes are ticked
    // Clicking ResultC off must not leave both comparison boxes off, so CompDisp stays checked.
    o.Box("ResultC")->click();
    QVERIFY(o.Box("CompDisp")->isChecked()); // one comparison box stays on
    QVERIFY(o.Box("SkipFile")->isEnabled());
    QVERIFY(!o.Field("MonMode2Multi")->isEnabled());
    o.Box("MonMode2")->click();
    QVERIFY(o.Field("MonMode2Multi")->isEnabled());
    o.Box("MonMode3")->click();
    QVERIFY(!o.Box("MonMode4")->isEnabled());
    o.Box("Mainte")->click();
    o.Box("RegistFile")->click();
    QCOMPARE(w.maintenance, QList<bool>{true});
    QCOMPARE(w.registration, QList<bool>{false});
    // Cancel keeps the options as they were, and what the boxes did at once
    // is done back: never the settings one way and the inverter the other.
    o.reject();
    QCOMPARE(w.maintenance, (QList<bool>{true, false}));
    QCOMPARE(w.registration, (QList<bool>{false, true}));

    // Without the key words the run and stop keys have nothing to write.
    Window keyless;
    // hasKeys must be set before Make, since it goes into the dialog's context.
    keyless.hasKeys = false;
    QVERIFY(!keyless.Make().Box("MonMode4")->isEnabled());
    Window keyed;
    OptionsDialog& k = keyed.Make();
    QVERIFY(k.Box("MonMode4")->isEnabled());
    // Its key hints show and hide in room kept for them: nothing below moves.
    k.show();
    // Selects the third tab, the page holding MonMode5 and the key hints.
    k.findChild<QTabWidget*>()->setCurrentIndex(2);
    QTRY_VERIFY(k.Box("MonMode5")->isVisible());
    // The starting visibility is read and not assumed, so the test holds whether the hints start
    // shown or hidden.
    const bool hintsShown = k.Hint(0)->isVisible();
    const QPoint below = k.Box("MonMode5")->mapTo(&k, QPoint());
    k.Box("MonMode4")->click();
    QTRY_COMPARE(k.Hint(0)->isVisible(), !hintsShown);
    // MonMode5's position relative to the dialog must not move when the hints change visibility.
    QCOMPARE(k.Box("MonMode5")->mapTo(&k, QPoint()), below);
}

void TestOptionsDialog::fieldsKeepTheWindowOpen_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("range"); // the message's last line
    // Each row gives a field, a bad text, the message number, the text left in the field and the
    // last line of the message: 1005 is shown as 1000, 0 as 0.01, 20 as 30, and "ten" stays as
    // typed.
    QTest::newRow("LED timer 1005") << "PanelTime1"
                                    << "1005" << 42 << "1000"
                                    << "Allowed: 0 to 1000 ms";
    QTest::newRow("undo not a number") << "UndoMax"
                                       << "ten" << 68 << "ten"
                                       << "Allowed: 0 to 100";
    QTest::newRow("multiplier 0") << "MonMode2Multi"
                                  << "0" << 42 << "0.01"
                                  << "Allowed: 0.01 to 200.00";
    QTest::newRow("record time 20") << "MonMode3T"
                                    << "20" << 42 << "30"
                                    << "Allowed: 30 to 1440 min";
}

void TestOptionsDialog::fieldsKeepTheWindowOpen() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, message);
    QFETCH(QString, shown);
    QFETCH(QString, range);
    Window w;
    OptionsDialog& o = w.Make();
    // The multiplier and record time fields are disabled until their box is ticked, so the box is
    // clicked first.
    if (field == "MonMode2Multi")
        o.Box("MonMode2")->click();
    if (field == "MonMode3T")
        o.Box("MonMode3")->click();
    o.Field(field.toLatin1().constData())->setText(text);
    // A bad field makes accept show a Stop message and keep the window open.
    o.accept();
    QVERIFY(o.isVisible());
    QCOMPARE(w.f.dialogs.Numbers().last(), message);
    QCOMPARE(w.f.dialogs.messages.last().icon, MsgIcon::Stop);
    QCOMPARE(w.f.dialogs.messages.last().text.split('\n').last(), range);
    // A value out of range is replaced by the nearest bound; text that is not a number is left as
    // typed.
    QCOMPARE(o.Field(field.toLatin1().constData())->text(), shown);
    // A refused accept must not create the settings file at all.
    QVERIFY(!QFile::exists(w.settings.Path()));
}

void TestOptionsDialog::okWritesTheOptions() {
    Window w;
    OptionsDialog& o = w.Make();
    o.Box("ChgPara2")->click();
    o.Field("UndoMax")->setText("25");
    o.accept();
    QVERIFY(!o.isVisible());
    QVERIFY(w.options.ChgPara2);
    QCOMPARE(w.options.UndoMax, 25);
    // accept updates options in memory and also writes the settings file, with a ticked box stored
    // as 1.
    QCOMPARE(w.settings.ReadInteger("Options", "UndoMax", 0), 25);
    QCOMPARE(w.settings.ReadInteger("Options", "ChgPara2", 0), 1);
}

void TestOptionsDialog::mastersPageOnlyForTheMaster() {
    Window w;
    QCOMPARE(w.Make().Pages()->count(), 3);
    // The page count is taken again when the window is shown, so hiding it, setting SMainteFlag
    // and showing it again adds the fourth page.
    w.window->hide();
    w.flags.SMainteFlag = true;
    w.window->show();
    // DispBuffer is on the master's page and calls the buffer callback at once with true.
    QCOMPARE(w.window->Pages()->count(), 4);
    w.window->Box("DispBuffer")->click();
    QCOMPARE(w.buffers, QList<bool>{true});
}

void TestOptionsDialog::screenshots() {
    const QString dir = qEnvironmentVariable("VDK_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("set VDK_SCREENSHOTS=DIR to save pictures of the pages");
    // Each language builds its own Window and dialog, with SMainteFlag set so all four pages are
    // saved.
    for (const char* name : {"English", "Japanese"}) {
        Window w;
        w.f.texts.SetLangFile(QStringLiteral(VDK_SHARE_DIR "/lng/%1.ini").arg(QLatin1String(name)),
                              "windows-31j");
        w.flags.SMainteFlag = true;
        OptionsDialog& o = w.Make();
        for (int page = 0; page < o.Pages()->count(); ++page) {
            o.Pages()->setCurrentIndex(page);
            // Files are named by the 1-based page number and the first three letters of the
            // language, such as options-2-Jap.png.
            o.grab().save(QStringLiteral("%1/options-%2-%3.png")
                              .arg(dir)
                              .arg(page + 1)
                              .arg(QLatin1String(name).left(3)));
        }
    }
}

// Runs the tests with a full application, since the dialog needs widgets.
QTEST_MAIN(TestOptionsDialog)
#include "tst_OptionsDialog.moc"
