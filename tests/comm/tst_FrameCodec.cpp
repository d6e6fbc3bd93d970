// The two frame codecs: the worked examples of both protocols, reply lengths,
// checks and decoding, and the conversion of value texts.
#include "comm/ProtocolCodec.h"

#include <QTest>

using namespace vdk;

Q_DECLARE_METATYPE(vdk::Protocol)
Q_DECLARE_METATYPE(vdk::Request)

namespace {
// Gathers the arguments into a Request, with no value, no addressing and the narrow width unless
// they are given.
Request Make(const QString& comNo, char command, const QString& value = {},
             Addressing::Mode mode = Addressing::None, int number = 0, bool wide = false) {
    return Request{comNo, wide, command, value, Addressing{mode, number}};
}
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}
} // namespace

class TestFrameCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requests_data();
    void requests();
    void replyLengths_data();
    void replyLengths();
    void crcCheckValue();
    void inverterReplies_data();
    void inverterReplies();
    void modbusReplies_data();
    void modbusReplies();
    void valueFromText_data();
    void valueFromText();
};

void TestFrameCodec::requests_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("frame");
    const auto inv = Protocol::Inverter;
    const auto mb = Protocol::Modbus;
    // The last inverter byte is the low byte of the sum of the bytes before it: 2F+52+FA+10 =
    // 0x18B gives 8B.
    QTest::newRow("inv read FA10") << inv << Make("FA10", 'R') << Hex("2F52FA108B");
    // Addressing puts the number 01 after the first byte, and the sum becomes 0x18C, which ends
    // the frame in 8C.
    QTest::newRow("inv read FA10 to 1")
        << inv << Make("FA10", 'R', {}, Addressing::Number, 1) << Hex("2F0152FA108C");
    // A write puts the value after the parameter number, high byte first: 600 is 0x0258.
    QTest::newRow("inv RAM write 600") << inv << Make("FA10", 'P', "600") << Hex("2F50FA100258E3");
    QTest::newRow("inv EEPROM write broadcast")
        << inv << Make("FA10", 'W', "600", Addressing::Broadcast) << Hex("2FFF57FA100258E9");
    // A 4-byte request gets one more byte, 4C, right after the first, and the sum follows it:
    // 2F+4C+52+FA+10 = 0x1D7 gives D7.
    QTest::newRow("inv 4-byte read")
        << inv << Make("FA10", 'R', {}, Addressing::None, 0, true) << Hex("2F4C52FA10D7");
    QTest::newRow("inv lower-case number") << inv << Make("fa10", 'R') << Hex("2F52FA108B");
    // A negative value goes out in two's complement, cut to the frame's two bytes, so -1 becomes
    // FFFF.
    QTest::newRow("inv -1 on 2 bytes") << inv << Make("0001", 'P', "-1") << Hex("2F500001FFFF7E");
    // 70000 is 0x11170, and only 1170 is sent.
    QTest::newRow("inv 70000 keeps the low 16 bits")
        << inv << Make("0001", 'P', "70000") << Hex("2F500001117001");
    QTest::newRow("inv 4-byte write -2")
        << inv << Make("0001", 'P', "-2", Addressing::None, 0, true) << Hex("2F4C500001FFFFFFFEC7");
    // A value past the signed 32-bit range goes out as its unsigned bits: 3000000000 is
    // 0xB2D05E00.
    QTest::newRow("inv 4-byte write above 2147483647 goes whole")
        << inv << Make("FE14", 'P', "3000000000", Addressing::None, 0, true)
        << Hex("2F4C50FE14B2D05E00BD");
    // Without addressing, a MODBUS request uses address FB, then function 03, the register, a
    // count of 0001 and the CRC.
    QTest::newRow("mb read FA10 default address")
        << mb << Make("FA10", 'R') << Hex("FB03FA100001A14D");
    QTest::newRow("mb read FA10 from 1")
        << mb << Make("FA10", 'R', {}, Addressing::Number, 1) << Hex("0103FA100001B517");
    // A MODBUS write is function 06, with the value 0x0258 where a read has its count.
    QTest::newRow("mb write 600 to 1")
        << mb << Make("FA10", 'P', "600", Addressing::Number, 1) << Hex("0106FA100258B84D");
    QTest::newRow("mb W and P are the same")
        << mb << Make("FA10", 'W', "600", Addressing::Number, 1) << Hex("0106FA100258B84D");
    // In MODBUS, broadcast is address 00.
    QTest::newRow("mb broadcast write")
        << mb << Make("FA10", 'W', "600", Addressing::Broadcast) << Hex("0006FA100258B99C");
    // A MODBUS read asks for one register, whatever the width.
    QTest::newRow("mb ignores the width")
        << mb << Make("FA10", 'R', {}, Addressing::None, 0, true) << Hex("FB03FA100001A14D");
}

void TestFrameCodec::requests() {
    QFETCH(Protocol, protocol);
    QFETCH(Request, request);
    QFETCH(QByteArray, frame);
    const ProtocolCodec& codec = CodecOf(protocol);
    const QByteArray encoded = codec.Encode(request);
    QCOMPARE(encoded.toHex(' '), frame.toHex(' '));
    // The simulator's receiver takes the frame whole, its check holding.
    QCOMPARE(codec.RequestLength(encoded, 0), encoded.size());
    QVERIFY(codec.Check(encoded, int(encoded.size())));
}

void TestFrameCodec::replyLengths_data() {
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("inverter");
    QTest::addColumn<int>("modbus");
    // An inverter read reply is the start byte, command, number, two value bytes and the sum, 7
    // bytes, and an addressing number adds one. A MODBUS read reply is address, function, byte
    // count, two value bytes and a two-byte CRC, also 7.
    QTest::newRow("read") << Make("FA10", 'R') << 7 << 7;
    QTest::newRow("read with number") << Make("FA10", 'R', {}, Addressing::Number, 3) << 8 << 7;
    // A broadcast write still has a reply length, 8 in both protocols; in MODBUS that is the echo
    // of the write.
    QTest::newRow("broadcast still waits")
        << Make("FA10", 'W', "1", Addressing::Broadcast) << 8 << 8;
    // The 4-byte flag adds the extra byte and two more value bytes to an inverter reply, and
    // nothing to a MODBUS one.
    QTest::newRow("4-byte") << Make("FA10", 'R', {}, Addressing::None, 0, true) << 10 << 7;
    QTest::newRow("4-byte with number")
        << Make("FA10", 'P', "1", Addressing::Number, 1, true) << 11 << 8;
    // Reading FC10 is set to 15 bytes on the inverter, with or without a number and in either
    // letter case; a write to FC10 keeps the ordinary length.
    QTest::newRow("FC10 read: panel block") << Make("FC10", 'R') << 15 << 7;
    QTest::newRow("FC10 read with number")
        << Make("fc10", 'R', {}, Addressing::Number, 1) << 15 << 7;
    QTest::newRow("FC10 write: ordinary") << Make("FC10", 'P', "1") << 7 << 8;
}

void TestFrameCodec::replyLengths() {
    QFETCH(Request, request);
    QFETCH(int, inverter);
    QFETCH(int, modbus);
    QCOMPARE(InverterReplyLength(request), inverter);
    QCOMPARE(ModbusReplyLength(request), modbus);
}

void TestFrameCodec::crcCheckValue() {
    // 0x4B37 is the published check value of CRC-16/MODBUS over "123456789". With empty input the
    // start value 0xFFFF comes back unchanged.
    QCOMPARE(Crc16("123456789", 9), quint16(0x4B37));
    QCOMPARE(Crc16("", 0), quint16(0xFFFF));
}

void TestFrameCodec::inverterReplies_data() {
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("value");
    // 2F+52+FA+10+02+58 = 0x1E5, so the sum byte is E5, and the value 0x0258 is 600.
    QTest::newRow("2-byte") << Make("FA10", 'R') << Hex("2F52FA100258E5") << true << 600u;
    QTest::newRow("0xFFFF is 65535")
        << Make("0001", 'R') << Hex("2F520001FFFF80") << true << 65535u;
    // Decoding does not look at the sum, so a reply that fails the check still yields 600.
    QTest::newRow("bad sum") << Make("FA10", 'R') << Hex("2F52FA100258E6") << false << 600u;
    // The check covers only the expected length, so bytes after it do not matter.
    QTest::newRow("extra bytes ignored")
        << Make("FA10", 'R') << Hex("2F52FA100258E5AABB") << true << 600u;
    QTest::newRow("with number byte")
        << Make("FA10", 'R', {}, Addressing::Number, 1) << Hex("2F0152FA100258E6") << true << 600u;
    // The four value bytes decode as unsigned, giving 0xFFFFFFFE and not -2.
    QTest::newRow("4-byte") << Make("FA10", 'R', {}, Addressing::None, 0, true)
                            << Hex("2F4C52FA10FFFFFFFED2") << true << 0xFFFFFFFEu;
    // Four bytes are fewer than the expected 7: the check fails and decoding gives 0.
    QTest::newRow("short reply") << Make("FA10", 'R') << Hex("2F52FA10") << false << 0u;
}

void TestFrameCodec::inverterReplies() {
    QFETCH(Request, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QFETCH(quint32, value);
    QCOMPARE(CheckInverterReply(reply, InverterReplyLength(request)), valid);
    QCOMPARE(DecodeInverterReply(reply, request), value);
}

void TestFrameCodec::modbusReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("error");
    QTest::addColumn<quint32>("value");
    QTest::newRow("read 600") << Hex("0103020258B8DE") << 7 << true << false << 600u;
    QTest::newRow("write echo") << Hex("0106FA100258B84D") << 8 << true << false << 600u;
    // Here the byte count says 7 while two value bytes follow. A correct CRC over the first five
    // bytes is stored low byte first, so both the check and the decode still pass, which shows
    // neither reads the count.
    QByteArray wrongCount = Hex("01030702580000");
    const quint16 crc = Crc16(wrongCount.constData(), 5);
    wrongCount[5] = char(crc & 0xFF);
    wrongCount[6] = char(crc >> 8);
    QTest::newRow("wrong byte count, right CRC") << wrongCount << 7 << true << false << 600u;
    QTest::newRow("bad CRC") << Hex("0103020258B8DF") << 7 << false << false << 600u;
    // A function code other than the request's sets the error flag and decodes to 0; this reply
    // also fails the check.
    QTest::newRow("other function code") << Hex("01840202584000") << 7 << false << true << 0u;
}

void TestFrameCodec::modbusReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(int, length);
    QFETCH(bool, valid);
    QFETCH(bool, error);
    QFETCH(quint32, value);
    QCOMPARE(CheckModbusReply(reply, length), valid);
    bool flag = false;
    QCOMPARE(DecodeModbusReply(reply, flag), value);
    QCOMPARE(flag, error);
}

void TestFrameCodec::valueFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "600" << qint64(600);
    QTest::newRow("leading space and sign") << "  -12" << qint64(-12);
    // Parsing stops at the first non-digit, so the fraction is dropped rather than rounded.
    QTest::newRow("digits up to a non-digit") << "12.7" << qint64(12);
    QTest::newRow("no digits") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    // Results are clamped between the signed 32-bit minimum and the unsigned 32-bit maximum.
    QTest::newRow("saturates high") << "99999999999999999999" << qint64(4294967295);
    QTest::newRow("saturates low") << "-99999999999" << qint64(-2147483647 - 1);
    QTest::newRow("the whole unsigned 32-bit range") << "4294967295" << qint64(4294967295);
}

void TestFrameCodec::valueFromText() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(ValueFromText(text), value);
}

QTEST_GUILESS_MAIN(TestFrameCodec)
#include "tst_FrameCodec.moc"
