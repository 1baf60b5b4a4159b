#pragma once

#include <QDateTime>
#include <QString>

class TFodder;

// The PlainRunText of an inner-code material: one run in the colour of
// CharColor, the face of FontCode and the point size of FontSizeCode. The
// card draws the text with its own characters; the run imitates it. The run
// delimiters cannot travel in the text, so look-alikes stand in for them.
QString InnerCodeRunText(const TFodder &material);

// The PlainRunText the card shows for a time (the moment now), count-up or
// count-down (the target read from Content) or real-time data material;
// empty for other kinds.
QString CardDrawnRunText(const TFodder &material, const QDateTime &now);
