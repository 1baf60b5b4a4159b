/*
 * Produces the preview images of one material for a W x H region. Text and animation go through
 * MaterialPages, as the send does, so preview and send fail alike. Images and FileNames are
 * parallel lists filled through add. On any failure both lists are cleared and Result carries the
 * error. Picture groups and tables are listed by file name only, inner-code text is laid out as
 * plain pages, and time and counter kinds get one empty slot.
 */
#include "signstudio/render/convertforpreview.h"

#include "signstudio/model/fodder.h"
#include "signstudio/render/materialtext.h"
#include "signstudio/render/packpixels.h"
#include "signstudio/render/textlayout.h"

PreviewImages ConvertForPreview(const TFodder &m, int W, int H)
{
    PreviewImages out;
    // Clears anything gathered so far, so a failed preview never shows partial pages.
    auto failed = [&](const QString &error, const QString &file = QString()) {
        out.Images.clear();
        out.FileNames.clear();
        out.Result = ConvertResult{false, error, file};
        return out;
    };
    if (LacksContent(m))
        return failed(QStringLiteral("empty content"));
    if (W < 1 || H < 1)
        return failed(QStringLiteral("region has no pixels"));

    auto add = [&](const QImage &image, const QString &file) {
        out.Images.append(image);
        out.FileNames.append(file);
    };
    switch (m.Kind) {
    case fkSingleText:
    case fkMultiText:
    case fkAnimation: {
        // MaxPreviewImages limits animation frames; text pages are limited by the layout itself.
        const ConvertResult r = MaterialPages(m, W, H, MaxPreviewImages, [&](const QImage &page) {
            add(FitToRegion(page, W, H), QString());
        });
        if (!r.Ok)
            return failed(r.Error, r.FileName);
        break;
    }
    case fkPictureGroup:
    case fkTable:
        if (m.PictureFiles.isEmpty())
            return failed(QStringLiteral("no pictures"));
        if (m.PictureFiles.size() > MaxPreviewImages)
            return failed(QStringLiteral("too many pictures"));
        for (const TFileInfo &f : m.PictureFiles)
            add(QImage(), f.FileName);
        break;
    case fkInnerCode: {
        const LayoutChoice choice = ChooseLayout(m.Kind, m.DisplayMode, m.StayTime);
        // An inner-code layout with no pages adds no images, yet Result stays Ok.
        const LayoutResult pages = LayoutPlainText(InnerCodeRunText(m), W, H, false, choice.PlainKind);
        for (const QImage &page : pages.Pages)
            add(page, QString());
        break;
    }
    case fkTime:
    case fkCountUp:
    case fkCountDown:
    case fkRealTime:
        add(QImage(), QString());
        break;
    default:
        break;
    }
    out.Result = ConvertResult{true, QString(), QString()};
    return out;
}

bool ScrollsOutIntoBlack(const TFodder &m)
{
    // The range test relies on the order of the kind constants, from fkSingleText to fkTable.
    const bool kind = (m.Kind >= fkSingleText && m.Kind <= fkTable) || m.Kind == fkInnerCode;
    return kind && m.StayTime == 0 && m.DisplayMode >= 1 && m.DisplayMode <= 4;
}
