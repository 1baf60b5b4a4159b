/*
 * Turns the inner-code memo's lines into the byte-limited stored text, and a pasted clipboard text
 * into one line.
 */
#include "signstudio/editors/innertextrules.h"

#include "common/base/codepage.h"

namespace InnerTextRules {

QString StoredText(const QStringList &lines)
{
    return CodePage::CutToBytes(lines.join(QString()), MaxBytes);
}

QString PastedLine(const QString &clipboardText)
{
    QString t = clipboardText;
    const QString twoBlanks(2, QLatin1Char(' '));
    // CRLF goes first, so it becomes two blanks rather than four.
    t.replace(QLatin1String("\r\n"), twoBlanks);
    t.replace(QLatin1Char('\r'), twoBlanks);
    t.replace(QLatin1Char('\n'), twoBlanks);
    t.replace(QLatin1Char('\t'), twoBlanks);
    return t;
}

} // namespace InnerTextRules
