/*
 * Runs the card search window. StartSearch marks every card offline and picks a mode; ShowSearch
 * sizes the countdown and builds the scan lists; each tSearch tick then does one step until the
 * countdown runs out, a card is found or the serial list is used up. Network mode broadcasts a UDP
 * search, serial mode opens each port at a series of baud rates through the links, and RS-485 mode
 * sends an enveloped identify to one inner code per tick. Search replies, failed opens and bare
 * serial frames come back as signals and change the mode or end the search.
 */
#include "signstudio/comm/cardsearch.h"

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/busenvelope.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/innercode.h"
#include "signstudio/comm/codec/packetid.h"
#include "signstudio/comm/hostnet.h"
#include "signstudio/comm/linkhost.h"
#include "signstudio/comm/linkinterface.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/comm/serialreplydispatch.h"
#include "signstudio/comm/udpsender.h"
#include "signstudio/lang/langtext.h"
#include "common/net/adapterinfo.h"
#include "common/udp/udprequests.h"
#include "signstudio/model/cardlist.h"
#include "signstudio/model/fixmodem.h"

namespace {

QString Msg(const char *key)
{
    return LangText(TextKind::Messages, QLatin1String(key));
}

} // namespace

CardSearch::CardSearch(TCardList &cards, LinkHost &host, CardLinks &links, NetDiscovery &discovery, QObject *parent)
    : QObject(parent), m_cards(cards), m_host(host), m_links(links), m_discovery(discovery)
{
    SerialPorts = [] { return ::SerialPorts(); };
    connect(&tSearch, &QTimer::timeout, this, &CardSearch::OnSearchTick);
    connect(&m_links, &CardLinks::SerialOpenFinished, this, &CardSearch::OnSerialOpenFinished);
    // Any search reply seen by discovery switches to NetworkAnswered, which ticks like
    // NetworkSearch.
    connect(&m_discovery, &NetDiscovery::SearchReplySeen, this, [this] { SearchMode = NetworkAnswered; });
}

QString CardSearch::SwitchTipKey(bool nowOn)
{
    return nowOn ? QStringLiteral("tip_card_search_enable") : QStringLiteral("tip_card_search_close");
}

bool CardSearch::StartSearch(Entry entry)
{
    // A disabled search only shows the tip; while the window is open a second start is refused.
    if (!m_host.IsOpenSearch()) {
        m_host.ShowStatus(4, Msg("tip_card_search_close_enable"));
        return false;
    }
    if (m_windowOpen)
        return false;
    m_discovery.ClearFound();
    // Every card shows offline until it answers this search; cards on the
    // serial port or the bus are online again only once they answer.
    QList<QPair<QString, int>> images;
    for (const auto &card : m_cards) {
        images.append({card->Name, ciOffline});
        // Network cards keep their Online flag; only their image is reset.
        if (card->LinkKind == LinkSerial || card->LinkKind == LinkRs485)
            card->Online = false;
    }
    m_host.SetCardNodeImages(images);
    m_ports = SerialPorts();

    const LinkKind mode = m_host.CommMode();
    // RS-485 mode always probes the bus; otherwise the button or network mode searches the
    // network, and serial mode scans ports. A mode matching none of these keeps the previous
    // SearchMode.
    int next = SearchMode;
    if (mode == LinkRs485)
        next = Rs485Probe;
    else if (entry == Entry::Button || mode == LinkNetwork)
        next = NetworkSearch;
    else if (mode == LinkSerial)
        next = SerialScan;
    // Only network and serial searches count as running and look up the subnet mask.
    if (next != Rs485Probe) {
        m_discovery.SubnetMaskOf(m_host.ServerIP());
        m_running = true;
    }
    SearchMode = next;
    ShowSearch();
    return true;
}

void CardSearch::ShowSearch()
{
    CardFound = false;
    CodeIndex = 0;
    Step = 2;
    if (SearchMode == Rs485Probe) {
        const QStringList codes = m_host.InnerCodes();
        // Example: 5 inner codes give max(20, 18) = 20 ticks, and 8 codes give 27.
        Total = qMax(20, 3 * (int(codes.size()) + 1));
        tSearch.setInterval(ProbeIntervalMs);
        ProbeList.clear();
        for (const QString &code : codes)
            ProbeList.append(rInnerCode{code, 0});
    } else {
        Total = 20;
        tSearch.setInterval(SearchIntervalMs);
    }
    m_maximum = Total;
    Remaining = Total;
    ScanList.clear();
    bool ok = false;
    // The first rate tried is CommParam02 when it is a positive number, else 9600.
    int first = m_host.CommParam02().trimmed().toInt(&ok);
    if (!ok || first <= 0)
        first = 9600;
    for (const QString &name : m_ports) {
        const QString port = name.trimmed();
        // Each port and rate is queued twice, so each rate gets two opens, with the configured
        // rate first.
        ScanList.append({port, first});
        ScanList.append({port, first});
        for (int baud : ScanBaudRates) {
            ScanList.append({port, baud});
            ScanList.append({port, baud});
        }
    }
    m_windowOpen = true;
    emit ShowWindow();
    emit ProgressChanged(Remaining, 0, m_maximum);
    tSearch.start();
}

void CardSearch::ReportProgress()
{
    // The done count is Total - Remaining, clamped to 0..maximum; Remaining is sent unclamped and
    // can go below zero.
    emit ProgressChanged(Remaining, qBound(0, Total - Remaining, m_maximum), m_maximum);
}

void CardSearch::OnSearchTick()
{
    if (!m_windowOpen)
        return;
    bool closing = false;
    // Closing is decided before this tick's work, so the tick that reaches the end still sends one
    // more step before CloseSearch.
    if (Remaining <= 0 || CardFound || (SearchMode == SerialScan && ScanList.isEmpty()))
        closing = true;
    Remaining -= Step;
    // In a serial scan, Total is recomputed from the entries left plus 5, so progress follows the
    // scan list.
    if (SearchMode == SerialScan)
        Total = int(ScanList.size()) + 5;
    ReportProgress();

    const QString tip = Msg("tip_search_card");
    if (SearchMode == NetworkSearch || SearchMode == NetworkAnswered) {
        emit CaptionChanged(QLatin1Char('[') + Msg("comm_param_network") + QLatin1Char(']') + tip);
        // Off loopback the broadcast goes out. On loopback the host's address is stored instead,
        // and UDP is rebound to it unless it is loopback too, so a later tick can broadcast.
        if (m_host.ServerIP().trimmed() != QLatin1String("127.0.0.1")) {
            if (UdpSender *udp = m_links.Udp())
                udp->SendDatagram(UdpSearch(), m_discovery.BroadcastAddress, m_discovery.CardPort);
        } else {
            const QString local = HostAddress();
            m_host.SetServerIP(local);
            if (local != QLatin1String("127.0.0.1"))
                m_links.BindUdp(local);
        }
    } else if (SearchMode == SerialScan) {
        if (!ScanList.isEmpty()) {
            // One entry per tick is saved as the settings and opened; m_scanPort lets a failed
            // open drop the rest of that port's entries.
            const rComComm entry = ScanList.takeFirst();
            m_scanPort = entry.Port;
            emit CaptionChanged(QLatin1Char('[') + Msg("comm_param_serial_port") + QLatin1Char(']') + tip);
            m_host.SetCommSettings(LinkSerial, entry.Port, QString::number(entry.BaudRate));
            m_links.OpenSerial(CardLinks::SerialMode::Rs232, entry.Port, entry.BaudRate);
        }
    } else if (SearchMode == Rs485Probe) {
        if (ProbeList.isEmpty()) {
            CloseSearch();
            return;
        }
        // Answered codes are skipped, but the last code is always probed. With A answered, B and C
        // open, and CodeIndex 0, B is probed and CodeIndex becomes 2.
        while (CodeIndex < ProbeList.size() - 1 && ProbeList.at(CodeIndex).Answered)
            ++CodeIndex;
        const CodecResult<InnerCode> code = InnerCode::FromText(ProbeList.at(CodeIndex).Code);
        LinkInterface *serial = m_links.Serial();
        // An unreadable inner code or a closed port sends nothing, but the index still advances.
        if (code && serial && serial->IsOpen())
            serial->Write(BuildEnvelope(code.Value, 1, 1, BuildIdentifyFrame(NewPacketId())));
        emit CaptionChanged(QStringLiteral("[485]") + tip);
        CodeIndex += 1;
        if (CodeIndex >= ProbeList.size())
            CodeIndex = 0;
    }
    if (closing)
        CloseSearch();
}

void CardSearch::OnSerialOpenFinished(bool opened)
{
    // Entries are dropped only after a failed open during an open serial scan.
    if (opened || !m_windowOpen || SearchMode != SerialScan || m_scanPort.isEmpty())
        return;
    // A port that does not open is skipped with all its baud rates.
    const QString port = m_scanPort;
    ScanList.removeIf([&port](const rComComm &entry) { return entry.Port == port; });
}

void CardSearch::CloseSearch()
{
    tSearch.stop();
    // The timer is stopped first, so a second call only stops it again.
    if (!m_windowOpen)
        return;
    m_windowOpen = false;
    emit CloseWindow();
    AfterSearch();
}

void CardSearch::AfterSearch()
{
    if (SearchMode == NetworkSearch || SearchMode == NetworkAnswered)
        m_links.RestartOnlineTimerAfterSearch();
    m_running = false;
}

void CardSearch::OnBareFrame()
{
    // A bare frame ends any search at its next tick and marks it a serial scan.
    SearchMode = SerialScan;
    CardFound = true;
}

void CardSearch::ListenTo(SerialReplyDispatch &dispatch)
{
    connect(&dispatch, &SerialReplyDispatch::BareFrameSeen, this, &CardSearch::OnBareFrame);
}

bool CardSearch::MarkAnswered(const QString &code)
{
    // The search runs from the end, so with duplicate codes the last entry is marked.
    for (qsizetype i = ProbeList.size() - 1; i >= 0; --i) {
        if (ProbeList.at(i).Code == code) {
            ProbeList[i].Answered = 1;
            return true;
        }
    }
    return false;
}
