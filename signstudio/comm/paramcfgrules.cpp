/*
 * Static helpers for the parameter window that turn list positions and typed field text into
 * values, and that hold its limits. Host numbers come from NetDiscovery::CandidateHostsFor, so the
 * window applies the same segment rule as discovery.
 */
#include "signstudio/comm/paramcfgrules.h"

#include "signstudio/comm/netdiscovery.h"

QStringList ParamCfgRules::BaudTexts()
{
    return {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
            QStringLiteral("115200")};
}

int ParamCfgRules::BaudPosition(const QString &text)
{
    const int at = BaudTexts().indexOf(text.trimmed());
    return at < 0 ? 0 : at;
}

QStringList ParamCfgRules::ScanTexts(const QString &staticScan)
{
    // Four fixed texts, eight 1/4 texts (a)-(h), then three with the static scan text: 15
    // positions in all.
    QStringList list{QStringLiteral("1/16 (a)"), QStringLiteral("1/16 (b)"), QStringLiteral("1/8  (a)"),
                     QStringLiteral("1/8  (b)")};
    for (char c = 'a'; c <= 'h'; ++c)
        list << QStringLiteral("1/4  (%1)").arg(QLatin1Char(c));
    for (char c = 'a'; c <= 'c'; ++c)
        list << staticScan + QStringLiteral(" (%1)").arg(QLatin1Char(c));
    return list;
}

QStringList ParamCfgRules::BrightnessTexts(const QString &brightest, const QString &darkest)
{
    QStringList list{brightest};
    for (int i = 1; i <= 6; ++i)
        list << QString::number(i);
    list << darkest;
    return list;
}

QStringList ParamCfgRules::Rs485AddressTexts()
{
    QStringList list;
    for (int i = 1; i <= 99; ++i)
        list << QString::number(i);
    return list;
}

int ParamCfgRules::ColourCode(int position)
{
    // Positions 0 and below give 56, 1 gives 57, anything higher 58.
    if (position <= 0)
        return 56;
    return position == 1 ? 57 : 58;
}

bool ParamCfgRules::ServerPortAllowed(int port)
{
    return port >= MinServerPort && port <= MaxServerPort;
}

int ParamCfgRules::ServerPortOf(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // Not range-checked here; ServerPortAllowed judges the number.
    return ok ? port : 8900;
}

QString ParamCfgRules::CardIpField(const QString &text, bool *clamped)
{
    bool ok = false;
    // Text that is not a number, empty text included, is returned unchanged and leaves *clamped
    // false; only values over 254 are cut.
    const int value = text.toInt(&ok);
    const bool over = ok && value > MaxCardIpOctet;
    if (clamped)
        *clamped = over;
    return over ? QString::number(MaxCardIpOctet) : text;
}

QString ParamCfgRules::DelayField(const QString &text)
{
    bool ok = false;
    // "99999999999999999999" overflows toLongLong, but since it is all digits it still becomes
    // "15000"; text with a sign or a letter is kept as typed.
    const qlonglong value = text.toLongLong(&ok);
    // A run of digits too long for a number is above the limit too.
    const bool allDigits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if ((ok && value > MaxSendDelayMs) || (!ok && allDigits))
        return QString::number(MaxSendDelayMs);
    return text;
}

int ParamCfgRules::DelayOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Unreadable text gives 20; numbers are held to 0-15000.
    if (!ok)
        return DefaultSendDelayMs;
    return qBound(0, value, MaxSendDelayMs);
}

QList<int> ParamCfgRules::AllowedHosts(int serverOctet, int maskOctet)
{
    return NetDiscovery::CandidateHostsFor(serverOctet, maskOctet);
}

bool ParamCfgRules::HostAllowed(int serverOctet, int maskOctet, const QString &hostText)
{
    bool ok = false;
    const int host = hostText.trimmed().toInt(&ok);
    return ok && AllowedHosts(serverOctet, maskOctet).contains(host);
}

QList<int> ParamCfgRules::Octets(const QStringList &texts, const QList<int> &defaults)
{
    // The result has one entry per default, and a missing or out-of-range text takes its default,
    // e.g. {"10", "x"} with CardIpDefaults gives 10, 168, 0, 239.
    QList<int> octets;
    for (int i = 0; i < defaults.size(); ++i) {
        bool ok = false;
        const int value = i < texts.size() ? texts.at(i).trimmed().toInt(&ok) : 0;
        octets << ((ok && value >= 0 && value <= 255) ? value : defaults.at(i));
    }
    return octets;
}
