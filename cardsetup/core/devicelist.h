#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// One row of a device list: number (1-based), device name, MAC and IP text.
struct DeviceRow
{
    int Number = 0;
    QString Name;
    QString MacText;   // "00:1A:2B:3C:4D:5E"
    QString IpText;    // "192.168.1.20"
};

// What a search reply tells about a card beyond its row.
struct DiscoveryRecord
{
    QString MacText;
    QString ServerIpText;  // empty for a short reply
    int Version = 0;       // 0 for a short reply
};

// The cards found by one search: rows (one per MAC and IP) and their
// discovery records, in order of arrival.
class DeviceList
{
public:
    // The device name shown for cards when DeviceType is empty.
    static QString DefaultName();

    void Clear();
    // Adds a row for a search reply unless one with the same MAC and IP is
    // there; false when the datagram is not a search reply or adds nothing.
    bool AddSearchReply(QByteArrayView datagram, const QString &deviceType);

    const QList<DeviceRow> &Rows() const { return m_rows; }
    const QList<DiscoveryRecord> &Records() const { return m_records; }
    void SetRows(const QList<DeviceRow> &rows) { m_rows = rows; }
    void ClearRows() { m_rows.clear(); }

    // Version of the first record with that MAC text, -1 when none.
    int VersionOf(const QString &macText) const;
    // Index of the first row with that IP text, -1 when none.
    int RowWithIp(const QString &ipText) const;
    void SetRowIp(int row, const QString &ipText);

private:
    QList<DeviceRow> m_rows;
    QList<DiscoveryRecord> m_records;
};
