/*
 * Runs each material editor modally and copies its results into a plain struct, so callers never
 * hold the dialog. The text editor gets the material's kind, region width and layout values. The
 * inner-code editor gets the face and point size looked up from the material's codes. The table
 * editor gets the base name of the first picture. Results are read after exec() returns, whatever
 * its result code.
 */
#include "signstudio/editors/materialedit.h"

#include "signstudio/editors/frminnertxt.h"
#include "signstudio/editors/frmtbledit.h"
#include "signstudio/editors/frmtxtedit.h"
#include "signstudio/model/fodder.h"
#include "signstudio/render/fontvocabulary.h"
#include "signstudio/render/tablepictures.h"

TMaterialEdit EditTextMaterial(QWidget *parent, const TFodder &fodder, int regionWidth)
{
    // The dialog lives on the stack, so every value the caller needs is copied out before
    // returning.
    TfrmTxtEdit editor(parent);
    editor.SetMaterial(fodder.Kind == fkMultiText, regionWidth, fodder.Content, fodder.RowSpan,
                       fodder.VerAlign, fodder.YAxisPos);
    editor.exec();
    TMaterialEdit edit;
    edit.Content = editor.Content();
    edit.RowSpan = editor.RowSpan();
    edit.VerAlign = editor.VerAlign();
    edit.YAxisPos = editor.YAxisPos();
    edit.Modified = editor.Modified();
    return edit;
}

TMaterialEdit EditInnerMaterial(QWidget *parent, const TFodder &fodder)
{
    TfrmInnerTxt editor(parent);
    editor.SetMaterial(FontNameByIndex(fodder.FontCode), PointSizeByMatrixIndex(fodder.FontSizeCode),
                       fodder.CharColor, fodder.Content);
    editor.exec();
    TMaterialEdit edit;
    edit.Content = editor.Content();
    // The inner-code editor does not edit layout values, so the material's own come back
    // unchanged.
    edit.RowSpan = fodder.RowSpan;
    edit.VerAlign = fodder.VerAlign;
    edit.YAxisPos = fodder.YAxisPos;
    edit.Modified = editor.Modified();
    return edit;
}

TTableEdit EditTableMaterial(QWidget *parent, const TFodder &fodder, int regionWidth, int regionHeight,
                             const QString &folder)
{
    TfrmTblEdit editor(parent);
    // A material without pictures hands an empty name to BaseOfPicture.
    const QString first = fodder.PictureFiles.isEmpty() ? QString() : fodder.PictureFiles.first().FileName;
    editor.SetMaterial(TablePictures::BaseOfPicture(first), fodder.LineColor, fodder.LineWidth, fodder.DisplayMode,
                       fodder.StayTime, regionWidth, regionHeight, folder);
    editor.exec();
    TTableEdit edit;
    edit.LineColor = editor.LineColor();
    edit.LineWidth = editor.LineWidth();
    edit.DisplayMode = editor.DisplayMode();
    edit.StayTime = editor.StayTime();
    edit.PictureFiles = editor.PictureFiles();
    edit.Modified = editor.Modified();
    return edit;
}
