#pragma once

#include "signstudio/render/tablegrid.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QImage>
#include <QList>
#include <QString>

// Cutting a table into the pictures a table material shows.
namespace TablePictures {

enum class Direction { Pages, HorizontalStrips, VerticalStrips };

// Display mode 1 (right to left) without stop: horizontal strips; 3
// (bottom to top) without stop: vertical strips; anything else: pages.
Direction DirectionOf(int displayMode, int stayTime);

// Line colour index 0..6 (red .. white) and line width index 0..4 (1..5
// pixels); a colour index outside the range gives red, a width outside
// the range 1 pixel.
QColor LineColour(int lineColourIndex);
int LineWidth(int lineWidthIndex);
// Background index 0..7: black, then the seven colours.
QColor BackgroundColour(int index);
// Font colour index 0..6 as the line colours.
QColor FontColour(int index);

struct Picture
{
    QString Suffix; // "__0", "__i0", "__j3", ...
    QImage Image;   // 24 bits per pixel
};

// The data area (rows 1.., columns 1..) drawn off-screen in the card fonts:
// backgrounds, texts and the grid lines (right and bottom edge of every
// cell, lineWidth pixels, inside the cell).
QImage RenderData(const TTableGrid &grid, const QColor &lineColour, int lineWidth);

// The pictures of a table for a region RW x RH, in order.
QList<Picture> Make(const TTableGrid &grid, int lineColourIndex, int lineWidthIndex, Direction direction,
                    int regionWidth, int regionHeight);

// folder + "/t" + the moment as yyMMddHHmmss.
QString NewBaseName(const QString &folder, const QDateTime &moment);
// A picture file name up to "__"; empty when it holds none.
QString BaseOfPicture(const QString &fileName);
// Writes every picture as base + suffix + ".bmp" (24-bit, each file written
// whole); the names in order, or an empty list when a write failed.
QStringList Save(const QString &base, const QList<Picture> &pictures);

// Most pages made; later rows are not pictured.
constexpr int MaxPages = 31;
} // namespace TablePictures
