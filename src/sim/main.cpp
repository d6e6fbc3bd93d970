// vdk330q-sim: a simulated inverter on a pseudo-terminal or a serial device,
// for the program, the command-line tool and third-party MODBUS masters.
#include "base/UserDialogs.h"
#include "comm/SerialPort.h"
#include "comm/StationList.h"
#include "data/Catalogue.h"
#include "data/DefinitionLoader.h"
#include "settings/AppPaths.h"
#include "settings/LanguageTexts.h"
#include "settings/Messenger.h"
#include "sim/SimServer.h"
#include "sim/SimStations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

using namespace vdk;

namespace {

// Printed for --help. Its exit statuses match main: 0 after a normal end, 1 when Run fails or the
// state file cannot be written, and 2 from Refuse.
const char kUsage[] =
    "Usage: vdk330q-sim [OPTIONS]\n"
    "\n"
    "Serves a simulated inverter on a new pseudo-terminal, whose path it prints\n"
    "as its first line: PTY <path>. It answers only while the line settings set\n"
    "on the terminal match its own (baud rate, stop bits and odd parity are\n"
    "what a pseudo-terminal shows).\n"
    "\n"
    "Inverter (default: the first entries of the catalogue):\n"
    "  --appdir DIR        folder holding dat/ (default: found as vdk330q-cli does)\n"
    "  --type T            type-form\n"
    "  --cpu C             CPU version\n"
    "  --capacity K        capacity, with its leading hyphen\n"
    "  --state FILE        EEPROM values: read at start when the file exists,\n"
    "                      written when the simulator ends (one station only)\n"
    "\n"
    "A line of several inverters:\n"
    "  --stations LIST     inverter numbers on the line, such as 1-4,7; each\n"
    "                      answers only its number, its values a few steps\n"
    "                      away from the shipment values, in places that\n"
    "                      differ from station to station\n"
    "  --station-type N=T  station N is type-form T with its capacity, such as\n"
    "                      7=QS20-S2004, optionally @CPU (default: the inverter\n"
    "                      above); may be given more than once\n"
    "  --silent-station N  station N stops answering; may be given more than once\n"
    "\n"
    "Line:\n"
    "  --port PATH         serve this device instead of a new pseudo-terminal\n"
    "  --tcp PORT          serve the line on a TCP port instead, as a serial\n"
    "                      device server does (0: any free port); the first\n"
    "                      line printed is then TCP <port>\n"
    "  --protocol P        inverter (default) or modbus; with --tcp also\n"
    "                      modbus-tcp (a MODBUS TCP gateway)\n"
    "  --id N              inverter number 0..63 (default 0)\n"
    "  --baud B            1200, 2400, 4800, 9600 (default), 19200 or 38400\n"
    "  --parity P          none, even (default) or odd\n"
    "  --wire-timing       pace replies at the line's real character time\n"
    "  --latency-ms N      delay before a reply (default 0)\n"
    "  --turnaround        at the end, print the master's turnaround: the time\n"
    "                      from each reply's last byte to the next request\n"
    "\n"
    "Drive:\n"
    "  --run HZ            run toward HZ from the start\n"
    "  --alarm-after MS    raise the first alarm bit MS after the first request\n"
    "  --trip-after MS     trip with code 1 MS after the first request\n"
    "\n"
    "Faults (rates 0..1 per reply):\n"
    "  --drop-rate P       no reply\n"
    "  --late-rate P       the reply after --late-ms (default 1000)\n"
    "  --corrupt-rate P    one byte of the reply changed\n"
    "  --partial-rate P    only the first part of the reply\n"
    "  --seed N            seed of the fault draws (default 1)\n"
    "\n"
    "Ends on SIGTERM or SIGINT. Exit status: 0 ended, 1 the line failed, 2 refused.\n";

// TURNAROUND count=N median_us=M p90_us=P max_us=X
void PrintTurnarounds(std::vector<qint64> us) {
    // The vector is taken by value, so sorting leaves the server's list as it was.
    std::sort(us.begin(), us.end());
    // Picks by truncated index, without interpolation. With 11 samples the median is index 5 and
    // p90 index 9; with 10 samples the median is index 4 (4.5 cut). An empty list prints zeros.
    const auto at = [&](double q) {
        return us.empty() ? 0 : us[size_t(q * double(us.size() - 1))];
    };
    std::printf("TURNAROUND count=%zu median_us=%lld p90_us=%lld max_us=%lld\n", us.size(),
                static_cast<long long>(at(0.5)), static_cast<long long>(at(0.9)),
                static_cast<long long>(us.empty() ? 0 : us.back()));
    // Flushed at once, since standard output may be a pipe that buffers whole blocks.
    std::fflush(stdout);
}

int Refuse(const QString& text) {
    std::fprintf(stderr, "vdk330q-sim: %s\n", qPrintable(text));
    // Messages go to standard error, which leaves standard output to the PTY, TCP and TURNAROUND
    // lines.
    return 2;
}

std::optional<double> Rate(const QCommandLineParser& parser, const QString& name) {
    // An absent rate is 0; nullopt means only a value that is not a number or lies outside 0..1.
    if (!parser.isSet(name))
        return 0.0;
    bool ok = false;
    const double rate = parser.value(name).toDouble(&ok);
    return ok && rate >= 0 && rate <= 1 ? std::optional(rate) : std::nullopt;
}

std::optional<int> Integer(const QCommandLineParser& parser, const QString& name, int fallback,
                           int low, int high) {
    // The fallback skips the range check, so -1 can mean "not set" for --alarm-after and
    // --trip-after, while a given value must be 0 or more.
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return ok && value >= low && value <= high ? std::optional(value) : std::nullopt;
}

// The line and fault options, or the reason they are refused.
std::optional<SimOptions> ReadOptions(const QCommandLineParser& parser, QString& error) {
    // Stores the reason in error and yields an empty optional, so each check ends with one return.
    const auto refuse = [&error](const QString& text) {
        error = text;
        return std::optional<SimOptions>();
    };
    SimOptions o;
    const QString protocol = parser.value(QStringLiteral("protocol"));
    // modbus-tcp without --tcp falls through to the last branch and is refused. An empty value or
    // "inverter" leaves the protocol as SimOptions sets it.
    if (protocol == QLatin1String("modbus"))
        o.protocol = Protocol::Modbus;
    else if (protocol == QLatin1String("modbus-tcp") && parser.isSet(QStringLiteral("tcp")))
        o.protocol = Protocol::ModbusTcp;
    else if (!protocol.isEmpty() && protocol != QLatin1String("inverter"))
        return refuse(QStringLiteral("--protocol is inverter, modbus, or with --tcp modbus-tcp"));

    const QStringList parities{QStringLiteral("none"), QStringLiteral("even"),
                               QStringLiteral("odd")};
    if (parser.isSet(QStringLiteral("parity")))
        o.parityIndex = int(parities.indexOf(parser.value(QStringLiteral("parity"))));
    if (o.parityIndex < 0)
        return refuse(QStringLiteral("--parity is none, even or odd"));

    // Without --baud, the default index becomes its rate and goes through the same lookup. Text
    // that toInt cannot read becomes 0 and matches no index.
    const int baud = parser.isSet(QStringLiteral("baud"))
                         ? parser.value(QStringLiteral("baud")).toInt()
                         : BaudRateOf(o.baudIndex);
    o.baudIndex = -1;
    for (int i = 0; i < 6; ++i)
        if (BaudRateOf(i) == baud)
            o.baudIndex = i;
    if (o.baudIndex < 0)
        return refuse(QStringLiteral("--baud is 1200, 2400, 4800, 9600, 19200 or 38400"));

    const auto id = Integer(parser, QStringLiteral("id"), 0, 0, 63);
    const auto latency = Integer(parser, QStringLiteral("latency-ms"), 0, 0, 60000);
    const auto late = Integer(parser, QStringLiteral("late-ms"), 1000, 0, 60000);
    const auto seed = Integer(parser, QStringLiteral("seed"), 1, 0, INT_MAX);
    const auto drop = Rate(parser, QStringLiteral("drop-rate"));
    const auto lateRate = Rate(parser, QStringLiteral("late-rate"));
    const auto corrupt = Rate(parser, QStringLiteral("corrupt-rate"));
    const auto partial = Rate(parser, QStringLiteral("partial-rate"));
    // All integer options are read before any is checked, so one message covers them all.
    if (!id || !latency || !late || !seed)
        return refuse(QStringLiteral("--id is 0..63; --latency-ms and --late-ms 0..60000; "
                                     "--seed a non-negative number"));
    // The sum is checked as well as each rate: drop 0.3 with late 0.8 is refused, though each lies
    // in 0..1.
    if (!drop || !lateRate || !corrupt || !partial || *drop + *lateRate + *corrupt + *partial > 1)
        return refuse(QStringLiteral("fault rates are 0..1 and add up to at most 1"));
    o.id = *id;
    o.latencyMs = *latency;
    o.lateDelayMs = *late;
    // Seed was checked as 0..INT_MAX, so the cast to quint32 keeps its value.
    o.seed = quint32(*seed);
    o.dropRate = *drop;
    o.lateRate = *lateRate;
    o.corruptRate = *corrupt;
    o.partialRate = *partial;
    o.wireTiming = parser.isSet(QStringLiteral("wire-timing"));
    if (parser.isSet(QStringLiteral("run"))) {
        bool ok = false;
        o.runHz = parser.value(QStringLiteral("run")).toDouble(&ok);
        if (!ok || o.runHz < 0)
            return refuse(QStringLiteral("--run takes a frequency in Hz"));
    }
    const auto alarmAfter = Integer(parser, QStringLiteral("alarm-after"), -1, 0, INT_MAX);
    const auto tripAfter = Integer(parser, QStringLiteral("trip-after"), -1, 0, INT_MAX);
    if (!alarmAfter || !tripAfter)
        return refuse(QStringLiteral("--alarm-after and --trip-after take milliseconds"));
    o.alarmAfterMs = *alarmAfter;
    o.tripAfterMs = *tripAfter;
    return o;
}

// Who is on the line: each station's number and inverter, and the stations
// that keep silent.
struct LineSetup {
    // A station's number, with the type-form, CPU version and capacity that select its
    // definitions.
    struct Station {
        int number;
        QString type, cpu, capacity;
    };
    QList<Station> stations;
    QList<int> silent;
    // Set only when --stations is given; then every station is built with seeded values.
    bool seeded = false;
};

// "7=QS20-S2004@1.20": the station, its type-form, capacity and CPU.
std::optional<LineSetup::Station> StationType(const QString& text, const Catalogue& catalogue) {
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    bool ok = false;
    // left(-1) returns the whole text, so a missing '=' is caught only by the check after it, even
    // when the text is a number.
    const int number = text.left(equals).toInt(&ok);
    if (equals < 0 || !ok)
        return std::nullopt;
    QString form = text.mid(equals + 1);
    const qsizetype at = form.indexOf(QLatin1Char('@'));
    // Text after '@' is the CPU version; without it, the type's first CPU version in the catalogue
    // is used.
    const QString cpuGiven = at < 0 ? QString() : form.mid(at + 1);
    form = form.left(at < 0 ? form.size() : at);
    const qsizetype dash = form.indexOf(QLatin1Char('-'));
    const QString type = form.left(dash < 0 ? form.size() : dash);
    const QString cpu = cpuGiven.isEmpty() ? catalogue.CpuVersions(type).value(0) : cpuGiven;
    // Without a hyphen, the first capacity listed for that type and CPU is taken; Knows then
    // decides whether the combination exists.
    const QString capacity = dash < 0 ? catalogue.Capacities(type, cpu).value(0) : form.mid(dash);
    if (!catalogue.Knows(type, cpu, capacity))
        return std::nullopt;
    return LineSetup::Station{number, type, cpu, capacity};
}

std::optional<LineSetup> ReadLine(const QCommandLineParser& parser, const Catalogue& catalogue,
                                  const LineSetup::Station& plain, QString& error) {
    LineSetup line;
    // Only --stations seeds values; a single inverter from --id keeps its shipment values.
    line.seeded = parser.isSet(QStringLiteral("stations"));
    const auto numbers = line.seeded ? ParseStations(parser.value(QStringLiteral("stations")))
                                     : std::optional(QList<int>{plain.number});
    if (!numbers) {
        error = QStringLiteral("--stations is a list of inverter numbers 0..63, such as 1-4,7");
        return std::nullopt;
    }
    // Every station starts as the inverter chosen by --type, --cpu and --capacity, and
    // --station-type then replaces whole entries.
    for (const int n : *numbers)
        line.stations.append({n, plain.type, plain.cpu, plain.capacity});
    for (const QString& text : parser.values(QStringLiteral("station-type"))) {
        const auto station = StationType(text, catalogue);
        // A text that fails to parse matches no station, so an unreadable option and a number not
        // on the line end in the same refusal. When one number is given twice, the later option's
        // entry is the one kept.
        const auto on =
            std::find_if(line.stations.begin(), line.stations.end(),
                         [&](const auto& s) { return station && s.number == station->number; });
        if (on == line.stations.end()) {
            error = QStringLiteral("--station-type %1: a station of the line, = a type-form and "
                                   "capacity the catalogue knows, such as 7=QS20-S2004")
                        .arg(text);
            return std::nullopt;
        }
        *on = *station;
    }
    for (const QString& text : parser.values(QStringLiteral("silent-station"))) {
        bool ok = false;
        const int n = text.toInt(&ok);
        // A silent number must be on the line. Listing it twice only sets the same flag twice.
        if (!ok || !numbers->contains(n)) {
            error = QStringLiteral("--silent-station %1: not a station of the line").arg(text);
            return std::nullopt;
        }
        line.silent.append(n);
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // Lets single-dash forms such as -port be read as long options too.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Every value-taking option is declared here without a description, since kUsage holds the
    // help text; a new option needs both places.
    for (const char* name :
         {"appdir",      "type",       "cpu",          "capacity",     "state",          "port",
          "protocol",    "id",         "baud",         "parity",       "latency-ms",     "late-ms",
          "drop-rate",   "late-rate",  "corrupt-rate", "partial-rate", "seed",           "run",
          "alarm-after", "trip-after", "stations",     "station-type", "silent-station", "tcp"})
        parser.addOption({QLatin1String(name), QString(), QStringLiteral("value")});
    parser.addOption({QStringLiteral("wire-timing"), QString()});
    parser.addOption({QStringLiteral("turnaround"), QString()});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    // Unknown options and missing values make parse fail and are refused with status 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return Refuse(parser.errorText() + QStringLiteral(" (see --help)"));
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return Refuse(QStringLiteral("unexpected argument '%1' (see --help)")
                          .arg(parser.positionalArguments().first()));
    QString error;
    // Line and fault options are checked before any file is read, so a bad option is refused
    // early.
    const auto options = ReadOptions(parser, error);
    if (!options)
        return Refuse(error);

    const QString exeDir = QCoreApplication::applicationDirPath();
    // The application folder is resolved from --appdir, the current folder, the executable's
    // folder and ../share/vdk330q beside it.
    AppPaths paths(ResolveAppDir(AppDirSources{
                       parser.value(QStringLiteral("appdir")), QDir::currentPath(), exeDir,
                       QDir::cleanPath(exeDir + QStringLiteral("/../share/vdk330q")), false}),
                   QString());
    if (!QFileInfo::exists(paths.InverterIni))
        return Refuse(QStringLiteral("inverter catalogue not found: %1").arg(paths.InverterIni));
    const Catalogue catalogue(paths);
    const auto pick = [&](const char* option, const QStringList& list) {
        return parser.isSet(QLatin1String(option)) ? parser.value(QLatin1String(option))
                                                   : list.value(0);
    };
    // Each choice defaults to the first catalogue entry within the one before it: the first CPU of
    // the type, then the first capacity of that pair.
    const QString type = pick("type", catalogue.TypeForms());
    const QString cpu = pick("cpu", catalogue.CpuVersions(type));
    const QString capacity = pick("capacity", catalogue.Capacities(type, cpu));
    if (!catalogue.Knows(type, cpu, capacity))
        return Refuse(
            QStringLiteral("the catalogue has no type-form '%1', CPU version '%2', "
                           "capacity '%3' (type-forms: %4)")
                .arg(type, cpu, capacity, catalogue.TypeForms().join(QStringLiteral(", "))));

    // The plain station's number is --id; with --stations, the list replaces it.
    const auto line = ReadLine(parser, catalogue, {options->id, type, cpu, capacity}, error);
    if (!line)
        return Refuse(error);
    const QString state = parser.value(QStringLiteral("state"));
    // A state file holds one InverterSim's values, so it is refused for a line of several
    // stations.
    if (!state.isEmpty() && line->stations.size() > 1)
        return Refuse(QStringLiteral("--state keeps the values of one inverter, not of a line"));

    // The values do not depend on the language; the English definitions will do.
    paths.SelectLanguage(QStringLiteral("English"));
    LanguageTexts texts;
    SilentDialogs dialogs;
    Messenger messenger(texts, dialogs);
    SimStations stations(*options);
    // Each station selects its own inverter on the shared paths before loading. A station whose
    // definitions fail to load, or load empty, refuses the whole run.
    for (const LineSetup::Station& s : line->stations) {
        paths.SelectInverter(s.type, s.cpu, s.capacity);
        DefinitionLoader loader(paths, messenger);
        ParaDat table;
        if (!loader.LoadDefinitions(table) || table.Count() == 0 ||
            !loader.LoadCapacityDefaults(table))
            return Refuse(QStringLiteral("cannot load the definitions of %1(%2) %3")
                              .arg(s.type, s.cpu, s.capacity));
        stations.Add(s.number, table, catalogue.FreqCommNo(s.type), line->seeded);
    }
    for (const int n : line->silent)
        stations.SetSilent(n, true);
    // With --state there is a single station, so this is the one whose values are loaded and
    // saved.
    InverterSim& sim = *stations.Find(line->stations.first().number);
    // A state file that does not exist yet is not an error: the simulator starts from definition
    // values and writes the file at the end.
    if (!state.isEmpty() && QFileInfo::exists(state) && !sim.LoadState(state, error))
        return Refuse(QStringLiteral("cannot read %1: %2").arg(state, error));

    SystemClock clock;
    // The server answers through SimStations, so one station and several are served the same way.
    SimServer server(stations, clock);
    const bool turnaround = parser.isSet(QStringLiteral("turnaround"));
    if (turnaround)
        server.KeepTurnarounds();
    // An empty path opens a new pseudo-terminal, whose name OpenPty writes back into path. The PTY
    // line is printed only then, since a device given with --port is already known. --tcp is
    // checked first and wins over --port.
    QString path = parser.value(QStringLiteral("port"));
    if (parser.isSet(QStringLiteral("tcp"))) {
        // Port 0 asks for any free port, and the port actually bound is printed.
        const auto port = Integer(parser, QStringLiteral("tcp"), 0, 0, 65535);
        quint16 listening = 0;
        if (!port)
            return Refuse(QStringLiteral("--tcp takes a port number 0..65535"));
        if (!server.ListenTcp(quint16(*port), listening, error))
            return Refuse(error);
        std::printf("TCP %u\n", unsigned(listening));
        std::fflush(stdout);
    } else if (path.isEmpty() ? !server.OpenPty(path, error) : !server.OpenDevice(path, error)) {
        return Refuse(error);
    } else if (!parser.isSet(QStringLiteral("port"))) {
        std::printf("PTY %s\n", qPrintable(path));
        std::fflush(stdout);
    }
    // Run blocks until SIGTERM, SIGINT or a line failure; the turnarounds and the state are
    // written either way.
    const bool served = server.Run(error);
    if (!served)
        std::fprintf(stderr, "vdk330q-sim: %s\n", qPrintable(error));
    if (turnaround)
        PrintTurnarounds(server.Turnarounds());
    // Failing to save the state makes the exit status 1, even after a normal end.
    if (!state.isEmpty() && !sim.SaveState(state, error)) {
        std::fprintf(stderr, "vdk330q-sim: cannot write %s: %s\n", qPrintable(state),
                     qPrintable(error));
        return 1;
    }
    return served ? 0 : 1;
}
