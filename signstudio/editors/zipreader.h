#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads the entries of a zip archive held in memory: stored and deflated
// entries, found through the central directory. Every offset and size is
// checked; an entry larger than MaxEntrySize is refused.
class TZipReader
{
public:
    static constexpr qint64 MaxEntrySize = 64 * 1024 * 1024;

    explicit TZipReader(const QByteArray &archive);
    // Whether the central directory was read.
    bool IsValid() const { return m_valid; }
    bool Contains(const QString &name) const { return m_entries.contains(name); }
    // The entry's bytes; ok false when it is missing or cannot be read.
    QByteArray Read(const QString &name, bool *ok = nullptr) const;

private:
    struct Entry
    {
        quint16 Method = 0;
        quint32 Crc = 0;
        quint32 CompressedSize = 0;
        quint32 Size = 0;
        quint32 LocalOffset = 0;
    };
    QByteArray m_data;
    QHash<QString, Entry> m_entries;
    bool m_valid = false;
};
