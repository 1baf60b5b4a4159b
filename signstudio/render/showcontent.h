#pragma once

#include "signstudio/model/fodder.h"

#include <QImage>
#include <QString>

// One image of a material in the preview: a converted page, a picture file
// name (loaded when shown), or an empty slot that the player draws afresh
// on every step (time, counters, real-time data).
struct TShowContent
{
    QString PageName;
    QString RegionName;
    QImage Image;
    QString FileName;
    int MaterialNo = 0; // 1-based, in material order
    int Width = 0;
    int Height = 0;
    // Content, PlayTimes, DisplayMode, DisplaySpeed, StayTime, Kind and the
    // colour, font, format and option settings of the material.
    TFodder Settings;
};
