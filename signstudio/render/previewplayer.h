#pragma once

#include "signstudio/render/showregion.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TProject;

// A page of the card to be played, in page order.
struct TShowPage
{
    QString PageName;
};

// The preview of one card's playbill: the list of pages still to play, the
// regions of the page being played (at most 20, one timer slot each) and
// the page change. The window's timers call RunRegion and CheckStatus with
// the time of a monotonic clock in microseconds; tests pass the times
// themselves.
class TPreviewPlayer
{
public:
    static constexpr int MaxRegions = 20;
    static constexpr qint64 CheckUs = 2'000'000;

    enum class BuildOutcome { Built, NoPage, TooManyRegions, ConversionFailed };
    struct BuildResult
    {
        BuildOutcome Outcome = BuildOutcome::NoPage;
        QString PageName;
        // The material that could not be converted, and why.
        QString RegionName;
        QString MaterialName;
        QString Error;
    };

    TPreviewPlayer(const TProject &project, const QString &cardName);

    // Why the preview of the card cannot open: warn_send_preview_card_select
    // without a selected node, warn_send_preview_card when the card has no
    // page, no region or no material; empty when it can.
    static QString OpeningRefusal(const TProject &project, bool nodeSelected, const QString &cardName);

    // Told the progress text before the materials of a page are converted.
    void SetTip(std::function<void(const QString &)> tip) { m_tip = std::move(tip); }

    QString CardName() const { return m_cardName; }
    void BuildPageList();
    const QList<TShowPage> &Pages() const { return m_pages; }
    // Builds the first page of the list: converts its regions' materials.
    // Fails (area hidden, no regions) on a material that cannot be
    // converted or on a 21st region.
    BuildResult BuildPage();
    const BuildResult &LastBuild() const { return m_lastBuild; }
    bool PageAreaVisible() const { return m_areaVisible; }

    int RegionCount() const { return int(m_regions.size()); }
    TShowRegion *Region(int slot);
    // The region's place on the screen.
    QRect RegionRect(int slot) const;

    // Stops, rebuilds the page list and the first page, and starts.
    void Play(qint64 nowUs);
    // Every region and the page check tick 10 ms after nowUs.
    void Start(qint64 nowUs);
    void Stop();
    bool Playing() const { return m_playing; }

    // A region timer: runs the region's due ticks; true when its picture changed.
    bool RunRegion(int slot, qint64 nowUs);
    qint64 NextRegionDue(int slot) const;
    qint64 NextCheckDue() const { return m_checkDue; }
    // The page timer: with at least two pages left and every region
    // finished, drops the first page, builds the next and starts again.
    // True when the page changed.
    bool CheckStatus(qint64 nowUs);
    // Page changes so far (tests and the window).
    int PageChanges() const { return m_pageChanges; }

    // Runs every region tick and page check due up to nowUs in time order.
    void AdvanceTo(qint64 nowUs);

private:
    const TProject &m_project;
    QString m_cardName;
    QList<TShowPage> m_pages;
    std::vector<std::unique_ptr<TShowRegion>> m_regions;
    QList<QRect> m_rects;
    BuildResult m_lastBuild;
    bool m_areaVisible = false;
    bool m_playing = false;
    qint64 m_checkDue = 0;
    int m_pageChanges = 0;
    std::function<void(const QString &)> m_tip;
};
