#include "signstudio/editors/materialedit.h"

#include "signstudio/editors/frminnertxt.h"
#include "signstudio/editors/frmtxtedit.h"
#include "signstudio/model/fodder.h"
#include "signstudio/render/fontvocabulary.h"

TMaterialEdit EditTextMaterial(QWidget *parent, const TFodder &fodder, int regionWidth)
{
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
    edit.RowSpan = fodder.RowSpan;
    edit.VerAlign = fodder.VerAlign;
    edit.YAxisPos = fodder.YAxisPos;
    edit.Modified = editor.Modified();
    return edit;
}
