#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class IniFile;

// The inner codes of the cards on the RS-485 bus, as the parameter window
// edits them: each code is eight numbers 0-255 joined by "_". Stored in
// SetCfg.ini, section InnerCodes, keys "I1", "I2", ... in list order.
class InnerCodeList
{
public:
    static constexpr int Fields = 8;

    InnerCodeList() = default;
    explicit InnerCodeList(const QStringList &codes) : m_codes(codes) {}

    const QStringList &Codes() const { return m_codes; }
    int Count() const { return int(m_codes.size()); }
    bool IsEmpty() const { return m_codes.isEmpty(); }

    // The code of eight field texts: nothing unless every field holds a
    // number below 256.
    static std::optional<QString> CodeOf(const QStringList &fields);
    // The field texts of a code (at most eight; missing ones empty).
    static QStringList FieldsOf(const QString &code);

    bool Add(const QStringList &fields);
    bool Edit(int row, const QStringList &fields);
    bool Remove(int row);

    // Erases the section and writes the list; reads it back.
    void WriteSection(IniFile &ini) const;
    static QStringList ReadSection(const IniFile &ini);

private:
    QStringList m_codes;
};
