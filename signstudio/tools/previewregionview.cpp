/*
 * Paints a preview region's picture into an opaque widget fixed at the region's pixel size; the
 * region itself does all the drawing.
 */
#include "signstudio/tools/previewregionview.h"

#include "signstudio/render/showregion.h"

#include <QPainter>

TPreviewRegionView::TPreviewRegionView(TShowRegion &region, QWidget *parent)
    : QWidget(parent), m_region(region)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(region.Width, region.Height);
}

void TPreviewRegionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_region.Paint(painter);
}
