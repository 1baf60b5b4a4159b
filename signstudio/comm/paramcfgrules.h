#pragma once

#include "common/udp/paramblock.h"

#include <QList>
#include <QString>
#include <QStringList>

// The decisions of the parameter window that need no window: list
// positions and their codes, field limits, the server port range and the
// host numbers a card may take in this computer's segment.
class ParamCfgRules
{
public:
    static constexpr int MinServerPort = 1001;
    static constexpr int MaxServerPort = 65535;
    static constexpr int MaxCardIpOctet = 254;
    static constexpr int MaxSendDelayMs = 15000;
    static constexpr int DefaultSendDelayMs = 20;
    static constexpr int DefaultWidth = 256;
    static constexpr int DefaultHeight = 128;

    // "9600", "19200", "38400", "57600", "115200".
    static QStringList BaudTexts();
    // Position of a stored baud text; anything unknown is 0 (9600).
    static int BaudPosition(const QString &text);
    // The 15 scan modes: fixed texts, then the static scan text with (a)-(c).
    static QStringList ScanTexts(const QString &staticScan);
    // The 8 brightness steps between the brightest and darkest texts.
    static QStringList BrightnessTexts(const QString &brightest, const QString &darkest);
    // "1" ... "99".
    static QStringList Rs485AddressTexts();

    // The card's colour attribute for a pixel colour position: 56, 57, 58.
    static int ColourCode(int position);

    static bool ServerPortAllowed(int port);
    // The server port field as a number: 8900 when it is not one.
    static int ServerPortOf(const QString &text);

    // A typed card IP field: above 254 it becomes "254" and *clamped is set.
    static QString CardIpField(const QString &text, bool *clamped);
    // A typed delay: above 15000 it becomes "15000".
    static QString DelayField(const QString &text);
    static int DelayOf(const QString &text);

    // Host numbers a card may take: the segment of the server's last octet
    // under the mask's last octet, without the network and broadcast
    // numbers and without the server itself.
    static QList<int> AllowedHosts(int serverOctet, int maskOctet);
    static bool HostAllowed(int serverOctet, int maskOctet, const QString &hostText);

    // Four octet texts as numbers; a text that is not a number 0-255 takes
    // the default of its place.
    static QList<int> Octets(const QStringList &texts, const QList<int> &defaults);
    static QList<int> CardIpDefaults() { return {192, 168, 0, 239}; }
    static QList<int> MaskDefaults() { return {255, 255, 255, 0}; }
};
