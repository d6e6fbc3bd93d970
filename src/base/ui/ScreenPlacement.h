#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace vdk {

// Where a window of the framed size `frame` goes so that all of it, title
// bar included, lies inside `available`; a window larger than the screen
// keeps its title bar on the screen.
QPoint FitOnScreen(const QRect& frame, const QRect& available);

// Moves `window` (shown or not yet) so that its frame's top-left corner is
// at `frameTopLeft`, or as near to it as lets all of it, frame included, lie
// on its screen; narrows it first when it is wider than the screen.
void PlaceOnScreen(QWidget* window, const QPoint& frameTopLeft);

// Installed on the application: every dialog about to be shown is centred
// over the window that opened it and moved fully onto its screen.
class ScreenPlacement final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vdk
