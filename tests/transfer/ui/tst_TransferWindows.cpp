// The transfer dialog and the result report window: texts by mode, a run from
// Start to the closed dialog, Save (asked, automatic, as edited), Print to
// PDF, and pictures of each.
#include "../TransferFixture.h"
#include "printing/ui/PrintPreviewWindow.h"
#include "printing/ui/TextReport.h"
#include "settings/IniFile.h"
#include "settings/MessageIds.h"
#include "transfer/ui/ReportWindow.h"
#include "transfer/ui/ReviewWindow.h"
#include "transfer/ui/TransferDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Reads the folder for pictures from VDK_SCREENSHOTS; an empty result means no pictures are
// wanted, which pictures() skips on and reportPrintsToPdf answers by writing its PDF to a
// temporary folder instead.
QString Pictures() {
    return qEnvironmentVariable("VDK_SCREENSHOTS");
}

// Writes DIR/name.png only when a pictures folder is set, so the other tests can call it without
// any guard of their own.
void SavePicture(const QPixmap& picture, const char* name) {
    if (!Pictures().isEmpty())
        picture.save(QStringLiteral("%1/%2.png").arg(Pictures(), QLatin1String(name)));
}

// Collects the texts of the labels that would show with w, checked against w and not the screen,
// in the order findChildren returns them.
QStringList Labels(const QWidget& w) {
    QStringList texts;
    for (const QLabel* label : w.findChildren<QLabel*>())
        if (label->isVisibleTo(&w))
            texts.append(label->text());
    return texts;
}

// The fourth field, when false as in noPrinter, leaves Print disabled; the fifth is the inverter
// text that reportPrintsToPdf expects at the start of the heading's second line.
ReportWindow::Context Context(const DataFixture& f, bool autoSave = false) {
    return {f.tree.Path("app"), f.tree.Path("docs"), autoSave, true, "AB-1K (CPU Ver.1)", {}, {}};
}

} // namespace

class TestTransferWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogRunsTheTransfer();
    void stopEndsTheRun();
    void cancelStartsNothing();
    void reportSaves();
    void reportPrintsToPdf();
    void pictures();
};

void TestTransferWindows::dialogRunsTheTransfer() {
    Run r(Protocol::Inverter, "0000=700\n");
    TransferDialog bar(r.Make(), TransferMode::Export, r.report, r.f.messenger, r.f.texts);
    bar.ShowChangedOnlyNote(true);
    int checks = 0;
    // The hook is replaced before show, so the count of 1 proves show calls it exactly once.
    bar.typeCheck = [&checks] { ++checks; };
    bar.show();
    QCOMPARE(checks, 1);
    QCOMPARE(bar.windowTitle(), "Parameter Export");
    QCOMPARE(Labels(bar), (QStringList{"M63", "M84"}));
    QCOMPARE(bar.Bar()->value(), 0);
    // The click runs the whole transfer before it returns: by the next line the dialog is already
    // hidden, accepted and its bar at 100.
    QTest::mouseClick(bar.StartButton(), Qt::LeftButton);
    QVERIFY(bar.Started());
    QVERIFY(!bar.isVisible());
    QCOMPARE(bar.result(), int(QDialog::Accepted));
    QCOMPARE(bar.Bar()->value(), 100);
    QCOMPARE(r.report.lines.last(), "No Item.");
}

// Stop (or Escape, or the close box) ends a run before its next parameter:
// an export writes no more, an import changes nothing in the table.
void TestTransferWindows::stopEndsTheRun() {
    Run r(Protocol::Inverter, "0000=700\n0001=70\n");
    // With changed-only off, both parameters would be written, so 0001 still holding 70 afterwards
    // proves the stop, not a filter, kept it.
    r.config.options.changedOnly = false;
    r.Value("0000") = "650";
    r.Value("0001") = "80";
    TransferDialog bar(r.Make(), TransferMode::Export, r.report, r.f.messenger, r.f.texts);
    int turns = 0;
    // The pump turns between steps of the run; the checks below show the first turn comes after
    // 0000 is written and before 0001.
    r.pump = FunctionPump([&] {
        if (++turns == 1) {
            QCOMPARE(bar.CancelButton()->text(), "Stop");
            QTest::mouseClick(bar.CancelButton(), Qt::LeftButton);
        }
    });
    bar.show();
    bar.Start();
    QVERIFY(!bar.isVisible());
    QVERIFY(bar.Result().aborted && bar.Result().stopped);
    QCOMPARE(r.line->Ram("0000"), 650); // written before the stop
    QCOMPARE(r.line->Ram("0001"), 70);  // not any more
    // Once the run ends, the button that read Stop during it reads Cancel again.
    QCOMPARE(bar.CancelButton()->text(), "Cancel");

    Run i(Protocol::Inverter, "0000=700\n");
    TransferDialog importing(i.Make(), TransferMode::Import, i.report, i.f.messenger, i.f.texts);
    // reject() from inside the run stands for Escape or the close box, and ends an import the same
    // way Stop does.
    i.pump = FunctionPump([&] { importing.reject(); }); // Escape or the close box
    importing.show();
    importing.Start();
    QVERIFY(importing.Result().stopped);
    // The fixture's 600 stays although the inverter holds 700.
    QCOMPARE(i.Value("0000"), "600"); // the table keeps its values
}

void TestTransferWindows::cancelStartsNothing() {
    Run r;
    TransferDialog bar(r.Make(), TransferMode::Import, r.report, r.f.messenger, r.f.texts);
    bar.show();
    // An import shows one label where the export dialog above shows two.
    QCOMPARE(Labels(bar), QStringList{"M62"});
    // Rejected before Start, so no run happens and the report stays empty.
    bar.reject();
    QVERIFY(!bar.Started());
    QVERIFY(r.report.lines.isEmpty());
}

void TestTransferWindows::reportSaves() {
    DataFixture f;
    // Creates the app folder in the tree; the auto-save block below expects its time-stamped files
    // there.
    f.tree.Write("app/keep", "");
    ResultReport report(ReportKind::Import);
    report.lines = QStringList{"* Communication Error Parameters", "F03: Signed"};
    {
        IniFile settings(f.tree.Path("VDK330Q.ini"));
        ReportWindow::Context context = Context(f);
        // The folders come from a fresh ini file, so the first save has no remembered folder and
        // starts in Documents.
        context.folders = FileFolders(settings);
        ReportWindow form(report, f.texts, f.dialogs, context);
        QCOMPARE(form.windowTitle(), "Import Result");
        QCOMPARE(form.List()->toPlainText(), report.lines.join('\n'));
        form.List()->appendPlainText("checked by hand");
        f.dialogs.files.enqueue(f.tree.Path("out.txt"));
        // The file holds the hand-added line and CRLF endings: Save writes the list as edited, not
        // report.lines.
        QCOMPARE(form.Save(), f.tree.Path("out.txt"));
        QCOMPARE(f.tree.Read("out.txt"),
                 "* Communication Error Parameters\r\nF03: Signed\r\nchecked by hand\r\n");
        // The first save starts in the documents, the next where the last went.
        QCOMPARE(f.dialogs.fileRequests.last().directory, FileFolders::Documents());
        // No file is queued this time, so the dialog returns nothing and Save gives an empty path.
        QCOMPARE(form.Save(), QString()); // cancelled
        QCOMPARE(f.dialogs.fileRequests.last().directory, f.tree.Path());
        // ".txt" is added; a file of that name is replaced only when the user says so.
        f.dialogs.files.enqueue(f.tree.Path("out"));
        f.dialogs.answers.enqueue(Answer::Yes);
        QCOMPARE(form.Save(), f.tree.Path("out.txt"));
        // The same message number follows both the Yes here and the No below, showing the question
        // is asked each time the named file exists.
        QCOMPARE(f.dialogs.Numbers().last(), 17);
        f.dialogs.files.enqueue(f.tree.Path("out"));
        f.dialogs.answers.enqueue(Answer::No);
        form.List()->setPlainText("replaced");
        // After No, Save returns empty and the file keeps its earlier text, not "replaced".
        QCOMPARE(form.Save(), QString());
        QCOMPARE(f.dialogs.Numbers().last(), 17);
        QVERIFY(f.tree.Read("out.txt").startsWith("* Communication"));
        f.dialogs.files.enqueue(f.tree.Path("fresh"));
        // Counted before the save so an unchanged count proves no question was asked for a new
        // name.
        const int questions = f.dialogs.messages.size();
        QCOMPARE(form.Save(), f.tree.Path("fresh.txt"));
        QCOMPARE(f.dialogs.messages.size(), questions); // nothing to replace: no question
    }
    {
        // With the option on, a time-stamped file, never replacing another.
        ReportWindow form(report, f.texts, f.dialogs, Context(f, true));
        // With auto-save on, neither save opens a file request; two saves give two distinct files
        // under app/, both on disk.
        const int asked = f.dialogs.fileRequests.size();
        const QString first = form.Save();
        const QString second = form.Save();
        QCOMPARE(f.dialogs.fileRequests.size(), asked);
        QVERIFY(first.startsWith(f.tree.Path("app/")));
        QVERIFY(first != second);
        QVERIFY(QFile::exists(first) && QFile::exists(second));
    }
    {
        // Inverter information always asks.
        ResultReport info(ReportKind::Information);
        // Even with auto-save on, this kind still opens a file request.
        ReportWindow form(info, f.texts, f.dialogs, Context(f, true));
        QCOMPARE(form.windowTitle(),
                 "Inverter Infomation"); // the built-in text; the language file mends it
        const int asked = f.dialogs.fileRequests.size();
        form.Save();
        QCOMPARE(f.dialogs.fileRequests.size(), asked + 1);
    }
    ReportWindow noPrinter(report, f.texts, f.dialogs,
                           {QString(), QString(), false, false, {}, {}, {}});
    QVERIFY(!noPrinter.PrintButton()->isEnabled());
}

// Printed through the one preview, as every report is: the heading, the
// lines in their columns, and pages enough for them; a PDF file named
// without its suffix gets it. Kept beside the pictures when they are asked for.
void TestTransferWindows::reportPrintsToPdf() {
    DataFixture f;
    ResultReport report(ReportKind::Comparison);
    report.lines =
        QStringList{"* Different Value Parameters", "        Inverter     VDK330Q  Title",
                    " F00:       65.5 ,      60.0  (Maxfreq)"};
    // 150 more lines, 153 in all, so the report needs more than one page.
    for (int i = 0; i < 150; ++i)
        report.lines.append(QStringLiteral(" F%1:         %2").arg(i).arg(i * 10));
    ReportWindow form(report, f.texts, f.dialogs, Context(f));
    QTemporaryDir temp;
    const QString pdf =
        QDir(Pictures().isEmpty() ? temp.path() : Pictures()).filePath("comparison-report.pdf");
    QFile::remove(pdf);
    // The queued name lacks ".pdf"; the check below reads the suffixed name, proving the suffix is
    // added.
    f.dialogs.files.enqueue(pdf.chopped(4));
    // The heading says which inverter, which operation, and when.
    const QStringList heading = form.PrintHeading();
    QCOMPARE(heading.size(), 2);
    QCOMPARE(heading[0], QStringLiteral("VDK330Q"));
    QVERIFY2(heading[1].startsWith("AB-1K (CPU Ver.1)    Comparison Result    "),
             qPrintable(heading[1]));
    // Only the two-digit year is checked, as the rest of the time stamp moves.
    QVERIFY(heading[1].contains(QString::number(QDate::currentDate().year() % 100)));
    // Each line on one page, in order.
    const TextReport pages(heading, report.lines, PageSetup());
    QVERIFY(pages.PageCount() > 1);
    int next = 0;
    for (int page = 0; page < pages.PageCount(); ++page) {
        const auto [first, count] = pages.LinesOn(page);
        QCOMPARE(first, next);
        QVERIFY(count > 0);
        next += count;
    }
    QCOMPARE(next, int(report.lines.size()));
    int shown = 0;
    // Print opens a modal preview and blocks; a zero timer runs inside that preview's event loop,
    // waits for its pages, prints, then rejects so Print can return.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<PrintPreviewWindow*>(QApplication::activeModalWidget());
        QVERIFY(preview);
        QTRY_VERIFY(preview->Preview()->pageCount() > 0);
        shown = preview->Preview()->pageCount();
        preview->PrintButton()->click();
        preview->reject();
    });
    form.Print();
    // The preview shows as many pages as the TextReport built here with a default PageSetup.
    QCOMPARE(shown, pages.PageCount());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes.
    QVERIFY(file.read(5) == "%PDF-");
    // Without pdftotext the test ends here and passes on the checks above.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return;
    QProcess text;
    // -layout keeps the columns; the run may take up to 30 seconds.
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Comparison Result") &&
                 printed.contains("Different Value Parameters") && printed.contains("F149:"),
             qPrintable(printed));
}

void TestTransferWindows::pictures() {
    if (Pictures().isEmpty())
        QSKIP("set VDK_SCREENSHOTS=DIR to save pictures of the windows");
    // Only runs when a pictures folder is set; each window is shown, events processed, then
    // grabbed.
    Run r(Protocol::Inverter, "0000=655\n0003=-1\n", {"0004"});
    r.f.texts.SetLangFile(QStringLiteral(VDK_SHARE_DIR "/lng/English.ini"), "Windows-1252");
    r.f.texts.LoadMessageList();
    // With the error prompt on, the failing parameter asks a question; the queued Ignore lets the
    // run go on, and the pump grabs the dialog mid-run on its fourth turn.
    r.config.options.errorPrompt = true;
    TransferDialog bar(r.Make(), TransferMode::Import, r.report, r.f.messenger, r.f.texts);
    int step = 0;
    r.pump = FunctionPump([&] {
        if (++step == 4)
            SavePicture(bar.grab(), "transfer-running");
    });
    r.f.dialogs.answers.enqueue(Answer::Ignore);
    bar.show();
    QApplication::processEvents();
    SavePicture(bar.grab(), "transfer-ready");
    bar.Start();
    // ScriptedDialogs only records the question, so its caption and text are rebuilt as a real
    // QMessageBox to take its picture.
    const Message& m = r.f.dialogs.messages.first();
    QMessageBox prompt(QMessageBox::Warning, m.caption, m.text,
                       QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    prompt.show();
    QApplication::processEvents();
    SavePicture(prompt.grab(), "transfer-failure-prompt");

    const auto report = [&](TransferMode mode, ReportKind kind, const char* name) {
        ResultReport result(kind);
        // Prompts are turned off so these runs never wait on a question; the transfer runs
        // directly, without the dialog.
        r.config.options.errorPrompt = false;
        r.Make().Run(mode, result);
        ReportWindow form(result, r.f.texts, r.f.dialogs, Context(r.f));
        form.show();
        QApplication::processEvents();
        SavePicture(form.grab(), name);
    };
    report(TransferMode::Import, ReportKind::Import, "report-import");
    // Changed table values, and changed-only off for the export, give each report something to
    // list.
    r.Value("0001") = "70000";
    r.config.options.changedOnly = false;
    report(TransferMode::Export, ReportKind::Export, "report-export");
    r.Value("0000") = "600";
    r.Value("0003") = "5";
    report(TransferMode::Compare, ReportKind::Comparison, "report-comparison");

    // A review with a parameter that could not be read, and a line that fell
    // silent, in both languages.
    r.f.values.SetUnread(r.Row("0004"), false);
    for (const char* language : {"English", "Japanese"}) {
        r.f.texts.SetLangFile(QStringLiteral(VDK_SHARE_DIR "/lng/%1.ini").arg(language),
                              language == QLatin1String("Japanese") ? "Shift_JIS" : "Windows-1252");
        r.f.texts.LoadMessageList();
        // The first three letters of the language tell the two pictures apart.
        const QString tag = QString::fromLatin1(language).left(3);
        TransferRun& run = r.Make();
        run.guard.review = true;
        run.guard.choose = [&](ExportReview& review) {
            ReviewWindow window({review, r.f.table, r.f.values, "", false, false, false},
                                r.f.texts);
            window.show();
            QApplication::processEvents();
            window.grab().save(QStringLiteral("%1/review-not-read-%2.png").arg(Pictures(), tag));
            return false;
        };
        run.Run(TransferMode::Export, r.report);
        // The silent-line message is built from the loaded message list, its placeholder filled
        // with 5, and its two buttons relabelled from the language file with English defaults.
        Message m =
            r.f.texts.MakeMessage(kMsgSilentLine, MsgIcon::Exclamation, MsgButtons::StopGoOn);
        QMessageBox silent(QMessageBox::Warning, m.caption, m.text.arg(5),
                           QMessageBox::Abort | QMessageBox::Ignore);
        silent.button(QMessageBox::Abort)
            ->setText(r.f.texts.LangText("Working", "Button3", "Stop"));
        silent.button(QMessageBox::Ignore)
            ->setText(r.f.texts.LangText("Working", "Button4", "Go on"));
        silent.show();
        QApplication::processEvents();
        silent.grab().save(QStringLiteral("%1/silent-line-%2.png").arg(Pictures(), tag));
    }
}

QTEST_MAIN(TestTransferWindows)
#include "tst_TransferWindows.moc"
