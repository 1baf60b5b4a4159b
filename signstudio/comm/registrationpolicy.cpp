/*
 * Decides which peers may register a card over TCP and how many cards registration may add, from
 * settings values. FromSettings turns each comma entry into a subnet and keeps unreadable entries
 * as errors; Allows then tests peer addresses against those subnets.
 */
#include "signstudio/comm/registrationpolicy.h"

RegistrationPolicy RegistrationPolicy::FromSettings(int maxNewCards, const QString &ranges)
{
    RegistrationPolicy policy;
    policy.m_maxNewCards = maxNewCards < 0 ? DefaultMaxNewCards : maxNewCards;
    for (const QString &part : ranges.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        QPair<QHostAddress, int> range = QHostAddress::parseSubnet(entry);
        if (range.first.isNull()) {
            const QHostAddress single(entry);
            if (single.isNull()) {
                policy.m_errors << entry;
                continue;
            }
            range = {single, single.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32};
        }
        policy.m_ranges.append(range);
    }
    // Ranges given but none readable: nobody may register, rather than anybody.
    if (policy.m_ranges.isEmpty() && !policy.m_errors.isEmpty())
        policy.m_ranges.append({QHostAddress(QStringLiteral("0.0.0.0")), 32});
    return policy;
}

bool RegistrationPolicy::Allows(const QHostAddress &peer) const
{
    if (m_ranges.isEmpty())
        return true;
    bool ok = false;
    // An IPv4-mapped IPv6 peer is compared in its IPv4 form, so IPv4 ranges still match it.
    const QHostAddress v4(peer.toIPv4Address(&ok));
    const QHostAddress &address = ok ? v4 : peer;
    for (const auto &range : m_ranges)
        if (address.isInSubnet(range))
            return true;
    return false;
}
