/*
 * Reads the frames of a picture or animation file through QImageReader and counts them against a
 * limit. ReadPicture uses the same loop to take only the first frame.
 */
#include "signstudio/render/pictureframes.h"

#include <QImageReader>

bool ReadPictureFrames(const QString &fileName, bool allFrames, int maxFrames,
                       const std::function<void(const QImage &)> &take, int *count, QString *error)
{
    QImageReader reader(fileName);
    // The format comes from the bytes of the file, so a misleading file extension does not stop
    // the read.
    reader.setDecideFormatFromContent(true);
    *count = 0;
    // A file that says how many frames it has is refused before any is read.
    if (allFrames && reader.imageCount() > maxFrames) {
        *count = maxFrames + 1;
        return true;
    }
    while (true) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        // The limit is checked only after a frame has been read. One frame past maxFrames
        // therefore marks the file as too long without being passed to take. For example, with
        // maxFrames 3 and 5 frames, take gets 3 frames and count ends at 4.
        if (*count == maxFrames) {
            ++*count;
            break;
        }
        take(frame);
        ++*count;
        // The loop stops after one frame when only the first frame is wanted or the format has no
        // animation.
        if (!allFrames || !reader.supportsAnimation())
            break;
    }
    if (*count == 0) {
        *error = reader.errorString();
        return false;
    }
    return true;
}

QImage ReadPicture(const QString &fileName)
{
    QImage picture;
    int count = 0;
    QString error;
    // With allFrames false and a limit of 1, at most the first frame is kept. When the read fails,
    // picture stays null and the error text is dropped.
    ReadPictureFrames(fileName, false, 1, [&](const QImage &frame) { picture = frame; }, &count, &error);
    return picture;
}
