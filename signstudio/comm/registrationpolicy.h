#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// Which connections may register a card over TCP. The server listens on
// the LAN: the number of cards registration may add is limited, and the
// peers may be restricted to address ranges.
class RegistrationPolicy
{
public:
    static constexpr int DefaultMaxNewCards = 2048;

    // maxNewCards below 0 takes the default; ranges is a comma list of
    // addresses or CIDR ranges ("192.168.1.0/24, 10.0.0.7"), empty for any
    // address. Entries that are no address are reported in Errors().
    static RegistrationPolicy FromSettings(int maxNewCards, const QString &ranges);

    int MaxNewCards() const { return m_maxNewCards; }
    bool Allows(const QHostAddress &peer) const;
    QStringList Errors() const { return m_errors; }

private:
    int m_maxNewCards = DefaultMaxNewCards;
    QList<QPair<QHostAddress, int>> m_ranges;
    QStringList m_errors;
};
