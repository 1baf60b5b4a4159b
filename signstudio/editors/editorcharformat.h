#pragma once

#include <QString>
#include <QTextCharFormat>

// What a character of the text editor carries: the face and point size as
// materials name them, the style flags (FontCatalogue::Style) and the
// colour (ColourIndex 1..7, 0 for a colour outside the seven).
struct TEditorCharAttr
{
    QString Face;
    int Size = 11;
    int Style = 0;
    int Colour = 1;

    // The character format: the card font of the catalogue (pixel size, no
    // antialiasing), so the text area measures and wraps as the card
    // layout does, plus the face name and size as written to the content.
    QTextCharFormat Format() const;
    // Read back from a character format of the editor.
    static TEditorCharAttr Of(const QTextCharFormat &format);

    bool operator==(const TEditorCharAttr &) const = default;
};
