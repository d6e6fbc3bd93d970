/*
 * Simulates an inverter that answers request frames. The constructor builds one Parameter per
 * defined communication number, with index_ mapping the number to its place in parameters_, and
 * PowerCycle then loads RAM from EEPROM. Handle checks the frame, lets Tick advance the drive to
 * the frame's time and passes the frame to the protocol's handler, which reads or writes
 * parameters through Find and Store. RefreshOutputs then rewrites the monitor block, panel, trip
 * code and alarm registers from the DriveModel. Store holds the side effects of writing the
 * access, key word and frequency command numbers.
 */
#include "sim/InverterSim.h"

#include "data/ParaDat.h"
#include "settings/FileWriter.h"
#include "sim/RequestParser.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace vdk {

namespace {

// Communication numbers with a meaning of their own to the inverter.
constexpr quint16 kMaxFrequency = 0x0002;
constexpr quint16 kBaseFrequency = 0x0003;
constexpr quint16 kAccelTime = 0x0007;
constexpr quint16 kDecelTime = 0x0008;
constexpr quint16 kMotorRatedSpeed = 0x0112;
constexpr quint16 kKeyMode = 0xFA10;
constexpr quint16 kKeyWord = 0xFA11;
constexpr quint16 kAccess = 0xFB91;
constexpr quint16 kPanel = 0xFC10; // five registers, the 10-byte panel block
constexpr quint16 kTripCode = 0xFC90;
constexpr quint16 kAlarmStatus = 0xFC91;
constexpr quint16 kTripHistory = 0xFE10; // four entries, the latest first
constexpr int kTripHistorySize = 4;
constexpr quint16 kOperationHours = 0xFE14; // cumulative, kept in EEPROM
constexpr qint64 kHourMs = 3600 * 1000;
// The monitor block starts at FD00; types without it keep it at F000.
constexpr quint16 kMonitorBlock = 0xFD00;
constexpr quint16 kMonitorBlockLow = 0xF000;

constexpr qint32 kAccessCode = 463;

constexpr int kRunKey = 0x01;
constexpr int kStopKey = 0x02;
constexpr int kUpKey = 0x04;
constexpr int kDownKey = 0x08;
constexpr int kMonKey = 0x10;
constexpr qint32 kUpRelease = 0x0104;
constexpr qint32 kDownRelease = 0x0108;
constexpr double kKeyStepHz = 0.1;

constexpr quint8 kModbusBroadcast = 0x00;
constexpr quint8 kInverterBroadcast = 0xFF;
constexpr quint8 kIllegalFunction = 0x01;
constexpr quint8 kIllegalAddress = 0x02;
constexpr quint8 kIllegalValue = 0x03;
constexpr int kMostRegisters = 125;

// Fallbacks for definitions without the drive's own parameters.
constexpr double kDefaultMaxHz = 60;
constexpr double kDefaultRampSeconds = 10;
constexpr double kDefaultRatedSpeed = 1800;

// Exactly four hex digits in either case: "fa10" gives 0xFA10, while "FA1" or "FA1G" give nothing.
// Each digit shifts the number left by four bits.
std::optional<quint16> ParseNumber(QStringView comNo) {
    if (comNo.size() != 4)
        return std::nullopt;
    quint16 number = 0;
    for (QChar c : comNo) {
        const int digit = QStringView(u"0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0)
            return std::nullopt;
        number = quint16(number << 4 | digit);
    }
    return number;
}

// Big-endian: the byte at `at` is the high byte, so the caller must hold at + 1 inside the view.
quint16 Word(QByteArrayView b, qsizetype at) {
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

void AppendWord(QByteArray& b, quint16 word) {
    b.append(char(word >> 8));
    b.append(char(word & 0xFF));
}

// Crc16 runs over every byte so far, and the result goes out low byte first, in the MODBUS RTU
// order.
void AppendCrc(QByteArray& b) {
    const quint16 crc = Crc16(b.constData(), b.size());
    b.append(char(crc & 0xFF));
    b.append(char(crc >> 8));
}

} // namespace

InverterSim::InverterSim(const ParaDat& table, const SimOptions& options, const QString& freqCommNo)
    : options_(options) {
    for (int row = 0; row < table.Count(); ++row) {
        const QString& comNo = table.At(row, ComNo);
        const auto number = ParseNumber(comNo);
        // Rows whose number does not parse are skipped as well as duplicates.
        if (!number || index_.contains(*number))
            continue; // the first of two equal numbers is the one that answers
        Parameter p;
        p.comNo = comNo.toUpper();
        p.wide = table.At(row, Byte) == QLatin1String("4");
        const QString& low = table.At(row, Low);
        // With LIndex "1" the low column is resolved through ResolveDefault before it is read as a
        // value; one that does not resolve reads as empty text.
        const QString lowValue = table.At(row, LIndex) == QLatin1String("1")
                                     ? table.ResolveDefault(low).value_or(QString())
                                     : low;
        p.isSigned = ValueFromText(lowValue) < 0;
        p.ramOnly = table.At(row, Memory).compare(QLatin1String("RAM"), Qt::CaseInsensitive) == 0;
        // Beyond the normal parameters only the stored settings are locked;
        // commands, status and monitor items answer any master.
        p.maintenance =
            row > table.NormalLastRow() && table.At(row, Flag) != QLatin1String("1") && !p.ramOnly;
        bool ok = false;
        const double mul = table.At(row, Mul).toDouble(&ok);
        // A multiplier that is zero or unreadable becomes 1, so Scaled and the frequency command
        // never divide by zero.
        p.mul = ok && mul != 0 ? mul : 1;
        p.ram = p.eeprom =
            Fit(p, qint32(ValueFromText(table.ResolveDefault(comNo).value_or(QString()))));
        // Pointers from Find into parameters_ stay valid because the vector grows only in this
        // loop.
        index_.insert(*number, int(parameters_.size()));
        parameters_.push_back(p);
    }
    // The frequency command link is kept only for a number that parses and is defined.
    if (const auto number = ParseNumber(freqCommNo); number && Find(*number))
        freqComm_ = number;
    monitorBase_ = Find(kMonitorBlock) ? kMonitorBlock : kMonitorBlockLow;
    // PowerCycle also takes the drive's command from the frequency command parameter and fills the
    // outputs.
    PowerCycle();
    if (options_.runHz >= 0) {
        // SetScaled writes RAM only, so the run frequency of the options is gone after a power
        // cycle; the drive command is set directly, since SetScaled bypasses Store.
        if (freqComm_)
            SetScaled(*freqComm_, options_.runHz);
        drive_.SetCommand(options_.runHz);
        drive_.Run();
    }
}

InverterSim::Parameter* InverterSim::Find(quint16 number) {
    const auto it = index_.constFind(number);
    return it == index_.constEnd() ? nullptr : &parameters_[*it];
}

const InverterSim::Parameter* InverterSim::Find(quint16 number) const {
    const auto it = index_.constFind(number);
    return it == index_.constEnd() ? nullptr : &parameters_[*it];
}

std::optional<qint32> InverterSim::RamValue(QStringView comNo) const {
    const auto number = ParseNumber(comNo);
    const Parameter* p = number ? Find(*number) : nullptr;
    // Any number that does not parse or is not defined gives nothing.
    return p ? std::optional(p->ram) : std::nullopt;
}

std::optional<qint32> InverterSim::EepromValue(QStringView comNo) const {
    const auto number = ParseNumber(comNo);
    const Parameter* p = number ? Find(*number) : nullptr;
    return p ? std::optional(p->eeprom) : std::nullopt;
}

bool InverterSim::SetStored(QStringView comNo, qint32 value) {
    const auto number = ParseNumber(comNo);
    Parameter* p = number ? Find(*number) : nullptr;
    if (!p)
        return false;
    // This bypasses Store, so none of its side effects happen, and it sets EEPROM even for a
    // RAM-only parameter.
    p->ram = p->eeprom = Fit(*p, value);
    return true;
}

qint32 InverterSim::Fit(const Parameter& p, qint32 value) {
    // A 2-byte parameter keeps 16 bits, signed or not as its low limit says.
    return p.wide ? value : (p.isSigned ? qint32(qint16(value)) : qint32(quint16(value)));
}

void InverterSim::Store(quint16 number, Parameter& p, qint32 value, bool eeprom) {
    p.ram = Fit(p, value);
    // RAM always takes the value. EEPROM takes it only for a stored write to a parameter that is
    // not RAM-only.
    if (eeprom && !p.ramOnly)
        p.eeprom = p.ram;
    if (number == kAccess)
        maintenanceOpen_ = p.ram == kAccessCode;
    else if (number == kKeyWord) {
        // A key word acts only while the key mode parameter holds 1 in RAM; otherwise it is just
        // stored.
        const Parameter* mode = Find(kKeyMode);
        if (mode && mode->ram == 1)
            KeyWord(p.ram);
    } else if (freqComm_ && number == *freqComm_)
        drive_.SetCommand(p.ram / p.mul);
}

void InverterSim::KeyWord(qint32 word) {
    // The high byte carries the master's poll cycle; the release words of UP
    // and DOWN only end a key press.
    if (word == kUpRelease || word == kDownRelease)
        return;
    // Only the low byte picks the key, and only one of the exact single-key values acts: 0x0A01
    // runs, while 0x03 falls to the default and does nothing.
    switch (word & 0xFF) {
    case kRunKey:
        drive_.Run();
        break;
    case kStopKey:
        // While tripped, STOP resets the trip and does not stop the drive.
        if (drive_.Tripped())
            ResetTrip();
        else
            drive_.Stop();
        break;
    case kUpKey:
        StepCommand(kKeyStepHz);
        break;
    case kDownKey:
        StepCommand(-kKeyStepHz);
        break;
    case kMonKey:
        drive_.NextDisplay();
        break;
    default:
        break;
    }
}

void InverterSim::StepCommand(double hz) {
    // Example: 59.95 Hz plus 0.1 with a 60 Hz maximum clamps to 60, and 0.05 minus 0.1 clamps to
    // 0. The result is written back, scaled, to the frequency command in RAM.
    drive_.SetCommand(std::clamp(drive_.Command() + hz, 0.0, Ramp().maxHz));
    if (freqComm_)
        SetScaled(*freqComm_, drive_.Command());
}

void InverterSim::ResetTrip() {
    drive_.ResetTrip();
    // Refreshed at once so the trip code and status registers read clear.
    RefreshOutputs();
}

QByteArray InverterSim::Handle(QByteArrayView frame, qint64 now) {
    // A frame the parser refuses gets no reply and does not move the simulated time.
    if (!RequestParser::IsFrame(options_.protocol, frame))
        return {};
    // The drive is advanced first, so what the request reads reflects `now`.
    Tick(now);
    QByteArray reply;
    switch (options_.protocol) {
    case Protocol::Inverter:
        reply = HandleInverter(frame);
        break;
    case Protocol::Modbus:
        reply = HandleModbus(frame);
        break;
    case Protocol::ModbusTcp:
        reply = HandleModbusTcp(frame);
        break;
    }
    // The reply is already built, so the effect of a write on the monitor items shows only from
    // the next request on.
    RefreshOutputs();
    return reply;
}

QByteArray InverterSim::HandleInverter(QByteArrayView f) {
    // Byte 0 is skipped. An address byte is present only when byte 1 is neither 'L' nor a command
    // letter; without one, any inverter answers.
    qsizetype i = 1;
    if (f[i] != 'L' && !IsRequestCommand(f[i])) {
        const quint8 address = quint8(f[i++]);
        if (address != options_.id && address != kInverterBroadcast)
            return {};
    }
    // 'L' before the command selects 4-byte data.
    const bool wide = f[i] == 'L';
    if (wide)
        ++i;
    const char command = f[i++];
    const quint16 number = Word(f, i);
    i += 2;
    Parameter* p = Find(number);
    // An unknown or closed number is met with silence, not with an error reply.
    if (!p || !Reachable(*p))
        return {};
    // The reply repeats the request's layout up to the number, then the data.
    QByteArray reply = f.first(i).toByteArray();
    // Reading the panel number returns the whole 10-byte block in place of one stored value.
    if (command == 'R' && number == kPanel) {
        reply += drive_.PanelBlock();
    } else {
        // Every command other than 'R' writes; only 'W' also stores to EEPROM, and the others
        // change RAM only.
        if (command != 'R') {
            // A wide value is two words, high word first. A 2-byte value is sign-extended for a
            // signed parameter: 0xFFFE becomes -2.
            const quint32 bits =
                wide ? quint32(Word(f, i)) << 16 | Word(f, i + 2) : quint32(Word(f, i));
            const qint32 value =
                wide ? qint32(bits) : (p->isSigned ? qint32(qint16(bits)) : qint32(bits));
            Store(number, *p, value, command == 'W');
        }
        // The data sent back is RAM after Fit, so a write echoes the value actually kept.
        if (wide)
            AppendWord(reply, quint16(quint32(p->ram) >> 16));
        AppendWord(reply, quint16(p->ram));
    }
    // The final byte is ByteSum over every reply byte before it, cut to 8 bits.
    reply.append(char(ByteSum(reply.constData(), reply.size())));
    return reply;
}

QByteArray InverterSim::HandleModbus(QByteArrayView f) {
    const quint8 address = quint8(f[0]);
    // The inverter answers its own id or kModbusDefaultAddress, and it executes a broadcast to 0
    // without answering it.
    if (address != options_.id && address != kModbusDefaultAddress && address != kModbusBroadcast)
        return {};
    const quint8 function = quint8(f[1]);
    QByteArray reply = f.first(2).toByteArray();
    // An exception reply sets the high bit of the function, so 0x03 becomes 0x83, followed by the
    // code.
    const auto exception = [&](quint8 code) {
        reply[1] = char(function | 0x80);
        reply.append(char(code));
    };
    if (function == 0x03) {
        const int first = Word(f, 2);
        const int count = Word(f, 4);
        // Counts outside 1..125 get the illegal value exception before any register is looked at.
        if (count < 1 || count > kMostRegisters) {
            exception(kIllegalValue);
        } else {
            QByteArray data;
            bool known = true;
            // Each register is one parameter. The first undefined or closed one ends the loop and
            // fails the whole read with illegal address; a range past 0xFFFF fails the same way.
            // Only the low 16 bits of RAM go out.
            for (int r = first; r < first + count && known; ++r) {
                const Parameter* p = r <= 0xFFFF ? Find(quint16(r)) : nullptr;
                known = p && Reachable(*p);
                if (known)
                    AppendWord(data, quint16(p->ram));
            }
            if (known) {
                // The byte count is twice the register count, at most 250, so it fits in one byte.
                reply.append(char(data.size()));
                reply += data;
            } else {
                exception(kIllegalAddress);
            }
        }
    } else if (function == 0x06) {
        const quint16 number = Word(f, 2);
        Parameter* p = Find(number);
        if (!p || !Reachable(*p)) {
            exception(kIllegalAddress);
        } else {
            // One register per parameter: a 4-byte parameter takes the 16
            // bits sign-extended when it can be negative.
            const quint16 bits = Word(f, 4);
            Store(number, *p, p->isSigned ? qint32(qint16(bits)) : qint32(bits), true);
            // The reply becomes the request's address, function, number and value, and the CRC
            // below completes the echo.
            reply = f.first(6).toByteArray(); // the echo of the request
        }
    } else {
        exception(kIllegalFunction);
    }
    // Broadcast requests are carried out, exceptions included, but nothing is sent back.
    if (address == kModbusBroadcast)
        return {}; // executed, never answered
    AppendCrc(reply);
    return reply;
}

// A gateway's view: the MBAP request as the RTU frame it stands for, and the
// RTU reply back behind the request's header.
QByteArray InverterSim::HandleModbusTcp(QByteArrayView f) {
    // From byte 6 on, the request is the unit id followed by the PDU; the unit id serves as the
    // RTU address, and the appended CRC makes a complete RTU frame.
    QByteArray rtu = f.sliced(6).toByteArray();
    AppendCrc(rtu);
    const QByteArray answer = HandleModbus(rtu);
    // Silence from HandleModbus, such as another unit id or a broadcast, leaves the gateway silent
    // too.
    if (answer.size() < 3)
        return {};
    // The address and the two CRC bytes are removed. Example: a one-register read answers with 7
    // bytes, leaving a 4-byte PDU and a length field of 5, unit id included.
    const QByteArrayView pdu = QByteArrayView(answer).sliced(1, answer.size() - 3);
    // The transaction and protocol ids are copied from the request.
    QByteArray reply = f.first(4).toByteArray();
    reply.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xFF));
    return reply.append(answer[0]).append(pdu);
}

void InverterSim::Tick(qint64 now) {
    // The first call only records the time. Later calls add the elapsed milliseconds to the
    // operation time and move the ramp along.
    if (lastTick_) {
        CountOperation(now - *lastTick_);
        drive_.Advance(now - *lastTick_, Ramp());
    }
    lastTick_ = now;
    if (!firstTick_)
        firstTick_ = now;
    const qint64 since = now - *firstTick_;
    // The timed events count from the first tick and fire once each: a trip after 5000 ms comes at
    // the first tick at least 5000 ms after the first one.
    if (!alarmDone_ && options_.alarmAfterMs >= 0 && since >= options_.alarmAfterMs) {
        alarmDone_ = true;
        RaiseAlarm(0x1);
    }
    if (!tripDone_ && options_.tripAfterMs >= 0 && since >= options_.tripAfterMs) {
        tripDone_ = true;
        Trip(1);
    }
    RefreshOutputs();
}

void InverterSim::CountOperation(qint64 ms) {
    // Time counts while the drive turns, including the ramp down after a stop.
    if (!drive_.Running())
        return;
    operationMs_ += ms;
    // Whole hours go to the counter through Store, EEPROM included, and the rest carries over:
    // 3,700,000 ms adds one hour and keeps 100,000 ms.
    for (; operationMs_ >= kHourMs; operationMs_ -= kHourMs)
        if (Parameter* hours = Find(kOperationHours))
            Store(kOperationHours, *hours, hours->ram + 1, true);
}

double InverterSim::Scaled(quint16 number, double fallback) const {
    const Parameter* p = Find(number);
    // The result is RAM over the multiplier; an undefined number gives `fallback`.
    return p ? p->ram / p->mul : fallback;
}

void InverterSim::SetScaled(quint16 number, double value) {
    if (Parameter* p = Find(number))
        SetRaw(number, qint32(std::lround(value * p->mul)));
}

void InverterSim::SetRaw(quint16 number, qint32 value) {
    if (Parameter* p = Find(number))
        p->ram = Fit(*p, value);
}

DriveModel::Ramp InverterSim::Ramp() const {
    // A maximum frequency of zero or less falls back to 60 Hz, so the ratios in RefreshOutputs
    // never divide by zero.
    const double maxHz = Scaled(kMaxFrequency, kDefaultMaxHz);
    return {maxHz > 0 ? maxHz : kDefaultMaxHz, Scaled(kAccelTime, kDefaultRampSeconds),
            Scaled(kDecelTime, kDefaultRampSeconds)};
}

void InverterSim::RefreshOutputs() {
    const double maxHz = Ramp().maxHz;
    // The base frequency defaults to the maximum and is kept at 1 Hz or more.
    const double baseHz = std::max(Scaled(kBaseFrequency, maxHz), 1.0);
    const double f = drive_.Output();
    // Magnetising current at standstill, load current growing with speed,
    // and a surge while the motor accelerates; in percent of rated.
    const double load = drive_.Running() ? 30 + 50 * f / maxHz : 0;
    const double current = load + (drive_.Accelerating() ? 20 : 0);
    const int status =
        (drive_.Running() ? 0x01 : 0) | (drive_.Tripped() ? 0x04 : 0) | (alarms_ != 0 ? 0x08 : 0);
    // Offsets are counted from monitorBase_; offsets 1, 6 and 7 are raw bit fields written below.
    const struct {
        int offset;
        double value;
    } items[] = {
        {0x0, f},
        {0x2, drive_.Command()},
        {0x3, current},
        {0x4, 100}, // DC voltage
        {0x5, 100 * std::min(f / baseHz, 1.0)},
        {0x8, load},
        {0x9, Scaled(kMotorRatedSpeed, kDefaultRatedSpeed) * f / baseHz},
        {0xA, current},
        {0xB, current},
        {0xC, 30 + load / 5}, // heatsink temperature
    };
    for (const auto& item : items)
        SetScaled(quint16(monitorBase_ + item.offset), item.value);
    SetRaw(quint16(monitorBase_ + 1), status);
    // Input terminals: F while running forward, S1 blinking once a second
    // while the drive turns; output relay RY while running.
    const bool blink = drive_.Running() && lastTick_ && (*lastTick_ / 1000) % 2 == 0;
    SetRaw(quint16(monitorBase_ + 6), (drive_.Running() ? 0x01 : 0) | (blink ? 0x08 : 0));
    SetRaw(quint16(monitorBase_ + 7), drive_.Running() ? 0x01 : 0);

    const QByteArray block = drive_.PanelBlock();
    // The 10-byte block is split into five big-endian words, kept in the five registers from FC10
    // on.
    for (int k = 0; k < block.size() / 2; ++k)
        SetRaw(quint16(kPanel + k), qint32(Word(block, 2 * k)));
    SetRaw(kTripCode, drive_.TripCode());
    SetRaw(kAlarmStatus, alarms_);
}

void InverterSim::RaiseAlarm(quint16 bits) {
    alarms_ |= bits;
    RefreshOutputs();
}

void InverterSim::ClearAlarm(quint16 bits) {
    alarms_ &= quint16(~bits);
    RefreshOutputs();
}

void InverterSim::Trip(int code) {
    drive_.Trip(code);
    // The history survives a power cycle, as the inverter keeps it in EEPROM.
    for (int k = kTripHistorySize - 1; k >= 0; --k) {
        const quint16 number = quint16(kTripHistory + k);
        const Parameter* newer = k > 0 ? Find(quint16(number - 1)) : nullptr;
        if (Parameter* entry = Find(number))
            Store(number, *entry, k == 0 ? code : (newer ? newer->ram : 0), true);
    }
    RefreshOutputs();
}

void InverterSim::PowerCycle() {
    for (Parameter& p : parameters_)
        p.ram = p.eeprom; // a RAM-only parameter's EEPROM copy is its default
    maintenanceOpen_ = false;
    alarms_ = 0;
    // A fresh drive is stopped, untripped and at 0 Hz. The tick times and the done flags stay, so
    // the timed events do not fire again.
    drive_ = DriveModel();
    if (freqComm_)
        drive_.SetCommand(Scaled(*freqComm_, 0));
    RefreshOutputs();
}

bool InverterSim::SaveState(const QString& path, QString& error) const {
    QByteArray text;
    for (const Parameter& p : parameters_)
        if (!p.ramOnly)
            text += p.comNo.toLatin1() + '=' + QByteArray::number(p.eeprom) + '\n';
    // Written whole or not at all: the old state stays when the disk fails.
    return WriteFileAtomically(path, text, &error);
}

bool InverterSim::LoadState(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = file.errorString();
        return false;
    }
    while (!file.atEnd()) {
        // A line without exactly one '=' is skipped, and so is a value that is not a decimal
        // 32-bit integer.
        const QList<QByteArray> fields = file.readLine().trimmed().split('=');
        if (fields.size() != 2)
            continue;
        const auto number = ParseNumber(QString::fromLatin1(fields[0]));
        Parameter* p = number ? Find(*number) : nullptr;
        bool ok = false;
        const qint32 value = fields[1].toInt(&ok);
        if (p && ok && !p->ramOnly)
            Store(*number, *p, value, true);
    }
    RefreshOutputs();
    // The result is true even when no line named a stored parameter.
    return true;
}

} // namespace vdk
