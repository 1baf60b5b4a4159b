/*
 * Plays the preview of one card. It builds the list of the card's page names, turns the materials
 * of the first page's regions into show contents, and advances region ticks and a periodic page
 * check on microsecond times passed in by the caller. Play resets everything and starts from the
 * first page. CheckStatus removes the front page only when at least two pages remain and every
 * region has finished, so the last page is never removed. AdvanceTo merges region ticks and page
 * checks into one time-ordered sequence.
 */
#include "signstudio/render/previewplayer.h"

#include "signstudio/lang/langtext.h"
#include "signstudio/model/project.h"
#include "signstudio/render/convertforpreview.h"

#include <limits>

TPreviewPlayer::TPreviewPlayer(const TProject &project, const QString &cardName)
    : m_project(project), m_cardName(cardName)
{
}

QString TPreviewPlayer::OpeningRefusal(const TProject &project, bool nodeSelected, const QString &cardName)
{
    // A missing node selection is reported before the card is examined.
    if (!nodeSelected)
        return QStringLiteral("warn_send_preview_card_select");
    bool anyRegion = false;
    bool anyMaterial = false;
    // The preview can open only if some region on some page holds at least one material; a page
    // with no regions adds nothing.
    for (const TCardPlaybill::Page &page : project.PlaybillOfCard(cardName).pages) {
        for (const TCardPlaybill::Region &region : page.regions) {
            anyRegion = true;
            anyMaterial = anyMaterial || !region.fodders.isEmpty();
        }
    }
    if (!anyRegion || !anyMaterial)
        return QStringLiteral("warn_send_preview_card");
    return QString();
}

void TPreviewPlayer::BuildPageList()
{
    m_pages.clear();
    for (const TProgram *page : m_project.PagesOfCard(m_cardName))
        m_pages.append(TShowPage{page->PageName});
}

TPreviewPlayer::BuildResult TPreviewPlayer::BuildPage()
{
    // These are cleared first so that every early return leaves the area hidden with no regions.
    // m_lastBuild records each outcome, including failures.
    m_areaVisible = false;
    m_regions.clear();
    m_rects.clear();
    BuildResult result;
    // The list holds only names, so the page is looked up again. A page that can no longer be
    // found gives the NoPage outcome.
    const TProgram *page = m_pages.isEmpty() ? nullptr : m_project.FindPage(m_cardName, m_pages.first().PageName);
    if (!page) {
        m_lastBuild = result;
        return result;
    }
    result.PageName = page->PageName;
    const QList<TRegion *> regions = m_project.RegionsOfPage(page);
    // Having more regions than timer slots refuses the whole page before any material is
    // converted.
    if (regions.size() > MaxRegions) {
        result.Outcome = BuildOutcome::TooManyRegions;
        m_lastBuild = result;
        return result;
    }
    if (m_tip && !regions.isEmpty())
        m_tip(LangText(TextKind::Messages, QStringLiteral("tip_transform_preview_content")));
    for (const TRegion *region : regions) {
        const int W = region->Width;
        const int H = region->Height;
        QList<TShowContent> contents;
        int number = 0;
        for (const TFodder *material : m_project.FoddersOfRegion(region)) {
            const PreviewImages images = ConvertForPreview(*material, W, H);
            if (!images.Result.Ok) {
                // One failing material discards the regions already built for this page, so a
                // partly built page is never shown.
                m_regions.clear();
                m_rects.clear();
                result.Outcome = BuildOutcome::ConversionFailed;
                result.RegionName = region->RegionName;
                result.MaterialName = material->FodderName;
                result.Error = images.Result.Error;
                m_lastBuild = result;
                return result;
            }
            // MaterialNo counts from 1 in the region's material order.
            ++number;
            TShowContent content;
            content.PageName = page->PageName;
            content.RegionName = region->RegionName;
            content.MaterialNo = number;
            content.Width = W;
            content.Height = H;
            content.Settings = *material;
            // The copy of the material kept for playback carries no card data.
            content.Settings.CardData.clear();
            // Each converted image becomes its own content with the same settings and MaterialNo.
            // For example, a text of three pages gives three contents, all numbered with the same
            // MaterialNo.
            for (int i = 0; i < images.Count(); ++i) {
                content.Image = images.Images.at(i);
                content.FileName = images.FileNames.at(i);
                contents.append(content);
            }
            // Materials that scroll out into black get one extra black frame after their last
            // image. No frame is added when the conversion gave no images.
            if (images.Count() > 0 && ScrollsOutIntoBlack(*material)) {
                QImage black(W, H, QImage::Format_RGB32);
                black.fill(Qt::black);
                content.Image = black;
                content.FileName.clear();
                contents.append(content);
            }
        }
        // The region and its rectangle are appended in the same order, so slot i refers to the
        // same region in m_regions and m_rects.
        m_regions.push_back(std::make_unique<TShowRegion>(page->PageName, region->RegionName, W, H, number,
                                                          std::move(contents)));
        m_rects.append(region->Bounds());
    }
    m_areaVisible = true;
    // The conversion is over: the status bar does not go on saying it runs.
    if (m_tip && !regions.isEmpty())
        m_tip(LangText(TextKind::Messages, QStringLiteral("tip_done")));
    result.Outcome = BuildOutcome::Built;
    m_lastBuild = result;
    return result;
}

TShowRegion *TPreviewPlayer::Region(int slot)
{
    // A slot outside the range gives null instead of failing.
    return slot >= 0 && slot < RegionCount() ? m_regions.at(size_t(slot)).get() : nullptr;
}

QRect TPreviewPlayer::RegionRect(int slot) const
{
    return slot >= 0 && slot < m_rects.size() ? m_rects.at(slot) : QRect();
}

void TPreviewPlayer::Play(qint64 nowUs)
{
    // Stopping first keeps region ticks from running while the page list and regions are replaced.
    Stop();
    BuildPageList();
    BuildPage();
    Start(nowUs);
}

void TPreviewPlayer::Start(qint64 nowUs)
{
    m_playing = true;
    for (auto &region : m_regions)
        region->Start(nowUs);
    m_checkDue = nowUs + TShowRegion::FirstUs;
}

void TPreviewPlayer::Stop()
{
    m_playing = false;
}

bool TPreviewPlayer::RunRegion(int slot, qint64 nowUs)
{
    TShowRegion *region = Region(slot);
    // Ticks run only while the player is playing; an unknown slot gives false.
    return m_playing && region && region->RunDue(nowUs);
}

qint64 TPreviewPlayer::NextRegionDue(int slot) const
{
    // An empty slot reports the largest possible time, so AdvanceTo never picks it.
    return slot >= 0 && slot < RegionCount() ? m_regions.at(size_t(slot))->NextDue()
                                              : std::numeric_limits<qint64>::max();
}

bool TPreviewPlayer::CheckStatus(qint64 nowUs)
{
    if (!m_playing)
        return false;
    // The next check is always set CheckUs (2 s) ahead, even when the page does not change.
    m_checkDue = nowUs + CheckUs;
    // With only one page left, that page is kept.
    if (m_pages.size() < 2)
        return false;
    for (const auto &region : m_regions) {
        if (!region->Finished)
            return false;
    }
    Stop();
    // The next page moves to the front, is built, and all its regions are started again at nowUs.
    m_pages.removeFirst();
    BuildPage();
    Start(nowUs);
    ++m_pageChanges;
    return true;
}

void TPreviewPlayer::AdvanceTo(qint64 nowUs)
{
    // Each pass picks the earliest due event. A region wins only if it is strictly earlier than
    // the check, so on a tie the page check runs first, and among regions the lowest slot wins a
    // tie. Each event runs at its own due time, not at nowUs. For example, with the check due at 2
    // 000 000 and a region due at 10 000, AdvanceTo(20 000) runs the region at 10 000 and then
    // looks again.
    while (m_playing) {
        qint64 next = m_checkDue;
        int slot = -1;
        for (int i = 0; i < RegionCount(); ++i) {
            if (NextRegionDue(i) < next) {
                next = NextRegionDue(i);
                slot = i;
            }
        }
        // The loop stops as soon as the earliest event lies after nowUs.
        if (next > nowUs)
            return;
        if (slot < 0)
            CheckStatus(next);
        else
            RunRegion(slot, next);
    }
}
