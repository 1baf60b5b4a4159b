#pragma once

#include "common/udp/ipv4address.h"
#include "common/udp/macaddress.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class CardLinks;
class LinkHost;
class TAdapterInfo;
class TCardList;
class TFIXModem;

// A networked card met during the current search or at start-up.
struct FoundCard
{
    MacAddress Mac;
    Ipv4Address Ip;         // possibly reassigned
    bool Configured = false; // told the server and entered into the card list
};

// The UDP dialogue with networked cards: a search reply is answered by an
// information request; an information reply either gets the card's
// interface corrected, or gives the card an address in the local segment,
// tells it this computer's server and enters it into the card list. Also the
// segment check of stored cards at start-up and the close notices at exit.
// Everything runs on the UI thread; waits are CardLinks::Defer timers.
class NetDiscovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int DatagramWaitMs = 50;
    static constexpr int PingGapMs = 100;
    static constexpr int CloseNoticeGapMs = 200;
    static constexpr int AutoSendIntervalMs = 20;
    static constexpr int BindWaitStepMs = 100;
    static constexpr int BindWaitTries = 50;

    NetDiscovery(TCardList &cards, LinkHost &host, CardLinks &links, QObject *parent = nullptr);

    // Where broadcasts go (255.255.255.255; tests use a loopback broadcast).
    QHostAddress BroadcastAddress{QHostAddress::Broadcast};
    quint16 CardPort = 8800;
    // Replaceable for tests: the echo of PickFreeAddress, the adapters of
    // this computer, the ARP flush.
    std::function<void(const QString &address, std::function<void(bool answered)> done)> Ping;
    std::function<QList<TAdapterInfo>()> Adapters;
    std::function<void(const QString &address)> FlushArpEntry;

    // While the parameter window is showing it takes every information
    // reply (true): the reply then goes no further.
    std::function<bool(const QByteArray &infoReply)> ParamWindowReadBack;

    QList<FoundCard> FoundList;
    Ipv4Address NetworkMask = Ipv4Address::FromOctets(255, 255, 255, 0);
    QList<int> CandidateHosts;

    // Every datagram of the UDP socket: handled after DatagramWaitMs.
    void HandleUdpDatagram(const QByteArray &bytes, const QString &localIp);
    // The handling itself, after the wait.
    void ProcessDatagram(const QByteArray &bytes, const QString &localIp);

    // NetworkMask from the adapter that owns the server address, then the
    // candidate hosts.
    void SubnetMaskOf(const QString &serverIp);
    static Ipv4Address MaskOfAdapter(const QList<TAdapterInfo> &adapters, const QString &serverIp);
    void BuildCandidateHosts(const QString &serverIp);
    static QList<int> CandidateHostsFor(int serverOctet, int maskOctet);
    bool IsUsableAddress(const Ipv4Address &card) const;
    // Gives done the first candidate address that does not answer an echo
    // (nothing when every candidate answers); the address used leaves the
    // candidate list. Picks run one after another.
    void PickFreeAddress(const Ipv4Address &card, const Ipv4Address &server,
                         std::function<void(std::optional<Ipv4Address>)> done);

    bool AddOrUpdateFound(const MacAddress &mac, const Ipv4Address &ip);
    void SetFoundIp(const MacAddress &mac, const Ipv4Address &ip);
    void ForgetFound(const MacAddress &mac);
    // A new search: the list is emptied.
    void ClearFound();

    // A stored card at start-up: false when it is outside the local segment
    // (or its address texts are unreadable).
    bool CheckStoredCard(const QString &cardIp, const QString &cardMac);
    // Broadcasts the server address to a stored card.
    void SendNetConfig(const QString &cardIp, const QString &cardMac);
    // One close notice per found card, CloseNoticeGapMs apart; the program
    // does not quit before the last one has gone.
    void SendCloseNotices();

signals:
    // A search reply arrived (the search window counts it as an answer).
    void SearchReplySeen();
    // A card was entered into the card list: the auto-send timer is reset.
    void UdpCardRegistered(TFIXModem *card);
    // A card was written back to become a network client.
    void InterfaceWrittenBack(const MacAddress &mac);

private:
    struct PendingPick
    {
        Ipv4Address Card;
        Ipv4Address Server;
        std::function<void(std::optional<Ipv4Address>)> Done;
    };
    void HandleInfoReply(const QByteArray &bytes);
    void HandleSearchReply(const QByteArray &bytes);
    void Configure(const MacAddress &mac, const Ipv4Address &working, const QByteArray &innerCode,
                   int width, int height, int colourPosition, int version);
    void RegisterUdpCard(const MacAddress &mac, const Ipv4Address &working, const QByteArray &innerCode,
                         int width, int height, int colourPosition, int version);
    void StartNextPick();
    void TryCandidate(int lastOctet);
    bool InServerSegment(const Ipv4Address &address) const;
    std::optional<Ipv4Address> ServerAddress() const;
    void Broadcast(const QByteArray &bytes);
    void BroadcastWhenBound(const QByteArray &bytes, int triesLeft);

    TCardList &m_cards;
    LinkHost &m_host;
    CardLinks &m_links;
    QList<PendingPick> m_picks;
    bool m_picking = false;
    Ipv4Address m_pickBase;
    // Cards waiting for a free address: their replies are not handled twice.
    QSet<QString> m_pendingMacs;
};
