#pragma once

#include "signstudio/model/fodder.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The images of the material a preview region is playing, by position:
// a bitmap, or the name of a picture file loaded when it is shown.
struct rShowImage
{
    QList<QImage> Images;
    QStringList FileNames;
    int ImageCount = 0;
    int ImageIndex = 0;
    int Repetitions = 0;
    qint64 ElapsedMs = 0;
    // Content, PlayTimes, DisplayMode, DisplaySpeed, StayTime, Kind and the
    // colour, font, format and flag settings.
    TFodder Settings;
};
