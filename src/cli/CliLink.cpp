/*
 * Runs the commands that talk to an inverter over the session's link: reading and writing
 * parameters by communication number, sampling the panel, pressing a key, setting the frequency,
 * and finding the port or the stations on a line. Answers go to the output as NUMBER=VALUE or
 * key=value lines and failures to the error stream. Each command returns kExitOk only when every
 * exchange it made was answered. Detect and Scan need the inverter catalogue file and select the
 * first stored language before building the catalogue.
 */
#include "base/EventPump.h"
#include "cli/Cli.h"
#include "cli/LinkOptions.h"
#include "cli/Selection.h"
#include "comm/Detector.h"
#include "comm/ProtocolCodec.h"
#include "comm/StationList.h"
#include "data/Catalogue.h"
#include "data/ParameterValue.h"
#include "keypad/KeyPadSession.h"
#include "options/EnvironmentOptions.h"

#include <QFileInfo>

namespace vdk::cli {

// All numbers are looked up before any exchange, so one unknown number fails the command with
// nothing sent. Each row is then read in turn; a failed read prints ERROR for that number, the
// rest are still read, and the exit code becomes kExitFailed.
int Cli::Read(Session& s, const QStringList& numbers) {
    QList<int> rows;
    for (const QString& number : numbers) {
        rows.append(s.table.FindRow(number));
        if (rows.last() < 0)
            return Fail(QStringLiteral("unknown communication number '%1'").arg(number));
    }
    bool failed = false;
    for (int row : rows) {
        failed |= !PrintReply(s, row, s.link.Transact(row, QString(), u"R"));
    }
    return failed ? kExitFailed : kExitOk;
}

// Prints the table's communication number, then the reply converted by RawOf against the current
// values, or ERROR; returns whether the reply was ok so callers can fold it into their exit code.
bool Cli::PrintReply(const Session& s, int row, const TransactResult& reply) {
    out_ << s.table.At(row, ComNo) << '=';
    if (reply.ok())
        out_ << s.link.RawOf(row, reply.value, s.values);
    else
        out_ << "ERROR";
    out_ << Qt::endl;
    return reply.ok();
}

int Cli::Write(Session& s, const QString& number, const QString& value, bool eeprom) {
    const int row = s.table.FindRow(number);
    if (row < 0)
        return Fail(QStringLiteral("unknown communication number '%1'").arg(number));
    // Fits checks the text before sending, so a value that is not a whole number or does not fit
    // the parameter is refused without using the link.
    if (!s.link.Fits(row, value))
        return Fail(QStringLiteral("'%1' is not a whole number that fits parameter %2")
                        .arg(value, s.table.At(row, ComNo)));
    // The value goes out trimmed, with W when eeprom is set and P otherwise; the reply is printed
    // as for a read.
    return PrintReply(s, row, s.link.Transact(row, value.trimmed(), eeprom ? u"W" : u"P"))
               ? kExitOk
               : kExitFailed;
}

// Reads the panel count times, at least once, pausing interval milliseconds from the end of one
// read to the start of the next; e.g. --count 3 --interval 500 reads, waits 500 ms, reads, waits,
// reads.
int Cli::Panel(const QCommandLineParser& parser, Session& s) {
    int count = 1, interval = 0;
    if (const auto failed = Count(parser, "count", 1, count))
        return *failed;
    if (const auto failed = Count(parser, "interval", 0, interval))
        return *failed;
    // Lamp bits become names joined by commas, or - when none is set, so each field always has a
    // value.
    const auto lamps = [](quint8 bits) {
        const QStringList names = LampNames(bits);
        return names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char(','));
    };
    bool failed = false;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            s.clock.SleepUntil(s.clock.Milliseconds() + interval);
        const auto block = s.link.ReadPanel();
        // A failed read prints A=ERROR, marks the run failed and goes on to the next sample.
        if (!block) {
            out_ << "A=ERROR" << Qt::endl;
            failed = true;
            continue;
        }
        // One block holds both phases; each is decoded on its own into text and lamp bits.
        const PanelFrame a = FrameOf(*block, PanelPhase::A);
        const PanelFrame b = FrameOf(*block, PanelPhase::B);
        out_ << "A=" << ReadableText(a.text) << " lampsA=" << lamps(a.lamps)
             << " B=" << ReadableText(b.text) << " lampsB=" << lamps(b.lamps) << Qt::endl;
    }
    return failed ? kExitFailed : kExitOk;
}

// One press as the key pad's loop sends it: the immediate FA11 0, then the
// key on a poll cycle (each held cycle for UP and DOWN, then their release).
int Cli::Key(const QCommandLineParser& parser, Session& s, const QString& name) {
    const auto key = KeyPadSession::KeyNamed(name);
    if (!key)
        return Fail(QStringLiteral("unknown key '%1' (RUN, STOP, UP, DOWN, MON or ENT)").arg(name));
    // Only UP and DOWN are held over several cycles; --hold is still checked for the other keys,
    // but they get one cycle.
    const bool held = *key == KeyPadSession::Up || *key == KeyPadSession::Down;
    int cycles = 1;
    if (const auto failed = Count(parser, "hold", 1, cycles))
        return *failed;
    FunctionPump pump({});
    KeyPadSession pad(s.link, s.clock, pump, s.messenger, s.values, {});
    pad.BeginCycles();
    pad.Press(*key);
    // E.g. UP with --hold 3 runs three held cycles and then one release cycle, four in all; RUN
    // gets one cycle and no release.
    for (int i = 0; i < (held ? cycles : 1); ++i)
        pad.Cycle();
    if (held) {
        pad.Release(*key);
        pad.Cycle();
    }
    // Success means the pad session recorded no unconfirmed key.
    if (pad.FailedKeys().isEmpty())
        return kExitOk;
    err_ << "vdk330q-cli: the key " << KeyPadSession::KeyName(*key)
         << " was not confirmed by the inverter" << Qt::endl;
    return kExitFailed;
}

int Cli::Frequency(const QCommandLineParser& parser, Session& s, const QString& value) {
    EnvironmentOptions options;
    options.Load(s.settings);
    // The stored EEPROM choice is the default; EepromChosen lets the command line override it.
    bool eeprom = options.Eeprom;
    if (const auto failed = EepromChosen(parser, options.Eeprom, eeprom))
        return *failed;
    // PrepareFrequency checks the text against the frequency parameter of the selected type-form
    // and gives the row, the raw value to send and a message number, where 0 means go on.
    const FrequencyCommand command = PrepareFrequency(
        s.link, s.values, Catalogue(s.paths).FreqCommNo(s.paths.Identity().TypeForm), value, false);
    // kMsgNoLink means a limit needed for the check could not be read, and unreadable names it.
    if (command.message == kMsgNoLink) {
        err_ << "vdk330q-cli: the limit " << command.unreadable
             << " could not be read from the inverter" << Qt::endl;
        return kExitFailed;
    }
    if (command.message == kMsgClamped)
        return Fail(QStringLiteral("%1 (limit %2)")
                        .arg(s.messenger.Text(kMsgClamped),
                             ScaledText(s.table, command.row, command.limit, false).trimmed()));
    if (command.message != 0)
        return Fail(s.messenger.Text(command.message));
    return PrintReply(s, command.row,
                      s.link.Transact(command.row, command.raw, eeprom ? u"W" : u"P"))
               ? kExitOk
               : kExitFailed;
}

int Cli::Detect(const QCommandLineParser& parser, Session& s) {
    // The catalogue is checked first because Identify needs it to name type, CPU and capacity.
    if (!QFileInfo::exists(s.paths.InverterIni))
        return Fail(QStringLiteral("inverter catalogue not found: %1").arg(s.paths.InverterIni));
    QString error;
    // Command-line link options are laid over the stored communication settings; an invalid option
    // fails here with its error.
    const auto settings = LinkSettingsFrom(parser, LoadCommSettings(s.settings), error);
    if (!settings)
        return Fail(error);
    Detector detector(s.port, s.clock, &s.link.Log());
    ApplyLogOptions(parser, s.link.Log(), err_);
    // With --port only that port is tried, else every port the system lists.
    const QStringList candidates = parser.isSet(QStringLiteral("port"))
                                       ? QStringList{settings->port.portName}
                                       : QtSerialPort::AvailablePorts();
    // A network line is connected to once only: a device server may take one
    // connection and no second.
    const QStringList usable =
        parser.isSet(QStringLiteral("port")) && NetworkAddress::Of(settings->port.portName)
            ? candidates
            : detector.UsablePorts(candidates);
    if (usable.isEmpty())
        return Fail(QStringLiteral("no usable serial port (tried: %1)")
                        .arg(candidates.isEmpty() ? QStringLiteral("none listed")
                                                  : candidates.join(QStringLiteral(", "))));
    // The settings given or stored are tried first, as the start-up selection does.
    const LineFound remembered{usable.first(), settings->port.baudIndex, settings->port.parityIndex,
                               settings->protocol};
    // Detect tries the remembered settings first and returns the line that answered, if any.
    const auto line = detector.Detect(usable, remembered);
    if (!line) {
        err_ << "vdk330q-cli: no inverter answered on " << usable.join(QStringLiteral(", "))
             << Qt::endl;
        return kExitFailed;
    }
    s.paths.SelectLanguage(LanguagesOf(s.settings).value(0));
    const Catalogue catalogue(s.paths);
    const Identity id = detector.Identify(*line, catalogue);
    // The indices are looked up with value(), so one out of range prints an empty field instead of
    // failing; parity indices 0, 1 and 2 print none, even and odd.
    const QString type = catalogue.TypeForms().value(id.typeIndex);
    const QString cpu = catalogue.CpuVersions(type).value(id.cpuIndex);
    out_ << "port=" << line->portName << '\n'
         << "baud=" << BaudRateOf(line->baudIndex) << '\n'
         << "parity=" << QStringList{"none", "even", "odd"}.value(line->parityIndex) << '\n'
         << "protocol=" << CodecOf(line->protocol).Name() << '\n'
         << "type=" << type << '\n'
         << "cpu=" << cpu << '\n'
         << "capacity=" << catalogue.Capacities(type, cpu).value(id.capacityIndex) << Qt::endl;
    return kExitOk;
}

// Every number of the list once, on the line as given or stored: no
// detection, since a line of several inverters shares its settings.
int Cli::Scan(const QCommandLineParser& parser, Session& s) {
    if (!QFileInfo::exists(s.paths.InverterIni))
        return Fail(QStringLiteral("inverter catalogue not found: %1").arg(s.paths.InverterIni));
    s.paths.SelectLanguage(LanguagesOf(s.settings).value(0));
    const Catalogue catalogue(s.paths);
    ScannedLine line;
    // ScanStations fills line with the settings used, the stations tried and those that answered,
    // or returns an exit code.
    if (const auto failed = ScanStations(parser, s, line))
        return *failed;
    for (const StationFound& f : std::as_const(line.found)) {
        const InverterIdentity id = IdentityOf(f.identity, catalogue, QString());
        out_ << "station=" << f.number;
        // A station that answered but was not identified is still listed, with type=unknown.
        if (f.identity.identified)
            out_ << " type=" << id.TypeForm << " capacity=" << id.Capacity << " cpu=" << id.CpuVer;
        else
            out_ << " type=unknown";
        out_ << Qt::endl;
    }
    // One answering station is enough for success.
    if (!line.found.isEmpty())
        return kExitOk;
    err_ << "vdk330q-cli: no inverter answered on " << line.settings.port.portName << " ("
         << StationsText(line.stations) << ')' << Qt::endl;
    return kExitFailed;
}

} // namespace vdk::cli
