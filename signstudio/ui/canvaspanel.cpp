/*
 * Each canvas panel is a framed widget standing for a card screen, a page, a region or a material,
 * and its Kind decides how it frames, paints and handles the mouse. Region and material panels
 * turn mouse presses and double clicks into signals that carry the panel. Screen and page presses
 * go to the base class. On resize, a panel keeps its direct children at its own size: materials
 * inside regions, images inside materials, and region layers inside pages. TMaterialImage paints a
 * material's picture at the canvas zoom, or its caption in red when there is no picture, and can
 * draw selection grips on top.
 */
#include "signstudio/ui/canvaspanel.h"

#include "signstudio/ui/sizergeometry.h"

#include <QMouseEvent>
#include <QPainter>

TCanvasPanel::TCanvasPanel(Kind kind, const QString &name, QWidget *parent)
    : QFrame(parent)
    , m_kind(kind)
    , m_colour(Qt::black)
{
    setObjectName(name);
    // With auto fill, Qt paints the background in the palette's Window colour, which SetColour
    // sets. Calling SetColour here makes every new panel black until a region colour is given.
    setAutoFillBackground(true);
    SetColour(Qt::black);
    // Only screen panels get a raised three-pixel frame. The other kinds have no frame, so their
    // contents rectangle is their whole rectangle.
    if (kind == ScreenPanel) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(3);
        setMidLineWidth(0);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    if (kind == MaterialPanel) {
        QFont f = font();
        f.setPointSize(9);
        setFont(f);
    }
}

void TCanvasPanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TCanvasPanel::SetColour(const QColor &colour)
{
    m_colour = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    update();
}

QWidget *TCanvasPanel::RegionParent()
{
    constexpr int kRegionsPerLayer = 256;
    // Every call is counted. Calls 0 to 255 return the page itself, call 256 makes the first
    // layer, calls 257 to 511 reuse it, and call 512 makes the next one, so each layer holds 256
    // regions.
    const int n = m_regionCount++;
    if (n < kRegionsPerLayer)
        return this;
    if (n % kRegionsPerLayer == 0) {
        auto *layer = new QWidget(this);
        // The layer starts at the page's current size, and resizeEvent keeps it that size
        // afterwards.
        layer->setGeometry(rect());
        layer->show();
        m_layers.append(layer);
    }
    return m_layers.last();
}

void TCanvasPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // The caption is drawn after the base class has painted, so it lies over the region's filled
    // colour.
    if (m_kind == RegionPanel && !m_caption.isEmpty()) {
        QPainter p(this);
        QFont f = font();
        f.setPointSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, m_caption);
    }
}

void TCanvasPanel::mousePressEvent(QMouseEvent *event)
{
    if (m_kind == RegionPanel || m_kind == MaterialPanel) {
        // Region and material presses are accepted and reported. Presses on any other kind go to
        // QFrame, which leaves them ignored, so they pass on to the parent widget.
        emit pressed(this, event->button());
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void TCanvasPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_kind == MaterialPanel) {
        emit doubleClicked(this);
        event->accept();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

void TCanvasPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Materials fill their region, images fill their material.
    if (m_kind == RegionPanel) {
        // Only direct children are resized, so a region resizes its material panels and each
        // material in turn resizes its own image.
        for (auto *child : findChildren<TCanvasPanel *>(QString(), Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    } else if (m_kind == MaterialPanel) {
        for (auto *child : findChildren<TMaterialImage *>(QString(), Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    } else if (m_kind == PagePanel) {
        for (QWidget *layer : std::as_const(m_layers))
            layer->setGeometry(rect());
    }
}

TMaterialImage::TMaterialImage(const QString &name, TCanvasPanel *panel)
    : QWidget(panel)
{
    setObjectName(name);
    // Qt does not erase the background before painting, so paintEvent must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
}

void TMaterialImage::SetImage(const QImage &image)
{
    m_image = image;
    update();
}

void TMaterialImage::SetZoom(double zoom)
{
    // A zero or negative zoom is stored as exactly 1.0, which paintEvent treats as unscaled
    // drawing.
    m_zoom = zoom > 0 ? zoom : 1.0;
    update();
}

QSize TMaterialImage::CardSize() const
{
    // The lookup walks from the image to the material panel and then to the region panel. If the
    // image sits outside that chain, or the region's card bounds were never set, the widget's own
    // size is used.
    const auto *material = qobject_cast<const TCanvasPanel *>(parentWidget());
    const auto *region = material ? qobject_cast<const TCanvasPanel *>(material->parentWidget()) : nullptr;
    if (region && !region->CardBounds().isNull())
        return region->CardBounds().size();
    return size();
}

void TMaterialImage::Clear()
{
    m_image = QImage();
    update();
}

void TMaterialImage::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TMaterialImage::PaintHandles()
{
    m_handles = true;
    update();
}

void TMaterialImage::ClearHandles()
{
    m_handles = false;
    update();
}

void TMaterialImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_image.isNull()) {
        // Example: at zoom 3, a 64x32 image fills a 192x96 rectangle from the top-left corner; at
        // exactly 1.0 it is drawn as it is.
        if (m_zoom == 1.0)
            p.drawImage(QPoint(0, 0), m_image);
        else // nearest neighbour: LEDs stay sharp squares
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(m_image.size()) * m_zoom), m_image);
    } else if (!m_caption.isEmpty()) {
        p.setPen(Qt::red);
        // The caption is inset by 2 pixels on every side and wrapped to the image's width.
        p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   m_caption);
    }
    if (m_handles) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // With a one-pixel pen, drawRect's outline covers one pixel more than the rectangle, so
        // each grip is shrunk by one on the right and bottom to stay inside its rectangle.
        for (const QRect &g : SizerGeometry::Grips(width(), height()))
            p.drawRect(g.adjusted(0, 0, -1, -1));
    }
}

void TMaterialImage::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted here, so it does not reach the material panel's own press handler.
    emit pressed(event->button());
    event->accept();
}

void TMaterialImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    event->accept();
}
