/*
 * Reads named entries out of a zip archive held in memory. The constructor walks the central
 * directory once, recording each entry's method, CRC-32, sizes and local offset, and sets m_valid
 * only when every listed entry was read. Read then finds the local header, copies or inflates the
 * data and returns it only when size and CRC-32 match.
 */
#include "signstudio/editors/zipreader.h"

#include <zlib.h>

namespace {
// Little-endian value of 1 to 4 bytes at at; bytes 50 4B 05 06 give 0x06054b50. Callers keep
// at+bytes within d.
quint32 le(const QByteArray &d, qint64 at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(d.at(at + i));
    return v;
}
} // namespace

TZipReader::TZipReader(const QByteArray &archive)
    : m_data(archive)
{
    const qint64 n = m_data.size();
    if (n < 22)
        return;
    // End of central directory: the last signature within 64 KiB + 22 bytes.
    qint64 eocd = -1;
    // The record is 22 bytes plus a comment of at most 65535, so only that span is searched,
    // backwards from n-22.
    for (qint64 at = n - 22; at >= 0 && at >= n - 22 - 65535; --at) {
        if (le(m_data, at, 4) == 0x06054b50) {
            eocd = at;
            break;
        }
    }
    if (eocd < 0)
        return;
    const quint32 count = le(m_data, eocd + 10, 2);
    const quint32 dirSize = le(m_data, eocd + 12, 4);
    const quint32 dirOffset = le(m_data, eocd + 16, 4);
    // The directory must end before the record that points to it.
    if (qint64(dirOffset) + dirSize > eocd)
        return;
    qint64 at = dirOffset;
    for (quint32 i = 0; i < count; ++i) {
        // Each header has 46 fixed bytes before its name, extra field and comment; a bad signature
        // or overrun leaves the reader invalid.
        if (at + 46 > eocd || le(m_data, at, 4) != 0x02014b50)
            return;
        Entry e;
        e.Method = quint16(le(m_data, at + 10, 2));
        e.Crc = le(m_data, at + 16, 4);
        e.CompressedSize = le(m_data, at + 20, 4);
        e.Size = le(m_data, at + 24, 4);
        const quint32 nameLen = le(m_data, at + 28, 2);
        const quint32 extraLen = le(m_data, at + 30, 2);
        const quint32 commentLen = le(m_data, at + 32, 2);
        e.LocalOffset = le(m_data, at + 42, 4);
        if (at + 46 + nameLen > eocd)
            return;
        const QString name = QString::fromUtf8(m_data.mid(at + 46, nameLen));
        m_entries.insert(name, e);
        at += 46 + nameLen + extraLen + commentLen;
    }
    m_valid = true;
}

QByteArray TZipReader::Read(const QString &name, bool *ok) const
{
    if (ok)
        *ok = false;
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return {};
    const Entry &e = *it;
    const qint64 local = e.LocalOffset;
    if (local + 30 > m_data.size() || le(m_data, local, 4) != 0x04034b50 || e.Size > MaxEntrySize)
        return {};
    // Data starts after the local header's own name and extra lengths, which may differ from the
    // central directory's.
    const qint64 start = local + 30 + le(m_data, local + 26, 2) + le(m_data, local + 28, 2);
    if (start + qint64(e.CompressedSize) > m_data.size())
        return {};
    QByteArray out;
    if (e.Method == 0) {
        if (e.CompressedSize != e.Size)
            return {};
        out = m_data.mid(start, e.Size);
    } else if (e.Method == 8) {
        out.resize(qsizetype(e.Size));
        z_stream z{};
        // Negative window bits read raw deflate without a zlib header; the single Z_FINISH call
        // must end the stream with exactly Size bytes.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return {};
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_data.constData() + start));
        z.avail_in = e.CompressedSize;
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = e.Size;
        const int rc = inflate(&z, Z_FINISH);
        const uLong produced = z.total_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != e.Size)
            return {};
    } else {
        return {};
    }
    if (crc32(0, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size())) != e.Crc)
        return {};
    if (ok)
        *ok = true;
    return out;
}
