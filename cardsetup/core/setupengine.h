#pragma once

#include "cardsetup/core/devicelist.h"
#include "cardsetup/core/settingsform.h"

#include "common/udp/macaddress.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

class UdpEndpoint;

// Finding, reading and writing cards, below any window: the search
// broadcasts, the device lists, the reply dispatch, the selected card, the
// configuration write with its restart wait and verification. The main
// window and the command line drive it; the timers only call the public
// handlers.
class SetupEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int SendSpanMs = 1000;  // between search broadcasts
    static constexpr int DelayMs = 8000;     // card restart after a write
    static constexpr int ModyMs = 300;       // read-back to verdict
    static constexpr int SearchBroadcasts = 10;

    explicit SetupEngine(UdpEndpoint *endpoint, QObject *parent = nullptr);

    // Target of broadcasts, 255.255.255.255 unless set.
    void SetBroadcastAddress(const QHostAddress &address) { m_broadcast = address; }
    QHostAddress BroadcastAddress() const { return m_broadcast; }
    void SetDhcpFeature(bool on) { m_dhcp = on; }
    bool DhcpFeature() const { return m_dhcp; }
    void SetDeviceType(const QString &name) { m_deviceType = name; }
    void SetCardColor(int cardColor) { m_cardColor = cardColor; }
    int CardColor() const { return m_cardColor; }

    SettingsForm &Form() { return m_form; }
    const SettingsForm &Form() const { return m_form; }
    // The main device list and the list of the running search.
    const DeviceList &Devices() const { return m_devices; }
    const DeviceList &SearchList() const { return m_search; }

    // --- search ---
    void StartSearch();
    // tSendSpan: one search broadcast; the tenth stops the timer.
    void OnSendSpanTick();
    // The search window closed: stop broadcasting, take its rows.
    void FinishSearch();
    bool SearchOpen() const { return m_searchOpen; }
    void ClearDevices();

    // --- selection ---
    void ClickRow(int row);
    // Reads the card of a row; false when nothing could be sent.
    bool SelectRow(int row);
    bool Refresh();
    QString SelectedIp() const { return m_selectedIp; }
    // A card has been read (double click); Refresh and Submit need one.
    bool HasSelection() const { return m_hasSelection; }
    MacAddress SelectedMac() const { return m_selectedMac; }
    bool MacAddressing() const { return m_macAddressing; }
    bool MatchFlag() const { return m_matchFlag; }

    // --- write ---
    // Checks and sends the form; false when refused (WriteRefused) or the
    // send failed (SendFailed).
    bool Submit();
    // tDelay: the card had time to restart; read it back.
    void OnDelayTimeout();
    // tMody: the read-back had its time; tell the verdict.
    void OnModyTimeout();
    bool Busy() const { return m_busy; }

    QTimer &SendSpanTimer() { return m_sendSpan; }
    QTimer &DelayTimer() { return m_delay; }
    QTimer &ModyTimer() { return m_mody; }
    int BroadcastsSent() const { return m_broadcastsSent; }

    // One datagram from the endpoint. An information reply naming another
    // MAC than the card read is ignored.
    void HandleDatagram(const QByteArray &datagram);

signals:
    // Before the form is read or changed: the window copies its fields in.
    void FormAboutToBeRead();
    // The form changed: the window shows it and runs its enable rules.
    void FormChanged();
    void SearchRowAdded(const DeviceRow &row);
    void DevicesChanged();
    // A send failed (item_search_device_failed); during a search the search
    // window closes.
    void SendFailed();
    void WriteRefused(const SettingsForm::WriteResult &result);
    void BusyChanged(bool busy);
    void SelectionChanged();
    void InfoReplyHandled(bool match);
    void Verified(bool success);

private:
    bool SendInfoRequest();
    bool SendTo(const QByteArray &datagram, bool broadcast, const QString &ip);

    UdpEndpoint *m_endpoint;
    QHostAddress m_broadcast{QHostAddress::Broadcast};
    bool m_dhcp = false;
    QString m_deviceType;
    int m_cardColor = 2;

    SettingsForm m_form;
    DeviceList m_devices;
    DeviceList m_search;
    bool m_searchOpen = false;
    int m_searchCounter = 1;
    int m_broadcastsSent = 0;

    QString m_selectedIp = QStringLiteral("0.0.0.0");
    MacAddress m_selectedMac;
    bool m_macAddressing = false;
    bool m_matchFlag = false;
    bool m_busy = false;
    bool m_hasSelection = false;

    QTimer m_sendSpan;
    QTimer m_delay;
    QTimer m_mody;
};
