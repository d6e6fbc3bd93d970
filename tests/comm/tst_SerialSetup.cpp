// The RS-232C setup form without widgets: the up-down, the field checks with
// their clamping, the close verdict and the settings the form hands back,
// including the port box's device names.
#include "comm/SerialSetup.h"

#include <QTest>

using namespace vdk;
using Field = SerialSetup::Field;

// Registers the field enum with Qt's meta-type system, which QTest::addColumn<Field> needs before
// the data rows can carry a field.
Q_DECLARE_METATYPE(SerialSetup::Field)

namespace {

// The devices the port box lists, by index: 0 is /dev/ttyS0, 1 is /dev/ttyS1, 2 is /dev/ttyUSB0.
// The portNames rows rely on this order.
const QStringList kPorts{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"};

// Every test starts from this form, with parity names "Non", "Even" and "Odd" and the kPorts
// devices. Without arguments it loads default CommSettings.
SerialSetup LoadedForm(const CommSettings& settings = CommSettings()) {
    SerialSetup form({"Non", "Even", "Odd"});
    form.Load(settings, kPorts);
    return form;
}

} // namespace

class TestSerialSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upDown_data();
    void upDown();
    void check_data();
    void check();
    void boxesExcludeEachOther();
    void closeTakesAClampedValueOnTheSecondAttempt();
    void disabledNumberDoesNotHoldTheDialog();
    void portNames_data();
    void portNames();
};

// The number field wraps around between 0 and 63. The time-out stops at 30 and 5000 instead. A
// fraction is stepped from its whole part (12.7 up one gives 13), and unreadable text steps as if
// it were 0 ("x" up one gives 1). Ten steps move the time-out by 10, from 200 to 210.
void TestSerialSetup::upDown_data() {
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("result");
    QTest::newRow("number wraps up") << SerialSetup::IdField << "63" << 1 << "0";
    QTest::newRow("number wraps down") << SerialSetup::IdField << "0" << -1 << "63";
    QTest::newRow("number from a fraction") << SerialSetup::IdField << "12.7" << 1 << "13";
    QTest::newRow("number from text") << SerialSetup::IdField << "x" << 1 << "1";
    QTest::newRow("time-out stops at the top") << SerialSetup::DelayField << "5000" << 1 << "5000";
    QTest::newRow("time-out stops at the bottom") << SerialSetup::DelayField << "30" << -10 << "30";
    QTest::newRow("time-out steps") << SerialSetup::DelayField << "200" << 10 << "210";
}

// Steps a signed count on the loaded form and compares the field's text afterwards.
void TestSerialSetup::upDown() {
    QFETCH(Field, field);
    QFETCH(QString, text);
    QFETCH(int, steps);
    QFETCH(QString, result);
    SerialSetup form = LoadedForm();
    form.SetText(field, text);
    form.Step(field, steps);
    QCOMPARE(form.Text(field), result);
}

// The message is 0 when the field passes. It is 42 when an out-of-range value was clamped into the
// field, as -1 to 0 or 5001 to 5000. It is 68 when the text cannot be taken at all, which leaves
// it as typed. "after" is the field's text once Check returns.
void TestSerialSetup::check_data() {
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("after");
    QTest::newRow("number truncated") << SerialSetup::IdField << "12.7" << 0 << "12";
    QTest::newRow("number below 0") << SerialSetup::IdField << "-1" << 42 << "0";
    QTest::newRow("number above 63") << SerialSetup::IdField << "64" << 42 << "63";
    QTest::newRow("empty number") << SerialSetup::IdField << "" << 68 << "";
    QTest::newRow("time-out 30") << SerialSetup::DelayField << "30" << 0 << "30";
    QTest::newRow("time-out 29") << SerialSetup::DelayField << "29" << 42 << "30";
    QTest::newRow("time-out 5001") << SerialSetup::DelayField << "5001" << 42 << "5000";
    QTest::newRow("time-out text") << SerialSetup::DelayField << "2s" << 68 << "2s";
    // A baud that matches a listed rate is replaced by the listed item, which carries a leading
    // space.
    QTest::newRow("baud without spaces") << SerialSetup::BaudField << "19,200" << 0 << " 19,200";
    QTest::newRow("baud not listed") << SerialSetup::BaudField << "57,600" << 68 << "57,600";
    QTest::newRow("parity in any case") << SerialSetup::ParityField << "oDD" << 0 << "Odd";
    QTest::newRow("empty parity") << SerialSetup::ParityField << "" << 68 << "";
    // The port text is trimmed before it is matched against the list.
    QTest::newRow("listed port") << SerialSetup::PortField << " /dev/ttyS1 " << 0 << "/dev/ttyS1";
    QTest::newRow("typed device") << SerialSetup::PortField << "/dev/null" << 0 << "/dev/null";
    QTest::newRow("no such device") << SerialSetup::PortField << "/dev/none" << 68 << "/dev/none";
    // A device-server address passes only with a port number; the next row, without one, gets 68.
    QTest::newRow("device server")
        << SerialSetup::PortField << "tcp://10.0.0.5:4001" << 0 << "tcp://10.0.0.5:4001";
    QTest::newRow("device server without port")
        << SerialSetup::PortField << "tcp://10.0.0.5" << 68 << "tcp://10.0.0.5";
    QTest::newRow("empty port") << SerialSetup::PortField << "" << 68 << "";
}

// Runs Check on one field, then TryClose, so a clamped value (42) also refuses the close that
// follows.
void TestSerialSetup::check() {
    QFETCH(Field, field);
    QFETCH(QString, text);
    QFETCH(int, message);
    QFETCH(QString, after);
    SerialSetup form = LoadedForm();
    form.SetText(field, text);
    const SerialSetup::Problem problem = form.Check(field);
    QCOMPARE(problem.message, message);
    QCOMPARE(form.Text(field), after);
    // Any failure holds the next close attempt.
    QCOMPARE(form.TryClose().mayClose, message == 0);
}

// Loading both boxes set keeps only Douhou. Setting either box clears the other, and the number
// field is enabled with AppendNo and disabled with Douhou. Clearing Douhou leaves both boxes off.
void TestSerialSetup::boxesExcludeEachOther() {
    CommSettings both;
    both.appendNo = both.douhou = true;
    SerialSetup form = LoadedForm(both);
    QVERIFY(form.Douhou() && !form.AppendNo());
    form.SetAppendNo(true);
    QVERIFY(form.AppendNo() && !form.Douhou() && form.NumberEnabled());
    form.SetDouhou(true);
    QVERIFY(form.Douhou() && !form.AppendNo() && !form.NumberEnabled());
    form.SetDouhou(false);
    QVERIFY(!form.Douhou() && !form.AppendNo());
}

// Each refused close reports one field: first the time-out 29 (clamped to 30, message 42), then
// the parity "none", which matches no parity name. Selecting item 2 ("Odd") lets the third attempt
// close. The clamped 30 and parity index 2 then reach the settings.
void TestSerialSetup::closeTakesAClampedValueOnTheSecondAttempt() {
    SerialSetup form = LoadedForm();
    form.SetText(SerialSetup::DelayField, "29");
    form.SetText(SerialSetup::ParityField, "none");
    SerialSetup::Verdict v = form.TryClose();
    QVERIFY(!v.mayClose);
    QCOMPARE(v.problem.field, SerialSetup::DelayField);
    QCOMPARE(v.problem.message, 42);
    v = form.TryClose();
    QVERIFY(!v.mayClose);
    QCOMPARE(v.problem.field, SerialSetup::ParityField);
    form.Select(SerialSetup::ParityField, 2);
    QVERIFY(form.TryClose().mayClose);
    QCOMPARE(form.Settings().delay, 30);
    QCOMPARE(form.Settings().port.parityIndex, 2);
}

// While the number field is disabled, unreadable text in it neither holds the close nor changes
// the saved id of 9. Enabling it through AppendNo makes the same text fail with 68.
void TestSerialSetup::disabledNumberDoesNotHoldTheDialog() {
    CommSettings s;
    s.id = 9;
    SerialSetup form = LoadedForm(s);
    form.SetText(SerialSetup::IdField, "x");
    QVERIFY(form.TryClose().mayClose);
    QCOMPARE(form.Settings().id, 9);
    form.SetAppendNo(true);
    QCOMPARE(form.TryClose().problem.message, 68);
}

// index and name are the stored port settings, and typed is optional text entered before closing.
// shown is the port field's text after the close, and savedIndex and savedName are what Settings()
// hands back.
void TestSerialSetup::portNames_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("savedIndex");
    QTest::addColumn<QString>("savedName");
    QTest::newRow("index alone names a listed device") << 1 << ""
                                                       << ""
                                                       << "/dev/ttyS1" << 1 << "/dev/ttyS1";
    // Index 7 is past the three listed devices, so the first device and index 0 are taken.
    QTest::newRow("an index beyond the list takes the first device")
        << 7 << ""
        << ""
        << "/dev/ttyS0" << 0 << "/dev/ttyS0";
    QTest::newRow("the name wins over a moved index") << 0 << "/dev/ttyUSB0"
                                                      << ""
                                                      << "/dev/ttyUSB0" << 2 << "/dev/ttyUSB0";
    // /dev/ttyACM0 is not among kPorts, yet it is shown and saved with the stored index 1.
    QTest::newRow("an unplugged device is kept") << 1 << "/dev/ttyACM0"
                                                 << ""
                                                 << "/dev/ttyACM0" << 1 << "/dev/ttyACM0";
    QTest::newRow("a typed device keeps the index") << 1 << ""
                                                    << "/dev/null"
                                                    << "/dev/null" << 1 << "/dev/null";
    QTest::newRow("another listed device") << 1 << ""
                                           << "/dev/ttyS0"
                                           << "/dev/ttyS0" << 0 << "/dev/ttyS0";
}

// The name check covers the unplugged case too: a stored name must appear among the port box items
// after loading.
void TestSerialSetup::portNames() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, savedIndex);
    QFETCH(QString, savedName);
    CommSettings s;
    s.port.portIndex = index;
    s.port.portName = name;
    SerialSetup form = LoadedForm(s);
    if (!typed.isEmpty())
        form.SetText(SerialSetup::PortField, typed);
    QVERIFY(form.TryClose().mayClose);
    QCOMPARE(form.Text(SerialSetup::PortField), shown);
    QVERIFY(name.isEmpty() || form.Items(SerialSetup::PortField).contains(name));
    QCOMPARE(form.Settings().port.portIndex, savedIndex);
    QCOMPARE(form.Settings().port.portName, savedName);
}

// Runs the slots under QCoreApplication, with no GUI. The moc include follows because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestSerialSetup)
#include "tst_SerialSetup.moc"
