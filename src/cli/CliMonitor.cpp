/*
 * Runs the monitoring commands: a continuous run that samples chosen items at a fixed interval
 * into a CSV file and the output, a triggered record written as a monitor or CSV file, conversion
 * and printing of saved monitor files, and the inverter information report. A CtrlC object
 * installs a SIGINT handler that only sets a flag; its pump checks the flag on each turn and calls
 * stop, which each run points at its recorder or runner before starting. File commands go through
 * OnMonitorFile, which loads and checks the file before handing the session on.
 */
#include "base/EventPump.h"
#include "cli/Cli.h"
#include "data/Catalogue.h"
#include "data/ParameterValue.h"
#include "monitor/ContinuousCsv.h"
#include "monitor/InverterInfo.h"
#include "monitor/MonitorCatalogue.h"
#include "monitor/MonitorFile.h"
#include "monitor/MonitorRecorder.h"
#include "monitor/MonitorReportRows.h"
#include "monitor/MonitorRun.h"
#include "monitor/MonitorSession.h"
#include "monitor/MonitorSetup.h"
#include "options/EnvironmentOptions.h"
#include "printing/PageSetup.h"
#include "settings/FileWriter.h"

#include <QFileInfo>
#include <csignal>

namespace vdk::cli {

namespace {

// Ctrl+C during a monitor run: the run ends after the current sample.
volatile std::sig_atomic_t interrupted = 0;

// Bundles the session's parts with the given pump, so a live run gets the Ctrl+C pump and a file
// command an idle one.
MonitorSession::Parts MonitorParts(Session& s, EventPump& pump) {
    return {s.link, s.clock, pump, s.messenger, s.table, s.values, s.paths, s.settings};
}

} // namespace

// Holds the SIGINT handler for its lifetime and puts the previous one back on destruction; copying
// is deleted because the pump's lambda captures this.
class CtrlC {
public:
    // The flag is reset on construction so a Ctrl+C from an earlier run does not stop the new one
    // at once.
    CtrlC() : previous_(std::signal(SIGINT, [](int) { interrupted = 1; })) { interrupted = 0; }
    ~CtrlC() { std::signal(SIGINT, previous_); }
    CtrlC(const CtrlC&) = delete;
    CtrlC& operator=(const CtrlC&) = delete;
    // What Ctrl+C asks of the run, at the next turn of the pump.
    std::function<void()> stop;
    // Checked on every turn of the pump; while stop is unset a Ctrl+C is only remembered.
    FunctionPump pump{[this] {
        if (interrupted && stop)
            stop();
    }};

private:
    void (*previous_)(int);
};

namespace {

// The warning text for samples whose reads took longer than the interval.
QString LateText(int intervalMs) {
    return QStringLiteral("a sample's reads outlasted the %1 ms interval (or the line stalled): "
                          "the samples due meanwhile are missed, ERROR at their own times")
        .arg(intervalMs);
}

} // namespace

// Checks every option before any file is opened or any sample taken, then either hands over to
// MonitorTriggered or runs a counted or timed continuous record.
int Cli::Monitor(const QCommandLineParser& parser, Session& s) {
    CtrlC ctrlC;
    MonitorSession monitor(MonitorParts(s, ctrlC.pump));
    monitor.Load();
    const MonitorCatalogue& catalogue = monitor.Catalogue();
    const QStringList keys =
        parser.value(QStringLiteral("items")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Keys are split on commas with empty parts dropped, so 'a,,b' gives two items; each must be
    // known to the selected type-form's monitor catalogue.
    if (keys.isEmpty() || keys.size() > kMonitorSlots)
        return Fail(QStringLiteral("monitor needs --items with one to ten items"));
    MonitorRecorder::Config config;
    QStringList headings;
    QList<int> items;
    for (const QString& key : keys) {
        const auto index = catalogue.IndexOfKey(key.trimmed());
        if (!index)
            return Fail(QStringLiteral("'%1' is not a monitor item of %2")
                            .arg(key, s.paths.Identity().TypeForm));
        // items holds catalogue indices; headings and channels follow in the same order as
        // --items.
        items.append(int(*index));
        headings.append(catalogue.items[*index].Heading());
        config.channels.append(monitor.ChannelOf(catalogue.items[*index]));
    }
    int interval = 0;
    // --interval has no default: it must be given and be at least 1 ms.
    if (!parser.isSet(QStringLiteral("interval")))
        return Fail(QStringLiteral("monitor needs --interval MS"));
    if (const auto failed = Count(parser, "interval", 1, interval))
        return *failed;
    const QString path = parser.value(QStringLiteral("o"));
    // An existing -o file is refused unless --force; an empty -o passes this check, and the run
    // then writes only to the output.
    if (QFileInfo::exists(path) && !parser.isSet(QStringLiteral("force")))
        return Fail(QStringLiteral("%1 exists; --force replaces it (it stays whole until the new "
                                   "one holds its first row)")
                        .arg(path));
    // The reads of a sample, timed on the line, must fit in the interval: a
    // shorter one would leave samples late or missed.
    const int shortest = monitor.ShortestIntervalMs(config.channels);
    if (interval < shortest)
        return Fail(QStringLiteral("--interval %1 is shorter than the line carries: the %2 reads "
                                   "of a sample take %3 ms, so the shortest interval is %3")
                        .arg(interval)
                        .arg(config.channels.size())
                        .arg(shortest));
    // A triggered run takes its own options, so --count and --duration are not checked for it.
    if (parser.isSet(QStringLiteral("trigger")))
        return MonitorTriggered(parser, s, ctrlC, monitor, items, interval);
    const bool byCount = parser.isSet(QStringLiteral("count"));
    // Exactly one of --count and --duration: equal flags mean both or neither were given.
    if (byCount == parser.isSet(QStringLiteral("duration")))
        return Fail(QStringLiteral("monitor needs either --count N or --duration S"));
    int amount = 0;
    if (const auto failed = Count(parser, byCount ? "count" : "duration", 1, amount))
        return *failed;
    config.intervalMs = interval;
    (byCount ? config.count : config.durationMs) = byCount ? amount : qint64(amount) * 1000;
    EnvironmentOptions options;
    options.Load(s.settings);
    config.terminalLevel = options.MonVal;

    const QChar separator = ContinuousSeparator(monitor.DecimalComma());
    // The planned length for the header: e.g. --count 600 with --interval 500 gives 300,000 ms,
    // printed as 5 minutes, with the interval as 0.5 s.
    const double recordMs = byCount ? double(amount) * interval : double(amount) * 1000;
    const QStringList header = ContinuousHeader(
        s.paths.Identity().TypeForm + s.paths.Identity().Capacity, QDateTime::currentDateTime(),
        QString::number(recordMs / 60000, 'g', 6), QString::number(interval / 1000.0, 'g', 6),
        s.messenger.Text(kMsgTimeLabel), headings, separator);
    std::optional<ContinuousCsv> csv;
    if (!path.isEmpty()) {
        // The file starts with the header; a file that cannot be started stops the command before
        // any sample.
        csv.emplace(path);
        if (!csv->Start(header))
            return Fail(QStringLiteral("cannot write %1: %2").arg(path, csv->Error()));
    }
    for (const QString& line : header)
        out_ << line << '\n';
    out_.flush();

    // Failed reads are counted across the run, with the times of the first and last, and reported
    // after it ends.
    qint64 failedSamples = 0, firstFailedMs = 0, lastFailedMs = 0;
    bool warned = false, lateSaid = false;
    MonitorRecorder recorder(s.link, s.clock, ctrlC.pump, s.values);
    // Set before Run, so a Ctrl+C at any point of the run asks the recorder to stop.
    ctrlC.stop = [&recorder] { recorder.RequestStop(); };
    const qint64 samples = recorder.Run(config, [&](const MonitorRecorder::Sample& sample) {
        QStringList cells;
        bool failedRead = false;
        for (const auto& value : sample.values) {
            // A missing value marks the whole sample as failed; its cell still goes out as
            // ContinuousCell writes it.
            failedRead |= !value;
            cells.append(ContinuousCell(value, separator));
        }
        // Only the first late sample is reported; the flag keeps later ones quiet.
        if (sample.missed && !lateSaid)
            err_ << "vdk330q-cli: " << LateText(interval) << Qt::endl;
        lateSaid |= sample.missed;
        if (failedRead) {
            // The post-increment test catches the first failed sample, which sets the first time;
            // every failed sample moves the last time.
            if (failedSamples++ == 0)
                firstFailedMs = sample.elapsedMs;
            lastFailedMs = sample.elapsedMs;
        }
        const QString row = ContinuousRow(sample.elapsedMs, cells, separator);
        // With a file, a row is printed once it is on disk; one that cannot
        // be written yet is kept and goes out with the next.
        if (csv && !csv->Append(row)) {
            if (!warned)
                err_ << "vdk330q-cli: cannot write " << path << " (" << csv->Error()
                     << "); the rows are kept and written as soon as it can" << Qt::endl;
            warned = true;
            return;
        }
        out_ << row << Qt::endl;
    });
    if (csv && !csv->Waiting().isEmpty()) {
        // Never lost: what the file did not take goes to the output.
        err_ << "vdk330q-cli: " << csv->Waiting().size() << " rows could not be written to " << path
             << "; they follow here" << Qt::endl;
        for (const QString& row : csv->Waiting())
            out_ << row << '\n';
        out_.flush();
        return kExitFailed;
    }
    if (failedSamples > 0) {
        // E.g. 1500 ms prints as 1.500 s.
        const auto seconds = [](qint64 ms) { return QString::number(ms / 1000.0, 'f', 3); };
        err_ << "vdk330q-cli: " << failedSamples << " of " << samples
             << " samples had failed reads (ERROR in their cells), the first at "
             << seconds(firstFailedMs) << " s, the last at " << seconds(lastFailedMs) << " s"
             << Qt::endl;
    }
    // Late samples alone leave the exit code at kExitOk; failed reads make it kExitFailed.
    return failedSamples > 0 ? kExitFailed : kExitOk;
}

// One triggered record as the monitoring window takes it, with the plotted
// values equal to the sampled ones (multiplier 1, offset 0).
int Cli::MonitorTriggered(const QCommandLineParser& parser, Session& s, CtrlC& ctrlC,
                          MonitorSession& monitor, const QList<int>& items, int interval) {
    const MonitorCatalogue& catalogue = monitor.Catalogue();
    // --trigger is ITEM,SLOPE,LEVEL; any count of parts other than three leaves sourceItem empty
    // and fails below.
    const QStringList given = parser.value(QStringLiteral("trigger")).split(QLatin1Char(','));
    const QStringList slopes{QStringLiteral("up"), QStringLiteral("down"), QStringLiteral("both")};
    const std::optional<qsizetype> sourceItem =
        given.size() == 3 ? catalogue.IndexOfKey(given[0].trimmed()) : std::nullopt;
    // source is the item's position in --items, not its catalogue index: with --items a,b and
    // --trigger b,up,100 it is 1.
    const qsizetype source = sourceItem ? items.indexOf(int(*sourceItem)) : -1;
    bool levelOk = false;
    const int level = given.value(2).trimmed().toInt(&levelOk);
    // The slope is matched ignoring case: up is 0, down 1, both 2.
    const qsizetype slope = slopes.indexOf(given.value(1).trimmed().toLower());
    if (source < 0 || slope < 0 || !levelOk || level < 0 || level > 500)
        return Fail(QStringLiteral("--trigger needs ITEM,up|down|both,LEVEL with ITEM one of "
                                   "--items and LEVEL 0..500"));
    int delay = 0;
    // --delay is optional, 0 when absent, and must lie in 0..100.
    if (parser.isSet(QStringLiteral("delay")))
        if (const auto failed = Count(parser, "delay", 0, delay))
            return *failed;
    if (delay > 100)
        return Fail(QStringLiteral("--delay takes a percentage, 0..100"));
    const QString path = parser.value(QStringLiteral("o"));
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix check ignores case, so FILE.MON is accepted; a missing -o fails here because its
    // suffix is empty.
    if (suffix != QLatin1String("mon") && suffix != QLatin1String("csv"))
        return Fail(QStringLiteral("a triggered monitor run needs -o FILE.mon or -o FILE.csv"));

    EnvironmentOptions options;
    options.Load(s.settings);
    MonitorRunConfig config = monitor.ConfigureTriggered(
        items, interval, {int(source), int(slope), level, delay, true}, options.MonVal);
    if (parser.isSet(QStringLiteral("max-samples"))) {
        int most = 0;
        if (const auto failed = Count(parser, "max-samples", 2, most))
            return *failed;
        // --max-samples is at least 2 and caps the points per channel at one less, e.g. 1000 gives
        // at most 999; a cap above the configured count changes nothing.
        config.pointsPerChannel = std::min(config.pointsPerChannel, most - 1);
    }
    MonitorRun& run = monitor.Runner();
    // Here Ctrl+C stops the runner rather than a recorder.
    ctrlC.stop = [&run] { run.RequestStop(); };
    MonitorRun::Observer observer;
    observer.waiting = [this](bool on) {
        if (on)
            err_ << "vdk330q-cli: waiting for the trigger (Ctrl+C ends the run)" << Qt::endl;
    };
    observer.triggered = [this](int held) {
        err_ << "vdk330q-cli: recording, " << held << " samples held before" << Qt::endl;
    };
    observer.late = [this, interval] { err_ << "vdk330q-cli: " << LateText(interval) << Qt::endl; };
    run.SetObserver(observer);
    // The record comes back whether or not the level was crossed; an untriggered one is still
    // written below.
    const MonitorRecord& record = monitor.Record(config, nullptr);
    if (!record.triggered)
        err_ << "vdk330q-cli: stopped before the level was crossed: the record is not triggered"
             << Qt::endl;
    QString error;
    // The file is written whole in one step, with its bytes taken from the session for the given
    // path.
    if (!WriteFileAtomically(path, *monitor.FileBytes(path), &error))
        return Fail(QStringLiteral("cannot write %1: %2").arg(path, error));
    out_ << "samples=" << record.SampleCount() << " pre-trigger=" << record.preTrigger
         << " errors=" << record.errors << Qt::endl;
    // Failed reads counted in the record fail the command even though the file was written.
    return record.errors > 0 ? kExitFailed : kExitOk;
}

// Loads file into a fresh session with an idle pump, maps each read error to a message, and
// refuses a file that is not a monitor file or was recorded on another type-form. Only then does
// it take the record and return what use returns.
int Cli::OnMonitorFile(Session& s, const QString& file,
                       const std::function<int(const MonitorSession&)>& use) {
    FunctionPump pump({});
    MonitorSession monitor(MonitorParts(s, pump));
    monitor.Load();
    const MonitorFileLoad load = monitor.Read(file);
    switch (load.readError) {
    case FileReadError::CannotOpen:
        return Fail(QStringLiteral("%1: %2").arg(file, load.reason));
    case FileReadError::NotRegularFile:
        return Fail(QStringLiteral("%1: not a regular file").arg(file));
    case FileReadError::TooLarge:
        return Fail(QStringLiteral("%1: too large for a monitor file").arg(file));
    case FileReadError::None:
        break;
    }
    if (!load.mon)
        return Fail(QStringLiteral("%1: not a monitor file, or damaged at line %2")
                        .arg(file)
                        .arg(load.badLine));
    if (!monitor.OfThisTypeForm(*load.mon))
        return Fail(QStringLiteral("%1 was recorded on %2; select it with --type %2")
                        .arg(file, load.mon->inverter.typeForm));
    monitor.Take(*load.mon);
    return use(monitor);
}

int Cli::MonToCsv(Session& s, const QString& file, const QString& output) {
    if (output.isEmpty())
        return Fail(QStringLiteral("mon2csv needs -o OUT.csv"));
    return OnMonitorFile(s, file, [&](const MonitorSession& monitor) {
        QString error;
        // int(kExitOk) gives both returns of the lambda the same type, so its return type can be
        // deduced.
        if (!WriteFileAtomically(output, monitor.CsvTable(), &error))
            return Fail(QStringLiteral("cannot write %1: %2").arg(output, error));
        return int(kExitOk);
    });
}

// The monitor report of a file, with the whole record in view, in the colours
// of the stored set-up as the monitoring window prints it.
int Cli::PrintMonitor(Session& s, const QString& file, const QString& output) {
    if (output.isEmpty())
        return Fail(QStringLiteral("print-monitor needs -o OUT.pdf"));
    if (!env_.writeMonitorReport)
        return Fail(QStringLiteral("this program cannot print"));
    return OnMonitorFile(s, file, [&](const MonitorSession& monitor) {
        // The view spans sample 0 to the larger of 100 and samples plus 4, e.g. 50 samples give
        // 0..100 and 300 give 0..304.
        const int samples = monitor.Record().SampleCount();
        PageSetup page;
        page.Load(s.settings);
        QString error;
        if (!env_.writeMonitorReport(monitor.Report({0, double(std::max(100, samples + 4))}, 100),
                                     page, output, &error))
            return Fail(QStringLiteral("cannot write %1: %2").arg(output, error));
        return int(kExitOk);
    });
}

int Cli::InfoReport(Session& s, bool trip) {
    // Checked before the link is used, so a missing info list fails without any exchange.
    if (InfoList::Read(s.texts).Empty())
        return Fail(QStringLiteral("%1 (no [InverterInfo] list in %2)")
                        .arg(s.messenger.Text(kMsgNoFunctionData), s.paths.LangFile));
    // A communication check comes first, so a silent inverter gives one message instead of a
    // report full of failed reads.
    if (!s.link.CommunicationCheck()) {
        err_ << "vdk330q-cli: the inverter does not answer" << Qt::endl;
        return kExitFailed;
    }
    const auto report =
        InformationReport(s.link, s.table, s.values, s.paths, s.texts,
                          DecimalCommaOf(s.settings, s.paths.Identity().Language), trip);
    for (const QString& line : std::as_const(report->lines))
        out_ << line << '\n';
    out_.flush();
    // Reads without an answer appear in the report and are counted here, failing the exit code.
    if (report->failedReads == 0)
        return kExitOk;
    err_ << "vdk330q-cli: " << report->failedReads << " reads got no answer (shown as Err.)"
         << Qt::endl;
    return kExitFailed;
}

} // namespace vdk::cli
