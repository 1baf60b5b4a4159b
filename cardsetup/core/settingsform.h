#pragma once

#include "common/udp/macaddress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The values of one card as the main window shows them: edit texts, list
// positions (-1 = nothing chosen), labels and the DHCP/DNS/server choices.
// The window and the command line both read and write a card through it.
class SettingsForm
{
public:
    enum Combo {
        cmdPClor, cmdScan, cmdDLamp, cmdNLamp, cmdOE, cmdDataBit, cmdSContent, cmdCF,
        cmdRowOrder, cmdEmptyDisplay, cmdComm, cmdBaud, cmdRate, cmdTrans, cmd485Addr,
        ComboCount
    };
    enum Edit {
        edtPLen, edtPHeight,
        edtIP1, edtIP2, edtIP3, edtIP4,
        edtC1, edtC2, edtC3, edtC4,
        edtGate1, edtGate2, edtGate3, edtGate4,
        edtDIP1, edtDIP2, edtDIP3, edtDIP4,
        edtDNS1, edtDNS2, edtDNS3, edtDNS4,
        edtDPort, edtDomain,
        EditCount
    };
    enum Label { lbMACAddr, lbVersion, lbInnCode, LabelCount };
    enum CfgChoice { CfgManual = 0, CfgDhcp = 1, CfgSoftware = 2 };
    enum Interface { InterfaceClient = 0, InterfaceServer = 1, InterfaceSerial = 2 };

    std::array<int, ComboCount> Combos;
    std::array<QString, EditCount> Edits;
    std::array<QString, LabelCount> Labels;
    int rGCfg = -1;
    bool cbDNSAddr = false;        // checked: DNS set by hand
    bool rBtnServerIP = false;
    bool rBtnServerDomain = false;

    SettingsForm();

    // Number of entries of a list; the pixel-colour list has three with
    // CardColor 3, two otherwise.
    static int ItemCount(Combo combo, int cardColor);
    static QString Name(Combo combo);
    static QString Name(Edit edit);
    // Edits that take digits only.
    static bool DigitsOnly(Edit edit);

    int &operator[](Combo c) { return Combos[c]; }
    int operator[](Combo c) const { return Combos[c]; }
    QString &operator[](Edit e) { return Edits[e]; }
    const QString &operator[](Edit e) const { return Edits[e]; }

    // Every edit and label empty, every list without a choice.
    void Clear();

    // Shows an information reply. With the DHCP feature the configuration
    // choices first return to manual / DNS by hand / server by IP. Returns
    // whether the addresses, port, DNS and domain it carried equal what was
    // shown before (always true once the DHCP choice is shown).
    bool ApplyInfoReply(QByteArrayView datagram, bool dhcpFeature);

    // The four address fields of a row, trimmed and joined by '.'.
    QString AddressText(Edit first) const;
    void SetAddress(Edit first, const QString &dotted);

    struct WriteResult
    {
        QByteArray Packet;
        QString ErrorKey;   // message key of the refusal, empty on success
        QString Value;      // the value refused, for the range message
        int Max = 0;        // its limit
        bool Ok() const { return ErrorKey.isEmpty(); }
    };
    // Checks the fields and builds the configuration write for the card.
    WriteResult BuildConfigWrite(const MacAddress &mac, bool macAddressing, bool dhcpFeature,
                                 int cardColor) const;
};
