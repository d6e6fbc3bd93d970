/*
 * Builds the modeless find dialog: a search line, whole-word and match-case boxes, and Find Next,
 * Find Previous and Cancel buttons. The buttons only emit FindNext or FindPrevious. The table
 * window then reads Text, MatchCase and WholeWord and runs the search itself. Hiding the dialog
 * emits Closed, so the window can take the focus back.
 */
#include "editor/ui/FindDialog.h"

#include "settings/LanguageTexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vdk {

FindDialog::FindDialog(const LanguageTexts& texts, QWidget* parent) : QDialog(parent) {
    // Each caption comes from the [Find] section, with the English text as the fallback.
    const auto tr = [&texts](const char* key, const char* def) {
        return texts.LangText(QStringLiteral("Find"), QLatin1String(key), QLatin1String(def));
    };
    setWindowTitle(tr("Caption", "Find"));
    // Modeless, so the table stays usable while the dialog is open.
    setModal(false);
    text_ = new QLineEdit(this);
    text_->setMinimumWidth(220);
    wholeWord_ = new QCheckBox(tr("WholeWord", "Match &whole word only"), this);
    matchCase_ = new QCheckBox(tr("MatchCase", "Match &case"), this);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    find_ = buttons->addButton(tr("FindNext", "&Find Next"), QDialogButtonBox::ActionRole);
    find_->setDefault(true);
    previous_ =
        buttons->addButton(tr("FindPrevious", "Find &Previous"), QDialogButtonBox::ActionRole);
    // Shift+F3 triggers Find Previous while the dialog has the focus.
    previous_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    buttons->addButton(tr("Cancel", "Cancel"), QDialogButtonBox::RejectRole);

    auto* form = new QFormLayout;
    form->addRow(tr("FindWhat", "Fi&nd what:"), text_);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(wholeWord_);
    left->addWidget(matchCase_);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons);

    connect(find_, &QPushButton::clicked, this, &FindDialog::FindNext);
    connect(previous_, &QPushButton::clicked, this, &FindDialog::FindPrevious);
    // Cancel only hides the dialog, so its text and boxes remain for the next search.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) {
        find_->setEnabled(!t.isEmpty());
        previous_->setEnabled(!t.isEmpty());
    });
    // Disabled at the start, because the empty line edit fires no textChanged until its first
    // edit.
    find_->setEnabled(false);
    previous_->setEnabled(false);
}

void FindDialog::SetText(const QString& text) {
    text_->setText(text);
    // The offered text is selected, so typing replaces it.
    text_->selectAll();
    text_->setFocus();
}

QString FindDialog::Text() const {
    return text_->text();
}

bool FindDialog::MatchCase() const {
    return matchCase_->isChecked();
}

bool FindDialog::WholeWord() const {
    return wholeWord_->isChecked();
}

// Closed is emitted on every hide, whichever way the dialog was dismissed.
void FindDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    Q_EMIT Closed();
}

} // namespace vdk
