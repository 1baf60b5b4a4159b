#pragma once

#include <QByteArray>
#include <QString>

// The text of rich text (RTF) files, as the text editor opens and saves
// them: only the characters count, formatting is neither read nor written.
namespace RtfText {

// The plain text of an RTF document: paragraphs end with "\n", tabs stay
// tabs; \uN escapes and \'hh bytes (in the document's ANSI code page, the
// system code page when it names none) are decoded; font, colour and style
// tables, pictures and other destinations are skipped. Bytes that are not
// RTF read as text in the system code page.
QString PlainText(const QByteArray &rtf);

// An RTF document holding the text: "\n" ends a paragraph, characters
// outside ASCII as \uN escapes.
QByteArray Document(const QString &text);

// The text of a file the editor opens: a ".txt" file (textFile) line by
// line in the system code page, any other as RTF; then "?*" becomes an
// opening and "*?" a closing double quotation mark.
QString OpenedText(const QByteArray &bytes, bool textFile);

// The RTF document the editor saves: opening and closing double quotation
// marks written as "?*" and "*?".
QByteArray SavedDocument(QString text);

} // namespace RtfText
