/*
 * Turns a material into the packed pixel data the card receives, and checks that it fits the
 * 16-bit packet and page counts. ConvertForSend clears the material's card data first.
 * MaterialPages then renders text pages, picture frames or animation frames, and each one is
 * fitted to the region, packed into colour planes and appended. The bytes, page count and packet
 * count are stored on the material. Kinds the card draws itself get only their inner-code packet
 * count checked. Each failure goes through fail(), which leaves the card data empty.
 */
#include "signstudio/render/convertforsend.h"

#include "signstudio/lang/langtext.h"
#include "signstudio/render/contentframes.h"
#include "signstudio/render/packpixels.h"
#include "signstudio/render/pictureframes.h"
#include "signstudio/render/textlayout.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kMaxPackets = 0xFFFF; // packet numbers and counts travel as 16 bits

ConvertResult fail(TFodder &m, const QString &error, const QString &file = QString())
{
    m.CardData.clear();
    m.CardDataLen = 0;
    m.DataPacketCount = 0;
    ConvertResult r;
    r.Error = error;
    r.FileName = file;
    return r;
}

// Pages of W x H pixels that fit in one material's packets.
int maxPagesFor(int W, int H, int planes)
{
    // Page size in bytes is W*H pixels times the number of planes, in bits, divided by 8. For
    // example, 128x32 with 2 planes is 1024 bytes, so 0xFFFF*2048/1024 = 131070 pages, capped to
    // 65535. max(1, …) keeps the divisor nonzero when a page holds fewer than eight bits.
    const qint64 pageBytes = std::max<qint64>(1, qint64(W) * H * planes / 8);
    return int(std::min<qint64>(kMaxPackets, qint64(kMaxPackets) * PicturePacketSize / pageBytes));
}

} // namespace

QString ConvertStatusText(const QString &cardName)
{
    return QLatin1Char('[') + cardName + QLatin1Char(']')
           + LangText(TextKind::Messages, QStringLiteral("tip_transform_send_content"));
}

ConvertResult MaterialPages(const TFodder &m, int W, int H, int maxFrames,
                            const std::function<void(const QImage &)> &take)
{
    auto failed = [](const QString &error, const QString &file = QString()) {
        return ConvertResult{false, error, file};
    };
    if (W < 1 || H < 1)
        return failed(QStringLiteral("region has no pixels"));
    switch (m.Kind) {
    case 0:
    case 1: {
        // Kinds 0 and 1 are laid out as rich text, and the callback drops the page index.
        const LayoutChoice choice = ChooseLayout(m.Kind, m.DisplayMode, m.StayTime);
        bool overflow = false;
        const int pages = LayoutRichText(m.Content, choice.MultiLine, choice.RichKind, false, m.YAxisPos,
                                         m.VerAlign, m.RowSpan, H, W,
                                         [&](int, const QImage &page) { take(page); }, &overflow);
        if (overflow)
            return failed(QStringLiteral("text needs more than %1 pages").arg(MaxLayoutPages));
        // A text that lays out to no page fails rather than sending nothing.
        if (pages == 0)
            return failed(QStringLiteral("empty text"));
        break;
    }
    case 2:
    case 3: {
        if (m.PictureFiles.isEmpty())
            return failed(QStringLiteral("no pictures"));
        for (const TFileInfo &f : m.PictureFiles) {
            int count = 0;
            QString error;
            if (!ReadPictureFrames(f.FileName, false, 1, take, &count, &error))
                return failed(QStringLiteral("cannot read picture: %1").arg(error), f.FileName);
        }
        break;
    }
    case 11: {
        if (!QFileInfo(m.Content).isFile())
            return failed(QStringLiteral("animation file not found"), m.Content);
        int count = 0;
        QString error;
        if (!ReadPictureFrames(m.Content, true, maxFrames, take, &count, &error))
            return failed(QStringLiteral("animation has no frames: %1").arg(error), m.Content);
        // A frame count above maxFrames fails the whole animation.
        if (count > maxFrames)
            return failed(QStringLiteral("animation has too many frames"), m.Content);
        break;
    }
    default:
        break;
    }
    return ConvertResult{true, QString(), QString()};
}

int MaxAnimationFrames(int W, int H, int colourCode)
{
    return maxPagesFor(W, H, ColourPlanes(colourCode));
}

bool LacksContent(const TFodder &m)
{
    const int t = m.TypeCode;
    // Only type codes '7', ';', '<' and '=' count as lacking content when Content is empty.
    return (t == '7' || t == ';' || t == '<' || t == '=') && m.Content.isEmpty();
}

ConvertResult ConvertForSend(TFodder &m, int W, int H, int colourCode)
{
    if (LacksContent(m))
        return fail(m, QStringLiteral("empty content"));

    // Reset first, so no return path below keeps data from an earlier conversion.
    m.CardData.clear();
    m.CardDataLen = 0;
    m.DataPacketCount = 0;
    const int planes = ColourPlanes(colourCode);
    const bool pageKind = m.Kind == 0 || m.Kind == 1 || m.Kind == 2 || m.Kind == 3 || m.Kind == 11;
    if (pageKind && (W < 1 || H < 1))
        return fail(m, QStringLiteral("region has no pixels"));

    QByteArray data;
    int pages = 0;
    if (m.Kind == 2 || m.Kind == 3) {
        // Each file counts as one page here, so more files than pages that fit fail before any
        // file is read.
        if (m.PictureFiles.size() > maxPagesFor(W, H, planes))
            return fail(m, QStringLiteral("too much picture data for one material"));
    } else if (!pageKind) {
        // Non-page kinds build no card data. Only inner-code text gets a packet count; for
        // example, 3000 characters give 3.
        if (m.TypeCode == '7')
            m.DataPacketCount = InnerTextPacketCount(m.Content);
        if (m.DataPacketCount > kMaxPackets)
            return fail(m, QStringLiteral("inner-code text too long"));
        return ConvertResult{true, QString(), QString()};
    }
    // Each page is fitted to the region and packed as it arrives, so data grows page by page.
    const ConvertResult made = MaterialPages(m, W, H, MaxAnimationFrames(W, H, colourCode), [&](const QImage &page) {
        data.append(PackPixels(FitToRegion(page, W, H), planes));
        ++pages;
    });
    if (!made.Ok)
        return fail(m, made.Error, made.FileName);

    const int packets = PicturePacketCount(data.size());
    // Both must fit 16 bits: the packet count travels in each block, and the page count in the
    // picture header's LE16 field.
    if (packets > kMaxPackets || pages > kMaxPackets)
        return fail(m, QStringLiteral("too much picture data for one material"));
    m.CardData = data;
    m.CardDataLen = int(data.size());
    m.PageCount = pages;
    m.DataPacketCount = packets;
    return ConvertResult{true, QString(), QString()};
}
