/*
 * Converts between TEditorCharAttr and the QTextCharFormat the editor stores. Format writes the
 * card font plus the face and size as user properties; Of reads them back, falling back to the
 * first font family and size 11 when the properties are absent.
 */
#include "signstudio/editors/editorcharformat.h"

#include "signstudio/render/colourtable.h"
#include "signstudio/render/fontcatalogue.h"

#include <QBrush>

namespace {
// Face and size travel as user properties because the format's font is the catalogue's card font,
// not the names and sizes written to the content.
constexpr int kFaceProperty = QTextFormat::UserProperty + 1;
constexpr int kSizeProperty = QTextFormat::UserProperty + 2;
} // namespace

QTextCharFormat TEditorCharAttr::Format() const
{
    QTextCharFormat f;
    f.setFont(FontCatalogue::CardFont(Face, Size, Style), QTextCharFormat::FontPropertiesAll);
    f.setProperty(kFaceProperty, Face);
    f.setProperty(kSizeProperty, Size);
    // A colour index outside 1..Count shows as grey.
    f.setForeground(QBrush(Colour >= 1 && Colour <= ColourTable::Count ? ColourTable::ColourByIndex(Colour)
                                                                        : QColor(Qt::gray)));
    return f;
}

TEditorCharAttr TEditorCharAttr::Of(const QTextCharFormat &format)
{
    TEditorCharAttr a;
    a.Face = format.property(kFaceProperty).toString();
    if (a.Face.isEmpty())
        a.Face = format.fontFamilies().toStringList().value(0);
    bool ok = false;
    a.Size = format.property(kSizeProperty).toInt(&ok);
    if (!ok)
        a.Size = 11;
    a.Style = (format.fontWeight() >= QFont::Bold ? FontCatalogue::Bold : 0)
              | (format.fontItalic() ? FontCatalogue::Italic : 0)
              | (format.fontUnderline() ? FontCatalogue::Underline : 0)
              | (format.fontStrikeOut() ? FontCatalogue::StrikeOut : 0);
    a.Colour = 0;
    const QRgb rgb = format.foreground().color().rgb();
    // Colour stays 0 when no table entry matches the foreground; when several entries match, the
    // last index wins.
    for (int i = 1; i <= ColourTable::Count; ++i) {
        if (ColourTable::GdiPlusColour(i) == quint32(rgb))
            a.Colour = i;
    }
    return a;
}
