/*
 * Turns a table grid into the bitmaps a table material shows. RenderData draws the whole data area
 * (rows and columns from 1) into one off-screen image, and Make cuts that image into region-sized
 * pictures according to the Direction, framing each one in the line colour. Strips are fixed-size
 * slices across the table, while pages collect whole rows until the region height is reached, up
 * to MaxPages. Save writes the pictures under a base name from NewBaseName, and BaseOfPicture
 * recovers that base from a picture's file name.
 */
#include "signstudio/render/tablepictures.h"

#include "signstudio/render/colourtable.h"
#include "signstudio/render/fontcatalogue.h"

#include <QPainter>
#include <QSaveFile>

namespace TablePictures {

// Only a stay time of zero can select a strip; mode 1 or 3 with any other stay time gives pages.
Direction DirectionOf(int displayMode, int stayTime)
{
    if (stayTime == 0 && displayMode == 1)
        return Direction::HorizontalStrips;
    if (stayTime == 0 && displayMode == 3)
        return Direction::VerticalStrips;
    return Direction::Pages;
}

QColor LineColour(int lineColourIndex)
{
    if (lineColourIndex < 0 || lineColourIndex > 6)
        lineColourIndex = 0;
    // Line index i is colour-table index i + 1, so line index 0 and background index 1 name the
    // same colour.
    return ColourTable::ColourByIndex(lineColourIndex + 1);
}

int LineWidth(int lineWidthIndex)
{
    // Index 2 gives 3 pixels, for example.
    return lineWidthIndex >= 0 && lineWidthIndex <= 4 ? lineWidthIndex + 1 : 1;
}

QColor BackgroundColour(int index)
{
    // Index 0 and every out-of-range index give black without asking the colour table.
    if (index < 1 || index > 7)
        return QColor(Qt::black);
    return ColourTable::ColourByIndex(index);
}

QColor FontColour(int index)
{
    // Font colours use the line-colour mapping, including its fallback to index 0.
    return LineColour(index);
}

namespace {
// Left edge of each data column and top edge of each data row in the data
// image, with the total at the end.
QList<int> edges(const QList<int> &sizes)
{
    // Index 0 (the fixed header) is skipped, so e[k] is the edge before data item k + 1 and
    // e.last() the full size; widths {40, 10, 20} give {0, 10, 30}. An empty list still gives {0}.
    QList<int> e{0};
    for (qsizetype i = 1; i < sizes.size(); ++i)
        e.append(e.last() + sizes.at(i));
    return e;
}

int alignFlags(int align)
{
    switch (align) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

QImage blank(int w, int h)
{
    // qMax keeps the image at least 1 x 1, so a table with no data area still gives a valid image.
    QImage image(qMax(w, 1), qMax(h, 1), QImage::Format_RGB888);
    image.fill(Qt::black);
    return image;
}

// Frame lines along the picture's edges.
enum Edge { Top = 1, Left = 2, Bottom = 4, Right = 8 };
void frame(QImage &image, int edgesToDraw, const QColor &colour, int width)
{
    QPainter p(&image);
    const int w = image.width(), h = image.height();
    // The bands lie inside the image, so they paint over its outermost pixels rather than growing
    // it.
    if (edgesToDraw & Top)
        p.fillRect(0, 0, w, width, colour);
    if (edgesToDraw & Bottom)
        p.fillRect(0, h - width, w, width, colour);
    if (edgesToDraw & Left)
        p.fillRect(0, 0, width, h, colour);
    if (edgesToDraw & Right)
        p.fillRect(w - width, 0, width, h, colour);
}

QImage cut(const QImage &data, int x, int y, int w, int h)
{
    // Starting from black means any part of the requested rectangle outside the data image stays
    // black.
    QImage out = blank(w, h);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), data, QRect(x, y, w, h));
    return out;
}

// Sum of the sizes 1.. while it stays within the limit.
int fitting(const QList<int> &sizes, int limit)
{
    int sum = 0;
    for (qsizetype i = 1; i < sizes.size(); ++i) {
        // Stops at the first size that would overflow, even if later ones are smaller: heights
        // {h0, 30, 50, 10} with limit 60 give 30. A result of 0 means the first data size alone is
        // over the limit.
        if (sum + sizes.at(i) > limit)
            break;
        sum += sizes.at(i);
    }
    return sum;
}
} // namespace

QImage RenderData(const TTableGrid &grid, const QColor &lineColour, int lineWidth)
{
    const QList<int> xs = edges(grid.Widths());
    const QList<int> ys = edges(grid.Heights());
    QImage image = blank(xs.last(), ys.last());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    for (int r = 1; r < grid.Rows(); ++r) {
        for (int c = 1; c < grid.Cols(); ++c) {
            // Covered cells are skipped so a merge is painted once, from its top-left cell, over
            // its whole span.
            if (grid.Covered(r, c))
                continue;
            const QRect span = grid.SpanAt(r, c);
            // Span columns are grid indices: xs.at(left - 1) is the column's left edge and
            // xs.at(right) the edge after its last column. Columns 2..3 with xs {0, 10, 30, 50}
            // run from x 10 to 49 inclusive.
            const QRect cell(QPoint(xs.at(span.left() - 1), ys.at(span.top() - 1)),
                             QPoint(xs.at(span.right()) - 1, ys.at(span.bottom()) - 1));
            const TTableCell &data = grid.Cell(r, c);
            p.fillRect(cell, BackgroundColour(data.Background));
            if (!data.Text.isEmpty()) {
                p.save();
                // The clip keeps text off the lineWidth band kept for the lines; the text box is
                // also inset one pixel at each side.
                p.setClipRect(cell.adjusted(0, 0, -lineWidth, -lineWidth));
                p.setFont(FontCatalogue::CardFont(data.Face, data.Size, data.Style));
                p.setPen(FontColour(data.Colour));
                p.drawText(cell.adjusted(1, 0, -lineWidth - 1, -lineWidth), alignFlags(data.Align) | Qt::AlignVCenter,
                           data.Text);
                p.restore();
            }
            // Lines go last so nothing covers them; only right and bottom edges are drawn, top and
            // left coming from the neighbouring cell or from Make's frame.
            p.fillRect(cell.right() - lineWidth + 1, cell.top(), lineWidth, cell.height(), lineColour);
            p.fillRect(cell.left(), cell.bottom() - lineWidth + 1, cell.width(), lineWidth, lineColour);
        }
    }
    return image;
}

QList<Picture> Make(const TTableGrid &grid, int lineColourIndex, int lineWidthIndex, Direction direction,
                    int regionWidth, int regionHeight)
{
    QList<Picture> pictures;
    if (regionWidth <= 0 || regionHeight <= 0)
        return pictures;
    const QColor colour = LineColour(lineColourIndex);
    const int lw = LineWidth(lineWidthIndex);
    const QImage data = RenderData(grid, colour, lw);
    const int fullW = grid.DataWidth();
    const int fullH = grid.DataHeight();

    if (direction == Direction::HorizontalStrips) {
        // A strip is as tall as the whole rows that fit; when even the first data row is taller,
        // it is cut at the region height.
        int th = fitting(grid.Heights(), regionHeight);
        if (th == 0)
            th = qMin(fullH, regionHeight);
        // Ceiling division: fullW 300 and region 128 give 3 strips, the last 44 wide.
        const int n = (fullW + regionWidth - 1) / regionWidth;
        for (int k = 0; k < n; ++k) {
            const int w = qMin(regionWidth, fullW - k * regionWidth);
            QImage image = cut(data, k * regionWidth, 0, w, th);
            frame(image, k == 0 ? (Top | Left | Right) : Top, colour, lw);
            pictures.append({QStringLiteral("__%1").arg(k), image});
        }
        return pictures;
    }

    // Vertical strips and pages share the width of the whole columns that fit.
    int tw = fitting(grid.Widths(), regionWidth);
    if (tw == 0)
        tw = qMin(fullW, regionWidth);
    if (direction == Direction::VerticalStrips) {
        const int n = (fullH + regionHeight - 1) / regionHeight;
        for (int k = 0; k < n; ++k) {
            const int h = qMin(regionHeight, fullH - k * regionHeight);
            QImage image = cut(data, 0, k * regionHeight, tw, h);
            frame(image, k == 0 ? (Top | Left | Bottom) : Left, colour, lw);
            pictures.append({QStringLiteral("__%1").arg(k), image});
        }
        return pictures;
    }

    // Pages of whole rows.
    int top = 0;  // top of the current page in the data image
    int used = 0; // height collected on the current page
    int rowsOnPage = 0;
    auto capture = [&](const QString &prefix, int height) {
        // top advances by the full collected height even when the cut was clipped to the region,
        // so the next page starts after those rows. Suffixes run "__i0", "__i1", ... with a final
        // "__jN".
        QImage image = cut(data, 0, top, tw, qMin(height, regionHeight));
        frame(image, Top | Left | Bottom | Right, colour, lw);
        pictures.append({QStringLiteral("__%1%2").arg(prefix).arg(pictures.size()), image});
        top += height;
    };
    for (int r = 1; r < grid.Rows() && pictures.size() < MaxPages; ++r) {
        const int h = grid.RowHeight(r);
        // A row that would overflow closes the page before it, unless the page is still empty; a
        // lone row taller than the region stays alone and is clipped. Region 60 with rows 20, 20,
        // 30 gives "__i0" of 40 and "__j1" of 30.
        if (used + h > regionHeight && rowsOnPage > 0) {
            capture(QStringLiteral("i"), used);
            used = 0;
            rowsOnPage = 0;
            if (pictures.size() >= MaxPages)
                return pictures;
        }
        used += h;
        ++rowsOnPage;
        // A page filled exactly, or overfilled by one tall row, is closed at once.
        if (used >= regionHeight) {
            capture(QStringLiteral("i"), used);
            used = 0;
            rowsOnPage = 0;
        }
    }
    if (rowsOnPage > 0)
        capture(QStringLiteral("j"), used);
    return pictures;
}

QString NewBaseName(const QString &folder, const QDateTime &moment)
{
    // Two names made within the same second are equal.
    return folder + QStringLiteral("/t") + moment.toString(QStringLiteral("yyMMddHHmmss"));
}

QString BaseOfPicture(const QString &fileName)
{
    // The last "__" is used, so a base that itself contains "__" keeps it.
    const qsizetype at = fileName.lastIndexOf(QLatin1String("__"));
    return at < 0 ? QString() : fileName.left(at);
}

QStringList Save(const QString &base, const QList<Picture> &pictures)
{
    QStringList names;
    for (const Picture &picture : pictures) {
        const QString name = base + picture.Suffix + QStringLiteral(".bmp");
        // QSaveFile replaces the file only on commit, so a failed picture leaves no partial file;
        // pictures already written stay on disk, though their names are not returned.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || !picture.Image.convertToFormat(QImage::Format_RGB888).save(&file, "BMP")
            || !file.commit())
            return {};
        names.append(name);
    }
    return names;
}
} // namespace TablePictures
