/*
 * Runs the UDP exchange with networked cards on the UI thread, with each received datagram
 * deferred through CardLinks. A search reply is answered by an information request. An information
 * reply either gets the card's interface byte rewritten, or gets the card an address in the
 * server's segment (by echo test when needed), is sent the server address and is entered into
 * TCardList. FoundList, NetworkMask and CandidateHosts are shared by these steps; SubnetMaskOf
 * fills the last two, which IsUsableAddress, InServerSegment and the address picks read. Stored
 * cards are checked at start-up and close notices go out at exit.
 */
#include "signstudio/comm/netdiscovery.h"

#include "common/net/adapterinfo.h"
#include "common/udp/paramblock.h"
#include "common/udp/udpinforeply.h"
#include "common/udp/udprequests.h"
#include "common/udp/udpsearchreply.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/udppackets.h"
#include "signstudio/comm/hostnet.h"
#include "signstudio/comm/icmpping.h"
#include "signstudio/comm/linkhost.h"
#include "signstudio/comm/udpsender.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/cardlist.h"
#include "signstudio/model/fixmodem.h"

#include <QEventLoopLocker>
#include <QPointer>
#include <QTimer>

namespace {

// Writes each byte as an unsigned decimal, joined by the separator, e.g. bytes 1, 2, 255 with '_'
// give "1_2_255"; an empty view gives an empty string.
QString DecimalsJoined(QByteArrayView bytes, QChar separator)
{
    QStringList parts;
    for (char c : bytes)
        parts << QString::number(quint8(c));
    return parts.join(separator);
}

// Sends the close notices one by one; keeps the program from quitting until
// the last one is out.
class CloseNoticeSender : public QObject
{
public:
    // Parented to the UDP sender, so it is destroyed with it; m_keepRunning holds the event loop
    // open from construction until this object is deleted.
    CloseNoticeSender(UdpSender *udp, QList<QByteArray> notices, QHostAddress to, quint16 port)
        : QObject(udp), m_udp(udp), m_notices(std::move(notices)), m_to(to), m_port(port)
    {
        m_timer.setInterval(NetDiscovery::CloseNoticeGapMs);
        connect(&m_timer, &QTimer::timeout, this, &CloseNoticeSender::SendNext);
    }
    // The first notice goes out at once and the rest every CloseNoticeGapMs; with a single notice
    // SendNext already schedules deletion and the timer never starts.
    void Start()
    {
        SendNext();
        if (!m_notices.isEmpty())
            m_timer.start();
    }

private:
    // Sends one notice per call and schedules deletion as soon as the list is empty, which
    // releases the event loop lock; the first branch only covers a tick with nothing left.
    void SendNext()
    {
        if (m_notices.isEmpty()) {
            m_timer.stop();
            deleteLater();
            return;
        }
        m_udp->SendDatagram(m_notices.takeFirst(), m_to, m_port); // errors ignored
        if (m_notices.isEmpty()) {
            m_timer.stop();
            deleteLater();
        }
    }

    UdpSender *m_udp;
    QList<QByteArray> m_notices;
    QHostAddress m_to;
    quint16 m_port;
    QTimer m_timer;
    QEventLoopLocker m_keepRunning;
};

} // namespace

// The echo, adapter list and ARP flush default to the platform helpers and can be replaced after
// construction. Every UDP datagram reaches HandleUdpDatagram together with the local address it
// came in on.
NetDiscovery::NetDiscovery(TCardList &cards, LinkHost &host, CardLinks &links, QObject *parent)
    : QObject(parent), m_cards(cards), m_host(host), m_links(links)
{
    Ping = [](const QString &address, std::function<void(bool)> done) {
        IcmpPing::Ping(address, std::move(done));
    };
    Adapters = [] { return AdapterList().adapters; };
    FlushArpEntry = [](const QString &address) { FlushArp(address); };
    connect(m_links.Udp(), &UdpSender::DatagramReceived, this,
            [this](const QByteArray &bytes, const QHostAddress &, quint16, const QString &localIp) {
                HandleUdpDatagram(bytes, localIp);
            });
}

// Does nothing when CardLinks has no UDP socket.
void NetDiscovery::Broadcast(const QByteArray &bytes)
{
    if (UdpSender *udp = m_links.Udp())
        udp->SendDatagram(bytes, BroadcastAddress, CardPort); // errors ignored
}

// Parses the host's server IP text on each call, so a changed setting counts at once; unreadable
// text gives nullopt, and every check built on it then fails.
std::optional<Ipv4Address> NetDiscovery::ServerAddress() const
{
    const CodecResult<Ipv4Address> server = Ipv4Address::FromText(m_host.ServerIP());
    if (!server)
        return std::nullopt;
    return server.Value;
}

// ---------------------------------------------------------------- datagrams

void NetDiscovery::HandleUdpDatagram(const QByteArray &bytes, const QString &localIp)
{
    // The datagram is handled DatagramWaitMs later, and the QPointer drops it if this object has
    // gone by then; bytes and localIp are captured by value because the caller's references do not
    // outlive the call.
    QPointer<NetDiscovery> self(this);
    m_links.Defer(DatagramWaitMs, [self, bytes, localIp] {
        if (self)
            self->ProcessDatagram(bytes, localIp);
    });
}

void NetDiscovery::ProcessDatagram(const QByteArray &bytes, const QString &localIp)
{
    // Status slot 4 shows the local address the datagram arrived on. Only info replies and
    // datagrams starting with bytes 0xA1 0x01 are handled; anything else is ignored.
    m_host.ShowStatus(4, localIp);
    if (IsUdpInfoReply(bytes))
        HandleInfoReply(bytes);
    else if (bytes.size() >= 2 && quint8(bytes.at(0)) == 0xA1 && quint8(bytes.at(1)) == 0x01)
        HandleSearchReply(bytes);
}

void NetDiscovery::HandleSearchReply(const QByteArray &bytes)
{
    const CodecResult<UdpSearchReply> reply = ParseUdpSearchReply(bytes);
    if (!reply)
        return;
    emit SearchReplySeen();
    // The first search reply while not in network mode opens the server on CardLinks' port and
    // switches the host to network mode, showing that port in status slot 3.
    if (m_host.CommMode() != LinkNetwork) {
        const int port = m_links.ServerPort();
        m_links.OpenServer(port);
        m_host.SetCommSettings(LinkNetwork, QString(), QString::number(port));
        m_host.ShowStatus(3, LangText(TextKind::Messages, QStringLiteral("comm_param_network")) + QLatin1Char(' ')
                                 + LangText(TextKind::Messages, QStringLiteral("comm_param_port")) + QLatin1Char('[')
                                 + QString::number(port) + QLatin1Char(']'));
    }
    // Older cards are asked at their own address; one outside this
    // computer's segment is asked by MAC on the broadcast instead, so that
    // nothing is sent off the segment.
    if (reply.Value.Version < MacAddressingMinVersion && InServerSegment(reply.Value.Ip)) {
        if (UdpSender *udp = m_links.Udp())
            udp->SendDatagram(UdpInfoRequestByIp(), QHostAddress(reply.Value.Ip.Text()), CardPort);
    } else {
        Broadcast(UdpInfoRequestByMac(reply.Value.Mac));
    }
}

void NetDiscovery::HandleInfoReply(const QByteArray &bytes)
{
    // When the parameter window's hook is set and takes the reply, no discovery step runs.
    if (ParamWindowReadBack && ParamWindowReadBack(bytes))
        return;
    const UdpInfoReply info = DecodeUdpInfoReply(bytes, false);
    // A reply that does not say who the card is cannot be acted on.
    if (!info.Mac || !info.Ip || !info.Params || !info.InnerCode)
        return;
    const MacAddress mac = *info.Mac;
    if (mac == MacAddress())
        return;
    const CodecResult<ParamBlock> params = ParamBlock::Decode(*info.Params);
    if (!params)
        return;
    // A card whose block byte 11 is not the network-client value gets its block re-encoded with
    // bytes 10, 11 and 16 set and broadcast back by MAC. Its found record is forgotten, so a later
    // reply starts it afresh.
    if (quint8(info.Params->at(11)) != ParamBlock::InterfaceNetworkClient) {
        QByteArray block = params.Value.Encode();
        block[10] = 0;
        block[11] = char(ParamBlock::InterfaceNetworkClient);
        block[16] = 0;
        Broadcast(UdpParamWrite(mac, block));
        ForgetFound(mac);
        emit InterfaceWrittenBack(mac);
        return;
    }
    // A loopback server address is never handed to a card, so the reply is dropped.
    if (m_host.ServerIP().trimmed() == QLatin1String("127.0.0.1"))
        return;
    const std::optional<Ipv4Address> server = ServerAddress();
    if (!server)
        return;
    const QString macKey = mac.DecimalText();
    // A card already waiting for a free address is skipped, so repeated replies during its echo
    // tests do not start a second pick.
    if (m_pendingMacs.contains(macKey))
        return;
    // Copied out because the pick callback runs after info and params are gone.
    const QByteArray code = *info.InnerCode;
    const int width = params.Value.Width;
    const int height = params.Value.Height;
    const int colour = params.Value.Colour;
    const int version = info.Version.value_or(-1);
    const Ipv4Address cardIp = *info.Ip;
    // Only a newly found card gets its address checked. A known card keeps the address
    // AddOrUpdateFound just stored and goes straight to Configure, which ignores it once it is
    // configured.
    if (AddOrUpdateFound(mac, cardIp)) {
        // An address that differs from the server in its first three octets, or is not among the
        // candidate hosts, is replaced by a free one found by echo; the card is configured only in
        // that callback.
        if (!IsUsableAddress(cardIp)) {
            m_pendingMacs.insert(macKey);
            QPointer<NetDiscovery> self(this);
            PickFreeAddress(cardIp, *server, [self, mac, macKey, code, width, height, colour, version](std::optional<Ipv4Address> free) {
                if (!self)
                    return;
                self->m_pendingMacs.remove(macKey);
                if (!free) {
                    // No free address in the segment: the card is not configured.
                    for (qsizetype i = 0; i < self->FoundList.size(); ++i) {
                        if (self->FoundList.at(i).Mac == mac && !self->FoundList.at(i).Configured) {
                            self->FoundList.removeAt(i);
                            break;
                        }
                    }
                    self->m_host.ShowStatus(4, LangText(TextKind::Messages, QStringLiteral("warn_comm_IP_exception")));
                    return;
                }
                self->SetFoundIp(mac, *free);
                self->Configure(mac, *free, code, width, height, colour, version);
            });
            return;
        }
        SetFoundIp(mac, cardIp);
    }
    Configure(mac, cardIp, code, width, height, colour, version);
}

void NetDiscovery::Configure(const MacAddress &mac, const Ipv4Address &working, const QByteArray &innerCode,
                             int width, int height, int colourPosition, int version)
{
    // Only an unconfigured record for this MAC is acted on, so each found card is configured once
    // until ForgetFound or ClearFound.
    FoundCard *record = nullptr;
    for (FoundCard &found : FoundList) {
        if (found.Mac == mac && !found.Configured) {
            record = &found;
            break;
        }
    }
    if (!record)
        return;
    const std::optional<Ipv4Address> server = ServerAddress();
    // Never tell a card an address off this computer's segment.
    if (!server || !InServerSegment(working))
        return;
    record->Configured = true;
    // The cached ARP entry for the working address is flushed before the set-server broadcast,
    // which is addressed by MAC and carries that address, NetworkMask, the server address and the
    // server port.
    FlushArpEntry(working.Text());
    Broadcast(UdpSetServer(mac, working, NetworkMask, *server, quint16(m_links.ServerPort())));
    RegisterUdpCard(mac, working, innerCode, width, height, colourPosition, version);
}

void NetDiscovery::RegisterUdpCard(const MacAddress &mac, const Ipv4Address &working, const QByteArray &innerCode,
                                   int width, int height, int colourPosition, int version)
{
    // The card is matched in the list by its inner code as decimals joined by '_'. Colour position
    // 0 gives 56, 1 gives 57 and any other value 58.
    const QString ipText = working.Text();
    const QString codeText = DecimalsJoined(innerCode, QLatin1Char('_'));
    const QString macText = mac.DecimalText();
    const int colourCode = colourPosition == 0 ? 56 : colourPosition == 1 ? 57 : 58;
    m_links.CurrentCardName = codeText;

    TFIXModem *card = m_cards.FindByInnerCode(codeText);
    bool shown = false;
    bool sizeChanged = false;
    QString name;
    // A known card is updated in place; sizeChanged compares the old screen size before it is
    // overwritten, so the display can be resized below. The card is shown only if the host finds
    // its node by name.
    if (card) {
        sizeChanged = card->ScreenWidth != width || card->ScreenHeight != height;
        card->IpAddress = ipText;
        card->LastHeard = m_links.Now();
        card->InnerCode = codeText;
        card->MacAddress = macText;
        card->LinkKind = LinkNetwork;
        card->ScreenWidth = width;
        card->ScreenHeight = height;
        card->ColourCode = colourCode;
        card->FirmwareVersion = version;
        name = card->Name;
        shown = m_host.SelectCardNode(name.trimmed());
    } else {
        // A new card is numbered Count()+1 and always gets a node in the host.
        auto created = TFIXModem::Create(LinkNetwork, codeText, QString(), ipText, codeText, macText, QString(),
                                         m_cards.Count() + 1, width, height, colourCode, version, 5, 8);
        created->LastHeard = m_links.Now();
        card = m_cards.Append(std::move(created));
        name = card->Name;
        m_host.AddCardNode(card);
        shown = true;
    }
    if (shown) {
        // Offline until the card connects; one that is connected already
        // (configured again in the same search) stays online.
        m_host.SetCardNodeImage(name, card->Online ? ciOnline : ciOffline);
        m_host.ShowCardSelected(card);
        if (sizeChanged)
            m_host.ResizeCardScreen(card);
    }
    // Emitted for every registration, whether shown or not.
    emit UdpCardRegistered(card);
}

// ---------------------------------------------------------------- segment

Ipv4Address NetDiscovery::MaskOfAdapter(const QList<TAdapterInfo> &adapters, const QString &serverIp)
{
    QString mask = QStringLiteral("255.255.255.0");
    for (const TAdapterInfo &adapter : adapters) {
        if (adapter.AdapterIP == serverIp.trimmed()) {
            mask = adapter.AdapterMask;
            break;
        }
    }
    // Each dotted part is one byte, 0 when it is not a number.
    Ipv4Address result;
    const QStringList parts = mask.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = i < parts.size() ? parts.at(i).trimmed().toInt(&ok) : 0;
        result.Bytes[size_t(i)] = ok && value >= 0 && value <= 255 ? quint8(value) : 0;
    }
    return result;
}

void NetDiscovery::SubnetMaskOf(const QString &serverIp)
{
    NetworkMask = MaskOfAdapter(Adapters(), serverIp);
    BuildCandidateHosts(serverIp);
}

// n counts the leading one bits of the mask octet. Hosts are the server's block without its first
// and last numbers, or 2-254 when n is 0. Example: server 100 with mask 192 gives keep 192 and
// block 64-127, so 99 down to 65, then 101 up to 126. Mask 255 gives an empty list. The server's
// own number is never included, and the nearest lower numbers come first.
QList<int> NetDiscovery::CandidateHostsFor(int serverOctet, int maskOctet)
{
    int n = 0;
    for (int bit = 7; bit >= 0 && (maskOctet >> bit) & 1; --bit)
        ++n;
    int low = 2;
    int high = 254;
    if (n > 0) {
        const int keep = (0xFF << (8 - n)) & 0xFF;
        low = (serverOctet & keep) + 1;
        high = ((serverOctet & keep) | (~keep & 0xFF)) - 1;
    }
    QList<int> hosts;
    for (int h = serverOctet - 1; h >= low; --h)
        hosts << h;
    for (int h = serverOctet + 1; h <= high; ++h)
        hosts << h;
    return hosts;
}

void NetDiscovery::BuildCandidateHosts(const QString &serverIp)
{
    const CodecResult<Ipv4Address> server = Ipv4Address::FromText(serverIp);
    // An unreadable server IP leaves no candidates, so IsUsableAddress then rejects every card.
    CandidateHosts = server ? CandidateHostsFor(server.Value.Bytes[3], NetworkMask.Bytes[3]) : QList<int>();
}

// Requires the first three octets to equal the server's and the last to be still in
// CandidateHosts; the mask is not applied here.
bool NetDiscovery::IsUsableAddress(const Ipv4Address &card) const
{
    const std::optional<Ipv4Address> server = ServerAddress();
    if (!server)
        return false;
    for (int i = 0; i < 3; ++i)
        if (card.Bytes[size_t(i)] != server->Bytes[size_t(i)])
            return false;
    return CandidateHosts.contains(int(card.Bytes[3]));
}

bool NetDiscovery::InServerSegment(const Ipv4Address &address) const
{
    const std::optional<Ipv4Address> server = ServerAddress();
    if (!server)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if ((address.Bytes[i] & NetworkMask.Bytes[i]) != (server->Bytes[i] & NetworkMask.Bytes[i]))
            return false;
    return true;
}

// Requests queue in m_picks, and only one runs at a time because each takes from the shared
// CandidateHosts.
void NetDiscovery::PickFreeAddress(const Ipv4Address &card, const Ipv4Address &server,
                                   std::function<void(std::optional<Ipv4Address>)> done)
{
    m_picks.append(PendingPick{card, server, std::move(done)});
    if (!m_picking)
        StartNextPick();
}

void NetDiscovery::StartNextPick()
{
    if (m_picks.isEmpty()) {
        m_picking = false;
        return;
    }
    m_picking = true;
    const PendingPick &pick = m_picks.constFirst();
    m_pickBase = pick.Server;
    // With no candidates left, the card's own last octet is tried; if it answers, the pick ends
    // with no address.
    TryCandidate(CandidateHosts.isEmpty() ? pick.Card.Bytes[3] : CandidateHosts.constFirst());
}

void NetDiscovery::TryCandidate(int lastOctet)
{
    Ipv4Address candidate = m_pickBase;
    candidate.Bytes[3] = quint8(lastOctet);
    QPointer<NetDiscovery> self(this);
    // A free address leaves CandidateHosts, so the next pick cannot get it. The pick is removed
    // before done runs, and self is checked again because done may delete this object.
    const auto finish = [self](std::optional<Ipv4Address> result) {
        if (!self || self->m_picks.isEmpty())
            return;
        if (result)
            self->CandidateHosts.removeOne(int(result->Bytes[3]));
        const PendingPick pick = self->m_picks.takeFirst();
        pick.Done(result);
        if (self)
            self->StartNextPick();
    };
    // No echo answer means the address is taken as free. An answer waits PingGapMs, drops the head
    // candidate and tries the next one.
    Ping(candidate.Text(), [self, candidate, finish](bool answered) {
        if (!self)
            return;
        if (!answered) {
            finish(candidate);
            return;
        }
        self->m_links.Defer(PingGapMs, [self, finish] {
            if (!self)
                return;
            if (!self->CandidateHosts.isEmpty())
                self->CandidateHosts.removeFirst();
            if (self->CandidateHosts.isEmpty()) {
                finish(std::nullopt); // every candidate is taken
                return;
            }
            self->TryCandidate(self->CandidateHosts.constFirst());
        });
    });
}

// ---------------------------------------------------------------- found list

bool NetDiscovery::AddOrUpdateFound(const MacAddress &mac, const Ipv4Address &ip)
{
    // Matches on the MAC's decimal text. An existing record gets the new address and false is
    // returned; otherwise an unconfigured record is appended and true is returned.
    for (FoundCard &found : FoundList) {
        if (found.Mac.DecimalText() == mac.DecimalText()) {
            found.Ip = ip;
            return false;
        }
    }
    FoundList.append(FoundCard{mac, ip, false});
    return true;
}

void NetDiscovery::SetFoundIp(const MacAddress &mac, const Ipv4Address &ip)
{
    for (FoundCard &found : FoundList) {
        if (found.Mac == mac) {
            found.Ip = ip;
            return;
        }
    }
}

// The matching record stays in the list with an empty MAC, so Configure and AddOrUpdateFound no
// longer match it and it gets no close notice.
void NetDiscovery::ForgetFound(const MacAddress &mac)
{
    for (FoundCard &found : FoundList) {
        const bool same = found.Mac == mac;
        found.Configured = false;
        if (same) {
            found.Mac = MacAddress();
            return;
        }
    }
}

void NetDiscovery::ClearFound()
{
    // Also empties m_pendingMacs, so cards that were waiting on a pick may be handled again.
    FoundList.clear();
    m_pendingMacs.clear();
}

// ---------------------------------------------------------------- start and exit

bool NetDiscovery::CheckStoredCard(const QString &cardIp, const QString &cardMac)
{
    const CodecResult<Ipv4Address> ip = Ipv4Address::FromText(cardIp);
    const CodecResult<MacAddress> mac = MacAddress::FromDecimalText(cardMac);
    if (!ip || !mac || !ServerAddress())
        return false;
    // Only a card not yet in FoundList is checked. The mask and candidates are rebuilt from the
    // server IP first, and a rejected card's record, the one just appended last, is removed again.
    if (AddOrUpdateFound(mac.Value, ip.Value)) {
        SubnetMaskOf(m_host.ServerIP());
        if (!IsUsableAddress(ip.Value)) {
            FoundList.removeLast();
            return false;
        }
    }
    return true;
}

void NetDiscovery::SendNetConfig(const QString &cardIp, const QString &cardMac)
{
    const CodecResult<Ipv4Address> ip = Ipv4Address::FromText(cardIp);
    const CodecResult<MacAddress> mac = MacAddress::FromDecimalText(cardMac);
    const std::optional<Ipv4Address> server = ServerAddress();
    // Nothing is sent for unreadable texts, a missing server address or a card off the server's
    // segment.
    if (!ip || !mac || !server || !InServerSegment(ip.Value))
        return;
    BroadcastWhenBound(UdpSetServer(mac.Value, ip.Value, NetworkMask, *server, quint16(m_links.ServerPort())),
                       BindWaitTries);
}

void NetDiscovery::BroadcastWhenBound(const QByteArray &bytes, int triesLeft)
{
    // Stored cards are checked while the window is being made, before the
    // UDP socket is bound: the packet waits for the binding.
    UdpSender *udp = m_links.Udp();
    // Sends as soon as the socket has a local address, or at once when there is no socket
    // (Broadcast then does nothing). It also sends after BindWaitTries steps of BindWaitStepMs, 50
    // × 100 ms = 5 s, even if the socket is still unbound.
    if (!udp || !udp->LocalIp().isEmpty() || triesLeft <= 0) {
        Broadcast(bytes);
        return;
    }
    QPointer<NetDiscovery> self(this);
    QTimer::singleShot(BindWaitStepMs, this, [self, bytes, triesLeft] {
        if (self)
            self->BroadcastWhenBound(bytes, triesLeft - 1);
    });
}

void NetDiscovery::SendCloseNotices()
{
    QList<QByteArray> notices;
    for (const FoundCard &found : FoundList)
        if (found.Mac != MacAddress()) // forgotten records have no MAC left
            notices << UdpCloseNotice(found.Mac);
    // The sender is parented to the UDP socket object and deletes itself after the last notice.
    UdpSender *udp = m_links.Udp();
    if (notices.isEmpty() || !udp)
        return;
    (new CloseNoticeSender(udp, notices, BroadcastAddress, CardPort))->Start();
}
