/*
 * Runs the command-line program. Cli::Run parses the arguments against a fixed option list plus
 * the link options and looks the command up in a static table. It checks the operand count, then
 * builds a Session from the resolved application folder and settings file. When the command's
 * entry asks for them, it loads a selection and opens the serial link before calling the entry's
 * function. More than one --port diverts to RunLines, which runs Run again on one thread per port
 * and merges the buffered outputs in port order. Usage builds its help text from the same table,
 * and RunCli turns an output that could not be written into a failure status.
 */
#include "cli/Cli.h"
#include "cli/LinkOptions.h"
#include "cli/Selection.h"
#include "data/Catalogue.h"
#include "data/DefinitionLoader.h"
#include "data/StartFile.h"
#include "transfer/TransferRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vdk {
namespace cli {

namespace {

// The help around the command table: what comes before the commands and after.
const QString kUsageHead =
    QStringLiteral("Usage: vdk330q-cli [--appdir DIR] [SELECTION] [LINK] COMMAND\n"
                   "\n"
                   "Commands:\n");
const QString kUsageTail = QStringLiteral(
    "\n"
    "Link (default: the [Comms] settings):\n"
    "  --port PATH      serial device, for example /dev/ttyUSB0\n"
    "  --baud N         1200, 2400, 4800, 9600, 19200 or 38400\n"
    "  --parity P       none, even or odd\n"
    "  --protocol P     inverter or modbus\n"
    "  --id N           address inverter number N (0..63)\n"
    "  --broadcast      address every inverter on the line\n"
    "  --timeout MS     reply time-out, 30..5000 ms\n"
    "  --trace          write every exchange on the line to stderr as it happens\n"
    "\n"
    "Selection (default: the selection stored in the settings, else the first entries):\n"
    "  --type T         inverter type-form\n"
    "  --cpu C          CPU version of the type-form\n"
    "  --capacity K     capacity, with its leading hyphen (for example -2004)\n"
    "  --lang NAME      language name (for example English); without it and a stored\n"
    "                   one, the locale's: Japanese for ja..., else English\n"
    "  --from FILE      take the selection from a parameter file (.vdk)\n"
    "\n"
    "Other options:\n"
    "  --appdir DIR     folder holding dat/, lng/ and help/ (default: found automatically)\n"
    "  -h, --help       show this help\n"
    "\n"
    "Exit status: 0 done, 1 a communication failure, a difference, nothing detected,\n"
    "or warnings,\n"
    "2 refused (one line on stderr says why).\n");

// A negative value such as "-5" would read as an option: operands of that
// shape move behind "--", keeping their order among the operands.
QStringList NegativesLast(const QStringList& args, const QList<QCommandLineOption>& options) {
    // Collects the "--name" spelling of every option that takes a value, so that a value following
    // such an option is carried along as it is rather than taken for a negative operand.
    QStringList valued;
    for (const QCommandLineOption& o : options)
        if (!o.valueName().isEmpty())
            for (const QString& name : o.names())
                valued.append(QStringLiteral("--") + name);
    QStringList front, negatives;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The option's value is copied along unexamined, so "--capacity -2004" keeps its value in
        // place even though it starts with a hyphen and a digit.
        if (valued.contains(a) && i + 1 < args.size()) {
            front << a << args[++i];
        } else if (a.size() > 1 && a.front() == QLatin1Char('-') && a[1].isDigit()) {
            negatives.append(a);
        } else {
            front.append(a);
        }
    }
    // "--" is added only when some negative was found, so a command line without negatives reaches
    // the parser unchanged.
    return negatives.isEmpty() ? front : front + QStringList{QStringLiteral("--")} + negatives;
}

// If any of these options is set, the user chose the selection, and Run then does not take it from
// a file operand.
const char* const kSelectionOptions[] = {"type", "cpu", "capacity", "lang", "from"};

} // namespace

// Whether two paths name one existing file: the same path once links are
// resolved, or another name (a hard link) of it.
bool SameFile(const QString& a, const QString& b) {
    // Either path missing gives false, even if both are missing, so two missing paths never count
    // as one file.
    const QFileInfo x(a), y(b);
    if (!x.exists() || !y.exists())
        return false;
    // canonicalFilePath resolves symbolic links and "." or ".." parts, so two spellings of one
    // file compare equal here.
    if (x.canonicalFilePath() == y.canonicalFilePath())
        return true;
#ifdef Q_OS_UNIX
    // Two names of one file through a hard link have different canonical paths but share a device
    // and inode number. This test catches that case.
    struct stat sx;
    struct stat sy;
    return ::stat(QFile::encodeName(a).constData(), &sx) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sy) == 0 && sx.st_dev == sy.st_dev &&
           sx.st_ino == sy.st_ino;
#else
    // Without stat, only the canonical path comparison decides.
    return false;
#endif
}

int Cli::Run(const QStringList& args) {
    QCommandLineParser parser;
    // Single-dash words are read as long options, so "-o OUT" and "-port X" both reach the option
    // of that name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The entries with a fourth argument carry defaults: view "all", count "1", interval "0" and
    // hold "1". parser.value returns these when the option is not given.
    QList<QCommandLineOption> options{
        {QStringLiteral("appdir"), QString(), QStringLiteral("DIR")},
        {QStringLiteral("type"), QString(), QStringLiteral("T")},
        {QStringLiteral("cpu"), QString(), QStringLiteral("C")},
        {QStringLiteral("capacity"), QString(), QStringLiteral("K")},
        {QStringLiteral("lang"), QString(), QStringLiteral("NAME")},
        {QStringLiteral("from"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("eeprom"), QString()},
        {QStringLiteral("ram"), QString()},
        {QStringLiteral("all"), QString()},
        {QStringLiteral("maintenance"), QString()},
        {QStringLiteral("force"), QString()},
        {QStringLiteral("o"), QString(), QStringLiteral("OUT")},
        {QStringLiteral("view"), QString(), QStringLiteral("VIEW"), QStringLiteral("all")},
        {QStringLiteral("count"), QString(), QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("interval"), QString(), QStringLiteral("MS"), QStringLiteral("0")},
        {QStringLiteral("hold"), QString(), QStringLiteral("CYCLES"), QStringLiteral("1")},
        {QStringLiteral("items"), QString(), QStringLiteral("ITEMS")},
        {QStringLiteral("duration"), QString(), QStringLiteral("S")},
        {QStringLiteral("trigger"), QString(), QStringLiteral("ITEM,SLOPE,LEVEL")},
        {QStringLiteral("delay"), QString(), QStringLiteral("PCT")},
        {QStringLiteral("max-samples"), QString(), QStringLiteral("N")},
        {QStringLiteral("trip"), QString()},
        {QStringLiteral("review"), QString()},
        {QStringLiteral("dry-run"), QString()},
        {QStringLiteral("no-snapshot"), QString()},
        {QStringLiteral("keep-going"), QString()},
        {QStringLiteral("defaults"), QString()},
        {QStringLiteral("stations"), QString(), QStringLiteral("LIST")},
        {QStringLiteral("probe-ms"), QString(), QStringLiteral("MS")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
    };
    // The link options are appended before NegativesLast runs, so their values (for example "--id"
    // or "--timeout") are also protected from being moved.
    options += LinkOptionList();
    parser.addOptions(options);
    // QCommandLineParser::parse treats the first element as the program name, so a name is put in
    // front of the real arguments.
    if (!parser.parse(QStringList{QStringLiteral("vdk330q-cli")} + NegativesLast(args, options)))
        return Fail(parser.errorText() + QStringLiteral(" (see --help)"));
    // Help is honoured after a successful parse and before any command lookup, so "--help" works
    // with no command given.
    if (parser.isSet(QStringLiteral("help"))) {
        out_ << Usage();
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return Fail(QStringLiteral("no command given (see --help)"));
    const QString name = positional.first();
    const QStringList operands = positional.mid(1);
    const auto known = std::find_if(Commands().cbegin(), Commands().cend(),
                                    [&](const Command& c) { return c.name == name; });
    if (known == Commands().cend())
        return Fail(QStringLiteral("unknown command '%1' (see --help)").arg(name));
    const Command& command = *known;
    // A non-negative operands value is an exact count, and a negative one is a minimum. For
    // example "read" (-1) needs at least one COMNO, "set" (-2) needs FILE plus at least one
    // assignment, and "diff" (-1) takes A.vdk with or without B.vdk.
    if (command.operands >= 0 ? operands.size() != command.operands
                              : operands.size() < -command.operands)
        return Fail(QStringLiteral("wrong number of operands for %1 (see --help)").arg(name));
    // Several ports are handled before any session is built, because each line's thread builds its
    // own session in its own Run.
    if (parser.values(QStringLiteral("port")).size() > 1)
        return RunLines(args, parser, name);

    const QString appDir =
        ResolveAppDir(AppDirSources{parser.value(QStringLiteral("appdir")), env_.currentDir,
                                    env_.executableDir, env_.installedDir, false});
    // The session is created for every command, even one that loads nothing, so every command
    // function receives a Session.
    Session session(appDir, ResolveSettingsFile(appDir, env_.userConfigDir));
    if (command.load) {
        // A file's command takes the file's selection unless one is given.
        const bool fileSelects =
            command.fileSelects &&
            std::none_of(std::begin(kSelectionOptions), std::end(kSelectionOptions),
                         [&](const char* o) { return parser.isSet(QLatin1String(o)); });
        // A returned value is the exit status of a refusal. An empty optional means loading
        // succeeded and the run goes on.
        if (const auto failed =
                Load(parser, session, fileSelects ? operands.first() : parser.value("from")))
            return *failed;
    }
    // The link is opened only after loading, because OpenLink hands the loaded table to the link.
    if (command.link)
        if (const auto failed = OpenLink(parser, session))
            return *failed;
    return command.run(*this, parser, session, operands);
}

// The table is a function-local static, built once on first use. Its construction is thread-safe,
// which matters because the threads of RunLines call Run, and so Commands, concurrently.
const QList<Cli::Command>& Cli::Commands() {
    using P = const QCommandLineParser&;
    using O = const QStringList&;
    // Each entry holds the name, the operand count (negative meaning "at least"), the synopsis,
    // the summary, three flags read by Run, and the function that runs the command.
    static const QList<Command> commands{
        {QLatin1String("info"), 0, "",
         "print the selection and the size of its parameter definitions", false, true, false,
         [](Cli& c, P, Session& s, O) { return c.Info(s); }},
        {QLatin1String("check"), 1, "FILE",
         "read a parameter file against the selection and print\n"
         "params=N changed=N blind=N comment=...",
         false, true, false, [](Cli& c, P, Session& s, O o) { return c.Check(s, o.first()); }},
        {QLatin1String("csv"), 1, "FILE -o OUT.csv [--view all|changed|quick|blind]",
         "write the parameter table of a file as CSV", false, true, false,
         [](Cli& c, P p, Session& s, O o) {
             // The value of -o is empty when the option is not given. The command function
             // receives it as it is.
             return c.Csv(s, o.first(), p.value(QStringLiteral("o")),
                          p.value(QStringLiteral("view")));
         }},
        {QLatin1String("print"), 1, "FILE -o OUT.pdf [--view all|changed|quick|blind]",
         "print the parameter table of a file to PDF as the preview shows it,\n"
         "with the stored page setup",
         false, true, false,
         [](Cli& c, P p, Session& s, O o) {
             return c.Print(s, o.first(), p.value(QStringLiteral("o")),
                            p.value(QStringLiteral("view")));
         }},
        {QLatin1String("read"), -1, "COMNO...",
         "read parameters from the inverter: COMNO=value, or COMNO=ERROR", false, true, true,
         [](Cli& c, P, Session& s, O o) { return c.Read(s, o); }},
        {QLatin1String("write"), 2, "COMNO VALUE [--eeprom]",
         "write a raw value (to RAM, or to EEPROM with --eeprom)", false, true, true,
         [](Cli& c, P p, Session& s, O o) {
             return c.Write(s, o[0], o[1], p.isSet(QStringLiteral("eeprom")));
         }},
        {QLatin1String("panel"), 0, "[--count N] [--interval MS]",
         "read the panel display N times: A=text lampsA=names B=text lampsB=names,\n"
         "or A=ERROR",
         false, true, true, [](Cli& c, P p, Session& s, O) { return c.Panel(p, s); }},
        {QLatin1String("key"), 1, "RUN|STOP|UP|DOWN|MON|ENT [--hold CYCLES]",
         "press a key of the panel as the key pad does (UP and DOWN held\n"
         "for CYCLES poll cycles)",
         false, true, true, [](Cli& c, P p, Session& s, O o) { return c.Key(p, s, o.first()); }},
        {QLatin1String("freq"), 1, "VALUE [--eeprom | --ram]",
         "write the frequency command as FC Direct Input does", false, true, true,
         [](Cli& c, P p, Session& s, O o) { return c.Frequency(p, s, o.first()); }},
        {QLatin1String("monitor"), 0,
         "--items ITEM[,ITEM...] --interval MS\n"
         "(--count N | --duration S) [-o FILE.csv [--force]]\n"
         "| --trigger ITEM,up|down|both,LEVEL [--delay PCT] [--max-samples N]\n"
         "  -o FILE.mon|FILE.csv [--force]",
         "sample up to ten monitor items (FD00, or FD01-02 for a bit) on the\n"
         "monitor's clock and write the continuous CSV rows, each on disk\n"
         "before it is printed; Ctrl+C ends the run with every row written.\n"
         "With --trigger: one record as the monitoring window takes it, PCT\n"
         "percent of it from before the level is crossed; it waits until\n"
         "Ctrl+C, which keeps what was recorded. An interval shorter than the\n"
         "line takes for a sample's reads is refused; an existing output file\n"
         "only with --force, and it stays whole until the new one has a row",
         false, true, true, [](Cli& c, P p, Session& s, O) { return c.Monitor(p, s); }},
        {QLatin1String("mon2csv"), 1, "FILE.mon -o OUT.csv",
         "write a monitor file (either form) as the CSV table", false, true, false,
         [](Cli& c, P p, Session& s, O o) {
             return c.MonToCsv(s, o.first(), p.value(QStringLiteral("o")));
         }},
        {QLatin1String("print-monitor"), 1, "FILE.mon -o OUT.pdf",
         "print the monitor report of a monitor file to PDF", false, true, false,
         [](Cli& c, P p, Session& s, O o) {
             return c.PrintMonitor(s, o.first(), p.value(QStringLiteral("o")));
         }},
        {QLatin1String("info-report"), 0, "[--trip]",
         "print the inverter information report; --trip adds the trip data\n"
         "(every monitor item as it stands now) under the trip title",
         false, true, true,
         [](Cli& c, P p, Session& s, O) {
             return c.InfoReport(s, p.isSet(QStringLiteral("trip")));
         }},
        {QLatin1String("detect"), 0, "", "find the line settings and identity of an inverter",
         false, false, false, [](Cli& c, P p, Session& s, O) { return c.Detect(p, s); }},
        {QLatin1String("backup"), 0, "--stations LIST -o DIR [--keep-going]",
         "a whole-set import of each station into DIR, one file each named by\n"
         "identity, number and time, and DIR/manifest.csv; a station that fails\n"
         "does not stop the others; exit 1 when any failed",
         false, false, false, [](Cli& c, P p, Session& s, O) { return c.Backup(p, s); }},
        {QLatin1String("scan"), 0, "[--stations LIST] [--probe-ms MS]",
         "list the inverters on the line (numbers 0-63, or LIST such as 1-32),\n"
         "one line each in number order: station=N type= capacity= cpu=;\n"
         "an absent number costs only the time an answer takes at the baud rate\n"
         "(or --probe-ms); exit 1 when none answers",
         false, false, false, [](Cli& c, P p, Session& s, O) { return c.Scan(p, s); }},
        {QLatin1String("set"), -2, "FILE COMNO=VALUE... [-o OUT.vdk] [--force]",
         "edit a parameter file as the table does; --force writes a file\n"
         "whose lines were not all read",
         true, true, false,
         [](Cli& c, P p, Session& s, O o) {
             return c.Set(s, o.first(), o.mid(1), p.value(QStringLiteral("o")),
                          p.isSet(QStringLiteral("force")));
         }},
        {QLatin1String("import"), 0, "-o OUT.vdk [--maintenance] [--keep-going]",
         "read the whole set from the inverter into a file; after 5 exchanges\n"
         "in a row without an answer the run stops (exit 1, nothing written)\n"
         "unless --keep-going",
         false, true, false,
         [](Cli& c, P p, Session& s, O) {
             return c.Transfer(p, s, TransferMode::Import, p.value(QStringLiteral("o")));
         }},
        {QLatin1String("export"), 1,
         "FILE [--eeprom | --ram] [--all] [--maintenance]\n"
         "[--review [--dry-run]] [--no-snapshot] [--force] [--keep-going]\n"
         "[--stations LIST]",
         "write a file's values into the inverter. The inverter's values of\n"
         "the parameters written are saved first as a snapshot (its path on\n"
         "stderr as snapshot=PATH); a parameter whose value could not be\n"
         "read for it is not written (exit 1). --review reads first, prints\n"
         "the differences and writes only those; --dry-run stops after the\n"
         "list (exit 1 when anything differs or could not be read). A file\n"
         "whose list was cut, that lists a parameter twice or holds a value\n"
         "outside its limits is refused (exit 2). --force writes anyway.\n"
         "--stations: station by station of a line, each by its number with\n"
         "its own review and snapshot, never by broadcast",
         true, true, false,
         [](Cli& c, P p, Session& s, O o) {
             // With --stations the export goes station by station on the line; without it, one
             // transfer runs in export mode.
             return p.isSet(QStringLiteral("stations"))
                        ? c.ExportStations(p, s, o.first())
                        : c.Transfer(p, s, TransferMode::Export, o.first());
         }},
        {QLatin1String("snapshots"), 0, "[--all]",
         "list the snapshots of the selection (of every inverter with --all):\n"
         "PATH time inverter count, newest first",
         false, true, false,
         [](Cli& c, P p, Session& s, O) { return c.Snapshots(s, p.isSet(QStringLiteral("all"))); }},
        {QLatin1String("diff"), -1, "A.vdk (B.vdk | --defaults)",
         "compare two parameter files, or a file with the shipment values;\n"
         "exit 1 when anything differs",
         true, true, false,
         [](Cli& c, P p, Session& s, O o) {
             return c.Diff(s, o, p.isSet(QStringLiteral("defaults")));
         }},
        {QLatin1String("compare"), 1,
         "FILE [--maintenance] [--keep-going] [--stations LIST [-o MATRIX.csv]]",
         "list the parameters that differ from the inverter; with --stations,\n"
         "each station of the line against FILE, a block each, and -o a table\n"
         "of station by differing parameter (the inverter's values); a station\n"
         "of another type-form is named and left out",
         true, true, false,
         [](Cli& c, P p, Session& s, O o) {
             // The same split as for export: --stations compares each station, and otherwise one
             // transfer runs in compare mode.
             return p.isSet(QStringLiteral("stations"))
                        ? c.CompareStations(p, s, o.first())
                        : c.Transfer(p, s, TransferMode::Compare, o.first());
         }},
    };
    return commands;
}

QString Cli::Usage() {
    // Summaries start at this column. For example "  check FILE" is 12 characters and is padded to
    // 16, while a longer name and synopsis puts its summary on the next line under a 16-space
    // indent.
    constexpr int kSummaryColumn = 16;
    const QString indent(kSummaryColumn, QLatin1Char(' '));
    QString usage = kUsageHead;
    for (const Command& command : Commands()) {
        QString line = QStringLiteral("  ") + command.name;
        // An empty synopsis ("") starts with the terminating zero, so nothing is added after the
        // name.
        if (*command.synopsis)
            line += QLatin1Char(' ') + QString::fromLatin1(command.synopsis)
                                           .replace(QStringLiteral("\n"), QStringLiteral("\n    "));
        // A line of exactly 16 characters or more has no room for the gap before the summary, so
        // the summary goes to the next line.
        line = line.size() < kSummaryColumn ? line.leftJustified(kSummaryColumn)
                                            : line + QLatin1Char('\n') + indent;
        usage += line +
                 QString::fromLatin1(command.summary)
                     .replace(QStringLiteral("\n"), QStringLiteral("\n") + indent) +
                 QLatin1Char('\n');
    }
    // Because the command list comes from Commands(), a command added to the table also appears in
    // the help.
    return usage + kUsageTail;
}

namespace {

// `args` without any value of option `name` ("--name V", "-name V", "--name=V").
QStringList WithoutOption(const QStringList& args, const QString& name) {
    QStringList kept;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The bare forms drop the next argument as the value. For example "--port /dev/ttyUSB0"
        // removes both elements, so each line can be given its own port.
        if (a == QLatin1String("--") + name || a == QLatin1Char('-') + name)
            ++i; // and its value
        else if (!a.startsWith(QLatin1String("--") + name + QLatin1Char('=')))
            kept.append(a);
    }
    return kept;
}

// A folder name for a line: "/dev/ttyUSB0" -> "dev_ttyUSB0".
QString LineFolder(const QString& port) {
    QString name = port;
    // Each run of characters other than letters, digits, dots and hyphens becomes a single
    // underscore. For example "/dev/ttyUSB0" becomes "_dev_ttyUSB0", and the loop below strips the
    // leading "_".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    return name;
}

} // namespace

// Several lines at once, each in a thread of its own with its own port and
// link: the wall time is that of the slowest line. Each line's output comes
// after a "port=" line, in the order the ports were given; a backup puts each
// line's files into a folder of its own below DIR.
int Cli::RunLines(const QStringList& args, const QCommandLineParser& parser, const QString& name) {
    const bool stationsGiven = parser.isSet(QStringLiteral("stations"));
    const bool lineCommand =
        name == QLatin1String("scan") || name == QLatin1String("backup") ||
        (stationsGiven && (name == QLatin1String("compare") || name == QLatin1String("export")));
    if (!lineCommand)
        return Fail(QStringLiteral("only scan, backup, and compare and export with --stations "
                                   "take more than one --port"));
    const QStringList ports = parser.values(QStringLiteral("port"));
    const QStringList stations = parser.values(QStringLiteral("stations"));
    // --stations may be absent, given once for all lines, or given once per port. The i-th value
    // goes with the i-th port.
    if (stations.size() > 1 && stations.size() != ports.size())
        return Fail(QStringLiteral("give --stations once for every line, or once for all"));
    // The original arguments, still holding the command and its operands, lose every port and
    // stations option, so each line can add back exactly one of each.
    QStringList common =
        WithoutOption(WithoutOption(args, QStringLiteral("port")), QStringLiteral("stations"));
    const QString folder = parser.value(QStringLiteral("o"));
    // A backup's -o names a parent folder. It is removed here and replaced below by a subfolder
    // per line.
    if (name == QLatin1String("backup"))
        common = WithoutOption(common, QStringLiteral("o"));
    struct Line {
        QStringList args;
        QString out, err;
        // Starts as kExitUsage and is overwritten with the result of the line's own Run when its
        // thread runs.
        int code = kExitUsage;
    };
    // The vector is sized once and never grows, so the reference each thread captures to its Line
    // stays valid until the thread ends.
    std::vector<Line> lines(size_t(ports.size()));
    std::vector<std::unique_ptr<QThread>> threads;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        Line& line = lines[size_t(i)];
        line.args = QStringList{QStringLiteral("--port"), ports[i]} + common;
        if (!stations.isEmpty())
            line.args << QStringLiteral("--stations") << stations.value(i, stations.first());
        // Each line's backup goes into DIR/<folder from the port>, for example DIR/dev_ttyUSB0, so
        // the lines' files do not mix.
        if (name == QLatin1String("backup") && !folder.isEmpty())
            line.args << QStringLiteral("-o") << QDir(folder).filePath(LineFolder(ports[i]));
        // Each thread runs a new Cli whose streams write into its Line's strings, so the lines
        // never write to the shared output at the same time. env_ is only read.
        threads.emplace_back(QThread::create([this, &line] {
            QTextStream out(&line.out), err(&line.err);
            Cli cli(env_, out, err);
            // The line's arguments hold a single --port, so this Run does not reach RunLines
            // again.
            line.code = cli.Run(line.args);
        }));
        threads.back()->start();
    }
    // Waiting runs in port order, so the output follows the order the ports were given whatever
    // order the lines finish in. The status is the largest code of any line, with 0 done, 1
    // failure and 2 refused.
    int exit = kExitOk;
    for (size_t i = 0; i < lines.size(); ++i) {
        threads[i]->wait();
        out_ << "port=" << ports[qsizetype(i)] << '\n' << lines[i].out;
        err_ << lines[i].err;
        exit = std::max(exit, lines[i].code);
    }
    out_.flush();
    err_.flush();
    return exit;
}

std::optional<int> Cli::Load(const QCommandLineParser& parser, Session& s, const QString& from) {
    AppPaths& paths = s.paths;
    // The folder and the catalogue file are checked before the Catalogue is built from them, so a
    // missing one gives a message naming its path.
    if (!QFileInfo(paths.AppDir).isDir())
        return Fail(QStringLiteral("application folder not found: %1").arg(paths.AppDir));
    if (!QFileInfo::exists(paths.InverterIni))
        return Fail(QStringLiteral("inverter catalogue not found: %1").arg(paths.InverterIni));
    const Catalogue catalogue(paths);

    std::optional<InverterIdentity> id;
    if (!from.isEmpty()) {
        // A selection read from a file cannot be mixed with explicit selection options; any one of
        // them refuses the run.
        for (const char* option : {"type", "cpu", "capacity", "lang"})
            if (parser.isSet(QLatin1String(option)))
                return Fail(QStringLiteral("--from cannot be combined with --%1")
                                .arg(QLatin1String(option)));
        // The file is checked against the catalogue and the languages listed in the settings. Any
        // error refuses it, with the check's detail in the message.
        const StartFileCheck check = CheckStartFile(from, LanguagesOf(s.settings), catalogue);
        if (check.error != StartFileError::None)
            return Fail(QStringLiteral("%1: Data is incorrect. %2").arg(from, check.detail));
        // The identity is taken from the file's header; the last field is the first three
        // characters of its language name.
        id = InverterIdentity{check.file.TypeForm, check.file.Capacity, check.file.CpuVer,
                              check.file.Language, check.file.Language.left(3)};
    } else {
        QString error;
        // The explicit options and the locale go to ResolveSelection together with the stored
        // settings. On failure it fills error, which becomes the refusal message.
        id = ResolveSelection(SelectionRequest{parser.value(QStringLiteral("lang")),
                                               parser.value(QStringLiteral("type")),
                                               parser.value(QStringLiteral("cpu")),
                                               parser.value(QStringLiteral("capacity")),
                                               env_.locale},
                              s.settings, catalogue, error);
        if (!id)
            return Fail(error);
    }
    return LoadIdentity(s, *id);
}

std::optional<int> Cli::LoadIdentity(Session& s, const InverterIdentity& id) {
    AppPaths& paths = s.paths;
    // The language and the inverter are selected first, because LangFile and the data paths
    // checked below come from this selection.
    paths.SelectLanguage(id.Language);
    paths.SelectInverter(id.TypeForm, id.CpuVer, id.Capacity);

    if (!QFileInfo::exists(paths.LangFile))
        return Fail(QStringLiteral("language file not found: %1").arg(paths.LangFile));
    // The message lists are built before LoadSelected, which receives the session's messenger.
    if (!BuildMessageList(paths, s.texts, s.dialogs))
        return Fail(
            QStringLiteral("language file has no [General] messages: %1").arg(paths.LangFile));
    // A text returned by LoadSelected is a refusal; an empty result means the definitions are
    // loaded.
    if (const auto refused = LoadSelected(paths, s.messenger, s.table, s.values, &s.quick))
        return Fail(*refused);
    return std::nullopt;
}

std::optional<int> Cli::OpenLink(const QCommandLineParser& parser, Session& s) {
    QString error;
    // The command-line link options are applied over the stored [Comms] settings. An invalid value
    // gives an empty result and the text in error.
    const auto settings = LinkSettingsFrom(parser, LoadCommSettings(s.settings), error);
    if (!settings)
        return Fail(error);
    // Every inverter on the line takes a broadcast write: only a broadcast
    // spelled out on this command line means it.
    if (settings->douhou) {
        // A stored douhou setting alone never leads to a broadcast: the run is refused unless
        // --broadcast is on this command line.
        if (!parser.isSet(QStringLiteral("broadcast")))
            return Fail(QStringLiteral("the settings address every inverter on the line "
                                       "(Broadcast): give --broadcast to mean it, or --id N"));
        // The broadcast is confirmed before the settings are assigned to the link.
        s.link.ConfirmBroadcast();
    }
    s.link.settings = *settings;
    // The link gets the loaded parameter table, which is why Load must run before OpenLink.
    s.link.SetTable(&s.table);
    // Logging such as --trace is set up before the port opens, so the first exchange is already
    // logged.
    ApplyLogOptions(parser, s.link.Log(), err_);
    // A non-zero result is a failure. The message names the port, or "(none)" when no port is set,
    // and the port's own error text.
    if (s.link.OpenPort() != 0)
        return Fail(QStringLiteral("cannot open the port %1: %2")
                        .arg(settings->port.portName.isEmpty() ? QStringLiteral("(none)")
                                                               : settings->port.portName,
                             s.port.ErrorString()));
    return std::nullopt;
}

std::optional<int> Cli::EepromChosen(const QCommandLineParser& parser, bool byOptions,
                                     bool& eeprom) {
    const bool toEeprom = parser.isSet(QStringLiteral("eeprom"));
    const bool toRam = parser.isSet(QStringLiteral("ram"));
    if (toEeprom && toRam)
        return Fail(QStringLiteral("--eeprom and --ram cannot be combined"));
    // Both options refuse the run. When neither is given, byOptions decides: true means EEPROM,
    // false means RAM. For example byOptions true with --ram gives RAM, and byOptions false with
    // --eeprom gives EEPROM.
    eeprom = toEeprom || (byOptions && !toRam);
    return std::nullopt;
}

std::optional<int> Cli::Count(const QCommandLineParser& parser, const char* option, int least,
                              int& value) {
    bool ok = false;
    // Without the option, its default from the option list is parsed. Text that is not a whole
    // number sets ok to false and is refused like a value below least, for example "--count 0"
    // with least 1.
    value = parser.value(QLatin1String(option)).toInt(&ok);
    if (!ok || value < least)
        return Fail(QStringLiteral("--%1 takes a whole number of at least %2")
                        .arg(QLatin1String(option))
                        .arg(least));
    return std::nullopt;
}

} // namespace cli

int RunCli(const QStringList& args, const CliEnvironment& env, QTextStream& out, QTextStream& err) {
    const int code = cli::Cli(env, out, err).Run(args);
    // A result that never reached its reader (a full disk, a closed pipe) is
    // a failure, however well the command went.
    out.flush();
    // The status is read after the flush, so a write that failed only while flushing is still
    // seen.
    if (out.status() == QTextStream::Ok)
        return code;
    err << "vdk330q-cli: cannot write the output" << Qt::endl;
    // A command that already failed keeps its own code. Only a success becomes kExitFailed,
    // because its output was lost.
    return code == kExitOk ? kExitFailed : code;
}

} // namespace vdk
