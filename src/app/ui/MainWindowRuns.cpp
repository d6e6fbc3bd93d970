/*
 * Each run builds a TransferSession, shows it in a modal TransferDialog and then reports through
 * ShowReport. Transfer checks the command and the session before handing the table's own values to
 * RunTransfer. For exports, GuardExport adds a review window and a snapshot to the config.
 * RestoreSnapshot loads a saved snapshot and sends it through the same reviewed export.
 * CompareWithFile and InverterInformation each build a ResultReport and show it in the same modal
 * report window.
 */
#include "app/AppSession.h"
#include "app/ui/MainWindow.h"
#include "base/EventPump.h"
#include "base/ProgramFlags.h"
#include "comm/CommLink.h"
#include "data/Catalogue.h"
#include "data/UPara.h"
#include "editor/ui/ParameterWindow.h"
#include "monitor/InverterInfo.h"
#include "options/EnvironmentOptions.h"
#include "settings/AppPaths.h"
#include "settings/FileFolders.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"
#include "table/ParameterTable.h"
#include "transfer/FileComparison.h"
#include "transfer/ResultReport.h"
#include "transfer/Snapshots.h"
#include "transfer/TransferSession.h"
#include "transfer/ui/ReportWindow.h"
#include "transfer/ui/ReviewWindow.h"
#include "transfer/ui/SnapshotListDialog.h"
#include "transfer/ui/TransferDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPrinterInfo>
#include <QTableView>

// The main window's runs on the line and their reports: the whole-set
// transfers with the export's review and snapshot, the restore of a
// snapshot, the comparison with a file, and the information report.

namespace vdk {

namespace {

// Where the result report window saves, whether it may print (with "Check
// Printer Connection" only when a printer exists), and on which page.
ReportWindow::Context ReportContextOf(const MainWindow::Parts& p, const PageSetup& page,
                                      bool autoSave) {
    // With CheckPrt off, printing is allowed whatever is installed. With it on, printing needs at
    // least one listed printer: no printer names gives false.
    const bool printers = !QPrinterInfo::availablePrinterNames().isEmpty();
    return {p.paths.AppDir,
            FileFolders::Documents(),
            autoSave,
            !p.options.CheckPrt || printers,
            p.paths.Identity().Named(),
            page,
            FileFolders(p.settings)};
}

} // namespace

// The disabled-action check also covers callers that do not go through the menu.
void MainWindow::Transfer(Command command, TransferMode mode) {
    if (!actions_[command]->isEnabled())
        return;
    // An import may overwrite unsaved work, so the session gets SaveAsDialog as its way to save
    // first. A false answer abandons the run.
    if (mode == TransferMode::Import &&
        !p_.session.MayImportOver([this] { return SaveAsDialog(); }))
        return;
    if (mode == TransferMode::Export && !p_.session.MayExportFindings())
        return;
    RunTransfer(mode, p_.session.values);
}

// The session chooses which wording applies. Each wording has a built-in default for when the
// language text lacks the key.
QString MainWindow::TableName() const {
    const LanguageTexts& texts = p_.session.texts;
    return p_.session.TableName(texts.LangText(QStringLiteral("Review"), QStringLiteral("Untitled"),
                                               QStringLiteral("the table")),
                                texts.LangText(QStringLiteral("Review"), QStringLiteral("Unsaved"),
                                               QStringLiteral("the table (not saved)")));
}

void MainWindow::RunTransfer(TransferMode mode, UPara& values, const QString& restoring) {
    // The table's main-menu commands must wait while the modal windows below are open.
    OtherWindowActivated();
    // An export without write permission stops before any setup or dialog.
    if (mode == TransferMode::Export && !p_.link.MayWrite())
        return;
    TransferSetup setup = TransferSetup::From(p_.options, p_.flags.MainteFlag);
    // A restore always goes through the review and sends every row, so the whole snapshot goes
    // back, not only rows that differ.
    if (!restoring.isEmpty()) {
        setup.review = true;
        setup.run.changedOnly = false;
    }
    AppSession& s = p_.session;
    // The review opens over the transfer dialog, made below.
    QWidget* over = nullptr;
    TransferSession::Config config;
    config.mode = mode;
    config.setup = setup;
    config.typeForm = p_.paths.Identity().TypeForm;
    config.decimalComma = table_->decimalComma;
    if (mode == TransferMode::Export)
        GuardExport(config, values, restoring.isEmpty() ? TableName() : restoring,
                    !restoring.isEmpty(), over);
    TransferSession transfer(s.table, values, p_.link, s.messenger, p_.pump, config);
    // A failed Prepare ends the run before any dialog is shown.
    if (!transfer.Prepare())
        return;
    ResultReport& report = transfer.Report();
    TransferDialog bar(transfer.Run(), mode, report, s.messenger, s.texts, this);
    over = &bar;
    // The note follows the session's own setup, which applies only to exports.
    bar.ShowChangedOnlyNote(mode == TransferMode::Export && transfer.Setup().run.changedOnly);
    if (!restoring.isEmpty())
        bar.SetReadyText(s.texts
                             .LangText(QStringLiteral("Review"), QStringLiteral("RestoreReady"),
                                       QStringLiteral("Press Start to put %1 back into the "
                                                      "inverter."))
                             .arg(restoring));
    transfer.AskThroughMessenger(
        s.texts.LangText(QStringLiteral("Working"), QStringLiteral("Button3"),
                         QStringLiteral("Stop")),
        s.texts.LangText(QStringLiteral("Working"), QStringLiteral("Button4"),
                         QStringLiteral("Go on")));
    // Without checkType, typeCheck stays unset and the dialog gets no type-check step.
    if (setup.checkType)
        bar.typeCheck = [this] {
            p_.link.InverterTypeCheck(Catalogue(p_.paths), p_.paths.Identity());
        };
    bar.exec();
    // Closing the dialog without starting skips everything below, including the title update.
    if (!bar.Started())
        return;
    transfer.Finish(bar.Result());
    // An aborted import does not count as imported.
    if (mode == TransferMode::Import && !bar.Result().aborted)
        s.Imported();
    // A failed snapshot stops the export, so the message adds the snapshot error under the fixed
    // text.
    if (const QString& error = bar.Result().snapshotError; !error.isEmpty())
        s.messenger.ShowText(
            kMsgCannotWrite,
            s.texts.LangText(QStringLiteral("Review"), QStringLiteral("SnapshotFailed"),
                             QStringLiteral("The snapshot of the inverter's values "
                                            "could not be saved, so nothing was "
                                            "written.")) +
                QStringLiteral("\n\n") + error,
            MsgIcon::Stop);
    // A failed auto-save is reported but does not stop the report or the refresh below.
    if (transfer.AutoSaveDue()) {
        QString error;
        if (!AutoSaveReport(report.lines, p_.paths.AppDir, FileFolders::Documents(),
                            QDateTime::currentDateTime(), &error))
            s.messenger.Dialogs().ShowMessage(
                Message{0, error, windowTitle(), MsgIcon::Stop, MsgButtons::Ok});
    }
    // The report window's autoSave flag comes from the local setup, after any restore changes.
    if (transfer.ShowsReport())
        ShowReport(report, setup.run.autoSave);
    // A restore leaves the table's values untouched, so a repaint is enough. Other runs rebuild
    // the table unless the session asks only for a repaint.
    if (transfer.RefreshAfter() == TransferSession::Refresh::Repaint || !restoring.isEmpty())
        tableWindow_->Grid()->viewport()->update();
    else
        tableWindow_->ResetTable();
    UpdateTitle();
}

void MainWindow::GuardExport(TransferSession::Config& config, const UPara& values,
                             const QString& exported, bool restoring, QWidget*& over) {
    AppSession& s = p_.session;
    // The callback holds references to RunTransfer's values and its `over` pointer, so the config
    // must not outlive that call. The review passes only when the window is accepted.
    config.review = [this, &values, &over, restoring](ExportReview& review) {
        AppSession& s = p_.session;
        ReviewWindow window({review, s.table, values, ReportTexts::From(s.texts).maintenance,
                             p_.flags.MainteFlag, table_->decimalComma, restoring},
                            s.texts, over);
        return window.exec() == QDialog::Accepted;
    };
    // The snapshot folder comes from AppDir. The comment names what is being exported, for example
    // "Before the export of the table (not saved)".
    config.snapshot =
        ExportSnapshot{SnapshotFolder(p_.paths.AppDir),
                       p_.paths.Identity(),
                       s.texts
                           .LangText(QStringLiteral("Review"), QStringLiteral("SnapshotComment"),
                                     QStringLiteral("Before the export of %1"))
                           .arg(exported),
                       {}};
}

// The chosen snapshot goes back through the reviewed export; the table's own
// values are not touched.
void MainWindow::RestoreSnapshot() {
    OtherWindowActivated();
    AppSession& s = p_.session;
    // This opens the same folder that GuardExport's snapshots are written to.
    const SnapshotStore store(SnapshotFolder(p_.paths.AppDir));
    const InverterIdentity& id = p_.paths.Identity();
    SnapshotListDialog list(store.List(&id), store.Folder(), s.texts, this);
    // A cancelled list and a list with no choice both leave `chosen` null.
    const SnapshotInfo* chosen = list.exec() == QDialog::Accepted ? list.Chosen() : nullptr;
    if (!chosen)
        return;
    QString error;
    // On failure `snapshot` is empty and `error` holds the reason used in the message below.
    auto snapshot = LoadSnapshot(chosen->path, s.table, s.values, id, s.messenger, &error);
    if (!snapshot) {
        s.messenger.ShowText(kMsgCannotRead,
                             s.messenger.Text(kMsgCannotRead) + QStringLiteral("\n") +
                                 QDir::toNativeSeparators(chosen->path) + QStringLiteral("\n") +
                                 error,
                             MsgIcon::Exclamation);
        return;
    }
    // The snapshot's values, not the session's, go to the export. The name built here also
    // switches on RunTransfer's restore handling.
    RunTransfer(TransferMode::Export, *snapshot,
                s.texts
                    .LangText(QStringLiteral("Review"), QStringLiteral("SnapshotName"),
                              QStringLiteral("the snapshot of %1"))
                    .arg(SnapshotTimeText(chosen->time)));
}

void MainWindow::CompareWithFile(bool defaults) {
    OtherWindowActivated();
    AppSession& s = p_.session;
    // This looks up texts in the Review section and falls back to the given Latin-1 default.
    const auto text = [&s](const char* key, const char* def) {
        return s.texts.LangText(QStringLiteral("Review"), QLatin1String(key),
                                QString::fromLatin1(def));
    };
    const InverterIdentity& id = p_.paths.Identity();
    const ReportTexts texts = ReportTexts::From(s.texts);
    ComparedSide other;
    if (defaults) {
        other = ComparedSide::OfDefaults(s.table, text("Shipment", "Shipment"),
                                         text("ShipmentName", "the shipment values"));
    } else {
        // The dialog starts in the values' load directory with filter index 1 and "vdk" as the
        // default extension. Cancelling, or an empty path, returns with no message.
        const auto choice = s.messenger.Dialogs().OpenFileName(
            FileRequest{s.values.LoadDir,
                        text("CompareFile", "VDK330Q Parameter Datas (*.vdk)|*.vdk|All Files "
                                            "(*.*)|*.*"),
                        1, QStringLiteral("vdk"), QString()});
        if (!choice || choice->path.isEmpty())
            return;
        // The native form is used only for display; reading uses the path as the dialog returned
        // it.
        const QString path = QDir::toNativeSeparators(choice->path);
        const ComparedFile read =
            ReadComparedFile(choice->path, s.table, id.TypeForm, p_.paths.FallbackEncoding(),
                             text("File", "File"), path);
        // Each file problem maps to its own message id. The reason text can cite the damaged line.
        if (read.problem != FileProblem::None) {
            const int message = ReasonMessage(read.problem);
            s.messenger.ShowText(
                message,
                FileProblemReason(read.problem, read.file.damagedLine, s.messenger.Text(message)) +
                    QStringLiteral("\n") + path,
                MsgIcon::Exclamation);
            return;
        }
        // A file with no problem but no side belongs to another type form. The message shows the
        // file's identity beside its path.
        if (!read.side) {
            s.messenger.ShowText(kMsgOtherTypeForm,
                                 s.messenger.Text(kMsgOtherTypeForm) + QStringLiteral("\n") +
                                     read.file.Identity() + QLatin1Char(' ') + path,
                                 MsgIcon::Exclamation);
            return;
        }
        other = *read.side;
    }
    // The table is always the first side; the other side is the file or the shipment values.
    const FileComparison compared =
        CompareSides(s.table, ComparedSide::OfTable(s.table, s.values, texts.table, TableName()),
                     other, texts, table_->decimalComma, p_.flags.MainteFlag);
    // A comparison report is never auto-saved.
    ResultReport report(ReportKind::Comparison);
    report.lines = compared.lines;
    ShowReport(report, false);
}

void MainWindow::ShowReport(const ResultReport& report, bool autoSave) {
    AppSession& s = p_.session;
    ReportWindow form(report, s.texts, s.messenger.Dialogs(), ReportContextOf(p_, page_, autoSave),
                      this);
    // The report is modal, so the table's commands are held back before exec.
    OtherWindowActivated();
    form.exec();
}

// Read with the wait cursor and shown in the result report window.
void MainWindow::InverterInformation(bool tripData) {
    // A trip report bypasses the enabled check, so it can run even when the menu command is off.
    if (!tripData && !actions_[Command::InverterInfo]->isEnabled())
        return;
    OtherWindowActivated();
    AppSession& s = p_.session;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto info = InformationReport(p_.link, s.table, s.values, p_.paths, s.texts,
                                        table_->decimalComma, tripData);
    // The cursor is restored before any message, so a failed read does not leave the wait cursor
    // on.
    QApplication::restoreOverrideCursor();
    if (!info) {
        s.messenger.Show(kMsgNoFunctionData, MsgIcon::Exclamation);
        return;
    }
    // The report kind decides the trip or information title.
    ResultReport report(tripData ? ReportKind::Trip : ReportKind::Information);
    report.lines = info->lines;
    ShowReport(report, false);
}

} // namespace vdk
