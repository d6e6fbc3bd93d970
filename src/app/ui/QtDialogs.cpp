/*
 * Puts the UserDialogs questions on Qt's message box, file dialog and colour dialog, and maps the
 * app's icon, button and answer enums to Qt's standard ones and back. Each blocking call first
 * builds an Owner, which picks the window the dialog opens over and stores it in lastOwner_ so the
 * next dialog can fall back to it. When the Owner is destroyed after the dialog closes, it
 * reactivates that window and gives focus back. The blocking AskFile and the non-blocking
 * SaveFileNameLater share Prepare and ChoiceOf, so the 1-based filter index maps the same way on
 * the way in and on the way out.
 */
#include "app/ui/QtDialogs.h"

#include "base/ui/SettingsColour.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>

namespace vdk {

namespace {

// None, and any value not listed, falls through to NoIcon after the switch.
QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Stop:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ok, and any value not listed, falls through to a single Ok button.
QMessageBox::StandardButtons ButtonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::StopGoOn:
        // Stop and Go on use the Abort and Ignore buttons, so AnswerOf reports them as
        // Answer::Abort and Answer::Ignore; Message::labels can rename them.
        return QMessageBox::Abort | QMessageBox::Ignore;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Takes an int because exec returns the clicked standard button as an int; Ok and any code not
// listed come back as Answer::Ok.
Answer AnswerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Abort:
        return Answer::Abort;
    case QMessageBox::Retry:
        return Answer::Retry;
    case QMessageBox::Ignore:
        return Answer::Ignore;
    default:
        return Answer::Ok;
    }
}

// "Description|pattern|..." as Qt's ";;"-separated filter list.
QStringList QtFilters(const QString& filter) {
    // A description that already shows its pattern, such as "Text (*.txt)" with "*.txt", is kept
    // as it is; otherwise "Data" with "*.dat" becomes "Data (*.dat)".
    QStringList filters;
    for (const auto& [description, pattern] : SplitFilter(filter))
        filters.append(description.contains(pattern)
                           ? description
                           : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    return filters;
}

} // namespace

bool UseQtTranslations(const QString& langCode) {
    // Static so that the same translator can be removed on every call; removing it first means a
    // switch away from "Jap" falls back to Qt's English, and any other code returns true without
    // loading anything.
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (langCode != QLatin1String("Jap"))
        return true;
    if (!translator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

// A box belongs to the window the user was working in: it opens over that
// window and, once closed, gives the keyboard back to the control that had
// it, so typing goes on where it was.
class QtDialogs::Owner {
public:
    // Between two dialogs in a row no window is active yet; the second one
    // belongs where the first did.
    explicit Owner(QtDialogs& dialogs)
        : focus_(QApplication::focusWidget()), window_(QApplication::activeModalWidget()) {
        // Order of preference: an open modal dialog, then the active window, then the previous
        // dialog's owner if it is still visible, then parent_; the choice is saved for the next
        // Owner.
        if (!window_)
            window_ = QApplication::activeWindow();
        if (!window_ && dialogs.lastOwner_ && dialogs.lastOwner_->isVisible())
            window_ = dialogs.lastOwner_;
        if (!window_)
            window_ = dialogs.parent_;
        dialogs.lastOwner_ = window_;
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    // Each caller declares the Owner before its dialog, so this runs after the dialog has closed
    // and been destroyed; the QPointers are null if either widget was deleted meanwhile, and
    // nothing stale is touched.
    ~Owner() {
        if (window_) {
            window_->activateWindow();
            window_->raise();
        }
        if (focus_)
            focus_->setFocus(Qt::PopupFocusReason);
    }
    QWidget* Window() const { return window_; }

private:
    QPointer<QWidget> focus_;
    QPointer<QWidget> window_;
};

Answer QtDialogs::ShowMessage(const Message& m) {
    const Owner owner(*this);
    QMessageBox box(IconOf(m.icon), m.caption, m.text, ButtonsOf(m.buttons), owner.Window());
    // The labels follow the order of Qt's standard buttons, which is the
    // order MsgButtons names them in.
    QList<QMessageBox::StandardButton> order;
    // Collects the flags present from the lowest bit to the highest; with YesNoCancel this gives
    // Yes, No, Cancel, so labels[0] names the lowest button.
    for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
        if (ButtonsOf(m.buttons) & b)
            order.append(QMessageBox::StandardButton(b));
    // Extra labels are ignored, and with fewer labels the remaining buttons keep Qt's texts.
    for (int i = 0; i < order.size() && i < m.labels.size(); ++i)
        box.button(order[i])->setText(m.labels[i]);
    // Only a button whose answer matches is made the default; when none matches, the default is
    // left to Qt.
    if (m.preferred)
        for (QMessageBox::StandardButton b : std::as_const(order))
            if (AnswerOf(b) == *m.preferred)
                box.setDefaultButton(b);
    // exec blocks in a local event loop until the box closes, and the Owner then restores the
    // window and focus.
    return AnswerOf(box.exec());
}

namespace {

// Save mode accepts a name that does not exist yet, while open mode requires an existing file.
void Prepare(QFileDialog& dialog, const FileRequest& request, const QStringList& filters,
             bool save) {
    dialog.setDirectory(request.directory);
    dialog.setNameFilters(filters);
    // filterIndex is 1-based; 0 or a value past the end leaves Qt's own choice of filter.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

std::optional<FileChoice> ChoiceOf(const QFileDialog& dialog, int result,
                                   const QStringList& filters) {
    // A rejected dialog, or one with nothing selected, counts as cancelled.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf gives -1 for a filter not in the list, which is reported as index 0; otherwise the
    // position turns back into the 1-based form, so the second filter gives 2.
    return FileChoice{dialog.selectedFiles().first(),
                      int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

} // namespace

std::optional<FileChoice> QtDialogs::AskFile(const FileRequest& request, bool save) {
    const QStringList filters = QtFilters(request.filter);
    const Owner owner(*this);
    QFileDialog dialog(owner.Window());
    Prepare(dialog, request, filters, save);
    return ChoiceOf(dialog, dialog.exec(), filters);
}

void QtDialogs::SaveFileNameLater(const FileRequest& request,
                                  std::function<void(std::optional<FileChoice>)> chosen) {
    const QStringList filters = QtFilters(request.filter);
    // Deleted by Qt when it closes; it does not use Owner or lastOwner_, and it opens over
    // whatever window is active at this moment, which may be none.
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    Prepare(*dialog, request, filters, true);
    // The lambda holds a copy of the filters and takes ownership of the callback; with the dialog
    // as the context object, the connection ends when the dialog is destroyed.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, filters, chosen = std::move(chosen)](int result) {
                         chosen(ChoiceOf(*dialog, result, filters));
                     });
    // open returns at once, so the caller goes on, and chosen runs later from the event loop when
    // the dialog finishes.
    dialog->open();
}

std::optional<FileChoice> QtDialogs::OpenFileName(const FileRequest& request) {
    return AskFile(request, false);
}

std::optional<FileChoice> QtDialogs::SaveFileName(const FileRequest& request) {
    return AskFile(request, true);
}

std::optional<quint32> QtDialogs::ChooseColour(quint32 initial) {
    const Owner owner(*this);
    // getColor returns an invalid colour when the user cancels, and that becomes nullopt.
    const QColor chosen = QColorDialog::getColor(ColourOf(initial), owner.Window());
    if (!chosen.isValid())
        return std::nullopt;
    return SettingsColourOf(chosen);
}

} // namespace vdk
