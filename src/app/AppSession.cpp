/*
 * Holds the selected inverter's definition table and values, and tracks which file they belong to
 * and whether they are saved. LoadSelection fills the table from the shipped definitions, and
 * StartFromFile or Open fill it from a parameter file. Each success ends in Loaded, which sets the
 * title state and copies the values as the saved ones. Save and SaveAs write the table or a CSV
 * view, then take that copy again. HasUnsavedEdits compares the values with the copy, and
 * MayImportOver and MaySetEditsAside use it to ask the user before values are replaced or set
 * aside.
 */
#include "app/AppSession.h"

#include "base/ProgramFlags.h"
#include "data/DefinitionLoader.h"
#include "data/ParameterFile.h"
#include "data/StartFile.h"
#include "options/EnvironmentOptions.h"
#include "settings/AppPaths.h"
#include "settings/FileFolders.h"
#include "settings/FileWriter.h"
#include "settings/IniFile.h"
#include "settings/MessageIds.h"
#include "table/CsvTable.h"

#include <QDir>
#include <QFileInfo>

namespace vdk {

namespace {
// The first word of every window title Title builds.
const QString kProduct = QStringLiteral("VDK330Q");
} // namespace

AppSession::AppSession(AppPaths& paths, IniFile& settings, UserDialogs& dialogs,
                       ProgramFlags& flags, const EnvironmentOptions& options)
    : messenger(texts, dialogs), paths_(paths), settings_(settings), dialogs_(dialogs),
      flags_(flags), options_(options) {}

// The first file dialogs start in the user's documents, not among the
// program's own data.
void AppSession::ReadRememberedFolders() {
    const QString documents = FileFolders::Documents();
    values.SaveDir =
        settings_.ReadString(QStringLiteral("File"), QStringLiteral("SavePath"), documents);
    values.LoadDir =
        settings_.ReadString(QStringLiteral("File"), QStringLiteral("LoadPath"), documents);
    MonDir = settings_.ReadString(QStringLiteral("Monitor"), QStringLiteral("MonPath"), documents);
    // With no current name, a later Save reports NoFile instead of writing.
    values.SaveName.clear();
    values.LoadName.clear();
}

bool AppSession::WriteRememberedFolders() {
    // The && chain stops at the first failed write, so the later keys are left untouched and the
    // result is false.
    return settings_.WriteString(QStringLiteral("File"), QStringLiteral("SavePath"),
                                 values.SaveDir) &&
           settings_.WriteString(QStringLiteral("File"), QStringLiteral("LoadPath"),
                                 values.LoadDir) &&
           settings_.WriteString(QStringLiteral("Monitor"), QStringLiteral("MonPath"), MonDir);
}

bool AppSession::LoadSelection() {
    // The message list is built only while it is empty, so loading another selection reuses it; a
    // failed build aborts the start.
    if (texts.MessageList().isEmpty() && !BuildMessageList(paths_, texts, dialogs_)) {
        flags_.StartAborted = true;
        return false;
    }
    DefinitionLoader loader(paths_, messenger, DefinitionFilter(texts));
    // Reset first so a failure from an earlier selection does not linger.
    loadDamaged_ = false;
    const bool loaded = loader.LoadDefinitions(table) && loader.LoadCapacityDefaults(table);
    if (!loaded || !InitValues(table, values, messenger)) {
        // A file that was there but could not be converted, or a default
        // that does not resolve, lets the user choose another inverter.
        loadDamaged_ = loader.Damage().has_value() || loaded;
        // If the definitions loaded but InitValues failed, loadDamaged_ is true and the start goes
        // on to another choice. If nothing loaded and the loader found no damage, the start is
        // aborted.
        flags_.StartAborted = !loadDamaged_;
        return false;
    }
    values.BlindMode = false;
    values.BlindCount = 0;
    // Not from a file: Save stays disabled and the title names no file, while the fresh defaults
    // count as saved so no edit question follows.
    Loaded(false);
    return true;
}

bool AppSession::StartFromFile(const QString& path) {
    StartContext context{paths_, settings_, texts, dialogs_, table, values};
    ReadResult read;
    if (!ReadStartFile(path, context, &read)) {
        flags_.StartAborted = true;
        return false;
    }
    values.SaveDir = FileFolders::Documents();
    MonDir = FileFolders::Documents();
    // Read after ReadStartFile, from the selection as it then stands.
    fileIdentity_ = paths_.Identity().TypeForm + paths_.Identity().Capacity;
    // A reading that stopped at an unknown number filled the rest of the
    // table with defaults: the table is not the file, and Save must not
    // write it there.
    const bool stopped = !read.skipped.isEmpty();
    if (stopped)
        values.LoadName.clear();
    Loaded(!stopped, read);
    return true;
}

void AppSession::Loaded(bool fromFile, const ReadResult& read) {
    saveEnabled_ = fromFile;
    titleFile_ = fromFile ? TitleFile::Opened : TitleFile::None;
    // Remembered so Save and Save As can ask before writing an incomplete set.
    incompleteRead_ = read.Incomplete();
    // Kept for the check MayExportFindings makes before an export.
    fileFindings_ = read;
    MarkSaved();
}

bool AppSession::MaySaveIncompleteRead() {
    const auto ask = [this](int message) {
        return messenger.Show(message, MsgIcon::Exclamation, MsgButtons::YesNo) == Answer::Yes;
    };
    // The questions come in order and each only when needed. A No to the first ends the check
    // without asking the second.
    return (!incompleteRead_ || ask(kMsgIncompleteRead)) &&
           (values.CountFailedReads() == 0 || ask(kMsgFailedReads));
}

QString AppSession::Title() const {
    const InverterIdentity& id = paths_.Identity();
    QString title = kProduct + QLatin1Char(' ') + id.Named();
    const QString label = QLatin1Char(' ') + texts.LangMessage(kMsgFileLabel);
    // For an opened file this gives the product, the inverter's name, the label, the file name and
    // the identity in brackets, for example "(QM40-2004)" from type QM40 and capacity -2004.
    if (titleFile_ == TitleFile::Opened)
        title += label + values.LoadName + QStringLiteral(" (") + fileIdentity_ + QLatin1Char(')');
    else if (titleFile_ == TitleFile::SavedAs)
        title += label + values.LoadName; // the current file, never a CSV table
    // Maintenance mode shows more than a user's set: say so where it is seen.
    if (flags_.MainteFlag)
        title += QStringLiteral(" - ") + MaintenanceText();
    return title;
}

QString AppSession::MaintenanceText() const {
    return texts.LangText(QStringLiteral("Maintenance"), QStringLiteral("Title"),
                          QStringLiteral("Maintenance Mode"));
}

bool AppSession::Open(const QString& path) {
    ParameterFile header;
    // Read only for its type form and capacity, which the title shows; its result is not checked.
    LoadParameterFile(path, paths_.FallbackEncoding(), header);
    const ReadResult r = ReadParameterFile(path, table, values, paths_.Identity(),
                                           paths_.FallbackEncoding(), messenger);
    if (r.outcome == ReadOutcome::CannotOpen) {
        dialogs_.ShowMessage(
            Message{kMsgCannotRead, texts.LangMessage(kMsgCannotRead) + QLatin1Char('\n') + path,
                    texts.LangMessage(kMsgCaption), MsgIcon::Stop, MsgButtons::Ok});
        return false;
    }
    // Other outcomes than Taken return false here with no message of their own.
    if (r.outcome != ReadOutcome::Taken)
        return false;
    fileIdentity_ = header.TypeForm + header.Capacity;
    Loaded(true, r);
    return true;
}

void AppSession::ReportWriteFailure(const QString& path, const QString& error) {
    dialogs_.ShowMessage(Message{kMsgCannotWrite,
                                 texts.LangMessage(kMsgCannotWrite) + QLatin1Char('\n') + path +
                                     QLatin1Char('\n') + error,
                                 texts.LangMessage(kMsgCaption), MsgIcon::Stop, MsgButtons::Ok});
}

int AppSession::SaveAsFilterEntry() const {
    // Filter entry 2 for a name ending in .CSV in any case, otherwise entry 1.
    return values.SaveName.toUpper().endsWith(QLatin1String(".CSV")) ? 2 : 1;
}

AppSession::SaveResult AppSession::Save() {
    // Save always targets the current file; the save names are set to it so a following Save As
    // starts there.
    values.SaveDir = values.LoadDir;
    values.SaveName = values.LoadName;
    if (values.LoadName.isEmpty()) {
        messenger.Show(kMsgNoCurrentFile, MsgIcon::None);
        return SaveResult::NoFile;
    }
    // A current file "set.csv" becomes the suggested "set.vdk" and the caller is sent to Save As.
    if (QFileInfo(values.LoadName).suffix().toUpper() != QLatin1String("VDK")) {
        values.SaveName = QFileInfo(values.LoadName).completeBaseName() + QStringLiteral(".vdk");
        return SaveResult::NeedsSaveAs;
    }
    if (!MaySaveIncompleteRead())
        return SaveResult::Declined;
    const QString path = values.LoadDir + QLatin1Char('/') + values.LoadName;
    QString error;
    if (!WriteParameterFile(path, table, values, paths_.Identity(), options_.ChgPara2, &error)) {
        ReportWriteFailure(path, error);
        return SaveResult::Failed;
    }
    // The written file now matches the values, so earlier read findings no longer apply.
    incompleteRead_ = false;
    fileFindings_ = {};
    MarkSaved();
    return SaveResult::Saved;
}

QString AppSession::SaveAsName(const QString& chosen, bool csvFilter) {
    // "plan.Vdk" is kept as chosen; "plan" with the CSV filter becomes "plan.csv"; "plan.txt"
    // becomes "plan.txt.vdk".
    const QString end = chosen.right(4).toUpper();
    if (end == QLatin1String(".VDK") || end == QLatin1String(".CSV"))
        return chosen;
    return chosen + (csvFilter ? QStringLiteral(".csv") : QStringLiteral(".vdk"));
}

AppSession::SaveAsResult AppSession::SaveAs(const QString& chosen, bool csvFilter,
                                            const ParameterTable& view) {
    const QString path = SaveAsName(chosen, csvFilter);
    // The dialog asked about the name it showed; a name we completed is asked about here.
    if (!MayWriteCompletedName(messenger, chosen, path))
        return SaveAsResult::Kept;
    const QFileInfo info(path);
    const bool csv = info.suffix().toUpper() == QLatin1String("CSV");
    // A CSV table is only a view, so it skips the incomplete-read question.
    if (!csv && !MaySaveIncompleteRead())
        return SaveAsResult::Kept;
    QString error;
    const bool written =
        csv ? WriteCsvTable(path, view, DecimalCommaOf(settings_, paths_.Identity().Language),
                            &error)
            : WriteParameterFile(path, table, values, paths_.Identity(), options_.ChgPara2, &error);
    if (!written) {
        ReportWriteFailure(path, error);
        return SaveAsResult::Failed;
    }
    // The next Save As starts from this name; a CSV table leaves the current
    // file and the title as they are.
    values.SaveDir = info.absolutePath();
    values.SaveName = info.fileName();
    if (csv)
        return SaveAsResult::Saved;
    // Only a .vdk save becomes the current file that Save and the title use.
    values.LoadDir = values.SaveDir;
    values.LoadName = values.SaveName;
    saveEnabled_ = true;
    titleFile_ = TitleFile::SavedAs;
    incompleteRead_ = false;
    fileFindings_ = {};
    MarkSaved();
    return SaveAsResult::Saved;
}

bool AppSession::HasUnsavedEdits() const {
    // QList::value gives a default value past the copy's end, so rows added after the last
    // MarkSaved count as edited unless they hold that default.
    for (int i = 0; i < values.Count(); ++i)
        if (values.At(i, UPara::Value) != savedValues_.value(i))
            return true;
    return false;
}

// Must follow every load or write that makes the values match their file, or HasUnsavedEdits
// reports stale edits.
void AppSession::MarkSaved() {
    savedValues_.clear();
    for (int i = 0; i < values.Count(); ++i)
        savedValues_.append(values.At(i, UPara::Value));
}

bool AppSession::MayImportOver(const std::function<bool()>& saveAs) {
    // Unsaved edits take the save-or-discard question. Otherwise, values marked for writing to the
    // inverter need a Yes before an import replaces them.
    if (HasUnsavedEdits())
        return MaySetEditsAside(saveAs);
    return values.CountMarked(UPara::WriteIndex) == 0 ||
           messenger.Show(kMsgImportOverEdits, MsgIcon::Question, MsgButtons::YesNo) == Answer::Yes;
}

QString AppSession::TableName(const QString& untitled, const QString& unsaved) const {
    if (HasUnsavedEdits())
        return unsaved;
    // A table with no unsaved edits is named by its file's full native path, or by the untitled
    // text when there is no current file.
    return values.LoadName.isEmpty()
               ? untitled
               : QDir::toNativeSeparators(QDir(values.LoadDir).filePath(values.LoadName));
}

ExportFindings AppSession::FindingsBeforeExport() const {
    return FindingsOf(fileFindings_, table, values);
}

bool AppSession::MayExportFindings() {
    const ExportFindings findings = FindingsBeforeExport();
    if (!findings.Any())
        return true;
    Message m = texts.MakeMessage(kMsgExportFindings, MsgIcon::Exclamation, MsgButtons::YesNo);
    // The parameters concerned by number, in any language.
    QStringList named;
    // Entries read "ComNo=value"; duplicates read "ComNo (first, second)".
    for (int row : findings.outside)
        named.append(table.At(row, ComNo) + QLatin1Char('=') + values.At(row, UPara::Value));
    for (const ParameterFile::Duplicate& d : findings.duplicates)
        named.append(d.comNo + QStringLiteral(" (%1, %2)").arg(d.first).arg(d.second));
    if (!named.isEmpty())
        m.text += QStringLiteral("\n\n") + named.join(QStringLiteral(", "));
    // The question defaults to No, so exporting despite the findings needs a deliberate Yes.
    m.preferred = Answer::No;
    return dialogs_.ShowMessage(m) == Answer::Yes;
}

bool AppSession::MaySetEditsAside(const std::function<bool()>& saveAs) {
    if (!HasUnsavedEdits())
        return true;
    // No discards the edits; Cancel or any other answer keeps them and stops the caller.
    switch (messenger.Show(kMsgUnsavedEdits, MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case Answer::No:
        return true;
    case Answer::Yes: {
        // Without a current file only Save As can keep the edits, and its callback's result
        // decides.
        if (values.LoadName.isEmpty())
            return saveAs();
        switch (Save()) {
        case SaveResult::Saved:
            return true;
        case SaveResult::Failed:
        case SaveResult::Declined:
            return false;
        // Save gives these results when there is no current file or it is not a .vdk file, so Save
        // As takes over.
        case SaveResult::NoFile:
        case SaveResult::NeedsSaveAs:
            return saveAs();
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace vdk
