/*
 * Finds, reads and writes cards over a UdpEndpoint, without any window. A search sends one
 * broadcast per SendSpanMs tick, up to SearchBroadcasts in all, while HandleDatagram collects
 * replies into the search list; FinishSearch then appends those rows to the main list. Selecting a
 * row records the card's IP and MAC, chooses MAC or IP addressing from the firmware version in the
 * search records, clears the form and asks the card for its settings. A write sends the form's
 * packet and waits DelayMs for the restart. It then reads the card back and, after ModyMs, reports
 * whether the last reply matched.
 */
#include "cardsetup/core/setupengine.h"

#include "cardsetup/core/udpendpoint.h"

#include "common/udp/udpinforeply.h"
#include "common/udp/udpitem.h"
#include "common/udp/udprequests.h"

SetupEngine::SetupEngine(UdpEndpoint *endpoint, QObject *parent)
    : QObject(parent)
    , m_endpoint(endpoint)
{
    // None of the timers is single-shot, so OnDelayTimeout and OnModyTimeout stop their own timer
    // first, and the send-span timer repeats until the last broadcast stops it.
    m_sendSpan.setInterval(SendSpanMs);
    m_delay.setInterval(DelayMs);
    m_mody.setInterval(ModyMs);
    connect(&m_sendSpan, &QTimer::timeout, this, &SetupEngine::OnSendSpanTick);
    connect(&m_delay, &QTimer::timeout, this, &SetupEngine::OnDelayTimeout);
    connect(&m_mody, &QTimer::timeout, this, &SetupEngine::OnModyTimeout);
    connect(m_endpoint, &UdpEndpoint::DatagramReceived, this,
            [this](const QByteArray &datagram, const QHostAddress &) { HandleDatagram(datagram); });
}

bool SetupEngine::SendTo(const QByteArray &datagram, bool broadcast, const QString &ip)
{
    // A target that does not parse as an IPv4 address, such as an empty or malformed IP text,
    // makes the send fail without reaching the endpoint.
    const QHostAddress to = broadcast ? m_broadcast : QHostAddress(ip.trimmed());
    if (to.isNull() || to.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    return m_endpoint->Send(datagram, to, UdpItem::CardPort);
}

void SetupEngine::StartSearch()
{
    m_search.Clear();
    m_devices.Clear();
    emit DevicesChanged();
    m_searchCounter = 1;
    m_broadcastsSent = 0;
    m_searchOpen = true;
    m_form.Clear();
    emit FormChanged();
    // The first broadcast goes out one SendSpanMs after this call, not at once.
    m_sendSpan.start();
}

void SetupEngine::OnSendSpanTick()
{
    const bool sent = SendTo(UdpSearch(), true, QString());
    if (!sent) {
        m_sendSpan.stop();
        emit SendFailed();
        return;
    }
    ++m_broadcastsSent;
    // The counter starts at 1 and the check comes after each send, so with SearchBroadcasts 10 the
    // tenth tick finds 10 > 9 and stops the timer after ten broadcasts.
    if (m_searchCounter > SearchBroadcasts - 1) {
        m_searchCounter = 1;
        m_sendSpan.stop();
    } else {
        ++m_searchCounter;
    }
}

void SetupEngine::FinishSearch()
{
    m_sendSpan.stop();
    m_searchOpen = false;
    QList<DeviceRow> rows = m_devices.Rows();
    // Rows found by the search are appended after the rows already listed.
    rows += m_search.Rows();
    m_devices.SetRows(rows);
    emit DevicesChanged();
}

void SetupEngine::ClearDevices()
{
    m_devices.ClearRows();
    emit DevicesChanged();
}

void SetupEngine::ClickRow(int row)
{
    // Only the IP is noted; m_hasSelection stays as it was, so Refresh and Submit still need a
    // SelectRow first.
    if (row >= 0 && row < m_devices.Rows().size())
        m_selectedIp = m_devices.Rows().at(row).IpText;
}

bool SetupEngine::SelectRow(int row)
{
    if (row < 0 || row >= m_devices.Rows().size())
        return false;
    const DeviceRow &r = m_devices.Rows().at(row);
    m_selectedIp = r.IpText;
    m_hasSelection = true;
    emit SelectionChanged();
    // Reset before the lookup, so a row without a MAC, or one missing from the last search's
    // records, is read by IP.
    m_macAddressing = false;
    if (!r.MacText.isEmpty()) {
        const CodecResult<MacAddress> mac = MacAddress::FromHexText(r.MacText);
        if (mac.Ok())
            m_selectedMac = mac.Value;
        // The records of the last search say which firmware each card runs.
        for (const DiscoveryRecord &rec : m_search.Records()) {
            if (rec.MacText == r.MacText) {
                m_macAddressing = rec.Version >= MacAddressingMinVersion;
                break;
            }
        }
    }
    m_form.Clear();
    emit FormChanged();
    return SendInfoRequest();
}

bool SetupEngine::Refresh()
{
    if (!m_hasSelection)
        return false;
    m_form.Clear();
    m_matchFlag = false;
    emit FormChanged();
    return SendInfoRequest();
}

bool SetupEngine::SendInfoRequest()
{
    // By MAC the request is broadcast and the card picks itself out by its MAC; otherwise the
    // request goes straight to the selected IP.
    const bool sent = m_macAddressing ? SendTo(UdpInfoRequestByMac(m_selectedMac), true, QString())
                                      : SendTo(UdpInfoRequestByIp(), false, m_selectedIp);
    if (!sent) {
        // Stopping the send-span timer also ends the broadcasts of a search that is still running.
        m_sendSpan.stop();
        emit SendFailed();
    }
    return sent;
}

bool SetupEngine::Submit()
{
    // A second write is refused while the previous one still waits for its read-back.
    if (!m_hasSelection || m_busy)
        return false;
    emit FormAboutToBeRead();
    const SettingsForm::WriteResult built = m_form.BuildConfigWrite(m_selectedMac, m_macAddressing, m_dhcp, m_cardColor);
    if (!built.Ok()) {
        emit WriteRefused(built);
        return false;
    }
    m_matchFlag = false;
    // The same choice as for the information request: broadcast when addressing by MAC, otherwise
    // unicast to the selected IP.
    if (!SendTo(built.Packet, m_macAddressing, m_selectedIp)) {
        m_sendSpan.stop();
        emit SendFailed();
        return false;
    }
    m_delay.start();
    m_busy = true;
    emit BusyChanged(true);
    return true;
}

void SetupEngine::OnDelayTimeout()
{
    m_delay.stop();
    m_busy = false;
    emit BusyChanged(false);
    emit FormAboutToBeRead();
    // The row is looked up by the old IP before m_selectedIp takes the IP just written to the
    // form, so the list shows the card's new address and the read-back goes there.
    const int row = m_devices.RowWithIp(m_selectedIp);
    m_selectedIp = m_form.AddressText(SettingsForm::edtIP1);
    if (row >= 0) {
        m_devices.SetRowIp(row, m_selectedIp);
        emit DevicesChanged();
    }
    SendInfoRequest();
    // m_matchFlag was cleared in Submit, so a card that gives no reply within ModyMs is reported
    // as not verified.
    m_mody.start();
}

void SetupEngine::OnModyTimeout()
{
    m_mody.stop();
    emit Verified(m_matchFlag);
}

void SetupEngine::HandleDatagram(const QByteArray &datagram)
{
    if (IsUdpInfoReply(datagram)) {
        // Settings of another card than the one read are not shown.
        const UdpInfoReply reply = DecodeUdpInfoReply(datagram, false);
        // A reply without a MAC is still applied, and before any selection every reply fills the
        // form.
        if (m_hasSelection && reply.Mac && *reply.Mac != m_selectedMac)
            return;
        emit FormAboutToBeRead();
        m_matchFlag = m_form.ApplyInfoReply(datagram, m_dhcp);
        emit FormChanged();
        emit InfoReplyHandled(m_matchFlag);
        return;
    }
    // Search replies count only while the search is open; when AddSearchReply returns false, no
    // row is announced.
    if (m_searchOpen && m_search.AddSearchReply(datagram, m_deviceType))
        emit SearchRowAdded(m_search.Rows().last());
}
