#pragma once

#include "signstudio/model/fodder.h"

#include <QImage>
#include <QString>

#include <functional>

// Turns a material into the bytes the card stores: text pages (rich
// layout), pictures and table pictures, animation frames in time order are
// fitted to the W x H region and packed into the card's bit planes, page
// after page, into CardData. Card-drawn kinds make no pages.
struct ConvertResult
{
    bool Ok = false;
    // Why the material cannot be sent: empty content, an unreadable file
    // (named in FileName), no frames, too many pages, a region with no pixels.
    QString Error;
    QString FileName;
};

// Rebuilds CardData, CardDataLen, DataPacketCount and, for kinds with pages,
// PageCount. On failure CardData is empty and the counts are 0.
// Kinds that carry their content in the material itself (texts, tables,
// remote text) have none to convert when it is empty.
bool LacksContent(const TFodder &m);

ConvertResult ConvertForSend(TFodder &material, int W, int H, int colourCode);

// The pages of a material as the card gets them, before fitting and
// packing, handed to take in order: rich text pages (kinds 0, 1), the first
// frame of each picture file (2, 3), at most maxFrames animation frames in
// time order (11). Other kinds make no pages. Fails as ConvertForSend does
// (empty text or list, unreadable file, too many frames). The preview plays
// these same pages.
ConvertResult MaterialPages(const TFodder &material, int W, int H, int maxFrames,
                            const std::function<void(const QImage &)> &take);

// Frames of a W x H animation that one material can carry: what its
// 16-bit packet numbers of 2048 bytes hold. A longer animation is refused
// before more frames than that are read.
int MaxAnimationFrames(int W, int H, int colourCode);

// Status text shown while materials are converted: "[" card name "]"
// followed by the text of tip_transform_send_content.
QString ConvertStatusText(const QString &cardName);
