/*
 * Lays out lines of text into pages once, when it is built, and then paints any page on request.
 * The constructor chooses a fixed-pitch body font, which is Japanese-capable when any heading or
 * body line holds Japanese, and a bold title font half again as large. It then counts how many
 * body lines fit on the first page below the heading and on each later page. PageCount and LinesOn
 * turn those two counts into page ranges. Paint draws the heading on page 0, that page's lines,
 * and the page number at the foot.
 */
#include "printing/ui/TextReport.h"

#include "printing/ui/ParameterReport.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace vdk {

TextReport::TextReport(QStringList heading, QStringList lines, const PageSetup& setup)
    : heading_(std::move(heading)), lines_(std::move(lines)),
      layout_(ParameterReport::PageLayoutOf(setup)) {
    // In the page setup's size, given in points as the painter's units.
    const bool japanese = std::any_of(lines_.begin(), lines_.end(), JapaneseText) ||
                          std::any_of(heading_.begin(), heading_.end(), JapaneseText);
    font_ = PrintFont(QString(), setup.fontSizeText, japanese, true);
    titleFont_ = font_;
    titleFont_.setBold(true);
    // Integer arithmetic truncates the title size, so a body size of 9 gives a title of 13.
    titleFont_.setPixelSize(font_.pixelSize() * 3 / 2);
    lineHeight_ = QFontMetricsF(font_).lineSpacing();
    const double page = layout_.paintRect(QPageLayout::Point).height();
    // Every page keeps a line for its number; the first one also the heading
    // and an empty line after it.
    linesPerPage_ = std::max(1, int(page / lineHeight_) - 1);
    // The heading takes one title line plus one body line for each heading line after the title
    // and one for the empty line below. For 3 heading lines, an 18 pt title line and 12 pt body
    // lines, that is 18 + 3 × 12 = 54 pt.
    const double headingHeight = QFontMetricsF(titleFont_).lineSpacing() +
                                 lineHeight_ * double(std::max<qsizetype>(heading_.size(), 1));
    // Continuing the example, (720 - 54) / 12 = 55, minus the page-number line, gives 54 lines.
    firstPageLines_ = std::max(1, int((page - headingHeight) / lineHeight_) - 1);
}

int TextReport::PageCount() const {
    // Ceiling division of the lines left after page 0. With 100 lines, rest = 46, so 1 + (46 + 58)
    // / 59 = 2 pages. No lines still gives one page.
    const int rest = std::max(0, int(lines_.size()) - firstPageLines_);
    return 1 + (rest + linesPerPage_ - 1) / linesPerPage_;
}

std::pair<int, int> TextReport::LinesOn(int page) const {
    const int first = page == 0 ? 0 : firstPageLines_ + (page - 1) * linesPerPage_;
    const int room = page == 0 ? firstPageLines_ : linesPerPage_;
    return {first, std::clamp(int(lines_.size()) - first, 0, room)};
}

void TextReport::Paint(QPainter& p, int page, int dotsPerInch) const {
    p.save();
    // Lengths are in points, and there are 72 points to an inch.
    p.scale(dotsPerInch / 72.0, dotsPerInch / 72.0);
    const double width = layout_.paintRect(QPageLayout::Point).width();
    const double height = layout_.paintRect(QPageLayout::Point).height();
    p.setPen(Qt::black);
    double y = 0;
    const auto line = [&](const QString& text, const QFont& font) {
        const double h = QFontMetricsF(font).lineSpacing();
        p.setFont(font);
        p.drawText(QRectF(0, y, width, h), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += h;
    };
    if (page == 0) {
        line(heading_.value(0), titleFont_);
        for (const QString& about : heading_.mid(1))
            line(about, font_);
        // Leaves the empty line that the first-page count reserved.
        y += lineHeight_;
    }
    const auto [first, count] = LinesOn(page);
    for (int i = 0; i < count; ++i)
        line(lines_[first + i], font_);
    p.setFont(font_);
    // The number sits in the bottom line, which is kept out of every page's line count.
    p.drawText(QRectF(0, height - lineHeight_, width, lineHeight_),
               Qt::AlignHCenter | Qt::AlignVCenter, QString::number(page + 1));
    p.restore();
}

} // namespace vdk
