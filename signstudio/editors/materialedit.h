#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TFodder;

// What an editor of a text or inner-code material hands back: the values
// to store in the material, and whether the operator changed the text.
struct TMaterialEdit
{
    QString Content;
    int RowSpan = 0;
    int VerAlign = 0;
    int YAxisPos = 0;
    bool Modified = false;
};

// What the table editor hands back.
struct TTableEdit
{
    int LineColor = 0;
    int LineWidth = 0;
    int DisplayMode = 1;
    int StayTime = 1;
    QStringList PictureFiles; // empty: the material keeps its pictures
    bool Modified = false;
};

// Runs the table editor modally for a table material in a region of that
// size; new tables go to the folder.
TTableEdit EditTableMaterial(QWidget *parent, const TFodder &fodder, int regionWidth, int regionHeight,
                             const QString &folder);

// Runs the text editor (single-line or multi-line by the material's kind)
// modally for a material in a region of that width.
TMaterialEdit EditTextMaterial(QWidget *parent, const TFodder &fodder, int regionWidth);

// Runs the inner-code text editor modally (face, size and colour from the
// material's codes); RowSpan, VerAlign and YAxisPos are the material's.
TMaterialEdit EditInnerMaterial(QWidget *parent, const TFodder &fodder);
