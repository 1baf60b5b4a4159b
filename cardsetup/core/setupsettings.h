#pragma once

#include <QString>

class IniFile;

// The tool's settings, kept in SysCfg.ini beside the program.
class SetupSettings
{
public:
    int LgType = 0;
    QString DeviceType;
    int CardColor = 2;
    QString ServerIP;
    bool IsShowMulNetCard = true;
    int DHCP = 0;

    static QString FileName();  // SysCfg.ini in the program folder

    // Missing keys take their defaults; ServerIP defaults to hostAddress.
    void Read(const IniFile &ini, const QString &hostAddress);
    // Writes the six values in the order LgType, DeviceType, CardColor,
    // DHCP, IsShowMulNetCard, ServerIP.
    void Write(IniFile &ini) const;
};
