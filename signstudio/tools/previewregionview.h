#pragma once

#include <QWidget>

class TShowRegion;

// The black, borderless panel of one preview region: paints the region's
// picture as its player left it.
class TPreviewRegionView : public QWidget
{
    Q_OBJECT
public:
    TPreviewRegionView(TShowRegion &region, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TShowRegion &m_region;
};
