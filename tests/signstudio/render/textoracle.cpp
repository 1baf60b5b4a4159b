/*
 * Builds reference page images for text by placing glyphs directly with FreeType. The constructor
 * opens the one known face from a TrueType collection and reads the per-size line metrics of the
 * face's embedded bitmap strikes. setSize caches the current point size so that repeated calls
 * with the same size leave FreeType alone. Ascent, CharHeight and Advance measure through that
 * cached state, and drawText paints one run from a given top edge. Paged, Strip and PlainWrapped
 * lay lines out and paint them onto black W×H pages. The measuring and drawing methods need an
 * opened face, which an empty Error() reports.
 */
#include "tests/signstudio/render/textoracle.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include FT_OUTLINE_H

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPair>

#include <QFile>

namespace {

// FreeType outline as a path in pixels, y downwards, origin at the pen.
struct PathSink
{
    QPainterPath path;
    // Outline coordinates are 26.6 fixed point, so dividing by 64 gives pixels, and y is negated
    // because FreeType's y grows upward; (128, 640) becomes (2, -10), ten pixels above the
    // baseline.
    static QPointF pt(const FT_Vector *v) { return QPointF(v->x / 64.0, -v->y / 64.0); }
    static int moveTo(const FT_Vector *to, void *u)
    {
        auto *s = static_cast<PathSink *>(u);
        // Closing the contour in progress before each move keeps the next contour from being
        // joined to it by a line.
        s->path.closeSubpath();
        s->path.moveTo(pt(to));
        // A nonzero return would make FT_Outline_Decompose stop with that value as its error, so
        // every callback returns 0.
        return 0;
    }
    static int lineTo(const FT_Vector *to, void *u)
    {
        static_cast<PathSink *>(u)->path.lineTo(pt(to));
        return 0;
    }
    static int conicTo(const FT_Vector *c, const FT_Vector *to, void *u)
    {
        static_cast<PathSink *>(u)->path.quadTo(pt(c), pt(to));
        return 0;
    }
    static int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *u)
    {
        static_cast<PathSink *>(u)->path.cubicTo(pt(c1), pt(c2), pt(to));
        return 0;
    }
};

const char *const kFontFile = "/usr/share/fonts/truetype/arphic/uming.ttc";
const char *const kFamily = "AR PL UMing CN";

// The card counts a 33-pixel cell as 32 and a 97-pixel cell as 96.
int cellHeight(int measured)
{
    return measured == 33 ? 32 : measured == 97 ? 96 : measured;
}

// One editor line as Paged collects it: its runs, the summed advances, the tallest cell height of
// its runs, and an alignment code that each run overwrites.
struct Line
{
    QList<OracleRun> runs;
    int width = 0;
    int height = 0;
    int align = 0;
};

} // namespace

struct TextOracle::Impl
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // Starts at -1 so that the first setSize call with a real point size always reaches
    // FT_Set_Pixel_Sizes.
    int points = -1;
    // Line metrics (ascent, descent) of the bitmap strikes the font carries, by pixel size.
    QHash<int, QPair<int, int>> strikes;
    int loadFlags = FT_LOAD_TARGET_MONO;
};

TextOracle::TextOracle()
    : d(new Impl)
{
    if (FT_Init_FreeType(&d->lib) != 0) {
        m_error = QStringLiteral("FreeType did not start");
        return;
    }
    // Walks the faces of the collection by index. A face that is not the wanted family is closed
    // at once, so only the match stays open until the destructor. The walk ends on an open failure
    // or after the last index reported by num_faces.
    for (FT_Long i = 0;; ++i) {
        FT_Face f = nullptr;
        if (FT_New_Face(d->lib, kFontFile, i, &f) != 0)
            break;
        if (f->family_name && qstrcmp(f->family_name, kFamily) == 0) {
            d->face = f;
            break;
        }
        const FT_Long faces = f->num_faces;
        FT_Done_Face(f);
        if (i + 1 >= faces)
            break;
    }
    if (d->face) {
        // EBLC: 8-byte header, then one 48-byte size table per strike with
        // its horizontal line metrics at 16 and its ppem at 45.
        FT_ULong len = 0;
        // The call with a null buffer only fetches the table length; with no table, or fewer than
        // 8 bytes, strikes stays empty and the metrics fall back to the scaled face values.
        if (FT_Load_Sfnt_Table(d->face, TTAG_EBLC, 0, nullptr, &len) == 0 && len >= 8) {
            QByteArray eblc(qsizetype(len), 0);
            FT_Load_Sfnt_Table(d->face, TTAG_EBLC, 0, reinterpret_cast<FT_Byte *>(eblc.data()), &len);
            const auto *b = reinterpret_cast<const unsigned char *>(eblc.constData());
            // Strike count, read big-endian from bytes 4 to 7.
            const quint32 n = (quint32(b[4]) << 24) | (quint32(b[5]) << 16) | (quint32(b[6]) << 8) | b[7];
            // The bound stops at the table's real length even if the stored count claims more
            // strikes than fit.
            for (quint32 i = 0; i < n && 8 + 48 * (i + 1) <= len; ++i) {
                const unsigned char *t = b + 8 + 48 * i;
                // Both metrics are signed bytes, and the descent is negated to give a positive
                // depth; bytes 14 and -2 are stored as (14, 2).
                d->strikes.insert(t[45], qMakePair(int(qint8(t[16])), -int(qint8(t[17]))));
            }
        }
    }
    if (!d->face)
        m_error = QStringLiteral("%1 not found in %2").arg(QLatin1String(kFamily), QLatin1String(kFontFile));
}

TextOracle::~TextOracle()
{
    // The face is released before the library that owns it.
    if (d->face)
        FT_Done_Face(d->face);
    if (d->lib)
        FT_Done_FreeType(d->lib);
    delete d;
}

// (4p + 1) / 3 is 4p/3 rounded to nearest: 12 points gives 16, 11 gives 45/3 = 15, 10 gives 41/3 =
// 13.
int TextOracle::PixelSize(int points)
{
    // points * 96 / 72, halves rounded up
    return (points * 4 + 1) / 3;
}

void TextOracle::setSize(int points)
{
    // drawText calls this for every character, so the early return keeps FreeType from being
    // resized once per glyph.
    if (d->points == points)
        return;
    const int px = PixelSize(points);
    FT_Set_Pixel_Sizes(d->face, 0, FT_UInt(px));
    d->points = points;
    // Glyphs above 64 pixels are drawn from the plain outline, unhinted.
    d->loadFlags = px > 64 ? FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP : FT_LOAD_TARGET_MONO;
}

int TextOracle::Ascent(int points)
{
    setSize(points);
    // A strike's own metrics win at the sizes the font has bitmaps for. Otherwise the 26.6
    // ascender is rounded up: 1025 becomes (1025 + 63) >> 6 = 17.
    const auto strike = d->strikes.constFind(PixelSize(points));
    if (strike != d->strikes.constEnd())
        return strike->first;
    return int((d->face->size->metrics.ascender + 63) >> 6);
}

int TextOracle::CharHeight(int points)
{
    setSize(points);
    const auto strike = d->strikes.constFind(PixelSize(points));
    // A strike with ascent 14 and descent 2 gives a 16-pixel cell.
    if (strike != d->strikes.constEnd())
        return cellHeight(strike->first + strike->second);
    const int asc = int((d->face->size->metrics.ascender + 63) >> 6);
    const int desc = int((-d->face->size->metrics.descender + 63) >> 6);
    return cellHeight(asc + desc);
}

int TextOracle::Advance(QChar c, int points)
{
    setSize(points);
    if (FT_Load_Char(d->face, c.unicode(), d->loadFlags) != 0)
        return 0;
    // Rounds the 26.6 advance to the nearest pixel, so 800 becomes 832 >> 6 = 13; a character that
    // fails to load counts as zero width.
    return int((d->face->glyph->advance.x + 32) >> 6);
}

void TextOracle::drawText(QImage &page, int penX, int top, const OracleRun &run)
{
    // Glyphs hang from the baseline, which lies one ascent below the requested top edge.
    const int baseline = top + Ascent(run.Size);
    for (const QChar c : run.Text) {
        setSize(run.Size);
        if (FT_Load_Char(d->face, c.unicode(), d->loadFlags) != 0)
            continue;
        FT_GlyphSlot g = d->face->glyph;
        if (PixelSize(run.Size) > 64 && g->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Large glyphs are filled from their outline, aliased.
            FT_Outline_Funcs funcs{&PathSink::moveTo, &PathSink::lineTo, &PathSink::conicTo,
                                   &PathSink::cubicTo, 0, 0};
            PathSink sink;
            FT_Outline_Decompose(&g->outline, &funcs, &sink);
            sink.path.closeSubpath();
            sink.path.setFillRule(Qt::WindingFill);
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing, false);
            // Path points are relative to the pen on the baseline, so the painter is moved there
            // before filling.
            painter.translate(penX, baseline);
            painter.fillPath(sink.path, QColor::fromRgb(run.Colour));
            penX += int((g->advance.x + 32) >> 6);
            continue;
        }
        // Mono rendering gives one bit per pixel, most significant bit first, with rows pitch
        // bytes apart.
        if (FT_Render_Glyph(g, FT_RENDER_MODE_MONO) != 0)
            continue;
        const FT_Bitmap &bm = g->bitmap;
        const int left = penX + g->bitmap_left;
        const int gtop = baseline - g->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const unsigned char *bits = bm.buffer + qptrdiff(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                // Column 10 is tested in byte 10 >> 3 = 1 with mask 0x80 >> 2 = 0x20.
                if (!(bits[col >> 3] & (0x80 >> (col & 7))))
                    continue;
                const int x = left + int(col);
                const int y = gtop + int(row);
                // Pixels of glyphs that hang past any page edge are dropped one by one.
                if (x >= 0 && y >= 0 && x < page.width() && y < page.height())
                    page.setPixel(x, y, 0xFF000000u | run.Colour);
            }
        }
        penX += int((g->advance.x + 32) >> 6);
    }
}

namespace {

// Every page starts opaque black in RGB32.
QImage blackPage(int W, int H)
{
    QImage page(W, H, QImage::Format_RGB32);
    page.fill(0xFF000000u);
    return page;
}

} // namespace

QList<QImage> TextOracle::Paged(const QList<OracleRun> &runs, bool multiLine, int yAxisPos,
                                int verAlign, int rowSpan, int H, int W)
{
    // Editor lines: runs with one line number in a row; the last run's
    // alignment aligns the whole line.
    QList<Line> lines;
    // A new Line opens whenever the line number differs from the previous run's, so runs numbered
    // 1, 2, 1 make three lines, not two.
    int previous = 0;
    for (const OracleRun &r : runs) {
        if (lines.isEmpty() || r.Line != previous)
            lines.append(Line());
        previous = r.Line;
        Line &l = lines.last();
        l.runs.append(r);
        for (const QChar c : r.Text)
            l.width += Advance(c, r.Size);
        l.height = qMax(l.height, CharHeight(r.Size));
        l.align = r.Align;
    }
    auto offset = [W](const Line &l) {
        return l.align == 1 ? W - l.width : l.align == 2 ? (W - l.width) / 2 : 0;
    };
    auto drawLine = [&](QImage &page, const Line &l, int lineTop, int lineHeight, bool centred) {
        int x = offset(l);
        for (const OracleRun &r : l.runs) {
            const int rh = CharHeight(r.Size);
            // Subtracting each run's height from the line height puts every run's cell bottom on
            // the line's bottom. For a centred line with H 16, line height 16 and rh 12, the top
            // is 2 + 16 - 12 + yAxisPos = 6 + yAxisPos.
            const int top = centred ? (H - rh) / 2 + lineHeight + yAxisPos - rh
                                    : lineTop + lineHeight + yAxisPos - rh;
            drawText(page, x, top, r);
            for (const QChar c : r.Text)
                x += Advance(c, r.Size);
        }
    };

    QList<QImage> pages;
    if (!multiLine) {
        for (const Line &l : lines) {
            QImage page = blackPage(W, H);
            drawLine(page, l, 0, l.height, true);
            pages.append(page);
        }
        return pages;
    }
    // Multi-line: a line stays on the page while its bottom plus the row
    // spacing is within H; the page's lines are moved down by VerAlign.
    QList<QList<int>> pageLines{{}};
    int used = 0;
    // The last line of the text pushed over the bottom goes to a page of its
    // own but keeps the vertical offset of the page it left.
    bool lastLinePushed = false;
    for (int i = 0; i < lines.size(); ++i) {
        const int pitch = lines.at(i).height + rowSpan;
        // A break only happens on a page that already holds a line, so a line taller than H still
        // gets a page of its own.
        if (used + pitch > H && !pageLines.last().isEmpty()) {
            // With H 32, three 12-pixel lines and rowSpan 0, the third line meets used 24: 24 + 12
            // > 32, it is the last line and 24 < 32, so it is pushed.
            lastLinePushed = i + 1 == lines.size() && used < H;
            pageLines.append(QList<int>());
            used = 0;
        }
        pageLines.last().append(i);
        used += pitch;
    }
    // v lives outside the page loop so that a pushed last line can reuse the previous page's
    // offset.
    int v = 0;
    for (qsizetype k = 0; k < pageLines.size(); ++k) {
        const QList<int> &onPage = pageLines.at(k);
        int u = 0;
        for (int i : onPage)
            u += lines.at(i).height + rowSpan;
        if (!(lastLinePushed && k + 1 == pageLines.size()))
            v = verAlign == 1 ? (H - u) / 2 : verAlign == 2 ? H - u : 0;
        QImage page = blackPage(W, H);
        int top = 0;
        for (int i : onPage) {
            drawLine(page, lines.at(i), v + top, lines.at(i).height, false);
            top += lines.at(i).height + rowSpan;
        }
        pages.append(page);
    }
    return pages;
}

QList<QImage> TextOracle::Strip(const QList<OracleRun> &runs, int yAxisPos, int H, int W)
{
    int total = 0;
    int h = 0;
    for (const OracleRun &r : runs) {
        for (const QChar c : r.Text)
            total += Advance(c, r.Size);
        h = qMax(h, CharHeight(r.Size));
    }
    // The whole text on one ribbon, then cut; a text ending exactly at a
    // page edge is followed by a blank page.
    const int count = total / W + 1;
    QImage ribbon = blackPage(count * W, H);
    int x = 0;
    for (const OracleRun &r : runs) {
        const int rh = CharHeight(r.Size);
        // Every run is bottom-aligned to the tallest cell h, which is centred in H.
        drawText(ribbon, x, (H - rh) / 2 + h + yAxisPos - rh, r);
        for (const QChar c : r.Text)
            x += Advance(c, r.Size);
    }
    QList<QImage> pages;
    for (int k = 0; k < count; ++k)
        pages.append(ribbon.copy(k * W, 0, W, H));
    return pages;
}

QList<QImage> TextOracle::PlainWrapped(const QString &text, int size, QRgb colour, int H, int W)
{
    const int m = CharHeight(size);
    QList<QImage> pages{blackPage(W, H)};
    int x = 0;
    int y = 0;
    for (const QChar c : text) {
        const int cw = Advance(c, size);
        // The width check also runs at x 0, so a character wider than W first moves down a line.
        if (x + cw > W) {
            x = 0;
            y += m;
            // A new page starts when the next line would not fit whole on the current one.
            if (y + m > H) {
                pages.append(blackPage(W, H));
                y = 0;
            }
        }
        OracleRun r;
        r.Text = QString(c);
        r.Size = size;
        r.Colour = colour;
        // Each character is drawn as its own run, so a wrap can fall between any two characters.
        drawText(pages.last(), x, y, r);
        x += cw;
    }
    return pages;
}
