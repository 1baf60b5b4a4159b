/*
 * Builds a preview picture of a material at a given size in card pixels, by its kind. Text, time
 * and inner-code materials are rendered from their text. Picture groups, tables and animations
 * read one file. An empty size, empty content, a missing file or any other kind gives a null
 * image, which callers take as having no picture.
 */
#include "signstudio/ui/materialpreview.h"

#include "signstudio/model/fodder.h"
#include "signstudio/render/materialtext.h"
#include "signstudio/render/pictureframes.h"
#include "signstudio/render/textlayout.h"
#include "signstudio/render/timetext.h"


QImage MaterialPreview(const TFodder &f, const QSize &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    switch (f.Kind) {
    case fkSingleText:
    case fkMultiText: {
        if (f.Content.isEmpty())
            return QImage();
        const LayoutChoice choice = ChooseLayout(f.Kind, f.DisplayMode, f.StayTime);
        // The fifth argument is 1 for multi-line text and 0 for single-line; the time kinds pass 2
        // and inner code passes 3.
        return RenderToImage(size.width(), size.height(), f.Content, f.Kind == fkMultiText ? 1 : 0,
                             f.YAxisPos, f.VerAlign, f.RowSpan, int(choice.RichKind));
    }
    case fkPictureGroup:
    case fkTable:
    case fkAnimation: {
        // An animation keeps its file in Content. Groups and tables use their first picture, so an
        // empty picture list gives no preview.
        const QString file = f.Kind == fkAnimation
                                 ? f.Content
                                 : (f.PictureFiles.isEmpty() ? QString() : f.PictureFiles.first().FileName);
        if (file.isEmpty())
            return QImage();
        return ReadPicture(file);
    }
    case fkTime:
    case fkCountUp:
    case fkCountDown:
    case fkRealTime:
        return RenderToImage(size.width(), size.height(), CardDrawnRunText(f, TimeTextNow()), 2, 0, 0, 0, 0);
    case fkInnerCode: {
        if (f.Content.isEmpty())
            return QImage();
        const LayoutChoice choice = ChooseLayout(f.Kind, f.DisplayMode, f.StayTime);
        return RenderToImage(size.width(), size.height(), InnerCodeRunText(f), 3, 0, 0, 0, int(choice.PlainKind));
    }
    default:
        return QImage();
    }
}
