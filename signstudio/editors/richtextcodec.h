#pragma once

#include "signstudio/editors/editorcharformat.h"

#include <QString>
#include <QStringList>

#include <functional>

class QTextCursor;
class QTextDocument;

// Moves a text material's content (RichRunText) into the text editor's
// document and back. The document wraps at the region width with the
// card fonts, so its visual lines are the lines the card shows: the
// written runs carry the visual line of their characters.
class TRichTextCodec
{
public:
    struct LoadResult
    {
        int Runs = 0;       // runs appended
        QString Error;      // why loading stopped early ("" when it did not)
        QString BadValue;   // the size field that did not read
    };

    // Replaces the document's text by the content's runs. A run with fewer
    // than ten fields ends the loading; so does a size field that is not a
    // number (LoadResult::Error). Characters keep all their content.
    static LoadResult Load(QTextDocument &doc, const QString &content);

    // The document as RichRunText: plain text without trailing blanks and
    // line breaks, ">" and "^" as tabs, one run per stretch of characters of
    // equal colour, face, size, styles, alignment and visual line.
    static QString Write(QTextDocument &doc);

    // The text of each visual line (automatic wraps counted), line breaks
    // left out.
    static QStringList VisualLines(QTextDocument &doc);

    // Gives the document the card layout's line breaking at the region
    // width W (TCardTextLayout), without margins.
    static void PrepareDocument(QTextDocument &doc, int regionWidth);

    // Typing a blank at the start of a wrapped visual line: the line break
    // goes in front of the typed blank (replacing the blank the line was
    // wrapped at). True when the break was made; the caller then inserts
    // the blank itself.
    static bool BreakBeforeTypedBlank(QTextCursor &cursor);

    // Changes the characters of the cursor's selection, stretch by stretch
    // of equal format, as one edit.
    static void ChangeSelection(QTextCursor &selection,
                                const std::function<void(TEditorCharAttr &)> &change);

    // Alignment field values: 0 left, 1 right, 2 centre.
    static int AlignmentCode(Qt::Alignment alignment);
    static Qt::Alignment AlignmentOf(int code);
};
