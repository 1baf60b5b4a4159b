/*
 * Shows a movable, resizable outline with grips over a target widget, keeping its bounds in
 * unzoomed card coordinates and its on-screen geometry scaled by the zoom. The widget is a sibling
 * of the target, and every bounds change also moves the target. A mouse drag either moves the
 * outline or resizes it through the grip pressed, always computed from the bounds at press time.
 * Bounds are snapped on a moving press and on release, and each report goes out through
 * boundsReported with a move, resize or create mode. The widget deletes itself when it loses
 * focus, except for popups and window activation.
 */
#include "signstudio/ui/sizercontrol.h"

#include "signstudio/ui/canvaspanel.h"
#include "signstudio/ui/editrules.h"

#include <QMouseEvent>
#include <QPainter>

// Parented to the target's parent so that it overlays the target; a zoom that is not positive
// becomes 1.
TSizerControl::TSizerControl(QWidget *target, double zoom, const QRect &cardBounds)
    : QWidget(target ? target->parentWidget() : nullptr)
    , m_target(target)
    , m_zoom(zoom > 0 ? zoom : 1.0)
{
    setObjectName(QStringLiteral("SizerControl"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    if (target) {
        m_targetName = target->objectName();
        // A null card rectangle means the target's current geometry serves as the bounds.
        m_bounds = cardBounds.isNull() ? target->geometry() : cardBounds;
        setGeometry(SizerGeometry::Scaled(m_bounds, m_zoom));
    }
    // Keyboard focus stays where it is (the tree keeps its arrow keys); a
    // press on the sizer takes it.
    show();
    raise();
}

// Kept separate from the constructor, so receivers can connect before the first report.
void TSizerControl::ReportCreated()
{
    emit boundsReported(CreateMode, m_bounds);
}

void TSizerControl::SetZoom(double zoom)
{
    // A non-positive zoom is ignored, but the geometry is still reapplied.
    if (zoom > 0)
        m_zoom = zoom;
    applyBounds(m_bounds);
}

void TSizerControl::SetBounds(const QRect &cardBounds)
{
    applyBounds(cardBounds);
}

QSize TSizerControl::pageSize() const
{
    // The page, or the layer of regions inside it.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        // The nearest canvas panel decides the limit. A page panel with card bounds gives their
        // size, and any other panel ends the search.
        if (auto *page = qobject_cast<TCanvasPanel *>(w); page && page->PanelKind() == TCanvasPanel::PagePanel
                                                          && !page->CardBounds().isNull())
            return page->CardBounds().size();
        if (qobject_cast<TCanvasPanel *>(w))
            break;
    }
    if (!parentWidget())
        return QSize(0, 0);
    const QSize s = parentWidget()->size();
    // Fallback: the parent size divided by the zoom, so 400x200 at zoom 2 gives 200x100.
    return QSize(qRound(s.width() / m_zoom), qRound(s.height() / m_zoom));
}

void TSizerControl::applyBounds(const QRect &r)
{
    m_bounds = r;
    const QRect shown = SizerGeometry::Scaled(r, m_zoom);
    setGeometry(shown);
    if (m_target)
        m_target->setGeometry(shown);
    update();
}

QRect TSizerControl::snappedBounds() const
{
    QRect r = SizerGeometry::Snapped(m_bounds);
    // Only the left edge is snapped to SnapTo8, and it is kept non-negative.
    r.moveLeft(qMax(0, EditRules::SnapTo8(r.left())));
    return r;
}

void TSizerControl::MoveBy(const QPoint &delta)
{
    ++m_gesture;
    applyBounds(SizerGeometry::Moved(m_bounds, SizerGeometry::Unscaled(delta, m_zoom), pageSize()));
}

void TSizerControl::ResizeBy(SizerGeometry::Grip grip, const QPoint &delta)
{
    ++m_gesture;
    applyBounds(SizerGeometry::Resized(m_bounds, grip, SizerGeometry::Unscaled(delta, m_zoom)));
    // Resizing reports on every step, while MoveBy reports nothing.
    emit boundsReported(ResizeMode, m_bounds);
}

void TSizerControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Grips are drawn white while focused and black otherwise.
    const QColor c = hasFocus() ? Qt::white : Qt::black;
    p.setPen(c);
    p.setBrush(c);
    for (const QRect &g : SizerGeometry::Grips(width(), height()))
        p.drawRect(g.adjusted(0, 0, -1, -1));
}

void TSizerControl::updateCursor(const QPoint &p)
{
    switch (SizerGeometry::HitTest(p, width(), height())) {
    case SizerGeometry::TopLeft:
    case SizerGeometry::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case SizerGeometry::TopRight:
    case SizerGeometry::BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case SizerGeometry::Top:
    case SizerGeometry::Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case SizerGeometry::Left:
    case SizerGeometry::Right:
        setCursor(Qt::SizeHorCursor);
        break;
    default:
        setCursor(Qt::SizeAllCursor);
        break;
    }
}

void TSizerControl::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    ++m_gesture;
    m_dragging = true;
    m_grip = SizerGeometry::HitTest(event->position().toPoint(), width(), height());
    // The start point is in parent coordinates, so it stays valid while the sizer itself moves.
    m_start = mapToParent(event->position().toPoint());
    m_startBounds = m_bounds;
    // A press outside any grip starts a move, and the bounds snap and are reported at once.
    if (m_grip == SizerGeometry::NoGrip) {
        applyBounds(snappedBounds());
        emit boundsReported(MoveMode, m_bounds);
    }
    event->accept();
}

void TSizerControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint here = mapToParent(event->position().toPoint());
    if (!m_dragging) {
        updateCursor(event->position().toPoint());
        return;
    }
    // The delta is measured from the press point and applied to the start bounds, so rounding
    // cannot accumulate across move events.
    const QPoint delta = SizerGeometry::Unscaled(here - m_start, m_zoom);
    if (m_grip == SizerGeometry::NoGrip) {
        applyBounds(SizerGeometry::Moved(m_startBounds, delta, pageSize()));
    } else {
        applyBounds(SizerGeometry::Resized(m_startBounds, m_grip, delta));
        emit boundsReported(ResizeMode, m_bounds);
    }
}

void TSizerControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const bool moving = m_grip == SizerGeometry::NoGrip;
    m_grip = SizerGeometry::NoGrip;
    applyBounds(snappedBounds());
    emit boundsReported(moving ? MoveMode : ResizeMode, m_bounds);
    event->accept();
}

void TSizerControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Popup or window activation keeps the sizer; any other loss of focus closes it.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    hide();
    deleteLater();
}
