/*
 * Holds the inner codes in memory, in list order. CodeOf turns eight field texts into one code and
 * FieldsOf splits a code back into fields. WriteSection stores the list in the ini file, and
 * reading is left to TAppSettings::ReadInnerCodes.
 */
#include "signstudio/comm/innercodelist.h"

#include "signstudio/settings/appsettings.h"

#include "common/base/inifile.h"

namespace {
const QString Section = QStringLiteral("InnerCodes");
}

std::optional<QString> InnerCodeList::CodeOf(const QStringList &fields)
{
    if (fields.size() != Fields)
        return std::nullopt;
    QStringList numbers;
    for (const QString &field : fields) {
        const QString text = field.trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        // Values are written back without padding, so "001","2","3","4","5","6","7","08" give
        // "1_2_3_4_5_6_7_8"; a leading "+" is refused.
        if (!ok || value < 0 || value > 255 || text.startsWith(QLatin1Char('+')))
            return std::nullopt;
        numbers << QString::number(value);
    }
    return numbers.join(QLatin1Char('_'));
}

QStringList InnerCodeList::FieldsOf(const QString &code)
{
    QStringList parts = code.split(QLatin1Char('_'));
    // Extra parts are dropped and missing ones padded, so the result always has exactly eight
    // entries.
    while (parts.size() > Fields)
        parts.removeLast();
    while (parts.size() < Fields)
        parts << QString();
    return parts;
}

bool InnerCodeList::Add(const QStringList &fields)
{
    const std::optional<QString> code = CodeOf(fields);
    if (!code)
        return false;
    m_codes << *code;
    return true;
}

bool InnerCodeList::Edit(int row, const QStringList &fields)
{
    const std::optional<QString> code = CodeOf(fields);
    if (!code || row < 0 || row >= m_codes.size())
        return false;
    m_codes[row] = *code;
    return true;
}

bool InnerCodeList::Remove(int row)
{
    if (row < 0 || row >= m_codes.size())
        return false;
    m_codes.removeAt(row);
    return true;
}

void InnerCodeList::WriteSection(IniFile &ini) const
{
    // Erasing first means that, after a removal, the old keys beyond the new count do not survive;
    // row 0 is written as I1.
    ini.EraseSection(Section);
    for (int i = 0; i < m_codes.size(); ++i)
        ini.WriteString(Section, QStringLiteral("I%1").arg(i + 1), m_codes.at(i));
}

QStringList InnerCodeList::ReadSection(const IniFile &ini)
{
    return TAppSettings::ReadInnerCodes(ini);
}
