/*
 * A preview dialog over a PrintableReport. QPrintPreviewWidget asks for its pages through
 * paintRequested, which Paint answers by rendering the whole report to the given printer at that
 * printer's resolution; the scale box, the back and next buttons and the page label steer and
 * describe the widget's current page. Print opens QPrintDialog on the same QPrinter the preview
 * uses, or, with no printer installed, saves the report as a PDF file and remembers its folder.
 */
#include "printing/ui/PrintPreviewWindow.h"

#include "printing/ui/PrintableReport.h"
#include "settings/LanguageTexts.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vdk {

namespace {
// The language-text section of this window's texts.
const QString kSection = QStringLiteral("Print");
} // namespace

PrintPreviewWindow::PrintPreviewWindow(const PrintableReport& report, Messenger& messenger,
                                       FileFolders folders, QWidget* parent)
    : QDialog(parent), report_(report), messenger_(messenger), folders_(folders),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setWindowTitle(Text("Form", "Preview and Print"));
    // The report's layout is set before the preview exists, so preview pages show its paper,
    // orientation and margins.
    printer_->setPageLayout(report.Layout());
    printer_->setDocName(Text("Title", "VDK330Q"));
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { Paint(printer); });
    // Any relayout of the preview refreshes the page label.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] { ShowPage(); });

    scale_ = new QComboBox;
    scale_->setEditable(true);
    scale_->addItems({QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"),
                      QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200")});
    // Three digits hold the largest scale, 999.
    scale_->lineEdit()->setMaxLength(3);
    scale_->setCurrentText(QStringLiteral("100"));
    // The preview follows a scale of 2 to 999 %; one that is not a number
    // keeps the last, one out of range takes the nearest when it is left.
    connect(scale_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const int percent = text.toInt(&ok);
        // Applied while typing: 5 on the way to 50 shows 5 % at once, while 1 is ignored until
        // another digit makes it a valid scale.
        if (ok && percent >= 2 && percent <= 999) {
            // A new scale lays the pages out again; the page shown stays.
            const int page = preview_->currentPage();
            preview_->setZoomFactor(percent / 100.0);
            preview_->setCurrentPage(page);
            ShowPage();
        }
    });
    connect(scale_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int percent = scale_->currentText().toInt(&ok);
        // Text that is not a number is left alone; 1 becomes 2 with a message, and setting the
        // text applies 2 % through the handler above.
        if (ok && (percent < 2 || percent > 999)) {
            scale_->setCurrentText(QString::number(percent < 2 ? 2 : 999));
            messenger_.Show(kMsgClamped, MsgIcon::Stop);
        }
    });
    page_ = new QLabel;
    page_->setObjectName(QStringLiteral("page"));
    auto* back = new QPushButton(QStringLiteral("<"));
    auto* next = new QPushButton(QStringLiteral(">"));
    for (QPushButton* b : {back, next})
        b->setFixedWidth(32);
    connect(back, &QPushButton::clicked, this, [this] {
        preview_->setCurrentPage(preview_->currentPage() - 1);
        ShowPage();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        preview_->setCurrentPage(preview_->currentPage() + 1);
        ShowPage();
    });
    print_ = new QPushButton(Text("Button1", "Print"));
    auto* cancel = new QPushButton(Text("Button2", "Cancel"));
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(Text("Label1", "Scale")));
    bar->addWidget(scale_);
    bar->addWidget(new QLabel(QStringLiteral("(%)")));
    bar->addSpacing(16);
    bar->addWidget(back);
    bar->addWidget(page_);
    bar->addWidget(next);
    bar->addStretch(1);
    bar->addWidget(print_);
    bar->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview_, 1);
    layout->addLayout(bar);
    // As tall as the page allows, never taller than the screen.
    const QRect screen = this->screen()->availableGeometry();
    // 760 by 820 pixels, but never past the available screen less 40 wide and 100 high.
    resize(std::min(760, screen.width() - 40), std::min(820, screen.height() - 100));
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

QString PrintPreviewWindow::Text(const char* key, const char* def) const {
    return messenger_.Texts().LangText(kSection, QLatin1String(key), QString::fromUtf8(def));
}

void PrintPreviewWindow::Paint(QPrinter* printer) {
    // The report is painted at the printer's own resolution so its points scale to that device's
    // dots.
    report_.PrintTo(*printer, printer->resolution());
}

void PrintPreviewWindow::ShowPage() {
    // QPrintPreviewWidget counts pages from 1, so the first page reads "Page 1 of 3".
    page_->setText(Text("PageOf", "Page %1 of %2")
                       .arg(preview_->currentPage())
                       .arg(preview_->pageCount()));
}

// To the printer the user chooses; with none installed, to a PDF file.
void PrintPreviewWindow::Print() {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        const auto choice = messenger_.Dialogs().SaveFileName(
            FileRequest{folders_.Of(FileKind::Pdf), QStringLiteral("PDF (*.pdf)|*.pdf"), 1,
                        QStringLiteral("pdf"), QString()});
        // A cancelled or empty choice prints nothing.
        if (!choice || choice->path.isEmpty())
            return;
        QString path = choice->path;
        // Case-insensitive, so a name already ending in ".PDF" gets no second extension.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        QString error;
        // The wait cursor is restored before any message box appears.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool written = report_.WritePdf(path, &error);
        QApplication::restoreOverrideCursor();
        // The folder is remembered only after a successful write; a failure shows the path and the
        // error text.
        if (written)
            folders_.Remember(FileKind::Pdf, path);
        else
            messenger_.ShowText(kMsgDataError, path + QLatin1Char('\n') + error, MsgIcon::Stop);
        return;
    }
    // The dialog edits printer_ itself, so printer choices and settings made there carry into the
    // painting below.
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Print stays greyed while the pages are painted.
    print_->setEnabled(false);
    Paint(printer_.get());
    print_->setEnabled(true);
}

} // namespace vdk
