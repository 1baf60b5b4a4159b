/*
 * Moves the tool's six settings between an IniFile and SetupSettings: Read takes each value and
 * falls back to its default when the key is missing, and Write puts all six back in a fixed order.
 */
#include "cardsetup/core/setupsettings.h"

#include "common/base/inifile.h"
#include "common/base/programfolder.h"

QString SetupSettings::FileName()
{
    return ProgramFolder() + QStringLiteral("SysCfg.ini");
}

void SetupSettings::Read(const IniFile &ini, const QString &hostAddress)
{
    LgType = ini.ReadInteger(QStringLiteral("LgType"), QStringLiteral("LgType"), 0);
    DeviceType = ini.ReadString(QStringLiteral("Params"), QStringLiteral("DeviceType"));
    CardColor = ini.ReadInteger(QStringLiteral("Params"), QStringLiteral("CardColor"), 2);
    ServerIP = ini.ReadString(QStringLiteral("ServerIP"), QStringLiteral("ServerIP"), hostAddress);
    // IsShowMulNetCard, ServerIP and LgType each live in a section that has the key's own name.
    IsShowMulNetCard = ini.ReadBool(QStringLiteral("IsShowMulNetCard"), QStringLiteral("IsShowMulNetCard"), true);
    // DHCP stays an integer here; the main window turns the feature on only when it is 1.
    DHCP = ini.ReadInteger(QStringLiteral("Params"), QStringLiteral("DHCP"), 0);
}

void SetupSettings::Write(IniFile &ini) const
{
    ini.WriteInteger(QStringLiteral("LgType"), QStringLiteral("LgType"), LgType);
    ini.WriteString(QStringLiteral("Params"), QStringLiteral("DeviceType"), DeviceType);
    ini.WriteInteger(QStringLiteral("Params"), QStringLiteral("CardColor"), CardColor);
    ini.WriteInteger(QStringLiteral("Params"), QStringLiteral("DHCP"), DHCP);
    ini.WriteBool(QStringLiteral("IsShowMulNetCard"), QStringLiteral("IsShowMulNetCard"), IsShowMulNetCard);
    ini.WriteString(QStringLiteral("ServerIP"), QStringLiteral("ServerIP"), ServerIP);
}

