/*
 * Splits a multipart/form-data body into named parts at its boundary. Boundary takes the boundary
 * parameter from a Content-Type value. Parse walks from delimiter to delimiter, reads each part's
 * Content-Disposition for name and filename, and takes the bytes up to the CRLF before the next
 * delimiter as the data. Parts read before a malformed spot are left in *parts even when false is
 * returned.
 */
#include "signctl/serve/multipartform.h"

namespace {

// The value of key="..." (or key=token) in a header value.
QString Parameter(const QByteArray &header, const QByteArray &key)
{
    const QList<QByteArray> items = header.split(';');
    for (const QByteArray &item : items) {
        const QByteArray t = item.trimmed();
        // Keys match case-insensitively, but only when there is no space before '='; the value
        // keeps its original case.
        if (!t.toLower().startsWith(QByteArray(key + '=')))
            continue;
        QByteArray v = t.mid(key.size() + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return QString::fromUtf8(v);
    }
    return QString();
}

} // namespace

QByteArray MultipartForm::Boundary(const QByteArray &contentType)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return QByteArray();
    const QString b = Parameter(contentType, "boundary");
    // A boundary longer than 70 characters is rejected as if none were given.
    return b.size() > 70 ? QByteArray() : b.toUtf8();
}

bool MultipartForm::Parse(const QByteArray &body, const QByteArray &boundary, QList<Part> *parts, QString *error)
{
    parts->clear();
    if (boundary.isEmpty()) {
        *error = QStringLiteral("multipart body without boundary");
        return false;
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0) {
        *error = QStringLiteral("multipart body without its boundary");
        return false;
    }
    for (;;) {
        pos += delimiter.size();
        // "--" right after a delimiter marks the closing delimiter, so parsing ends successfully
        // with the parts read so far.
        if (body.mid(pos, 2) == "--")
            return true;
        if (body.mid(pos, 2) != "\r\n")
            break;
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            break;
        Part part;
        const QList<QByteArray> lines = body.mid(pos, headerEnd - pos).split('\n');
        for (const QByteArray &line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            if (line.left(colon).trimmed().toLower() == "content-disposition") {
                const QByteArray value = line.mid(colon + 1);
                part.Name = Parameter(value, "name");
                part.FileName = Parameter(value, "filename");
            }
        }
        const qsizetype dataStart = headerEnd + 4;
        // Searching for CRLF plus the delimiter keeps that CRLF out of the data, and pos then
        // lands on the delimiter for the next round. For example, "abc\r\n--B" gives Data "abc".
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), dataStart);
        if (next < 0)
            break;
        part.Data = body.mid(dataStart, next - dataStart);
        parts->append(part);
        pos = next + 2;
    }
    *error = QStringLiteral("the multipart body is cut short or malformed");
    return false;
}
