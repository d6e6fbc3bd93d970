/*
 * Shows a ResultReport's lines as editable text in a fixed-width font. The caption comes from the
 * report's kind, and made_ keeps the time the window was built. Save and Print both read the text
 * back through Lines(), so the user's edits are what gets written or printed. Save either writes
 * under an automatic name or asks for a file through the save dialog. Print builds a TextReport
 * from the heading and the lines and opens the preview.
 */
#include "transfer/ui/ReportWindow.h"

#include "base/UserDialogs.h"
#include "base/ui/ScreenPlacement.h"
#include "printing/ui/PrintPreviewWindow.h"
#include "printing/ui/TextReport.h"
#include "settings/FileWriter.h"
#include "settings/LanguageTexts.h"
#include "settings/Messenger.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vdk {

namespace {

// Language-file section for this window's texts.
const QString kSection = QStringLiteral("WorkingRep");

// The window's caption: its key in the language file and its default.
std::pair<const char*, const char*> Caption(ReportKind kind) {
    // Any value outside the listed kinds falls back to the import caption.
    switch (kind) {
    case ReportKind::Import:
        return {"FormIm", "Import Result"};
    case ReportKind::Export:
        return {"FormEx", "Export Result"};
    case ReportKind::Comparison:
        return {"FormComp", "Comparison Result"};
    case ReportKind::Information:
        return {"FormInfo", "Inverter Infomation"};
    case ReportKind::Trip:
        return {"FormTrip", "Trip Information"};
    }
    return {"FormIm", "Import Result"};
}

} // namespace

ReportWindow::ReportWindow(const ResultReport& report, const LanguageTexts& texts,
                           UserDialogs& dialogs, Context context, QWidget* parent)
    : QDialog(parent), kind_(report.kind), texts_(texts), dialogs_(dialogs),
      context_(std::move(context)) {
    const auto [key, def] = Caption(kind_);
    // Looks up a text in this window's section, falling back to its default.
    const auto text = [&texts](const char* k, const char* d) {
        return texts.LangText(kSection, QLatin1String(k), QLatin1String(d));
    };
    setWindowTitle(text(key, def));
    title_ = text("Title", "VDK330Q");
    list_ = new QPlainTextEdit(this);
    list_->setLineWrapMode(QPlainTextEdit::NoWrap);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Joined with newlines here and split on them again in Lines(), so the lines come back one for
    // one.
    list_->setPlainText(report.lines.join(QLatin1Char('\n')));
    // Opens the window at the report's first line.
    list_->moveCursor(QTextCursor::Start);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(
        texts.LangText(QStringLiteral("Main"), QStringLiteral("Menu24"), QStringLiteral("Copy")),
        list_, &QPlainTextEdit::copy);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(list_, &QPlainTextEdit::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(list_->mapToGlobal(at)); });

    print_ = new QPushButton(text("Button1", "Print"), this);
    save_ = new QPushButton(text("Button2", "Save"), this);
    print_->setEnabled(context_.printEnabled);
    connect(print_, &QPushButton::clicked, this, &ReportWindow::Print);
    connect(save_, &QPushButton::clicked, this, &ReportWindow::Save);
    auto* close = new QPushButton(text("Button3", "Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(save_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(560, 380);
    // Below the opening window, across the middle of the table under it,
    // not over the table's corner.
    if (parent) {
        const QRect opener = parent->window()->frameGeometry();
        // Centred across the opener: with the opener's centre at x = 500 and this width at 560,
        // the left edge is at 220, and the top is 60 pixels below the opener's bottom.
        PlaceOnScreen(this, QPoint(opener.center().x() - width() / 2, opener.bottom() + 60));
    }
    list_->setFocus();
}

QStringList ReportWindow::Lines() const {
    // Empty text still gives one empty line.
    return list_->toPlainText().split(QLatin1Char('\n'));
}

void ReportWindow::ReportFailure(const QString& path, const QString& error) {
    // The path and the error are separated by a blank line.
    dialogs_.ShowMessage(Message{0, QStringLiteral("%1\n\n%2").arg(path, error), windowTitle(),
                                 MsgIcon::Stop, MsgButtons::Ok});
}

QString ReportWindow::Save() {
    QString error;
    // Automatic saving never applies to inverter information. On failure it names the application
    // folder and returns an empty path.
    if (context_.autoSave && kind_ != ReportKind::Information) {
        const auto path = AutoSaveReport(Lines(), context_.appDir, context_.documentsDir,
                                         QDateTime::currentDateTime(), &error);
        if (!path)
            ReportFailure(QFileInfo(context_.appDir).absoluteFilePath(), error);
        return path.value_or(QString());
    }
    const bool information = kind_ == ReportKind::Information;
    // Inverter information and communication results use different filters.
    const char* filterKey = information ? "SaveFile2" : "SaveFile1";
    const char* filter = information ? "VDK330Q Inverter Infomation (*.txt)|*.txt"
                                     : "VDK330Q Communication Result (*.txt)|*.txt";
    const auto choice = dialogs_.SaveFileName(
        FileRequest{context_.folders.Of(FileKind::Report),
                    texts_.LangText(kSection, QLatin1String(filterKey), QLatin1String(filter)), 1,
                    QStringLiteral("txt"), QString()});
    // A cancelled or empty choice writes nothing.
    if (!choice || choice->path.isEmpty())
        return QString();
    // A name without an extension gets ".txt", asked about when it exists.
    const QString path = QFileInfo(choice->path).suffix().isEmpty()
                             ? choice->path + QStringLiteral(".txt")
                             : choice->path;
    Messenger messenger(texts_, dialogs_);
    // Given both the typed name and the completed one; false writes nothing.
    if (!MayWriteCompletedName(messenger, choice->path, path))
        return QString();
    // The wait cursor is restored before any failure message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = ResultReport::Save(path, Lines(), &error);
    QApplication::restoreOverrideCursor();
    if (!saved) {
        ReportFailure(path, error);
        return QString();
    }
    // The folder is remembered only after the file was written.
    context_.folders.Remember(FileKind::Report, path);
    return path;
}

// The report's pages in the preview, printed or written to a PDF file from
// there as every report is.
void ReportWindow::Print() {
    // Uses the current text, the heading and the page setup.
    const TextReport report(PrintHeading(), Lines(), context_.page);
    Messenger messenger(texts_, dialogs_);
    PrintPreviewWindow preview(report, messenger, context_.folders, this);
    preview.exec();
}

QStringList ReportWindow::PrintHeading() const {
    // made_ dates from when the window opened, not from when it is printed.
    QStringList about{windowTitle(), QLocale().toString(made_, QLocale::ShortFormat)};
    if (!context_.inverter.isEmpty())
        about.prepend(context_.inverter);
    // Two heading lines: the title, then the inverter, operation and time.
    return {title_, about.join(QStringLiteral("    "))};
}

} // namespace vdk
