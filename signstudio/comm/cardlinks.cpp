/*
 * Owns the serial, TCP server and UDP links to the cards and starts them as chains of deferred
 * steps. OpenSerial and BindUdp each count their calls, and every deferred step compares its
 * captured count, so a newer call makes the older chain return without acting. Server connections
 * map to shared card handles in m_handles; a disconnect or destruction takes those handles away
 * from the cards. The online timer asks OnlineTick for each card's node image, and shows a card
 * offline whenever it is not online or has no socket.
 */
#include "signstudio/comm/cardlinks.h"

#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/linkencoding.h"
#include "signstudio/comm/hostnet.h"
#include "signstudio/comm/linkhost.h"
#include "signstudio/comm/seriallink.h"
#include "signstudio/comm/tcpcardhandle.h"
#include "signstudio/comm/tcplink.h"
#include "signstudio/comm/udplink.h"
#include "signstudio/model/cardlist.h"



CardLinks::CardLinks(TCardList &cards, LinkHost &host, LinkInterface *serial, UdpSender *udp,
                     QObject *parent)
    : QObject(parent), m_cards(cards), m_host(host), m_serial(serial), m_udp(udp)
{
    Defer = [this](int ms, std::function<void()> then) { QTimer::singleShot(ms, this, std::move(then)); };
    Now = [] { return QDateTime::currentDateTime(); };
    MacLookup = [](const QString &ip) { return MacOf(ip); };
    ListenAddress = QHostAddress(QHostAddress::AnyIPv4);

    // A link passed without a parent is adopted, so it is deleted with this object; one that
    // already has a parent keeps it.
    if (!m_serial)
        m_serial = new SerialLink(this);
    else if (!m_serial->parent())
        m_serial->setParent(this);
    if (!m_udp)
        m_udp = new UdpLink(this);
    else if (!m_udp->parent())
        m_udp->setParent(this);

    connect(m_serial, &LinkInterface::Received, this, &CardLinks::SerialReceived);
    m_server.SetGreeting(BuildIdentifyFrame());
    connect(&m_server, &CardServer::DataReceived, this, &CardLinks::SocketRead);
    connect(&m_server, &CardServer::Disconnected, this, &CardLinks::OnDisconnected);

    // The timer is only configured here; OpenServer and RestartOnlineTimerAfterSearch start it.
    tOnOffLine.setInterval(OnlineDesignIntervalMs);
    connect(&tOnOffLine, &QTimer::timeout, this, &CardLinks::OnOnlineTimer);
}

CardLinks::~CardLinks()
{
    // m_handles is destroyed before m_server, so server signals are cut first; otherwise a
    // Disconnected emitted while the server is destroyed would reach OnDisconnected after the hash
    // is gone.
    m_server.disconnect(this);
    // Cards keep handles whose connections are about to go away: forget them.
    for (auto it = m_handles.cbegin(); it != m_handles.cend(); ++it) {
        // Each card still holding one of these handles drops it and is marked offline before the
        // handles are released.
        for (TFIXModem *card : m_cards.FindBySocket(it.value().get())) {
            card->Socket.reset();
            card->Online = false;
        }
    }
    m_handles.clear();
}

LinkKind CardLinks::CurrentMode() const
{
    return m_host.CommMode();
}

// Close (80 ms), set the port, 80 ms, open, 150 ms, then report: each wait
// a timer of its own, the window runs meanwhile.
void CardLinks::OpenSerial(SerialMode mode, const QString &portName, int baudRate)
{
    // A zero or negative baud rate falls back to 9600.
    if (baudRate <= 0)
        baudRate = DefaultBaudRate;
    const QString port = portName.trimmed();
    // Example: a call takes step 3. A second call during its 80 ms wait takes step 4, and every
    // step-3 callback then returns without touching the port.
    const quint64 step = ++m_serialStep;
    auto configureAndOpen = [this, mode, port, baudRate, step] {
        if (step != m_serialStep)
            return;
        // The port name and baud rate are set only on a real SerialLink; any other link is opened
        // as it is.
        if (auto *serial = qobject_cast<SerialLink *>(m_serial)) {
            serial->SetPortName(port);
            serial->SetBaudRate(baudRate);
        }
        Defer(80, [this, mode, port, baudRate, step] {
            if (step != m_serialStep)
                return;
            const bool opened = m_serial->Open();
            Defer(150, [this, mode, port, baudRate, step, opened] {
                if (step != m_serialStep)
                    return;
                if (!opened) {
                    m_host.LinkChanged({LinkEvent::Kind::SerialOpenFailed, port, baudRate});
                    emit SerialOpenFinished(false);
                    return;
                }
                // An opened serial port stops the online timer, which serves the network cards.
                tOnOffLine.stop();
                // The baud rate is kept only on success; a failed open leaves BaudRate unchanged.
                m_baudRate = baudRate;
                m_host.LinkChanged({LinkEvent::Kind::SerialOpened, port, baudRate});
                // On RS-232 the card is greeted with the bare identify frame; on RS-485 the bus
                // search is left to whoever handles Rs485Opened.
                if (mode == SerialMode::Rs232)
                    SendIdentify(LinkSerial);
                else
                    emit Rs485Opened();
                emit SerialOpenFinished(true);
            });
        });
    };
    // An open port is closed and given 80 ms before it is reconfigured; a closed one is configured
    // at once.
    if (m_serial->IsOpen()) {
        m_serial->Close();
        Defer(80, configureAndOpen);
    } else {
        configureAndOpen();
    }
}

void CardLinks::CloseSerial()
{
    if (m_serial->IsOpen())
        m_serial->Close();
}

bool CardLinks::SerialOpen() const
{
    return m_serial->IsOpen();
}

void CardLinks::OpenServer(int port)
{
    // A listening server is left alone, even when another port is asked for.
    if (m_server.IsListening())
        return;
    // Ports outside 1..65535 fall back to 8900.
    if (port <= 0 || port > 65535)
        port = DefaultServerPort;
    m_server.Close();
    // The listening check repeats after the wait, so two quick calls listen only once: the second
    // callback finds the server listening and returns.
    Defer(100, [this, port] {
        if (m_server.IsListening())
            return;
        if (!m_server.Listen(quint16(port), ListenAddress)) {
            m_host.LinkChanged({LinkEvent::Kind::ServerFailed, QString(), port});
            return;
        }
        // Only a successful listen starts the online timer and stores the port, both here and in
        // the host's settings.
        tOnOffLine.start();
        m_serverPort = port;
        m_host.StoreServerPort(port);
        m_host.LinkChanged({LinkEvent::Kind::ServerListening, QString(), port});
    });
}

void CardLinks::CloseServer()
{
    if (m_server.IsListening())
        m_server.Close();
}

void CardLinks::StartLink(LinkKind mode, const QString &port, int number)
{
    // A positive number is the baud rate in the serial modes and the port in network mode; zero or
    // less picks the default. A kind not listed does nothing.
    switch (mode) {
    case LinkSerial:
        OpenSerial(SerialMode::Rs232, port, number > 0 ? number : DefaultBaudRate);
        break;
    case LinkRs485:
        OpenSerial(SerialMode::Rs485, port, number > 0 ? number : DefaultBaudRate);
        break;
    case LinkNetwork:
        OpenServer(number > 0 ? number : DefaultServerPort);
        break;
    }
}

bool CardLinks::WriteToCard(TFIXModem *card, const QByteArray &bytes)
{
    if (!card)
        return false;
    // Serial and RS-485 cards share the one port, and a closed port gives false without writing;
    // other cards go to their own socket.
    if (card->LinkKind == LinkSerial || card->LinkKind == LinkRs485)
        return m_serial->IsOpen() && m_serial->Write(bytes);
    return card->WriteToSocket(bytes);
}

bool CardLinks::WriteSerialFrame(const QByteArray &frame, bool enveloped, const QString &innerCode)
{
    if (!m_serial || !m_serial->IsOpen())
        return false;
    // The frame is encoded for the bus with innerCode, or for plain serial; a failed encoding
    // writes nothing and returns false.
    const CodecResult<QByteArray> bytes = EncodeForLink(frame, enveloped ? LinkRs485 : LinkSerial, innerCode);
    return bytes && m_serial->Write(bytes.Value);
}

void CardLinks::SendIdentify(int linkKind, TcpLink *socket)
{
    // A closed port sends nothing, a network identify without a socket sends nothing, and other
    // kinds are ignored.
    if (linkKind == LinkSerial) {
        if (m_serial->IsOpen())
            m_serial->Write(BuildIdentifyFrame());
    } else if (linkKind == LinkNetwork && socket) {
        socket->Write(BuildIdentifyFrame());
    }
}

void CardLinks::BindUdp(const QString &localIp)
{
    // Only a real UdpLink is rebound. It is unbound at once and bound after 50 ms, and a later
    // BindUdp call makes this bind step return.
    if (auto *udp = qobject_cast<UdpLink *>(m_udp)) {
        udp->Unbind();
        const quint64 step = ++m_udpStep;
        Defer(50, [this, localIp, step] {
            if (step != m_udpStep)
                return;
            if (auto *udp = qobject_cast<UdpLink *>(m_udp))
                udp->Bind(localIp); // errors ignored: the socket stays unbound
        });
    }
}

void CardLinks::RestartOnlineTimerAfterSearch()
{
    // Stopping before the interval change and starting again makes the 30 s count begin now.
    tOnOffLine.stop();
    tOnOffLine.setInterval(OnlineAfterSearchIntervalMs);
    tOnOffLine.start();
}

void CardLinks::OnOnlineTimer()
{
    const QDateTime now = Now();
    const TOnlineTick tick = OnlineTick(m_cards, CurrentMode() == LinkNetwork, m_host.SearchRunning(),
                                        m_host.GroupSendRunning(), now);
    // When the tick did not apply, neither the interval nor the images change.
    if (!tick.Applied)
        return;
    // The interval is replaced only when it differs, because setting it on a running QTimer
    // restarts the count.
    if (tick.NextInterval > 0 && tOnOffLine.interval() != tick.NextInterval)
        tOnOffLine.setInterval(tick.NextInterval);
    // A card whose connection has closed is offline even when it was heard
    // recently: without a socket nothing can reach it.
    QList<QPair<QString, int>> images;
    images.reserve(m_cards.Count());
    int i = 0;
    for (const auto &card : m_cards) {
        // tick.Images is read by position in card order; any card past its end shows offline.
        int image = i < tick.Images.size() ? tick.Images.at(i).second : int(ciOffline);
        if (!card->Online || !card->Socket)
            image = ciOffline;
        images.append({card->Name, image});
        ++i;
    }
    m_host.SetCardNodeImages(images);
}

std::shared_ptr<TcpCardHandle> CardLinks::HandleOf(TcpLink *link)
{
    // The first lookup of a link creates its handle; later lookups return the same handle.
    auto it = m_handles.find(link);
    if (it != m_handles.end())
        return it.value();
    auto handle = std::make_shared<TcpCardHandle>(link);
    m_handles.insert(link, handle);
    return handle;
}

void CardLinks::OnDisconnected(TcpLink *link)
{
    const auto it = m_handles.find(link);
    if (it == m_handles.end())
        return;
    // The handle is copied before it is erased, so it stays alive while its cards are looked up by
    // it.
    const std::shared_ptr<TcpCardHandle> handle = it.value();
    m_handles.erase(it);
    // The cards of this connection lose their socket and go offline at once.
    for (TFIXModem *card : m_cards.FindBySocket(handle.get()))
        card->GoOffline();
}
