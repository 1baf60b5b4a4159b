/*
 * Builds the single run text that a material adds to a text layout. Inner-code materials get it
 * from their colour, font and size codes plus their content, and card-drawn kinds get it by
 * passing their fields to TimeText or DataText.
 */
#include "signstudio/render/materialtext.h"

#include "signstudio/model/fodder.h"
#include "signstudio/render/colourtable.h"
#include "signstudio/render/fontvocabulary.h"
#include "signstudio/render/timetext.h"

QString InnerCodeRunText(const TFodder &f)
{
    QString content = f.Content;
    // The caret separates the colour, face, size and text fields, so '>' and '^' are swapped for
    // look-alikes to keep the fields apart. For example, content a^b becomes a, then U+02C6, then
    // b.
    content.replace(QLatin1Char('>'), QChar(0x203A));
    content.replace(QLatin1Char('^'), QChar(0x02C6));
    return ColourTable::WriteName(f.CharColor) + QLatin1Char('^') + FontNameByIndex(f.FontCode)
           + QLatin1Char('^') + QString::number(PointSizeByMatrixIndex(f.FontSizeCode)) + QLatin1Char('^')
           + content;
}

QString CardDrawnRunText(const TFodder &f, const QDateTime &now)
{
    switch (f.Kind) {
    case fkTime:
    case fkCountUp:
    case fkCountDown: {
        // Time shows the moment passed in, while count-up and count-down show the target parsed
        // from Content.
        const QDateTime moment = f.Kind == fkTime ? now : ParseMoment(f.Content);
        return TimeText(f.Kind, f.DigitColor, f.CharColor, f.VerAlign, f.OptionCode == 1, f.FontSizeCode,
                        f.FontCode, f.FormatCode, f.FormatCode2, moment);
    }
    case fkRealTime:
        return DataText(f.Content, f.DigitColor, f.CharColor, f.FontSizeCode, f.FontCode, f.FormatCode2);
    // Any other kind gives an empty string.
    default:
        return QString();
    }
}
