/*
 * Turns a received playbill into a timed schedule and draws the screen at any moment from it.
 * SetPlaybill must run first. It hands the playbill's materials to program pages in order, groups
 * each page's materials by identical region rectangle, and lays out each region as a list of timed
 * steps. Render then finds the page through PageAt and the offset into that page's turn. For each
 * region it takes the step MaterialAt selects, which Draw paints. All timing is modular, so the
 * playbill repeats endlessly.
 */
#include "virtualcard/screenplayer.h"

#include "virtualcard/contentframe.h"
#include "virtualcard/materialparams.h"

#include <QFont>
#include <QPainter>

namespace {

// The type code of the playbill material that shows the remote text program.
constexpr int RemoteTextTypeCode = '0';

} // namespace

// The screen size and time scale are kept; only the playbill and its built schedule are dropped.
void ScreenPlayer::Clear()
{
    m_playbill = ReceivedPlaybill();
    m_pages.clear();
}

qint64 ScreenPlayer::StayMs(const ReceivedMaterial &m) const
{
    const int stay = m.StayTime;
    // Stay 0 gives 1 s, otherwise 5 s per unit capped at 254, then scaled with a 100 ms floor:
    // stay 3 at scale 0.5 gives 15000 x 0.5 = 7500 ms, and stay 300 gives 1,270,000 ms.
    const qint64 base = stay == 0 ? 1000 : qint64(qMin(stay, 254)) * 5000;
    return qMax<qint64>(100, qint64(base * m_timeScale));
}

void ScreenPlayer::SetPlaybill(const ReceivedPlaybill &playbill, int width, int height)
{
    Clear();
    m_playbill = playbill;
    m_width = width;
    m_height = height;
    // index runs on across pages, so materials are consumed in program-text order; with fewer
    // materials than entries, later pages come up short.
    int index = 0;
    for (int pi = 0; pi < playbill.Program.Pages.size(); ++pi) {
        const ProgramPage &pp = playbill.Program.Pages.at(pi);
        Page page;
        page.ProgramPage = pi;
        for (int k = 0; k < pp.Materials.size() && index < playbill.Materials.size(); ++k, ++index) {
            const ReceivedMaterial &m = playbill.Materials.at(index);
            const QRect rect(m.Entry.RegionX, m.Entry.RegionY, m.Entry.RegionWidth, m.Entry.RegionHeight);
            Region *region = nullptr;
            // Materials with exactly the same rectangle share one region and play in turn;
            // overlapping but different rectangles become separate regions.
            for (Region &r : page.Regions)
                if (r.Rect == rect)
                    region = &r;
            if (!region) {
                page.Regions.append(Region{rect, {}, 0});
                region = &page.Regions.last();
            }
            // A picture material gives one step per picture page, anything else one; qMax keeps
            // one step even with no decoded pictures. Play count is clamped to 1-100, so 3 plays
            // of 2 pictures give 6 steps.
            const int pictures = ContentFrame::IsPictureType(m.TypeCode) && !m.RemoteText ? int(m.Pages.size()) : 1;
            const int times = qBound(1, m.Entry.PlayTimes, 100);
            for (int t = 0; t < times; ++t)
                for (int p = 0; p < qMax(1, pictures); ++p) {
                    region->Steps.append(Step{index, p, StayMs(m)});
                    region->CycleMs += StayMs(m);
                }
        }
        // The page lasts as long as its longest region but never less than the 1000 ms Page starts
        // with; shorter regions start over within it.
        for (const Region &r : page.Regions)
            page.DurationMs = qMax(page.DurationMs, r.CycleMs);
        m_pages.append(page);
    }
}

int ScreenPlayer::RegionCount(int page) const
{
    return (page >= 0 && page < m_pages.size()) ? int(m_pages.at(page).Regions.size()) : 0;
}

qint64 ScreenPlayer::PageDurationMs(int page) const
{
    return (page >= 0 && page < m_pages.size()) ? m_pages.at(page).DurationMs : 0;
}

int ScreenPlayer::PageAt(const QDateTime &cardTime, qint64 elapsedMs) const
{
    // Only pages whose schedule allows cardTime share the time, and elapsedMs wraps round their
    // total: durations 4000 and 6000 at 7500 ms give the second page.
    QList<int> playing;
    qint64 total = 0;
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_playbill.Program.Pages.at(m_pages.at(i).ProgramPage).Schedule.PlaysAt(cardTime)) {
            playing.append(i);
            total += m_pages.at(i).DurationMs;
        }
    if (playing.isEmpty() || total <= 0)
        return -1;
    qint64 at = qMax<qint64>(0, elapsedMs) % total;
    for (int i : playing) {
        if (at < m_pages.at(i).DurationMs)
            return i;
        at -= m_pages.at(i).DurationMs;
    }
    return playing.last();
}

QPair<int, int> ScreenPlayer::MaterialAt(int page, int region, qint64 ms) const
{
    if (page < 0 || page >= m_pages.size() || region < 0 || region >= m_pages.at(page).Regions.size())
        return {-1, 0};
    const Region &r = m_pages.at(page).Regions.at(region);
    if (r.Steps.isEmpty() || r.CycleMs <= 0)
        return {-1, 0};
    // Steps are walked by subtracting each duration: steps of 5000 and 1000 at 5500 ms give the
    // second.
    qint64 at = qMax<qint64>(0, ms) % r.CycleMs;
    for (const Step &s : r.Steps) {
        if (at < s.Ms)
            return {s.Material, s.Picture};
        at -= s.Ms;
    }
    return {r.Steps.last().Material, r.Steps.last().Picture};
}

QImage ScreenPlayer::Render(const QDateTime &cardTime, qint64 elapsedMs) const
{
    QImage screen(qMax(1, m_width), qMax(1, m_height), QImage::Format_RGB32);
    screen.fill(Qt::black);
    const int page = PageAt(cardTime, elapsedMs);
    if (page < 0)
        return screen;
    // Time into this page's turn.
    qint64 into = 0;
    {
        // Repeats PageAt's walk, subtracting the durations of the playing pages before the chosen
        // one to get the offset into its turn.
        qint64 total = 0;
        QList<int> playing;
        for (int i = 0; i < m_pages.size(); ++i)
            if (m_playbill.Program.Pages.at(m_pages.at(i).ProgramPage).Schedule.PlaysAt(cardTime)) {
                playing.append(i);
                total += m_pages.at(i).DurationMs;
            }
        qint64 at = qMax<qint64>(0, elapsedMs) % qMax<qint64>(1, total);
        for (int i : playing) {
            if (i == page)
                break;
            at -= m_pages.at(i).DurationMs;
        }
        into = qMax<qint64>(0, at);
    }
    const Page &p = m_pages.at(page);
    for (int r = 0; r < p.Regions.size(); ++r) {
        const QPair<int, int> at = MaterialAt(page, r, into);
        if (at.first >= 0)
            Draw(screen, p.Regions.at(r), Step{at.first, at.second, 0}, cardTime, elapsedMs);
    }
    return screen;
}

int ScreenPlayer::RemoteItemAt(const QDateTime &cardTime, qint64 elapsedMs) const
{
    const ReceivedPlaybill *remote = m_playbill.RemoteText.get();
    if (!remote)
        return -1;
    // Items of pages that may not play are skipped but still advance index, so each turn's index
    // stays aligned with remote->Materials.
    QList<QPair<int, qint64>> turns;
    qint64 total = 0;
    int index = 0;
    for (const ProgramPage &page : remote->Program.Pages) {
        const bool plays = page.Schedule.PlaysAt(cardTime);
        for (int k = 0; k < page.Materials.size() && index < remote->Materials.size(); ++k, ++index) {
            if (!plays)
                continue;
            const qint64 ms = StayMs(remote->Materials.at(index));
            turns.append({index, ms});
            total += ms;
        }
    }
    if (turns.isEmpty() || total <= 0)
        return -1;
    qint64 at = qMax<qint64>(0, elapsedMs) % total;
    for (const auto &turn : turns) {
        if (at < turn.second)
            return turn.first;
        at -= turn.second;
    }
    return turns.last().first;
}

void ScreenPlayer::Draw(QImage &screen, const Region &region, const Step &step, const QDateTime &cardTime,
                        qint64 elapsedMs) const
{
    // The clip and fill keep every drawing inside the region's rectangle.
    const ReceivedMaterial &m = m_playbill.Materials.at(step.Material);
    QPainter painter(&screen);
    painter.setClipRect(region.Rect);
    painter.fillRect(region.Rect, Qt::black);
    if (ContentFrame::IsPictureType(m.TypeCode)) {
        if (step.Picture < m.Pages.size())
            painter.drawImage(region.Rect.topLeft(), m.Pages.at(step.Picture));
        return;
    }
    QString text;
    int colour = 1;
    int size = 1;
    // A remote item uses its own text. The material with RemoteTextTypeCode shows whichever remote
    // item RemoteItemAt picks, and shows nothing while no item plays.
    if (m.RemoteText) {
        text = MaterialParams::PlainRemoteText(m.Text, &colour);
    } else if (m.TypeCode == RemoteTextTypeCode && m_playbill.RemoteText) {
        const int item = RemoteItemAt(cardTime, elapsedMs);
        if (item < 0)
            return;
        text = MaterialParams::PlainRemoteText(m_playbill.RemoteText->Materials.at(item).Text, &colour);
    } else if (ContentFrame::IsInnerCodeType(m.TypeCode)) {
        text = m.Text;
        colour = m.CharColor;
        // Only the low nibble of FontByte is the size code.
        size = m.FontByte & 0x0F;
    } else {
        // Time, counters and real-time data: drawn as their parameters say
        // (format, digit and character colours, matrix, one line centred).
        const MaterialParams params = MaterialParams::Decode(m.TypeCode, m.Parameters);
        const QImage drawn = params.Draw(cardTime, region.Rect.width(), region.Rect.height());
        // Parameters that yield an image are drawn as they are; otherwise their text goes through
        // the common text path below.
        if (!drawn.isNull()) {
            painter.drawImage(region.Rect.topLeft(), drawn);
            return;
        }
        text = params.DisplayText(cardTime);
        colour = params.CharColor;
        size = params.FontSizeCode;
    }
    if (text.isEmpty())
        return;
    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    // Font height is the size code's matrix pixels, cut to the region height but never below 6
    // pixels.
    font.setPixelSize(qMax(6, qMin(MaterialParams::MatrixPixels(size), region.Rect.height())));
    painter.setFont(font);
    painter.setPen(QColor(MaterialParams::ColourOf(colour)));
    painter.drawText(region.Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}
