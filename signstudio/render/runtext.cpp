/*
 * Turns the editor's run strings into lists of run structs. Blanks in the whole string are first
 * swapped for a marker, and for rich runs tabs are too. The string is then split into runs at ">"
 * and each run into fields at "^". The face and text fields get their blanks back through
 * restored, colour names are looked up in ColourTable, and numbers go through numberOr.
 */
#include "signstudio/render/runtext.h"

#include "common/base/commatext.h"
#include "signstudio/render/colourtable.h"

namespace {

// A field that does not read as a whole number, such as "" or "12a", yields the fallback; "-3"
// yields -3.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : fallback;
}

// A field with the blanks back that were protected before splitting.
QString restored(QString field, QLatin1String blankMark)
{
    return field.replace(blankMark, QLatin1String(" "));
}

} // namespace

QList<rContAttr> ParseRichRuns(const QString &richRunText)
{
    QList<rContAttr> runs;
    QString text = richRunText;
    // A "?*" already present in the input also comes back as a blank in the face and text fields.
    text.replace(QLatin1Char(' '), QLatin1String("?*"));
    text.replace(QLatin1Char('\t'), QLatin1Char('`'));
    const QString sixBlanks(6, QLatin1Char(' '));
    const QStringList runTexts = SplitDelimited(text, QLatin1Char('>'));
    for (const QString &runText : runTexts) {
        const QStringList f = SplitDelimited(runText, QLatin1Char('^'));
        if (f.size() < 10)
            continue;
        rContAttr r;
        const int colourIndex = ColourTable::IndexByName(f.at(0));
        r.ColourName = f.at(0);
        r.Colour = ColourTable::GdiColour(colourIndex);
        r.ColourPlus = ColourTable::GdiPlusColour(colourIndex);
        r.FontName = restored(f.at(1), QLatin1String("?*"));
        r.FontSize = numberOr(f.at(2), 10);
        // Only a field reading exactly 1 sets a flag; "2" or "yes" leave it off.
        r.Bold = numberOr(f.at(3), 0) == 1;
        r.Italic = numberOr(f.at(4), 0) == 1;
        r.Underline = numberOr(f.at(5), 0) == 1;
        r.StrikeOut = numberOr(f.at(6), 0) == 1;
        r.Alignment = numberOr(f.at(7), 0);
        r.LineNo = numberOr(f.at(8), 0);
        QString t = restored(f.at(9), QLatin1String("?*"));
        // Tabs are expanded after restoring, so each tab adds six units to TextLen.
        t.replace(QLatin1Char('`'), sixBlanks);
        r.Text = t;
        r.TextLen = qint32(t.size());
        runs.append(r);
    }
    return runs;
}

QList<rPlainContAttr> ParsePlainRuns(const QString &plainRunText)
{
    QList<rPlainContAttr> runs;
    QString text = plainRunText;
    text.replace(QLatin1Char(' '), QLatin1String("*?"));
    const QStringList runTexts = SplitDelimited(text, QLatin1Char('>'));
    for (const QString &runText : runTexts) {
        const QStringList f = SplitDelimited(runText, QLatin1Char('^'));
        // Fields beyond the fourth are ignored, and plain runs have no tab marker, so a tab stays
        // as it is.
        if (f.size() < 4)
            continue;
        rPlainContAttr r;
        r.ColourName = f.at(0);
        r.Colour = ColourTable::GdiColour(ColourTable::IndexByName(f.at(0)));
        r.FontName = restored(f.at(1), QLatin1String("*?"));
        r.FontSize = numberOr(f.at(2), 10);
        const QString t = restored(f.at(3), QLatin1String("*?"));
        r.Text = t;
        r.TextLen = qint32(t.size());
        runs.append(r);
    }
    return runs;
}
