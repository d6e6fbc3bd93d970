/*
 * Turns a ChartPictureContent into the bytes of an image file and writes them. Picture widens the
 * chart by a legend strip and has one Paint routine that draws background, chart, overlay texts,
 * legend and footnote through any ChartSurface: Render sends it to a QPainter for raster and SVG
 * output, Shapes collects it as metafile shapes through WmfSurface. SaveChartPicture picks the
 * format from the file's extension, checks that its folder exists, builds the bytes in that format
 * and then hands them to the atomic file writer.
 */
#include "monitor/ui/ChartPicture.h"

#include "monitor/WmfWriter.h"
#include "settings/FileWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace vdk {

namespace {

constexpr int kLegendMargin = 10; // between the chart and the legend
constexpr int kLegendRight = 10;  // after the widest text

// Alpha is dropped, since the metafile colour has only red, green and blue.
WmfColour Wmf(const QColor& c) {
    return {quint8(c.red()), quint8(c.green()), quint8(c.blue())};
}

// A metafile's coordinates are 16-bit.
int WmfCoordinate(double v) {
    // Clamped before rounding so far-off points land on the edge of the 16-bit range; 40000.4
    // becomes 32767, and halves round away from zero, 12.5 to 13.
    return int(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

WmfPoint Wmf(const ChartPoint& p) {
    return {WmfCoordinate(p.x), WmfCoordinate(p.y)};
}

WmfRect Wmf(const QRectF& r) {
    return {WmfCoordinate(r.left()), WmfCoordinate(r.top()), WmfCoordinate(r.right()),
            WmfCoordinate(r.bottom())};
}

int Width(const QPen& pen) {
    // A cosmetic pen of width 0 counts as 1; 1.4 becomes 1 and 2.5 becomes 3.
    return std::max(1, int(std::lround(pen.widthF())));
}

// The picture as metafile shapes.
class WmfSurface final : public ChartSurface {
public:
    explicit WmfSurface(std::vector<WmfShape>& shapes) : shapes_(shapes) {}

    void Rectangle(const QRectF& rect, const QPen& line, std::optional<QColor> fill) override {
        // A pen of Qt::NoPen becomes a rectangle with no outline colour, matching how
        // PainterSurface skips the outline.
        shapes_.push_back(WmfRectangle{
            Wmf(rect), line.style() == Qt::NoPen ? std::nullopt : std::optional(Wmf(line.color())),
            fill ? std::optional(Wmf(*fill)) : std::nullopt});
    }

    void Polyline(const ChartPolyline& points, const QPen& pen) override {
        WmfPolyline line{{}, Wmf(pen.color()), Width(pen)};
        line.points.reserve(points.size());
        for (const ChartPoint& p : points)
            line.points.push_back(Wmf(p));
        shapes_.push_back(std::move(line));
    }

    void Text(QPointF baseline, const QString& text, const QFont& font,
              const QColor& colour) override {
        // QFontInfo gives the pixel size of the font actually matched, even when the font was set
        // in points.
        shapes_.push_back(WmfText{Wmf(ChartPoint{baseline.x(), baseline.y()}), text, Wmf(colour),
                                  QFontInfo(font).pixelSize(), font.family(), font.bold()});
    }

private:
    // The vector is borrowed; Shapes keeps it alive for as long as the surface is used.
    std::vector<WmfShape>& shapes_;
};

// The chart, the texts over it and the legend to its right, laid out once
// for every format.
class Picture {
public:
    // Only a reference is kept, so the content must outlive the Picture, as it does in
    // SaveChartPicture.
    explicit Picture(const ChartPictureContent& content) : c_(content) {
        size_ = c_.size;
        // Without legend and footnote the picture keeps the chart's own size.
        if (c_.legend.isEmpty() && c_.footnote.isEmpty())
            return;
        const double footnote = QFontMetricsF(c_.legendFont).horizontalAdvance(c_.footnote);
        // The strip is margin, the wider of legend and footnote rounded up, and a right pad: a
        // widest width of 83.2 gives 10 + 84 + 10 = 104 pixels.
        size_.rwidth() +=
            int(kLegendMargin +
                std::ceil(std::max(LegendEntryWidth(c_.legend, c_.legendFont), footnote)) +
                kLegendRight);
    }

    QSize Size() const { return size_; }

    void Paint(ChartSurface& surface) const {
        // The background covers the whole widened picture, legend strip included, so no pixel of
        // an image is left unpainted.
        surface.Rectangle(QRectF(QPointF(), size_), Qt::NoPen, c_.background);
        PaintChart(surface, c_.chart, c_.look);
        for (const ChartText& text : c_.texts) {
            const QFontMetricsF fm(text.font);
            // Texts are given by their top left; the first baseline lies an ascent lower and each
            // further line one line spacing below.
            QPointF baseline = text.topLeft + QPointF(0, fm.ascent());
            for (const QString& line : text.text.split(QLatin1Char('\n'))) {
                surface.Text(baseline, line, text.font, text.colour);
                baseline.ry() += fm.lineSpacing();
            }
        }
        // A column from the plot's top, the footnote a line below it.
        const QPointF at(c_.size.width() + double(kLegendMargin), c_.chart.plot.top);
        const double height =
            PaintLegend(surface, c_.legend, c_.legendFont, c_.look.labels, at, 0, 1);
        const QFontMetricsF fm(c_.legendFont);
        if (!c_.footnote.isEmpty())
            surface.Text(at + QPointF(0, height + fm.lineSpacing() + fm.ascent()), c_.footnote,
                         c_.legendFont, c_.look.labels);
    }

    void Render(QPainter& painter) const {
        PainterSurface surface(painter);
        Paint(surface);
    }

    WmfPicture Shapes() const {
        WmfPicture picture{size_.width(), size_.height(), {}};
        WmfSurface surface(picture.shapes);
        Paint(surface);
        return picture;
    }

private:
    const ChartPictureContent& c_;
    QSize size_;
};

QByteArray ImageBytes(const Picture& picture, PictureFormat format, QString* error) {
    // No alpha channel: the background rectangle in Paint fills every pixel.
    QImage image(picture.Size(), QImage::Format_RGB888);
    {
        // The painter lives in its own block so it ends, and finishes drawing, before the image is
        // encoded.
        QPainter painter(&image);
        picture.Render(painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Only Bmp, Png and Jpeg reach this point, because SaveChartPicture handles Wmf and Svg
    // separately.
    QImageWriter writer(&buffer, format == PictureFormat::Bmp   ? "bmp"
                                 : format == PictureFormat::Png ? "png"
                                                                : "jpeg");
    if (format == PictureFormat::Jpeg) {
        writer.setQuality(100);
        writer.setProgressiveScanWrite(false); // baseline, which every reader takes
        writer.setOptimizedWrite(false);
    }
    // On failure the bytes come back empty and the writer's reason goes to `error`; the caller
    // treats empty bytes as failure.
    if (writer.write(image))
        return bytes;
    if (error)
        *error = writer.errorString();
    return {};
}

QByteArray SvgBytes(const Picture& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(96); // a screen's: the picture's pixels are the chart's
    generator.setSize(picture.Size());
    // Size and view box both equal the picture's pixels, so one SVG unit is one chart pixel.
    generator.setViewBox(QRect(QPoint(), picture.Size()));
    {
        // Ending the painter makes the generator finish its document into the buffer before the
        // bytes are returned.
        QPainter painter(&generator);
        picture.Render(painter);
    }
    return bytes;
}

} // namespace

std::optional<PictureFormat> PictureFormatOf(const QString& path) {
    static const QHash<QString, PictureFormat> formats{
        {QStringLiteral("bmp"), PictureFormat::Bmp},   {QStringLiteral("jpg"), PictureFormat::Jpeg},
        {QStringLiteral("jpeg"), PictureFormat::Jpeg}, {QStringLiteral("wmf"), PictureFormat::Wmf},
        {QStringLiteral("png"), PictureFormat::Png},   {QStringLiteral("svg"), PictureFormat::Svg}};
    // The suffix after the last dot, lowercased, is looked up: "Chart.PNG" gives Png, while a name
    // with no extension finds nothing.
    const auto it = formats.constFind(QFileInfo(path).suffix().toLower());
    return it == formats.constEnd() ? std::nullopt : std::optional(*it);
}

bool SaveChartPicture(const ChartPictureContent& content, const QString& path, QString* error) {
    // Sets the reason when a string was passed and gives false for the caller to return.
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const std::optional<PictureFormat> format = PictureFormatOf(path);
    if (!format)
        return fail(QStringLiteral("Unknown picture format: %1").arg(QFileInfo(path).fileName()));
    // The picture goes where the user chose; a folder gone meanwhile is not made again.
    if (!QFileInfo(path).absoluteDir().exists())
        return fail(QString::fromLocal8Bit(std::strerror(ENOENT)));
    // The picture is laid out only once the format and folder checks have passed.
    const Picture picture(content);
    QByteArray bytes;
    switch (*format) {
    case PictureFormat::Wmf:
        bytes = WmfBytes(picture.Shapes());
        break;
    case PictureFormat::Svg:
        bytes = SvgBytes(picture);
        break;
    default:
        // ImageBytes has already filled in `error`, so this only returns.
        bytes = ImageBytes(picture, *format, error);
        if (bytes.isEmpty())
            return false;
    }
    // Every format ends up here; the atomic writer reports its own failures through `error`.
    return WriteFileAtomically(path, bytes, error);
}

} // namespace vdk
