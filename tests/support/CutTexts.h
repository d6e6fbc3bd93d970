#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// The texts of `window`'s visible buttons and one-line labels that are
// narrower than their text needs: what a window too small for its
// language cuts off.
inline QStringList CutTexts(const QWidget& window) {
    QStringList cut;
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&window) && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            cut.append(b->text());
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (l->isVisibleTo(&window) && !l->wordWrap() && !l->text().isEmpty() &&
            l->pixmap().isNull() && l->width() < l->minimumSizeHint().width())
            cut.append(l->text());
    return cut;
}
