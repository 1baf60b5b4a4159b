#pragma once

#include <QImage>
#include <QString>

#include <functional>

// Hands every frame of a picture (first frame only) or animation (all
// frames, in time order) to take, at most maxFrames of them; false with the
// reader's error when no frame can be read. count says how many were there,
// up to maxFrames + 1 (one more than allowed: too many). The format is taken
// from the content, not the file name.
bool ReadPictureFrames(const QString &fileName, bool allFrames, int maxFrames,
                       const std::function<void(const QImage &)> &take, int *count, QString *error);

// The first frame of a picture file; a null image when it cannot be read.
QImage ReadPicture(const QString &fileName);
