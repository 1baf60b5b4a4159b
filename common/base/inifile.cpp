/*
 * Keeps an INI file in memory as ordered sections of ordered key/value entries, matched
 * case-insensitively, and writes it back in the encoding it was read in. Load checks the path,
 * size and readability before Parse. Parse refuses UTF-16 or binary data, chooses UTF-8 with mark,
 * UTF-8 or the code page, and records why text is unreadable. SaveAs replaces the file through
 * QSaveFile, but first copies an existing file that could not be parsed to a .unreadable path,
 * once per load, so defaults never silently replace it.
 */
#include "common/base/inifile.h"

#include "common/base/codepage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

IniFile::IniFile(const QString &fileName)
{
    Load(fileName);
}

QString IniFile::Load(const QString &fileName)
{
    // All state is reset before reading, so a failed load leaves an empty object and not the
    // previous file's contents.
    m_fileName = fileName;
    m_sections.clear();
    m_unreadable.clear();
    m_keptAside = false;
    m_encoding = Encoding::CodePage;
    m_loadError = [&]() -> QString {
        const QFileInfo info(fileName);
        // A missing path is not an error and gives an empty object. A dangling symlink fails
        // exists() but passes isSymLink(), so it falls through to the regular-file check and is
        // reported.
        if (!info.exists() && !info.isSymLink())
            return QString();
        if (!info.isFile())
            return QStringLiteral("%1 is not a regular file").arg(fileName);
        if (info.size() > MaxFileSize)
            return QStringLiteral("%1 is larger than %2 bytes").arg(fileName).arg(MaxFileSize);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(fileName, file.errorString());
        // Reading one byte past the limit catches a file that grew after the size check above.
        const QByteArray bytes = file.read(MaxFileSize + 1);
        if (file.error() != QFileDevice::NoError)
            return QStringLiteral("%1: %2").arg(fileName, file.errorString());
        if (bytes.size() > MaxFileSize)
            return QStringLiteral("%1 is larger than %2 bytes").arg(fileName).arg(MaxFileSize);
        Parse(bytes);
        return QString();
    }();
    // Only an existing regular file that failed is marked unreadable, which arms the keep-aside
    // copy in SaveAs. Parse can also set m_unreadable on its own while the returned error stays
    // empty.
    if (!m_loadError.isEmpty() && QFileInfo(fileName).isFile())
        m_unreadable = m_loadError;
    return m_loadError;
}

void IniFile::Read(QIODevice &device)
{
    // Parses without changing m_fileName or m_keptAside, so a later Save still targets the loaded
    // path.
    Parse(device.readAll());
}

namespace {

// Why bytes cannot be a settings file, or empty.
QString unreadableReason(const QByteArray &bytes)
{
    // These are the two UTF-16 byte order marks.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16 text");
    if (bytes.contains('\0'))
        return QStringLiteral("binary data");
    return QString();
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Decoding the whole buffer in one stateless call makes hasError() report any invalid sequence
    // anywhere in it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool hasHighBytes(const QByteArray &bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return true;
    return false;
}

} // namespace

QString IniFile::KeptAsidePath() const
{
    // For example, SysCfg.ini gives SysCfg.ini.unreadable; an object with no file name gives an
    // empty path.
    return m_fileName.isEmpty() ? QString() : m_fileName + QStringLiteral(".unreadable");
}

void IniFile::Parse(const QByteArray &bytes)
{
    m_sections.clear();
    m_unreadable = unreadableReason(bytes);
    if (!m_unreadable.isEmpty())
        return;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8WithMark;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (hasHighBytes(bytes) && isValidUtf8(bytes)) {
        m_encoding = Encoding::Utf8;
        text = QString::fromUtf8(bytes);
    } else {
        m_encoding = Encoding::CodePage;
        text = CodePage::Decode(bytes);
    }
    Section *current = nullptr;
    // Splitting on '\n' and then trimming also removes the '\r' of CRLF lines.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Text after ']' is dropped, and a missing ']' takes the rest of the line: "[ Net ] x"
            // gives close = 6 and the name "Net", while "[Net" also gives "Net".
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
            // A repeated header, in any letter case, continues the section already created instead
            // of adding a second one.
            current = &sectionFor(name);
            continue;
        }
        // Entries before the first section header have nowhere to go and are skipped.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        Entry entry;
        // A line without '=' becomes a key with an empty value, for example "Flag" gives key
        // "Flag" and value "".
        entry.key = (eq < 0 ? line : line.left(eq)).trimmed().toString();
        entry.value = eq < 0 ? QString() : line.mid(eq + 1).trimmed().toString();
        if (entry.key.isEmpty())
            continue;
        bool replaced = false;
        for (Entry &existing : current->entries) {
            if (existing.key.compare(entry.key, Qt::CaseInsensitive) == 0) {
                replaced = true; // the first occurrence wins, as on Windows
                break;
            }
        }
        if (!replaced)
            current->entries.append(entry);
    }
    // A file with text but no section is marked unreadable, for example one holding only
    // "Port=5000" or only a stray line that is not a comment.
    if (m_sections.isEmpty() && !text.trimmed().isEmpty())
        m_unreadable = QStringLiteral("text without sections");
}

QByteArray IniFile::ToBytes() const
{
    QString text;
    for (const Section &section : m_sections) {
        // Output always uses CRLF and only sections and entries; comments and blank lines of the
        // read file are not kept.
        text += QLatin1Char('[') + section.name + QLatin1String("]\r\n");
        for (const Entry &entry : section.entries)
            text += entry.key + QLatin1Char('=') + entry.value + QLatin1String("\r\n");
    }
    switch (m_encoding) {
    case Encoding::Utf8: return text.toUtf8();
    case Encoding::Utf8WithMark: return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::CodePage: break;
    }
    return CodePage::Encode(text);
}

bool IniFile::Write(QIODevice &device) const
{
    const QByteArray bytes = ToBytes();
    // Succeeds only when every byte went out in a single write.
    return device.write(bytes) == bytes.size();
}

QString IniFile::Save() const
{
    return SaveAs(m_fileName);
}

QString IniFile::SaveAs(const QString &fileName) const
{
    const QFileInfo target(fileName);
    // Refuses to replace a directory or any other non-file that exists at the path.
    if (target.exists() && !target.isFile())
        return QStringLiteral("%1 is not a regular file").arg(fileName);
    // A file that could not be read is kept, not replaced by defaults.
    if (!m_unreadable.isEmpty() && !m_keptAside && fileName == m_fileName && QFileInfo(fileName).isFile()) {
        const QString kept = KeptAsidePath();
        // QFile::copy does not overwrite, so an older kept copy is removed first.
        QFile::remove(kept);
        if (!QFile::copy(fileName, kept))
            return QStringLiteral("%1 could not be kept as %2").arg(fileName, kept);
        // The copy is made once per load; later saves overwrite the file with the current content
        // only.
        m_keptAside = true;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!Write(file)) {
        const QString error = file.errorString();
        // Cancelling discards the temporary file, so the existing file stays as it was.
        file.cancelWriting();
        return error;
    }
    // commit() moves the fully written temporary file into place, and it can still fail here.
    if (!file.commit())
        return file.errorString();
    return QString();
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

IniFile::Section &IniFile::sectionFor(const QString &name)
{
    for (Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return section;
    }
    // New sections go at the end. A reference returned here is only safe to use until another
    // section is appended.
    m_sections.append(Section{name, {}});
    return m_sections.last();
}

const IniFile::Entry *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Entry &entry : s->entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *entry = findEntry(section, key);
    return entry ? entry->value : def;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const Entry *entry = findEntry(section, key);
    if (!entry)
        return def;
    bool ok = false;
    // A value that does not parse as an integer, such as "abc", gives def and not 0.
    const int value = entry->value.toInt(&ok);
    return ok ? value : def;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any nonzero integer reads as true: "2" gives true, "0" gives false, and "yes" falls back to
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

namespace {

QString OneLine(QString text)
{
    // Line breaks become spaces so that a written name or value cannot split into extra lines on
    // save; "a\nb" is stored as "a b".
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

void IniFile::WriteString(const QString &sectionName, const QString &keyName, const QString &valueText)
{
    const QString key = OneLine(keyName);
    const QString value = OneLine(valueText);
    // The section is created if it does not exist yet.
    Section &s = sectionFor(OneLine(sectionName));
    for (Entry &entry : s.entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
            entry.value = value;
            return;
        }
    }
    s.entries.append(Entry{key, value});
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::Sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}

QStringList IniFile::SectionKeys(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section)) {
        for (const Entry &entry : s->entries)
            keys.append(entry.key);
    }
    return keys;
}

QStringList IniFile::SectionValues(const QString &section) const
{
    QStringList lines;
    if (const Section *s = findSection(section)) {
        for (const Entry &entry : s->entries)
            lines.append(entry.key + QLatin1Char('=') + entry.value);
    }
    return lines;
}

void IniFile::EraseSection(const QString &section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0) {
            // Every section is created through sectionFor, which makes names unique regardless of
            // case, so removing the first match removes the whole section.
            m_sections.removeAt(i);
            return;
        }
    }
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    for (Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (qsizetype i = 0; i < s.entries.size(); ++i) {
            if (s.entries.at(i).key.compare(key, Qt::CaseInsensitive) == 0) {
                // WriteString and Parse never add a second entry for the same key regardless of
                // case, so removing the first match deletes the key.
                s.entries.removeAt(i);
                return;
            }
        }
    }
}
