#pragma once

#include <QList>
#include <QString>

// Styled text of a remote text item ("RemoteRunText"): runs joined by ">",
// each run "colour^font^size^text". The text never holds ",", ">", "^",
// tabs or line breaks.

// One stretch of text in one colour, font and point size.
struct RemoteRun
{
    QString Colour;               // "Red" .. "White"; another name keeps no colour
    QString Font;
    int Size = 12;                // points
    QString Text;
    bool operator==(const RemoteRun &) const = default;
};

// The seven colours an item may use, in list order, with their RGB values.
struct RemoteColour
{
    const char *Name;             // "Red"
    unsigned Rgb;                 // 0xRRGGBB
    const char *LangKey;          // key of the list text
};
const QList<RemoteColour> &RemoteColours();
// Position of the colour with this RGB value (0xRRGGBB), -1 when none.
int RemoteColourOfRgb(unsigned rgb);
// Position of the colour with this name, -1 when none.
int RemoteColourOfName(const QString &name);

// The fixed font size list: items "12×12" .. "96×96" and their point sizes.
QStringList RemoteSizeItems();
int RemotePointSize(int position);
// List position shown for a point size (9 -> 0, 18 -> 2, ... any other -> 1).
int RemoteSizePosition(int points);

constexpr int RemoteItemMaxBytes = 3500;
constexpr int RemoteBusMaxBytes = 256;
inline const QString RemoteFixedText = QStringLiteral("071210141512");

// The runs of styled characters (as the editor holds them) as RemoteRunText:
// trimmed; "," -> ".", ">" -> ")", "^", tabs and line breaks -> blank;
// equal neighbours merged into one run.
QString EncodeRuns(const QList<RemoteRun> &styled);

struct DecodedRuns
{
    QList<RemoteRun> Runs;        // the runs before the first one with fewer than four fields
    QString Error;                // a size field that is not a number
    bool ok() const { return Error.isEmpty(); }
};
DecodedRuns DecodeRuns(const QString &runText);

// What the card receives for an item ("#^attr#^colour#^font#^size#~text;...");
// empty when a run has fewer than four fields.
QString FormatForCard(const QString &attribute, const QString &runText);

// Cuts an item that holds more than 3500 bytes (system code page) into the
// item's content and the remainder, which stays a valid RemoteRunText.
struct SplitItem
{
    QString Content;
    QString Remainder;
};
SplitItem SplitLongItem(const QString &runText);
