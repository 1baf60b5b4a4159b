#include "signstudio/editors/rtftext.h"

#include "common/base/codepage.h"

#include <QList>
#include <QStringList>
#include <QSet>

namespace RtfText {
namespace {

// A group with one of these destination words carries no body text, so the whole group is skipped.
bool isSkippedDestination(const QByteArray &word)
{
    static const QSet<QByteArray> skipped = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl",
        "headerr", "footerl", "footerr", "listtable", "listoverridetable", "rsidtbl",
        "generator", "themedata", "colorschememapping", "latentstyles", "datastore",
        "xmlnstbl", "object", "fldinst", "filetbl", "revtbl", "pgdsctbl", "mmathPr"};
    return skipped.contains(word);
}

class Reader
{
public:
    explicit Reader(const QByteArray &rtf)
        : m_in(rtf)
    {
    }

    QString run()
    {
        // skip holds one flag per open group, and a new group inherits its parent's flag. The
        // outermost entry is never removed, so extra closing braces do not empty the list.
        QList<bool> skip{false};
        int ucSkip = 1;
        qsizetype i = 0;
        const qsizetype n = m_in.size();
        while (i < n) {
            const char c = m_in.at(i);
            if (c == '{') {
                skip.append(skip.last());
                ++i;
            } else if (c == '}') {
                // Pending bytes are decoded before the group ends, so they never join bytes of the
                // next group.
                flush();
                if (skip.size() > 1)
                    skip.removeLast();
                ++i;
            } else if (c == '\\') {
                ++i;
                if (i >= n)
                    break;
                const char s = m_in.at(i);
                if (isalpha(uchar(s))) {
                    const qsizetype start = i;
                    while (i < n && isalpha(uchar(m_in.at(i))))
                        ++i;
                    const QByteArray word = m_in.mid(start, i - start);
                    bool hasParam = false;
                    int param = 0;
                    const qsizetype pstart = i;
                    if (i < n && (m_in.at(i) == '-' || isdigit(uchar(m_in.at(i))))) {
                        ++i;
                        while (i < n && isdigit(uchar(m_in.at(i))))
                            ++i;
                        param = m_in.mid(pstart, i - pstart).toInt(&hasParam);
                    }
                    // One space after a control word is its delimiter, not text.
                    if (i < n && m_in.at(i) == ' ')
                        ++i;
                    if (isSkippedDestination(word)) {
                        skip.last() = true;
                    } else if (word == "ansicpg" && hasParam) {
                        m_codePage = param == 950 ? QByteArray("Big5")
                                     : param == 936 ? QByteArray("GBK")
                                                    : QByteArray();
                    } else if (!skip.last()) {
                        if (word == "par" || word == "line")
                            text("\n");
                        else if (word == "tab")
                            text("\t");
                        else if (word == "ldblquote")
                            text(QStringLiteral("\u201C"));
                        else if (word == "rdblquote")
                            text(QStringLiteral("\u201D"));
                        else if (word == "lquote")
                            text(QStringLiteral("\u2018"));
                        else if (word == "rquote")
                            text(QStringLiteral("\u2019"));
                        else if (word == "uc" && hasParam)
                            ucSkip = qMax(0, param);
                        else if (word == "u" && hasParam) {
                            // A negative parameter is the signed form of a 16-bit unit. For
                            // example, -3913 becomes 61623.
                            text(QString(QChar(ushort(param < 0 ? param + 65536 : param))));
                            // Skip the stand-in characters of readers without Unicode.
                            for (int k = 0; k < ucSkip && i < n; ++k) {
                                // A \'hh fallback takes four bytes, and any other fallback one.
                                if (m_in.at(i) == '\\' && i + 1 < n && m_in.at(i + 1) == '\'')
                                    i += 4;
                                else
                                    ++i;
                            }
                        }
                    } else if (word == "uc" && hasParam) {
                        ucSkip = qMax(0, param);
                    }
                } else if (s == '\'') {
                    // A hex byte joins the pending bytes, so consecutive \'hh escapes decode
                    // together and a double-byte character stays whole.
                    if (i + 2 < n && !skip.last()) {
                        bool ok = false;
                        const int byte = m_in.mid(i + 1, 2).toInt(&ok, 16);
                        if (ok)
                            m_bytes.append(char(byte));
                    }
                    // The quote and both hex digits are passed over even when they were not read.
                    i += 3;
                } else if (s == '*') {
                    // \* marks an optional destination, so its group is skipped whatever the word.
                    skip.last() = true;
                    ++i;
                } else {
                    if (!skip.last()) {
                        if (s == '~')
                            text(QString(QChar::Nbsp));
                        else if (s == '\\' || s == '{' || s == '}')
                            m_bytes.append(s);
                        else if (s == '\n' || s == '\r')
                            text("\n");
                    }
                    ++i;
                }
            } else {
                // Bare line ends in the RTF source are formatting, not text.
                if (!skip.last() && c != '\r' && c != '\n')
                    m_bytes.append(c);
                ++i;
            }
        }
        flush();
        return m_out;
    }

private:
    // Pending bytes are flushed first, so the text keeps its order.
    void text(const QString &t)
    {
        flush();
        m_out += t;
    }
    void flush()
    {
        if (m_bytes.isEmpty())
            return;
        // Without \ansicpg, or after one naming another code page, the system code page decodes.
        m_out += m_codePage.isEmpty() ? CodePage::Decode(m_bytes) : CodePage::DecodeAs(m_codePage, m_bytes);
        m_bytes.clear();
    }

    const QByteArray &m_in;
    QByteArray m_bytes;
    QByteArray m_codePage;
    QString m_out;
};

} // namespace

QString PlainText(const QByteArray &rtf)
{
    // Input not starting with {\rtf is decoded as plain text.
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return CodePage::Decode(rtf);
    return Reader(rtf).run();
}

QByteArray Document(const QString &text)
{
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\uc1\\pard ";
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\n'))
            out += "\\par\n";
        else if (c == QLatin1Char('\r'))
            continue;
        else if (c == QLatin1Char('\t'))
            out += "\\tab ";
        else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += '\\' + QByteArray(1, char(u));
        else if (u >= 32 && u < 128)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    out += "}\n";
    return out;
}

QString OpenedText(const QByteArray &bytes, bool textFile)
{
    QString text;
    if (textFile) {
        QString all = CodePage::Decode(bytes);
        all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QStringList lines = all.split(QLatin1Char('\n'));
        // Only one final line ending is dropped. For example, a\nb\n\n keeps a\nb\n.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        text = lines.join(QLatin1Char('\n'));
    } else {
        text = PlainText(bytes);
        // For RTF, every trailing break is removed.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
    }
    // ?* and *? become the curly opening and closing double quotes, and SavedDocument turns them
    // back before writing.
    text.replace(QLatin1String("?*"), QStringLiteral("\u201C"));
    text.replace(QLatin1String("*?"), QStringLiteral("\u201D"));
    return text;
}

QByteArray SavedDocument(QString text)
{
    text.replace(QStringLiteral("\u201C"), QLatin1String("?*"));
    text.replace(QStringLiteral("\u201D"), QLatin1String("*?"));
    return Document(text);
}

} // namespace RtfText
