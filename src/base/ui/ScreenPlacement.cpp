/*
 * Keeps windows wholly on their screen. FitOnScreen clamps a framed rectangle into the available
 * area; PlaceOnScreen uses it to put a window at a requested position, and the ScreenPlacement
 * event filter does the same for each dialog as it is shown. Both work with the framed rectangle
 * and turn its corner into the position for move by adding the frame margins. FrameMargins borrows
 * those margins from another window, or estimates them, while the window has no frame yet.
 */
#include "base/ui/ScreenPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace vdk {

QPoint FitOnScreen(const QRect& frame, const QRect& available) {
    // Each axis is clamped in two steps: first moved back so the far edge fits, then forward to
    // the available start, so an oversized window ends flush with the left or top edge. With the
    // available x range 0..1919 and a 300 px frame at x = 1800, min(1800, 1620) gives 1620.
    const int x =
        std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y =
        std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return {x, y};
}

namespace {

// The window manager's frame around `window`; before it has one of its own,
// that of another framed window, else a title bar's height.
QMargins FrameMargins(const QWidget* window) {
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const auto framed = [](const QWidget* w) {
        return w && w->isVisible() && w->frameGeometry() != w->geometry();
    };
    // Uses the window's own frame if it has one, else the frame of its parent's top-level window,
    // else that of the active window.
    const QWidget* sample = framed(window)           ? window
                            : window->parentWidget() ? window->parentWidget()->window()
                                                     : nullptr;
    if (!framed(sample))
        sample = QApplication::activeWindow();
    if (!framed(sample)) {
        // Fallback guess: 4 px borders on each side and a top of the style's title-bar height plus
        // 4.
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        return {4, title + 4, 4, 4};
    }
    const QRect outer = sample->frameGeometry();
    const QRect inner = sample->geometry();
    // Each margin is the distance between the frame and the inner geometry on that side.
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

void PlaceOnScreen(QWidget* window, const QPoint& frameTopLeft) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = FrameMargins(window);
    const int widest = available.width() - margins.left() - margins.right();
    // Narrows the window to fit, but never below its minimum width, so a window with a large
    // minimum can still overflow and is then pinned to the left edge.
    if (window->width() > widest)
        window->resize(std::max(window->minimumWidth(), widest), window->height());
    const QRect frame(frameTopLeft, window->size().grownBy(margins));
    // Adds the top-left margins to turn the fitted frame corner into the position passed to move.
    window->move(FitOnScreen(frame, available) + QPoint(margins.left(), margins.top()));
}

bool ScreenPlacement::eventFilter(QObject* watched, QEvent* event) {
    // Every path returns false, so the Show event always goes on to the window.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    // Only top-level windows of type Dialog are handled; all other windows are shown where they
    // are.
    if (!window->isWindow() || window->windowType() != Qt::Dialog)
        return false;
    const QScreen* screen = window->screen();
    if (!screen)
        return false;
    const QRect available = screen->availableGeometry();
    // A window that already has its frame is only clamped, not centred again.
    if (window->frameGeometry() != window->geometry()) {
        window->move(FitOnScreen(window->frameGeometry(), available));
        return false;
    }
    // Not framed yet: a move places the window's inside, the frame comes
    // around it.
    const QMargins margins = FrameMargins(window);
    QRect frame = window->geometry().marginsAdded(margins);
    // A dialog whose position was already set by code keeps it and is only clamped.
    if (!window->testAttribute(Qt::WA_Moved)) {
        // Where the dialog would centre itself: over the window that opened
        // it, else on the screen.
        const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        frame.moveCenter(over && over->isVisible() ? over->frameGeometry().center()
                                                   : available.center());
    }
    const QPoint inside(margins.left(), margins.top());
    window->move(FitOnScreen(frame, available) + inside);
    return false;
}

} // namespace vdk
