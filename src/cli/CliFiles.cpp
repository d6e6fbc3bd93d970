/*
 * Runs the command-line commands that work on parameter files. info prints the selected inverter
 * and its table, check reads a file and lists its findings, csv and print render one view of a
 * file, set edits values and writes the file, and diff compares two files or one file with the
 * shipment values. ReadFile is the shared first step: it loads a file into the session's table and
 * values and turns every refusal into a message and an exit code. Helpers return a
 * std::optional<int> that is empty to go on and holds the exit code to return at once.
 */
#include "cli/Cli.h"
#include "data/Catalogue.h"
#include "data/ParameterFile.h"
#include "data/ParameterValue.h"
#include "options/EnvironmentOptions.h"
#include "printing/PageSetup.h"
#include "printing/ReportLines.h"
#include "settings/FileLock.h"
#include "table/CsvTable.h"
#include "table/ParameterTable.h"
#include "transfer/ComparisonLines.h"
#include "transfer/ExportReview.h"
#include "transfer/FileComparison.h"
#include "transfer/TransferRun.h"

namespace vdk::cli {

// Prints one key=value line per fact; params is the last row index plus one, so rows 0 to 499 give
// 500, and capacity_dependent adds the sizes of the two capacity lists.
int Cli::Info(Session& s) {
    const InverterIdentity& id = s.paths.Identity();
    out_ << "appdir=" << s.paths.AppDir << '\n'
         << "settings=" << s.paths.SettingsFile << '\n'
         << "type=" << id.TypeForm << '\n'
         << "cpu=" << id.CpuVer << '\n'
         << "capacity=" << id.Capacity << '\n'
         << "language=" << id.Language << '\n'
         << "params=" << s.table.LastRow() + 1 << '\n'
         << "normal_last_row=" << s.table.NormalLastRow() << '\n'
         << "quick=" << s.quick << '\n'
         << "capacity_dependent=" << s.table.CapList.size() + s.table.CapRefList.size() << '\n'
         << "types=" << Catalogue(s.paths).TypeForms().join(QLatin1Char(',')) << Qt::endl;
    return kExitOk;
}

// Reads path into s.table and s.values and returns an exit code on refusal, or nothing when the
// caller may go on. With whole set, skipped parameters or unread lines fail the read, since
// writing the table back would drop them; otherwise they become warnings on the error stream.
std::optional<int> Cli::ReadFile(Session& s, const QString& path, ReadResult& r, bool whole) {
    const InverterIdentity& id = s.paths.Identity();
    // The header is loaded apart from the read so the messages below can name the file's own
    // type-form, capacity and CPU version, and the reason with its damaged line.
    ParameterFile header;
    const FileProblem problem = LoadParameterFile(path, s.paths.FallbackEncoding(), header);
    r = ReadParameterFile(path, s.table, s.values, id, s.paths.FallbackEncoding(), s.messenger);
    // Every outcome but Taken ends the command; the capacity and CPU messages name the option that
    // would select the file's own value.
    switch (r.outcome) {
    case ReadOutcome::Taken:
        break;
    case ReadOutcome::CannotOpen:
        return Fail(QStringLiteral("cannot read %1").arg(path));
    case ReadOutcome::NotRegularFile:
    case ReadOutcome::TooLarge:
    case ReadOutcome::NotParameterFile:
    case ReadOutcome::Damaged:
        return Fail(QStringLiteral("%1: Data is incorrect. %2")
                        .arg(path, FileProblemReason(problem, header.damagedLine)));
    case ReadOutcome::OtherTypeForm:
        return Fail(QStringLiteral("%1 is for type-form %2, the selection is %3")
                        .arg(path, header.TypeForm, id.TypeForm));
    case ReadOutcome::CapacityCancelled:
        return Fail(QStringLiteral("%1 is for capacity %2, the selection is %3 (select it with "
                                   "--capacity %2)")
                        .arg(path, header.Capacity, id.Capacity));
    case ReadOutcome::CpuCancelled:
        return Fail(QStringLiteral("%1 is for CPU version %2, the selection is %3 (select it "
                                   "with --cpu %2)")
                        .arg(path, header.CpuVer, id.CpuVer));
    case ReadOutcome::ReadingCancelled:
        return Fail(QStringLiteral("%1: reading was cancelled").arg(path));
    }
    // What was read but not kept: one line per skipped number, and one line for the passed-over
    // list giving its size and its first entry as the line where reading stopped.
    QStringList left;
    for (const QString& number : r.skipped)
        left.append(QStringLiteral("parameter %1 is not defined for this inverter and was skipped")
                        .arg(number));
    if (!r.passedOver.isEmpty())
        left.append(QStringLiteral("%1 parameter lines from line %2 on were not read (an empty "
                                   "line or the limit of 2000 parameters ends the list)")
                        .arg(r.passedOver.size())
                        .arg(r.passedOver.first()));
    if (whole && !left.isEmpty())
        return Fail(QStringLiteral("%1: %2; writing the file would lose them (--force writes it "
                                   "anyway)")
                        .arg(path, left.join(QStringLiteral("; "))));
    for (const QString& line : std::as_const(left))
        err_ << "vdk330q-cli: warning: " << path << ": " << line << Qt::endl;
    return std::nullopt;
}

// Reads the file, prints the counts of applied, changed and blind parameters with the file's
// comment, and fails when the read was incomplete or any finding is left.
int Cli::Check(Session& s, const QString& path) {
    ReadResult r;
    if (const auto failed = ReadFile(s, path, r))
        return *failed;
    // The cut list was named by ReadFile already.
    ExportFindings findings = FindingsOf(r, s.table, s.values);
    findings.passedOver.clear();
    for (const QString& line : findings.Lines(s.table, s.values))
        err_ << "vdk330q-cli: warning: " << path << ": " << line << Qt::endl;
    out_ << "params=" << r.applied << " changed=" << s.values.CountMarked(UPara::ChangeIndex)
         << " blind=" << s.values.CountMarked(UPara::BlindIndex) << " comment=" << s.values.Comment
         << Qt::endl;
    // Findings alone fail the check, so the exit code reports them as well as an incomplete read.
    return r.Incomplete() || findings.Any() ? kExitFailed : kExitOk;
}

// Checks the view name before reading, so a bad --view fails without touching the file, then reads
// the file and narrows table to that view.
std::optional<int> Cli::ShowView(Session& s, const QString& path, const QString& view,
                                 ParameterTable& table, ReadResult& r) {
    static const QStringList kViews{QStringLiteral("all"), QStringLiteral("changed"),
                                    QStringLiteral("quick"), QStringLiteral("blind")};
    if (!kViews.contains(view))
        return Fail(QStringLiteral("--view takes all, changed, quick or blind"));
    if (const auto failed = ReadFile(s, path, r))
        return *failed;
    table.decimalComma = DecimalCommaOf(s.settings, s.paths.Identity().Language);
    table.ResetTable();
    // blind is shown only when the file put the values in blind mode; the other views widen to all
    // parameters first, then quick or changed narrows them, and ToggleChanged returning false
    // means no row was changed.
    if (view == QLatin1String("blind")) {
        if (!s.values.BlindMode)
            return Fail(QStringLiteral("%1 has no blind parameter").arg(path));
    } else {
        // The other views show the blind rows too (nothing is saved).
        if (s.values.BlindMode)
            table.AllParameters();
        if (view == QLatin1String("quick"))
            table.ToggleQuick();
        if (view == QLatin1String("changed") && !table.ToggleChanged())
            return Fail(QStringLiteral("%1 has no changed parameter").arg(path));
    }
    return std::nullopt;
}

// Writes the chosen view as a CSV table. The output must differ from the input, or the parameter
// file would be replaced by the table. The table is written even when parameters were skipped, but
// the exit code is then kExitFailed.
int Cli::Csv(Session& s, const QString& path, const QString& output, const QString& view) {
    if (output.isEmpty())
        return Fail(QStringLiteral("csv needs -o OUT.csv"));
    if (SameFile(output, path))
        return Fail(QStringLiteral("-o %1 is the parameter file itself; the table would replace it")
                        .arg(output));
    ParameterTable table(s.table, s.values, s.messenger);
    ReadResult r;
    if (const auto failed = ShowView(s, path, view, table, r))
        return *failed;
    QString error;
    if (!WriteCsvTable(output, table, table.decimalComma, &error))
        return Fail(QStringLiteral("cannot write %1: %2").arg(output, error));
    return r.skipped.isEmpty() ? kExitOk : kExitFailed;
}

// The printed table of a file as the preview shows it, with the stored page
// setup; the comment line is the file's comment.
int Cli::Print(Session& s, const QString& path, const QString& output, const QString& view) {
    // Output and printer checks come before the read, so a missing -o or a build without a report
    // writer fails without reading the file.
    if (output.isEmpty())
        return Fail(QStringLiteral("print needs -o OUT.pdf"));
    if (SameFile(output, path))
        return Fail(QStringLiteral("-o %1 is the parameter file itself").arg(output));
    if (!env_.writeParameterReport)
        return Fail(QStringLiteral("this program cannot print"));
    ParameterTable table(s.table, s.values, s.messenger);
    ReadResult r;
    if (const auto failed = ShowView(s, path, view, table, r))
        return *failed;
    // The page setup comes from the stored settings; only its comment line is replaced by the
    // file's comment.
    PageSetup page;
    page.Load(s.settings);
    page.commentText = s.values.Comment;
    const InverterIdentity& id = s.paths.Identity();
    QString error;
    // The heading names type-form and capacity written together and the time of this run.
    if (!env_.writeParameterReport(
            ReportLines(table, s.table, s.values, table.decimalComma, ReportNotesOf(s.messenger)),
            page,
            ReportHeadingOf(s.messenger, id.TypeForm + id.Capacity, QDateTime::currentDateTime()),
            output, &error))
        return Fail(QStringLiteral("cannot write %1: %2").arg(output, error));
    return r.skipped.isEmpty() ? kExitOk : kExitFailed;
}

// Applies COMNO=VALUE edits to the file at path and writes the result to output, or back to path
// when output is empty. The read is whole unless force is set, so a file with skipped or unread
// lines is not written over by default.
int Cli::Set(Session& s, const QString& path, const QStringList& edits, const QString& output,
             bool force) {
    const QString target = output.isEmpty() ? path : output;
    // From the read to the write the file is ours: another run's edit in
    // between would be written over.
    FileLock lock(target);
    QString error;
    // Waits up to env_.lockWaitMs for the lock; a timeout ends the command with the lock's error
    // before anything is read.
    if (!lock.Acquire(env_.lockWaitMs, &error))
        return Fail(error);
    ReadResult r;
    if (const auto failed = ReadFile(s, path, r, !force))
        return *failed;
    const bool decimalComma = DecimalCommaOf(s.settings, s.paths.Identity().Language);
    // Every edit is made in turn, as typed into the table, so a linked limit
    // sees the edits before it; nothing is written unless all are taken.
    QStringList stored, warnings;
    for (const QString& edit : edits) {
        // Splits at the first '=', so the number is everything before it and the value keeps any
        // later '='; an edit with no '=' stops the command before any write.
        const qsizetype eq = edit.indexOf(QLatin1Char('='));
        if (eq < 0)
            return Fail(QStringLiteral("'%1' is not COMNO=VALUE").arg(edit));
        const QString number = edit.left(eq);
        const QString text = edit.mid(eq + 1);
        const int row = s.table.FindRow(number);
        if (row < 0)
            return Fail(QStringLiteral("unknown communication number '%1'").arg(number));
        // CommitValue enters the text as the table would; a status other than Ok or an unreadable
        // range refuses the edit and ends the command unwritten.
        const Entry entry =
            CommitValue(s.table, s.values, row, text, decimalComma, s.messenger).entry;
        if (entry.status != Entry::Ok || entry.range.unreadable)
            return Fail(QStringLiteral("%1: '%2' is not a number").arg(number, text));
        const double v = entry.range.value;
        // A clamped value is kept but warned about: when the stored value is below entry.raw the
        // high limit was used, e.g. 70 against a 0..60 range stores 60 and names high.
        if (entry.range.clamped)
            warnings.append(QStringLiteral("%1=%2 is out of range; the %3 limit %4 is used")
                                .arg(number, text,
                                     v < entry.raw ? QStringLiteral("high") : QStringLiteral("low"),
                                     ScaledText(s.table, row, v, decimalComma).trimmed()));
        // The echo uses the table's own communication number and the stored value text, so it
        // shows what will be written rather than what was typed.
        stored.append(s.table.At(row, ComNo) + QLatin1Char('=') + s.values.At(row, UPara::Value));
    }
    EnvironmentOptions options;
    options.Load(s.settings);
    // Every edit was taken to reach here, so a refused edit never leaves a partly edited file.
    if (!WriteParameterFile(target, s.table, s.values, s.paths.Identity(), options.ChgPara2,
                            &error))
        return Fail(QStringLiteral("cannot write %1: %2").arg(target, error));
    // Warnings are printed only after the write succeeded, for values that were stored.
    for (const QString& warning : std::as_const(warnings))
        err_ << "vdk330q-cli: warning: " << warning << Qt::endl;
    for (const QString& line : std::as_const(stored))
        out_ << line << '\n';
    out_.flush();
    // A clamped edit or an incomplete read still writes the file but fails the exit code.
    return warnings.isEmpty() && !r.Incomplete() ? kExitOk : kExitFailed;
}

// The first file is read as the table reads it; a second one is compared as
// it stands, so that what one file holds alone is listed.
int Cli::Diff(Session& s, const QStringList& files, bool defaults) {
    // One file with --defaults, else exactly two; any other count stops before reading.
    if (files.size() != (defaults ? 1 : 2))
        return Fail(QStringLiteral("diff takes two files, or one file and --defaults"));
    const ReportTexts texts = ReportTexts::From(s.texts);
    const QString& first = files.first();
    std::optional<ComparedSide> sides[2];
    // With --defaults the file goes through ReadFile into the session table and is compared with
    // the shipment values of that same table.
    if (defaults) {
        ReadResult read;
        if (const auto failed = ReadFile(s, first, read))
            return *failed;
        sides[0] = ComparedSide::OfTable(s.table, s.values, QStringLiteral("File"), first);
        sides[1] = ComparedSide::OfDefaults(s.table, QStringLiteral("Shipment"),
                                            QStringLiteral("the shipment values"));
    } else {
        for (int i = 0; i < 2; ++i) {
            const ComparedFile read = ReadComparedFile(
                files[i], s.table, s.paths.Identity().TypeForm, s.paths.FallbackEncoding(),
                i == 0 ? QStringLiteral("A") : QStringLiteral("B"), files[i]);
            // A file with a read problem stops the diff with its reason; an empty side means the
            // file's type-form is not the selection's, as the message states.
            if (read.problem != FileProblem::None)
                return Fail(
                    QStringLiteral("%1: Data is incorrect. %2")
                        .arg(files[i], FileProblemReason(read.problem, read.file.damagedLine)));
            if (!read.side)
                return Fail(
                    QStringLiteral("%1 is for type-form %2, %3 is for %4")
                        .arg(files[i], read.file.TypeForm, first, s.paths.Identity().TypeForm));
            sides[i] = read.side;
        }
    }
    const FileComparison compared =
        CompareSides(s.table, *sides[0], *sides[1], texts,
                     DecimalCommaOf(s.settings, s.paths.Identity().Language), false);
    for (const QString& line : compared.lines)
        out_ << line << '\n';
    out_.flush();
    // One line per comparison line goes to the output; the exit code is kExitFailed when the sides
    // differ.
    return compared.Differs() ? kExitFailed : kExitOk;
}

} // namespace vdk::cli
