/*
 * Lays out and paints the one-page printed monitor report in points. The constructor fixes the
 * page setup, picks the print font from the row titles, checks the row height and converts each
 * slot colour to its ink on paper. Paint scales the painter so one unit is one point, then paints
 * top to bottom: the heading, the chart, the legend, the summary in three columns and the channel
 * table. PaintChart draws the record's chart through the shared chart layout and painter with thin
 * print strokes.
 */
#include "monitor/ui/MonitorReport.h"

#include "base/ui/SettingsColour.h"
#include "monitor/ui/ChartPainter.h"
#include "printing/ui/ParameterReport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace vdk {

namespace {

// Sets the paper to 1 and the orientation to portrait whatever the caller chose; every other page
// setting is kept.
PageSetup A4Portrait(PageSetup setup) {
    setup.paper = 1;
    setup.portrait = true;
    return setup;
}

} // namespace

MonitorReport::MonitorReport(MonitorReportContent content, PageSetup setup)
    : content_(std::move(content)), setup_(A4Portrait(std::move(setup))),
      layout_(ParameterReport::PageLayoutOf(setup_)) {
    // The font is chosen as a Japanese one if any row title contains Japanese text, so that no
    // title prints in a font that lacks its glyphs.
    const bool japanese =
        std::any_of(content_.rows.begin(), content_.rows.end(),
                    [](const MonitorReportRow& r) { return JapaneseText(r.title); });
    font_ = PrintFont(setup_.fontFamily, setup_.fontSizeText, japanese);
    const PageFieldCheck height = CheckRowHeight(setup_.rowHeight);
    // A row height that fails the page check falls back to 15 points.
    rowHeight_ = height.Valid() ? height.shown.toInt() : 15;
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        inks_[slot] = OnPaper(ColourOf(content_.colours[slot]));
}

// The chart as it was in view, on white with fine lines.
void MonitorReport::PaintChart(QPainter& p, const QRectF& area) const {
    // The plot is inset from the given area by 28 points on the left, 14 at the bottom and 4 at
    // the top and right.
    const QRectF plot = area.adjusted(28, 4, -4, -14);
    const ChartLayout layout =
        LayOutChart({content_.view, content_.record.setup.fullScale, TimeScaleOf(content_.record),
                     TriggerXOf(content_.record)},
                    ChartRectOf(plot), TracesOf(content_.record));
    ChartLook look;
    look.grid.setWidthF(0.4);
    look.frame.setWidthF(0.6);
    look.font = font_;
    look.tickLength = 2;
    look.labelGap = 3;
    look.traceWidth = 0.8;
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        look.traces[slot] = inks_[slot];
    PainterSurface surface(p);
    vdk::PaintChart(surface, layout, look);
}

void MonitorReport::Paint(QPainter& p, int, int dotsPerInch) const {
    p.save();
    // After this scale one painter unit is one point: at 300 dpi each point is 300 / 72, about
    // 4.17 device pixels.
    p.scale(dotsPerInch / 72.0, dotsPerInch / 72.0);
    p.setFont(font_);
    p.setPen(Qt::black);
    const double width = layout_.paintRect(QPageLayout::Point).width();
    const double h = rowHeight_;
    PaintPageHeading(p, setup_, content_.inverter, content_.made, width, h);

    // The chart starts below the two heading rows plus a 4-point gap, and its height is 0.55 of
    // the page width.
    const QRectF chart(0, 2 * h + 4, width, width * 0.55);
    PaintChart(p, chart);
    QList<LegendEntry> legend;
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        if (!content_.headings[slot].isEmpty())
            legend.append({content_.headings[slot], inks_[slot]});
    PainterSurface surface(p);
    double y = chart.bottom() + 4;
    // PaintLegend's result is added to y as the legend's height, followed by a 6-point gap.
    y += PaintLegend(surface, legend, font_, Qt::black, {4, y}, width / 3, 3) + 6;
    p.setPen(Qt::black);
    p.setFont(font_);
    for (qsizetype i = 0; i < content_.summary.size(); ++i) {
        const auto& [caption, value] = content_.summary[i];
        // Summary entry i goes to column i % 3 and row i / 3, so with seven entries the seventh
        // sits alone in the first column of the third row.
        const double x = (i % 3) * width / 3;
        p.drawText(QRectF(x + 4, y + (i / 3) * h, width / 3 - 8, h),
                   Qt::AlignLeft | Qt::AlignVCenter, caption + QStringLiteral(" : ") + value);
    }
    // The row count is rounded up: seven entries give (7 + 2) / 3 = 3 rows.
    y += double((content_.summary.size() + 2) / 3) * h + 8;

    // The table: CH, Monitor, Title, Multi., Offset, Min., Max., Start, Stop.
    static const double kEdges[] = {0, 0.06, 0.14, 0.46, 0.54, 0.62, 0.72, 0.82, 0.91, 1};
    // Draws one table row: the frame and the eight inner column lines in black, then up to nine
    // cells in the given ink, each elided to fit its cell less 4 points.
    const auto row = [&](const QStringList& cells, double top, double height, const QColor& ink,
                         bool heading) {
        p.setPen(QPen(Qt::black, 0.5));
        p.drawRect(QRectF(0, top, width, height));
        for (int c = 1; c < 9; ++c)
            p.drawLine(QPointF(width * kEdges[c], top), QPointF(width * kEdges[c], top + height));
        p.setPen(ink);
        for (int c = 0; c < cells.size() && c < 9; ++c) {
            const QRectF cell(width * kEdges[c], top, width * (kEdges[c + 1] - kEdges[c]), height);
            // Only body cells in the title column are left-aligned with 5 points of padding;
            // heading cells and all other columns are centred.
            const bool title = c == 2 && !heading;
            p.drawText(title ? cell.adjusted(5, 0, -5, 0) : cell,
                       (title ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                       QFontMetricsF(font_).elidedText(cells[c], Qt::ElideRight, cell.width() - 4));
        }
    };
    row(content_.columns, y, h + 3, Qt::black, true);
    y += h + 3;
    // Row i is drawn in slot i's ink, which matches each channel row to its trace colour in the
    // chart.
    for (int i = 0; i < content_.rows.size(); ++i) {
        const MonitorReportRow& r = content_.rows[i];
        row({r.channel, r.monitor, r.title, r.multiplier, r.offset, r.min, r.max, r.start, r.stop},
            y, h, inks_[i], false);
        y += h;
    }
    p.restore();
}

} // namespace vdk
