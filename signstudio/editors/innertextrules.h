#pragma once

#include <QString>
#include <QStringList>

// Rules of the inner-code text editor: the card draws the text with its own
// characters, and keeps at most 1024 bytes of it in the system code page.
namespace InnerTextRules {

constexpr int MaxBytes = 1024;

// The memo's lines joined without separators, cut to MaxBytes bytes of the
// system code page (one byte less when the last character would be split).
QString StoredText(const QStringList &lines);

// A pasted text as the memo's new last line: tabs and line breaks become
// two blanks each.
QString PastedLine(const QString &clipboardText);

} // namespace InnerTextRules
