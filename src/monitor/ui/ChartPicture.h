#pragma once

#include "monitor/ui/ChartPainter.h"

#include <QList>
#include <QSize>
#include <QString>
#include <optional>

namespace vdk {

enum class PictureFormat { Bmp, Jpeg, Wmf, Png, Svg };

// The format a file name's extension asks for, in any letter case.
std::optional<PictureFormat> PictureFormatOf(const QString& path);

// A text over the chart at its top left; lines break at '\n'.
struct ChartText {
    QPointF topLeft;
    QString text;
    QFont font;
    QColor colour;
};

// The chart as shown, in its pixels: the layout of the traces that go into
// the picture, the texts over it and a legend of those traces.
struct ChartPictureContent {
    QSize size;
    QColor background = Qt::white;
    ChartLayout chart;
    ChartLook look;
    QList<ChartText> texts;
    QList<LegendEntry> legend;
    QFont legendFont;
    QString footnote; // under the legend: when the record started
};

// Saves the picture in the format of `path`'s extension, with the legend to
// the right of the chart; the picture is widened by the legend, so the plot
// keeps its size. The file is replaced only when complete; on failure
// `error` says why.
bool SaveChartPicture(const ChartPictureContent& content, const QString& path,
                      QString* error = nullptr);

} // namespace vdk
