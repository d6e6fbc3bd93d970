/*
 * Builds the frameless start-up window by hand at fixed pixel positions, with four combo boxes
 * whose items and current indices are always taken from the shared StartupSelection. Each change
 * the user makes is passed on to the selection, and a change of type or CPU then refills every
 * list from it. Fill blocks signals, so the refills do not come back as new selections.
 * ShowProbing and ShowDetected swap OK and Skip in the same spot and write the status text, while
 * paintEvent draws the background, wave and titles behind the widgets.
 */
#include "app/ui/StartupDialog.h"

#include "app/StartupSelection.h"

#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <cmath>

namespace vdk {

namespace {
constexpr int kWidth = 358;
// Room under the title for four short lines: the line found and the
// inverter it identified.
constexpr int kStatusHeight = 56;
// kBelow is 26: every caption, list and button under the status area is shifted down by it, and
// the window grows by the same amount, 239 + 26 = 265.
constexpr int kBelow = kStatusHeight - 30; // what the lists move down for it
constexpr int kHeight = 239 + kBelow;

// All combo boxes share a height of 22 px; the parent widget takes ownership.
QComboBox* Combo(QWidget* parent, int x, int y, int width) {
    auto* box = new QComboBox(parent);
    box->setGeometry(x, y, width, 22);
    return box;
}

// adjustSize comes after the style sheet, so the label is sized for the bold text.
QLabel* Caption(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    label->adjustSize();
    return label;
}
} // namespace

StartupDialog::StartupDialog(StartupSelection& selection, bool forNew, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), selection_(selection),
      forNew_(forNew) {
    setFixedSize(kWidth, kHeight);
    // A borderless window takes its place before it is shown: moved while
    // being shown, Qt keeps the old origin and the lists would drop at the
    // screen's corner.
    const QWidget* over = parent ? parent->window() : nullptr;
    QRect frame(QPoint(), size());
    // With no parent, or a parent window that is not visible yet, the window is centred on its own
    // screen's available area instead.
    frame.moveCenter(over && over->isVisible() ? over->frameGeometry().center()
                                               : screen()->availableGeometry().center());
    move(frame.topLeft());
    Caption(this, QStringLiteral("Language"), 12, 90 + kBelow);
    language_ = Combo(this, 12, 108 + kBelow, 145);
    Caption(this, QStringLiteral("Inverter Type-Form"), 12, 142 + kBelow);
    type_ = Combo(this, 12, 160 + kBelow, 109);
    capacity_ = Combo(this, 128, 160 + kBelow, 133);
    Caption(this, QStringLiteral("CPU Ver."), 12, 188 + kBelow);
    cpu_ = Combo(this, 12, 206 + kBelow, 93);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setGeometry(272, 202 + kBelow, 73, 25);
    ok_->setDefault(true);
    skip_ = new QPushButton(QStringLiteral("Skip"), this);
    // Skip takes OK's geometry, so the two can replace each other without anything moving.
    skip_->setGeometry(ok_->geometry());
    skip_->hide();
    // Small lines between the picture's title and the lists.
    status_ = new QLabel(this);
    // Leaves a 12 px margin on each side: 358 - 24 = 334 px wide.
    status_->setGeometry(12, 58, kWidth - 24, kStatusHeight);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = status_->font();
    small.setPixelSize(11);
    status_->setFont(small);
    status_->setStyleSheet(QStringLiteral("color: white;"));
    // With forNew the language list stays disabled; ShowDetected applies the same rule again when
    // it enables the other lists.
    language_->setEnabled(!forNew);
    Fill();
    connect(language_, &QComboBox::currentIndexChanged, this,
            [this](int i) { selection_.SelectLanguage(i); });
    // Type and CPU changes refill all four lists from the selection, while language and capacity
    // changes only record the index.
    connect(type_, &QComboBox::currentIndexChanged, this, [this](int i) {
        selection_.SelectType(i);
        Fill();
    });
    connect(cpu_, &QComboBox::currentIndexChanged, this, [this](int i) {
        selection_.SelectCpu(i);
        Fill();
    });
    connect(capacity_, &QComboBox::currentIndexChanged, this,
            [this](int i) { selection_.SelectCapacity(i); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Skip only sets the flag that SkipRequested reports; it does not close the window.
    connect(skip_, &QPushButton::clicked, this, [this] { skipRequested_ = true; });
}

// Disables the lists and OK and makes Skip the default button, so pressing Enter while probing
// asks for a skip.
void StartupDialog::ShowProbing(const LineFound& line) {
    for (QWidget* w : std::initializer_list<QWidget*>{language_, type_, capacity_, cpu_, ok_})
        w->setEnabled(false);
    ok_->hide();
    skip_->show();
    skip_->setDefault(true);
    SetStatus(QStringLiteral("Probing ") + LineText(line));
}

void StartupDialog::ShowDetected() {
    for (QWidget* w : std::initializer_list<QWidget*>{type_, capacity_, cpu_, ok_})
        w->setEnabled(true);
    language_->setEnabled(!forNew_);
    skip_->hide();
    ok_->show();
    ok_->setDefault(true);
    Fill();
    SetStatus(selection_.DetectionText());
}

// A long device name is cut in the middle to keep each line of the text to
// two; the whole text is the tool tip.
void StartupDialog::SetStatus(const QString& text) {
    // Each line is elided on its own to two label widths less 40 px; with the 334 px label a line
    // may reach 628 px before its middle becomes an ellipsis, so word wrap keeps it within two
    // lines.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = status_->fontMetrics().elidedText(line, Qt::ElideMiddle, 2 * status_->width() - 40);
    status_->setText(lines.join(QLatin1Char('\n')));
    status_->setToolTip(text);
}

void StartupDialog::Fill() {
    const std::pair<QComboBox*, std::pair<const QStringList*, int>> boxes[] = {
        {language_, {&selection_.languages, selection_.language}},
        {type_, {&selection_.types, selection_.type}},
        {capacity_, {&selection_.capacities, selection_.capacity}},
        {cpu_, {&selection_.cpus, selection_.cpu}}};
    for (const auto& [box, list] : boxes) {
        // Without the blocker, clear would emit currentIndexChanged(-1), and the handlers would
        // pass -1 to the selection and call Fill again from inside Fill.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(*list.first);
        box->setCurrentIndex(list.second);
    }
}

void StartupDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top-left corner to the bottom-right corner.
    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0, QColor(0x0B, 0x2E, 0x5C));
    sky.setColorAt(1, QColor(0x12, 0x6B, 0x9E));
    p.fillRect(rect(), sky);
    // A sine wave beside the title, the drive's output, clear of the lines
    // of text below it.
    constexpr int kWaveStart = 196;
    QPainterPath wave;
    // Samples every 2 px from x = 196 to the right edge; the curve swings 12 px around y = 24 and
    // repeats about every 113 px (2π·18).
    for (int x = kWaveStart; x <= kWidth; x += 2) {
        const double y = 24 + 12 * std::sin(x / 18.0);
        // The first sample starts the path, and each later one extends it.
        x == kWaveStart ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(0x6F, 0xD3, 0xFF, 150), 2));
    p.drawPath(wave);
    QFont title = font();
    title.setPointSize(24);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(12, 6, kWidth - 24, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VDK330Q"));
    QFont sub = font();
    sub.setPointSize(9);
    p.setFont(sub);
    p.setPen(QColor(0xCF, 0xE8, 0xFF));
    p.drawText(QRect(14, 40, kWidth - 24, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Inverter Maintenance Tool  Ver.1.00"));
    p.setPen(QColor(255, 255, 255, 60));
    // Shrunk by one pixel on the right and bottom, so the 1 px outline is drawn inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vdk
