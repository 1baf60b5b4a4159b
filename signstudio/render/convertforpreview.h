#pragma once

#include "signstudio/render/convertforsend.h"

#include <QImage>
#include <QList>
#include <QStringList>

class TFodder;

// A material made ready for the preview of a W x H region.
struct PreviewImages
{
    ConvertResult Result;
    // One entry per image: a page (text, animation frame; W x H) or, for
    // picture groups and tables, a file name with a null image. Time,
    // counter and real-time data materials have one null slot that the
    // player draws on every step. Remote text and queue materials have none.
    QList<QImage> Images;
    QStringList FileNames;
    int Count() const { return int(Images.size()); }
};

// Most images one material may bring to the preview.
constexpr int MaxPreviewImages = 2049;

// Converts a material as the send does (rich text pages, animation frames,
// the same failures); picture files stay files; inner-code text is laid out
// in plain pages as the card draws it.
PreviewImages ConvertForPreview(const TFodder &material, int W, int H);

// True when a moving material scrolls out into black: kinds 0..3 and 9 with
// StayTime 0 and DisplayMode 1..4.
bool ScrollsOutIntoBlack(const TFodder &material);
