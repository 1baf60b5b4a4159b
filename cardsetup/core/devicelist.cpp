/*
 * Keeps the rows and discovery records of cards that answer a search, appending one of each per
 * new MAC and IP pair so the two lists stay in step.
 */
#include "cardsetup/core/devicelist.h"

#include "common/udp/udpsearchreply.h"

QString DeviceList::DefaultName()
{
    return QStringLiteral("TARVO");
}

void DeviceList::Clear()
{
    m_rows.clear();
    m_records.clear();
}

bool DeviceList::AddSearchReply(QByteArrayView datagram, const QString &deviceType)
{
    const CodecResult<UdpSearchReply> reply = ParseUdpSearchReply(datagram);
    if (!reply.Ok())
        return false;
    const QString mac = reply.Value.Mac.HexText();
    const QString ip = reply.Value.Ip.Text();
    // Duplicates are judged on the MAC and IP pair, so the same MAC at a new IP gets a second row.
    for (const DeviceRow &row : m_rows)
        if (row.MacText == mac && row.IpText == ip)
            return false;
    // Numbers are 1-based in arrival order: the third row added gets 3.
    m_rows.append(DeviceRow{int(m_rows.size()) + 1, deviceType.isEmpty() ? DefaultName() : deviceType, mac, ip});
    DiscoveryRecord record;
    record.MacText = mac;
    if (reply.Value.HasExtension) {
        record.ServerIpText = reply.Value.ServerIp.Text();
        record.Version = reply.Value.Version;
    }
    m_records.append(record);
    return true;
}

int DeviceList::VersionOf(const QString &macText) const
{
    for (const DiscoveryRecord &r : m_records)
        if (r.MacText == macText)
            return r.Version;
    return -1;
}

int DeviceList::RowWithIp(const QString &ipText) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).IpText == ipText)
            return i;
    return -1;
}

void DeviceList::SetRowIp(int row, const QString &ipText)
{
    // Row indexes outside the list are ignored.
    if (row >= 0 && row < m_rows.size())
        m_rows[row].IpText = ipText;
}
