/*
 * Converts between the editor's styled runs and RemoteRunText, and turns RemoteRunText into the
 * item text the card receives. EncodeRuns flattens the runs into characters, each tagged with its
 * source run, replaces separator characters, then regroups neighbouring characters of equal style.
 * DecodeRuns reads the string back. FormatForCard maps each run's colour, font and size through
 * fixed tables into card codes. SplitLongItem cuts text over RemoteItemMaxBytes (system code page)
 * so that one item can be spread over several. The colour list and the Sizes table back the
 * editor's choice lists and the point-size lookups.
 */
#include "signstudio/model/remotetext.h"

#include "common/base/codepage.h"

#include <QStringList>

namespace {

// Marks characters that must end up as blanks. It is not white space, so trim() keeps it, and the
// final replace in EncodeRuns turns it into ' '.
const QChar Grave(u'`');

// One entry of the size list: the label shown, the point size stored in runs, and the card's size
// code.
struct SizeRow
{
    const char16_t *Item;
    int Points;
    const char *CardCode;
};

// Positions in the size list index this table in order. Row 1 (12 points) is the fallback of
// RemotePointSize and RemoteSizePosition, and its code "1#~" is the fallback of CardSizeCode.
constexpr SizeRow Sizes[] = {
    {u"12×12", 9, "0#~"},  {u"16×16", 12, "1#~"}, {u"24×24", 18, "2#~"}, {u"32×32", 24, "3#~"},
    {u"48×48", 36, "4#~"}, {u"64×64", 48, "5#~"}, {u"80×80", 60, "6#~"}, {u"96×96", 72, "7#~"},
};

// Only Red, Green and Yellow have card codes. The other list colours and unknown names yield an
// empty string, so FormatForCard adds nothing for the colour.
QString CardColourCode(const QString &name)
{
    if (name == QLatin1String("Red"))
        return QStringLiteral("1#^");
    if (name == QLatin1String("Green"))
        return QStringLiteral("2#^");
    if (name == QLatin1String("Yellow"))
        return QStringLiteral("3#^");
    return QString();
}

QString CardFontCode(const QString &font)
{
    if (font == QStringLiteral("楷体_GB2312"))
        return QStringLiteral("2#^");
    if (font == QStringLiteral("黑体"))
        return QStringLiteral("3#^");
    if (font == QStringLiteral("隶书"))
        return QStringLiteral("4#^");
    if (font == QStringLiteral("华文行楷"))
        return QStringLiteral("5#^");
    // Any name not matched above gets the first font's code.
    return QStringLiteral("1#^"); // 宋体 and every other name
}

// Example: "18" parses to 18 and matches the 24×24 row, giving "2#~". A non-number, or a size
// absent from the table, gives "1#~".
QString CardSizeCode(const QString &sizeField)
{
    bool ok = false;
    const int points = sizeField.toInt(&ok);
    if (ok)
        for (const SizeRow &row : Sizes)
            if (row.Points == points)
                return QLatin1String(row.CardCode);
    return QStringLiteral("1#~");
}

// Rebuilds "colour^font^size^" so that a cut-off remainder is again a full run.
QString RunPrefix(const QStringList &fields)
{
    return fields.at(0) + u'^' + fields.at(1) + u'^' + fields.at(2) + u'^';
}

// A single run too long for one item: cut at 3500 bytes, never inside a
// double-byte character; the rest keeps the run's fields.
SplitItem CutRun(const QString &run)
{
    SplitItem s;
    s.Content = CodePage::CutToBytes(run, RemoteItemMaxBytes);
    const QStringList fields = run.split(u'^');
    // The rest starts after as many UTF-16 characters as Content holds, so Content followed by
    // rest is the whole run.
    const QString rest = run.mid(s.Content.size());
    // With at least four fields, the remainder repeats the run's colour, font and size ahead of
    // the rest. Otherwise the remainder is just the rest.
    s.Remainder = fields.size() >= 4 ? RunPrefix(fields) + rest : rest;
    return s;
}

} // namespace

const QList<RemoteColour> &RemoteColours()
{
    // Built on the first call. The order here is what the position lookups return.
    static const QList<RemoteColour> colours = {
        {"Red", 0xFF0000, "Color_Options_Red"},       {"Green", 0x008000, "Color_Options_Green"},
        {"Yellow", 0xFFFF00, "Color_Options_Yellow"}, {"Blue", 0x0000FF, "Color_Options_Blue"},
        {"Purple", 0x800080, "Color_Options_Purple"}, {"Aqua", 0x00FFFF, "Color_Options_Aqua"},
        {"White", 0xFFFFFF, "Color_Options_White"},
    };
    return colours;
}

int RemoteColourOfRgb(unsigned rgb)
{
    const QList<RemoteColour> &colours = RemoteColours();
    for (int i = 0; i < colours.size(); ++i)
        if (colours.at(i).Rgb == (rgb & 0xFFFFFF))
            return i;
    return -1;
}

int RemoteColourOfName(const QString &name)
{
    const QList<RemoteColour> &colours = RemoteColours();
    for (int i = 0; i < colours.size(); ++i)
        if (name == QLatin1String(colours.at(i).Name))
            return i;
    return -1;
}

QStringList RemoteSizeItems()
{
    QStringList items;
    for (const SizeRow &row : Sizes)
        items << QString::fromUtf16(row.Item);
    return items;
}

int RemotePointSize(int position)
{
    // Out-of-range positions, including -1, give 12 points (row 1).
    return position >= 0 && position < int(std::size(Sizes)) ? Sizes[position].Points : Sizes[1].Points;
}

int RemoteSizePosition(int points)
{
    for (int i = 0; i < int(std::size(Sizes)); ++i)
        if (Sizes[i].Points == points)
            return i;
    return 1;
}

QString EncodeRuns(const QList<RemoteRun> &styled)
{
    // One entry per character with the index of its run.
    QString text;
    // owner[i] is the index in styled of the run that character i came from. It is sliced together
    // with text, and every replacement is one-for-one, so the two stay aligned.
    QList<int> owner;
    for (int r = 0; r < styled.size(); ++r) {
        text += styled.at(r).Text;
        for (qsizetype i = 0; i < styled.at(r).Text.size(); ++i)
            owner.append(r);
    }
    auto trim = [&] {
        qsizetype from = 0;
        qsizetype to = text.size();
        while (from < to && text.at(from).isSpace())
            ++from;
        while (to > from && text.at(to - 1).isSpace())
            --to;
        text = text.mid(from, to - from);
        owner = owner.mid(from, to - from);
    };
    // Removes edge white space, line and paragraph separators included, before any of it could
    // become Grave.
    trim();
    for (QChar &c : text) {
        if (c == u',')
            c = u'.';
        else if (c == u'>')
            c = u')';
        else if (c == u'^' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator
                 || c == QChar::LineSeparator)
            c = Grave;
    }
    trim();

    // A run grows while the owning runs match in colour, font and size. For example, Red/A/12 "ab"
    // followed by Red/A/12 "c" gives one run, "Red^A^12^abc". Empty or all-blank input gives an
    // empty string.
    QStringList runs;
    qsizetype i = 0;
    while (i < text.size()) {
        const RemoteRun &style = styled.at(owner.at(i));
        qsizetype j = i + 1;
        while (j < text.size()) {
            const RemoteRun &next = styled.at(owner.at(j));
            if (next.Colour != style.Colour || next.Font != style.Font || next.Size != style.Size)
                break;
            ++j;
        }
        runs << style.Colour + u'^' + style.Font + u'^' + QString::number(style.Size) + u'^' + text.mid(i, j - i);
        i = j;
    }
    // Runs are joined before Grave is turned into blanks, so ' ' appears only inside text fields.
    return runs.join(u'>').replace(Grave, u' ');
}

DecodedRuns DecodeRuns(const QString &runText)
{
    DecodedRuns d;
    for (const QString &run : runText.split(u'>')) {
        const QStringList fields = run.split(u'^');
        // An empty runText splits into one empty run, which stops decoding with no runs and no
        // error.
        if (fields.size() < 4)
            break;
        bool ok = false;
        const int size = fields.at(2).toInt(&ok);
        if (!ok) {
            // Decoding stops at once. Runs keeps the earlier runs, and Error holds the field that
            // did not parse.
            d.Error = fields.at(2);
            return d;
        }
        d.Runs.append(RemoteRun{fields.at(0), fields.at(1), size, fields.at(3)});
    }
    return d;
}

QString FormatForCard(const QString &attribute, const QString &runText)
{
    QString out;
    for (const QString &run : runText.split(u'>')) {
        const QStringList fields = run.split(u'^');
        // One short run empties the whole result; no partial text is returned.
        if (fields.size() < 4)
            return QString();
        out += QStringLiteral("#^") + attribute + QStringLiteral("#^") + CardColourCode(fields.at(0))
               + CardFontCode(fields.at(1)) + CardSizeCode(fields.at(2)) + fields.at(3) + u';';
    }
    // Drops the final ';', so ';' only separates runs.
    out.chop(1);
    return out;
}

SplitItem SplitLongItem(const QString &runText)
{
    const QStringList runs = runText.split(u'>');
    if (runs.size() == 1 || CodePage::ByteLength(runs.first()) > RemoteItemMaxBytes) {
        // One run, or a first run that alone is too long: cut inside it, so
        // that every item holds something and the remainder shrinks.
        SplitItem s = CutRun(runs.first());
        // The runs after the first are appended to the cut remainder unchanged.
        if (runs.size() > 1)
            s.Remainder += u'>' + runs.mid(1).join(u'>');
        return s;
    }
    SplitItem s;
    int taken = 0;
    QString content;
    // Adds whole runs while the joined text stays within the limit. The first run is known to fit
    // here, so at least one run is taken and the remainder shrinks.
    while (taken < runs.size()) {
        const QString next = taken == 0 ? runs.at(0) : content + u'>' + runs.at(taken);
        if (CodePage::ByteLength(next) > RemoteItemMaxBytes)
            break;
        content = next;
        ++taken;
    }
    s.Content = content;
    // Empty when every run fits.
    s.Remainder = runs.mid(taken).join(u'>');
    return s;
}
