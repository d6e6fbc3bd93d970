#pragma once

#include "printing/PageSetup.h"
#include "printing/ui/PrintableReport.h"

#include <QFont>
#include <QPageLayout>
#include <QStringList>

namespace vdk {

// A report of text lines as a window shows them, such as a run's result:
// its heading (the title in bold, then what it is about), then the lines in
// a fixed-pitch font so that their columns stay aligned, as many to a page as
// the page setup's paper takes, the page number below. Lengths are in points.
class TextReport final : public PrintableReport {
public:
    TextReport(QStringList heading, QStringList lines, const PageSetup& setup);

    const QPageLayout& Layout() const override { return layout_; }
    int PageCount() const override;
    // Lines `first`..`first + count - 1` are on page `page` (from 0).
    std::pair<int, int> LinesOn(int page) const;
    void Paint(QPainter& painter, int page, int dotsPerInch) const override;

private:
    QStringList heading_, lines_;
    QPageLayout layout_;
    QFont font_, titleFont_;
    double lineHeight_ = 10;
    int firstPageLines_ = 1, linesPerPage_ = 1;
};

} // namespace vdk
