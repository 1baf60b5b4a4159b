#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file with the semantics the settings rely on: sections and keys in
// file order, section and key names compared case-insensitively, values
// trimmed, booleans written "1"/"0" and read as true when not 0, integers as
// decimal text, files in the system code page (a file that is valid UTF-8 is
// read as UTF-8 and written back so). Saving writes a temporary file and
// renames it into place, so a failed save leaves the old file intact.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &fileName);

    // Files larger than this are not read.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    // Reads fileName (a missing file is an empty INI); remembers it for Save().
    // Returns an error text, empty when the file was read or is missing: a
    // file that cannot be read, is not a regular file (a FIFO, a device) or is
    // larger than MaxFileSize leaves the INI empty. LoadError() keeps it.
    QString Load(const QString &fileName);
    QString LoadError() const { return m_loadError; }
    // Why the loaded file is no settings file this class can read (UTF-16,
    // binary, text without sections); empty when it is. Such a file is read
    // as empty and, before the first save over it, kept beside it as
    // KeptAsidePath().
    QString Unreadable() const { return m_unreadable; }
    QString KeptAsidePath() const;
    void Read(QIODevice &device);
    void Parse(const QByteArray &bytes);

    // Writes atomically to the remembered file; returns an error text or empty.
    QString Save() const;
    QString SaveAs(const QString &fileName) const;
    QByteArray ToBytes() const;
    bool Write(QIODevice &device) const;

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def = QString()) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Line breaks in a section, key or value become blanks: a value can
    // never start another key or section.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList Sections() const;
    QStringList SectionKeys(const QString &section) const;
    // "key=value" lines of a section, in file order.
    QStringList SectionValues(const QString &section) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    const Section *findSection(const QString &name) const;
    Section &sectionFor(const QString &name);
    const Entry *findEntry(const QString &section, const QString &key) const;

    enum class Encoding { CodePage, Utf8, Utf8WithMark };

    QString m_fileName;
    QString m_loadError;
    QString m_unreadable;
    mutable bool m_keptAside = false;
    Encoding m_encoding = Encoding::CodePage;
    QList<Section> m_sections;
};
