/*
 * Builds and keeps the nested panel tree of the layout canvas: the box inside the scroll area
 * holds screen panels, which hold page panels, which hold region panels, which hold material
 * panels and their images. The panels are indexed by name in a hash, and a separate list tracks
 * the screens that may be visible, so hiding and centring never walk every card. Zoom maps card
 * pixels to canvas pixels; SetZoom re-sizes every panel kind and then re-centres. Presses, double
 * clicks and sizer reports are re-emitted as signals carrying panel names, and one shared pop-up
 * menu offers deletion.
 */
#include "signstudio/ui/canvas.h"

#include "signstudio/ui/sizercontrol.h"
#include "signstudio/ui/sizergeometry.h"

#include <QAction>
#include <QMenu>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

TCanvas::TCanvas(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("sBoxMain"));
    // The box is not resized by the scroll area; updateBoxSize sets its size.
    setWidgetResizable(false);
    m_box = new QWidget;
    m_box->setObjectName(QStringLiteral("sBoxMainClient"));
    setWidget(m_box);
    m_screenMain = new TCanvasPanel(TCanvasPanel::ScreenPanel, QStringLiteral("pnScreenMain"), m_box);
    m_screenMain->SetCardBounds(QRect(0, 0, 256, 128));
    // The card is 256 by 128 and the panel has an 8-pixel border on each side, as fitScreen gives
    // at zoom 1.
    m_screenMain->resize(256 + 16, 128 + 16);

    m_pMenuEdit = new QMenu(this);
    m_pMenuEdit->setObjectName(QStringLiteral("pMenuEdit"));
    m_mItemDelObj = m_pMenuEdit->addAction(QStringLiteral("删除对象"));
    m_mItemDelObj->setObjectName(QStringLiteral("mItemDelObj"));
    connect(m_mItemDelObj, &QAction::triggered, this, &TCanvas::deleteRequested);
    attachMenu(m_screenMain);
    m_screenMain->show();
    markShown(m_screenMain);
    updateBoxSize();
}

void TCanvas::attachMenu(TCanvasPanel *panel)
{
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel, &QWidget::customContextMenuRequested, this, [this, panel](const QPoint &pos) {
        m_pMenuEdit->popup(panel->mapToGlobal(pos));
    });
}

TCanvasPanel *TCanvas::remember(TCanvasPanel *panel)
{
    // A second panel with the same name replaces the first in the hash.
    m_panels.insert(panel->Name(), panel);
    return panel;
}

QList<TCanvasPanel *> TCanvas::shownScreens()
{
    QList<TCanvasPanel *> shown;
    // The walk runs backwards so entries can be removed in place. Deleted (null) or hidden screens
    // are dropped from m_shown for good, and prepend keeps the kept ones in their original order.
    for (qsizetype i = m_shown.size() - 1; i >= 0; --i) {
        TCanvasPanel *p = m_shown.at(i);
        if (!p || p->isHidden())
            m_shown.removeAt(i);
        else
            shown.prepend(p);
    }
    return shown;
}

void TCanvas::markShown(TCanvasPanel *screen)
{
    if (!m_shown.contains(screen))
        m_shown.append(screen);
}

TCanvasPanel *TCanvas::CreateScreenPanel(const QString &name, int width, int height)
{
    // Every visible screen is hidden, so the new card's screen is the only one showing.
    for (TCanvasPanel *shown : shownScreens())
        shown->hide();
    auto *panel = new TCanvasPanel(TCanvasPanel::ScreenPanel, name, m_box);
    panel->SetCardBounds(QRect(0, 0, width, height));
    fitScreen(panel);
    panel->show();
    markShown(panel);
    ++m_screenCount;
    CentreScreens();
    return remember(panel);
}

void TCanvas::ResizeScreenPanel(const QString &name, int width, int height)
{
    if (TCanvasPanel *panel = Panel(name)) {
        panel->SetCardBounds(QRect(0, 0, width, height));
        fitScreen(panel);
        CentreScreens();
    }
}

TCanvasPanel *TCanvas::CreatePagePanel(const QString &screenName, const QString &name)
{
    TCanvasPanel *screen = Panel(screenName);
    // An unknown screen name puts the page on the designed panel.
    if (!screen)
        screen = m_screenMain;
    auto *panel = new TCanvasPanel(TCanvasPanel::PagePanel, name, screen);
    panel->SetCardBounds(screen->CardBounds());
    fitPage(panel);
    panel->show();
    // raise puts the newest page in front of its siblings.
    panel->raise();
    return remember(panel);
}

TCanvasPanel *TCanvas::CreateRegionPanel(const QString &pageName, const QString &name,
                                         const QRect &bounds, const QString &caption,
                                         const QColor &colour)
{
    TCanvasPanel *page = Panel(pageName);
    if (!page)
        return nullptr;
    // Regions go under the page's RegionParent rather than under the page widget itself.
    auto *panel = new TCanvasPanel(TCanvasPanel::RegionPanel, name, page->RegionParent());
    PlaceRegion(panel, bounds);
    panel->SetColour(colour);
    panel->SetCaption(caption);
    attachMenu(panel);
    connect(panel, &TCanvasPanel::pressed, this,
            [this](TCanvasPanel *p, Qt::MouseButton b) { emit regionPressed(p->Name(), b); });
    panel->show();
    return remember(panel);
}

TCanvasPanel *TCanvas::CreateMaterialPanel(const QString &regionName, const QString &name,
                                           const QString &imageName)
{
    TCanvasPanel *region = Panel(regionName);
    if (!region)
        return nullptr;
    auto *panel = new TCanvasPanel(TCanvasPanel::MaterialPanel, name, region);
    panel->setGeometry(region->rect());
    auto *image = new TMaterialImage(imageName, panel);
    image->SetZoom(m_zoom);
    image->setGeometry(panel->rect());
    connect(panel, &TCanvasPanel::pressed, this,
            [this](TCanvasPanel *p, Qt::MouseButton b) { emit materialPressed(p->Name(), b); });
    connect(panel, &TCanvasPanel::doubleClicked, this,
            [this](TCanvasPanel *p) { emit materialDoubleClicked(p->Name()); });
    // Presses on the image are reported under the material panel's name, so clicking the picture
    // counts the same as clicking the panel.
    connect(image, &TMaterialImage::pressed, this,
            [this, panel](Qt::MouseButton b) { emit materialPressed(panel->Name(), b); });
    connect(image, &TMaterialImage::doubleClicked, this,
            [this, panel] { emit materialDoubleClicked(panel->Name()); });
    image->show();
    panel->show(); // a new child is already in front of its siblings
    return remember(panel);
}

void TCanvas::DestroyPanel(const QString &name)
{
    TCanvasPanel *panel = Panel(name);
    // The designed panel is never destroyed.
    if (!panel || panel == m_screenMain)
        return;
    // The sizer is removed first when it sits inside the panel or targets it.
    if (m_sizer && (m_sizer->parentWidget() == panel || panel->isAncestorOf(m_sizer)
                    || m_sizer->Target() == panel))
        RemoveSizer();
    panel->hide();
    // Names of nested panels leave the hash too, so lookups cannot return panels that are about to
    // be deleted with this one.
    for (TCanvasPanel *inner : panel->findChildren<TCanvasPanel *>())
        m_panels.remove(inner->Name());
    m_panels.remove(panel->Name());
    // Only screen panels placed directly in the box were counted in m_screenCount.
    if (panel->parentWidget() == m_box && panel->PanelKind() == TCanvasPanel::ScreenPanel)
        --m_screenCount;
    // Clearing the object name stops searches by name from finding the panel while its deletion
    // waits for the event loop.
    panel->setObjectName(QString());
    panel->deleteLater();
    CentreScreens();
}

TCanvasPanel *TCanvas::Panel(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    // The designed panel is never added to the hash, so it is matched by its object name.
    if (name == m_screenMain->objectName())
        return m_screenMain;
    return m_panels.value(name);
}

TMaterialImage *TCanvas::ImageOf(const QString &materialPanelName) const
{
    TCanvasPanel *panel = Panel(materialPanelName);
    if (!panel)
        return nullptr;
    // Only a direct child image is found, not one inside a nested panel.
    return panel->findChild<TMaterialImage *>(QString(), Qt::FindDirectChildrenOnly);
}

int TCanvas::BoxChildCount() const
{
    return m_screenCount + 1; // and the designed panel
}

void TCanvas::ShowCardScreen(const QString &screenName)
{
    TCanvasPanel *screen = Panel(screenName);
    if (!screen)
        return;
    // One card gives a count of 2, so nothing is hidden; with two cards or more (3 and up) the
    // other shown screens are hidden.
    if (BoxChildCount() >= 3) {
        for (TCanvasPanel *p : shownScreens())
            p->hide();
    }
    // The current card's screen is shown however many cards there are (it
    // may have been hidden while another card was current).
    screen->show();
    markShown(screen);
    CentreScreens();
}

void TCanvas::ShowPage(const QString &pageName)
{
    if (TCanvasPanel *page = Panel(pageName)) {
        page->raise();
        page->show();
    }
}

void TCanvas::HideMaterials(const QString &regionName)
{
    if (TCanvasPanel *region = Panel(regionName)) {
        // Only direct child panels are hidden, which are the region's material panels.
        for (auto *m : region->findChildren<TCanvasPanel *>(QString(), Qt::FindDirectChildrenOnly))
            m->hide();
    }
}

void TCanvas::ShowMaterial(const QString &materialName)
{
    if (TCanvasPanel *m = Panel(materialName)) {
        m->raise();
        m->show();
    }
}

TSizerControl *TCanvas::CreateSizer(const QString &regionName)
{
    // Any existing sizer is removed first, so there is at most one.
    RemoveSizer();
    TCanvasPanel *region = Panel(regionName);
    if (!region)
        return nullptr;
    m_sizer = new TSizerControl(region, m_zoom, region->CardBounds());
    connect(m_sizer, &TSizerControl::boundsReported, this,
            [this, regionName](int mode, const QRect &bounds) {
                emit sizerReported(mode, regionName, bounds);
            });
    // The report comes after the connect, so the creation report reaches sizerReported.
    m_sizer->ReportCreated();
    return m_sizer;
}

void TCanvas::RemoveSizer()
{
    if (m_sizer) {
        TSizerControl *s = m_sizer;
        // The member is cleared and signals are blocked before deferred deletion, so the dying
        // sizer sends no reports and Sizer() already returns null.
        m_sizer = nullptr;
        s->blockSignals(true);
        s->hide();
        s->deleteLater();
    }
}

void TCanvas::updateBoxSize()
{
    QSize need = viewport()->size();
    // The box is at least the viewport's size and grows to the largest shown screen, which is when
    // the scroll bars appear.
    for (TCanvasPanel *p : shownScreens())
        need = need.expandedTo(p->size());
    m_box->resize(need);
}

void TCanvas::CentreScreens()
{
    updateBoxSize();
    const QSize box = viewport()->size();
    // Hidden screens are placed when they are shown.
    for (TCanvasPanel *p : shownScreens()) {
        // A screen wider or taller than the viewport is pinned to 0 on that axis. Example: a 272
        // by 144 panel in an 800 by 600 viewport goes to (264, 228).
        const int left = p->width() > box.width() ? 0 : (box.width() - p->width()) / 2;
        const int top = p->height() > box.height() ? 0 : (box.height() - p->height()) / 2;
        p->move(left, top);
    }
}

void TCanvas::fitScreen(TCanvasPanel *screen) const
{
    screen->resize(SizerGeometry::Scaled(screen->CardBounds(), m_zoom).size() + QSize(16, 16));
}

void TCanvas::fitPage(TCanvasPanel *page)
{
    const QWidget *screen = page->parentWidget();
    // The page is inset from the 8-pixel border: a 272 by 144 screen gives a page of 256 by 128 at
    // (7, 7).
    page->setGeometry(7, 7, screen->width() - 16, screen->height() - 16);
}

void TCanvas::PlaceRegion(TCanvasPanel *region, const QRect &cardBounds)
{
    region->SetCardBounds(cardBounds);
    region->setGeometry(SizerGeometry::Scaled(cardBounds, m_zoom));
}

void TCanvas::SetZoom(double zoom)
{
    zoom = qBound(MinZoom, zoom, MaxZoom);
    // A zoom that is unchanged after clamping does nothing and emits nothing.
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    // Every panel there is: screens of all cards, the page each shows with
    // its regions, and their materials' images.
    QList<TCanvasPanel *> panels{m_screenMain};
    for (const QPointer<TCanvasPanel> &p : std::as_const(m_panels))
        if (p)
            panels.append(p);
    for (TCanvasPanel *p : std::as_const(panels)) {
        switch (p->PanelKind()) {
        case TCanvasPanel::ScreenPanel:
            // A screen with null card bounds keeps its size.
            if (!p->CardBounds().isNull())
                fitScreen(p);
            break;
        case TCanvasPanel::RegionPanel:
            p->setGeometry(SizerGeometry::Scaled(p->CardBounds(), m_zoom));
            break;
        case TCanvasPanel::MaterialPanel:
            for (auto *image : p->findChildren<TMaterialImage *>(QString(), Qt::FindDirectChildrenOnly))
                image->SetZoom(m_zoom);
            break;
        case TCanvasPanel::PagePanel:
            break;
        }
    }
    // Pages are fitted in a second pass because fitPage reads the parent screen's size, which the
    // first pass has just changed.
    for (TCanvasPanel *p : std::as_const(panels)) {
        if (p->PanelKind() == TCanvasPanel::PagePanel && p->parentWidget())
            fitPage(p);
    }
    if (m_sizer)
        m_sizer->SetZoom(m_zoom);
    CentreScreens();
    emit zoomChanged(m_zoom);
}

void TCanvas::ZoomIn()
{
    // Below 1 the zoom doubles, otherwise it steps to the next whole number: 0.25, 0.5, 1, 2, 3,
    // and 1.5 goes to 2. SetZoom clamps the result to MaxZoom.
    SetZoom(m_zoom < 1.0 ? m_zoom * 2 : std::floor(m_zoom) + 1);
}

void TCanvas::ZoomOut()
{
    // Up to 1 the zoom halves, otherwise it steps to the whole number below: 2.5 goes to 2, 3 to
    // 2, and 1 to 0.5.
    SetZoom(m_zoom <= 1.0 ? m_zoom / 2 : std::ceil(m_zoom) - 1);
}

double TCanvas::FitZoom() const
{
    QRect card;
    // The last visible card screen in m_shown wins; the designed panel is ignored.
    for (const QPointer<TCanvasPanel> &p : m_shown)
        if (p && !p->isHidden() && p != m_screenMain && !p->CardBounds().isNull())
            card = p->CardBounds();
    if (card.isEmpty())
        return 1.0;
    const QSize room = viewport()->size() - QSize(24, 24);
    // A 24-pixel margin is kept. Example: a 1048 by 536 viewport leaves 1024 by 512, so a 512 by
    // 256 card gives min(2, 2) = 2.
    const double zoom = std::min(double(room.width()) / card.width(), double(room.height()) / card.height());
    return qBound(MinZoom, zoom, MaxZoom);
}

void TCanvas::wheelEvent(QWheelEvent *event)
{
    // Ctrl with the wheel zooms instead of scrolling; a zero vertical delta is accepted without
    // zooming.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            ZoomIn();
        else if (event->angleDelta().y() < 0)
            ZoomOut();
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void TCanvas::resizeEvent(QResizeEvent *event)
{
    // The base class runs first so the viewport has its new size before the screens are centred.
    QScrollArea::resizeEvent(event);
    CentreScreens();
}
