/*
 * Simulates one display card over three kinds of link: a TCP client connection to a server, a
 * serial or RS-485 bus, and UDP configuration. TCP bytes pass through a StreamAssembler into
 * HandleFrame; bus envelopes are checked and reassembled by HandleEnvelope before HandleBusFrame;
 * datagrams go to UdpCardLogic through HandleDatagram. Program and content frames feed m_receiver;
 * AnswerReceiver or BusAnswer turn its replies into answers, and Completed keeps its finished
 * playbills. m_faults injects misbehaviour into these paths, such as delays, junk bytes, dropped
 * connections and repeated requests, and every answer leaves through Emit and then Write.
 */
#include "virtualcard/virtualcard.h"

#include "virtualcard/cardreplies.h"
#include "virtualcard/contentframe.h"
#include "virtualcard/serialbus.h"
#include "virtualcard/udpcardlogic.h"
#include "virtualcard/localaddress.h"
#include "virtualcard/udpport.h"

#include "signstudio/comm/codec/crc16modbus.h"
#include "signstudio/comm/codec/xorcheck.h"

#include <QTcpSocket>

namespace {

// Payload size of a full program chunk on the bus; a program payload at least this big, sent in
// several slices, announces that more chunks follow.
constexpr int BusChunk = 2048;
// Cap on program text gathered over the bus: 1 MiB.
constexpr int MaxBusProgram = 1 << 20;

// Drops 17 header bytes and 2 trailer bytes; e.g. a 25-byte frame gives 6 payload bytes, and a
// frame under 19 bytes gives none.
QByteArray Payload(const QByteArray &frame)
{
    return frame.size() >= 19 ? frame.mid(17, frame.size() - 19) : QByteArray();
}

QString LinkName(VirtualCard::Link link)
{
    switch (link) {
    case VirtualCard::Link::Tcp: return QStringLiteral("tcp");
    case VirtualCard::Link::Serial: return QStringLiteral("serial");
    case VirtualCard::Link::Rs485: return QStringLiteral("rs485");
    }
    return {};
}

} // namespace

VirtualCard::VirtualCard(const CardProfile &profile, QObject *parent)
    : QObject(parent)
    , m_profile(profile)
{
    // The receiver reads the same fault settings through a pointer, so changes to m_faults reach
    // it.
    m_receiver.SetFaults(&m_faults);
    // A heartbeat goes out every 10 s while connected; a reconnect is tried once, 2 s after a
    // loss.
    m_heartbeat.setInterval(10000);
    connect(&m_heartbeat, &QTimer::timeout, this, &VirtualCard::SendHeartbeat);
    m_reconnect.setSingleShot(true);
    m_reconnect.setInterval(2000);
    connect(&m_reconnect, &QTimer::timeout, this, &VirtualCard::TryConnect);
}

VirtualCard::~VirtualCard()
{
    m_wantConnection = false;
    // Leaves the bus so it no longer writes to this card.
    if (m_bus)
        m_bus->Detach(this);
}

void VirtualCard::LogLine(const QString &text)
{
    emit Log(QStringLiteral("[%1] %2").arg(m_profile.InnerCodeText(), text));
}

// ---------------------------------------------------------------- TCP

bool VirtualCard::ConnectToServer(const QString &address, quint16 port)
{
    // Only addresses of this machine are ever connected to.
    if (!IsOwnIpv4Address(address)) {
        LogLine(QStringLiteral("refusing to connect to %1: only addresses of this machine are used").arg(address));
        return false;
    }
    // The socket is created on the first connect and reused after that.
    if (!m_socket) {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &VirtualCard::OnTcpConnected);
        connect(m_socket, &QTcpSocket::disconnected, this, &VirtualCard::OnTcpDisconnected);
        connect(m_socket, &QTcpSocket::readyRead, this, &VirtualCard::OnTcpReadyRead);
        // A refused connect raises only an error and no disconnected signal, so the retry is
        // scheduled here unless one is already pending.
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_socket->state() == QAbstractSocket::UnconnectedState && m_wantConnection && !m_reconnect.isActive())
                m_reconnect.start();
        });
    }
    const bool moved = address != m_serverAddress || port != m_serverPort;
    m_serverAddress = address;
    m_serverPort = port;
    m_wantConnection = true;
    if (moved && m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort(); // the disconnect handler reconnects to the new server
    // Does nothing while the socket is still connected to the same server.
    TryConnect();
    return true;
}

void VirtualCard::DisconnectFromServer()
{
    // Cleared before the abort so the disconnect handler does not schedule a reconnect.
    m_wantConnection = false;
    m_reconnect.stop();
    m_heartbeat.stop();
    if (m_socket)
        m_socket->abort();
}

bool VirtualCard::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void VirtualCard::SetHeartbeatInterval(int ms)
{
    // Never faster than every 10 ms.
    m_heartbeat.setInterval(qMax(10, ms));
}

void VirtualCard::TryConnect()
{
    if (!m_socket || !m_wantConnection)
        return;
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        LogLine(QStringLiteral("connecting to %1:%2").arg(m_serverAddress).arg(m_serverPort));
        const QString own = CardProfile::IpText(m_profile.Ip);
        // Binds the source to the card's own IP only after the card has moved address, and only
        // when that IP belongs to this machine.
        if (m_connectFromOwnIp && IsOwnIpv4Address(own))
            m_socket->bind(QHostAddress(own));
        m_socket->connectToHost(QHostAddress(m_serverAddress), m_serverPort);
    }
}

void VirtualCard::OnTcpConnected()
{
    LogLine(QStringLiteral("connected"));
    // Bytes left over from an earlier connection would otherwise be joined to the new stream.
    m_tcpIn.Clear();
    m_heartbeat.start();
    emit Connected();
}

void VirtualCard::OnTcpDisconnected()
{
    LogLine(QStringLiteral("disconnected"));
    m_heartbeat.stop();
    emit Disconnected();
    if (m_wantConnection)
        m_reconnect.start();
}

void VirtualCard::OnTcpReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    const QList<StreamAssembler::Piece> pieces = m_tcpIn.Feed(bytes);
    for (const StreamAssembler::Piece &piece : pieces) {
        // Bus envelopes that arrive over TCP are dropped.
        if (!piece.Envelope)
            HandleFrame(piece.Bytes, Link::Tcp);
        // A frame handler may abort the socket (the content-frame fault), so later pieces of the
        // same read are dropped.
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            break;
    }
}

void VirtualCard::SendHeartbeat()
{
    if (IsConnected())
        SendIdentity(0x91);
}

void VirtualCard::SendIdentity(quint8 code)
{
    // Each identity sent uses up one from the counter; e.g. a count of 2 makes the next two
    // identities malformed.
    const bool malformed = m_faults.MalformedIdentities > 0;
    if (malformed)
        --m_faults.MalformedIdentities;
    Emit(CardReplies::Identity(code, m_profile, malformed), Link::Tcp);
}

// ---------------------------------------------------------------- serial

QString VirtualCard::OpenPty(bool rs485)
{
    // Replaces any pty opened earlier. Returns the device path, or an empty string when the pty
    // cannot be opened.
    delete m_ownBus;
    m_ownBus = new SerialBus(rs485, this);
    if (!m_ownBus->Open()) {
        LogLine(QStringLiteral("cannot open a pty: %1").arg(m_ownBus->ErrorText()));
        delete m_ownBus;
        m_ownBus = nullptr;
        return {};
    }
    AttachToBus(m_ownBus);
    return m_ownBus->DevicePath();
}

void VirtualCard::AttachToBus(SerialBus *bus)
{
    // The card leaves its old bus first, so it is attached to at most one bus.
    if (m_bus)
        m_bus->Detach(this);
    m_bus = bus;
    if (bus)
        bus->Attach(this);
}

// ---------------------------------------------------------------- UDP

bool VirtualCard::BindUdp(const QString &address, quint16 port)
{
    // The port is a child of the card; it is deleted again when the bind fails.
    auto *udp = new UdpPort(this);
    if (!udp->Bind(address, port)) {
        LogLine(QStringLiteral("cannot bind UDP %1:%2: %3").arg(address).arg(port).arg(udp->ErrorText()));
        delete udp;
        return false;
    }
    AttachToUdp(udp);
    return true;
}

void VirtualCard::AttachToUdp(UdpPort *port)
{
    m_udp = port;
    if (port)
        port->Attach(this);
}

void VirtualCard::HandleDatagram(const QByteArray &datagram, const QHostAddress &from, quint16 fromPort,
                                 bool addressed)
{
    // Byte 1 is the first item's tag. Information requests by IP are answered only by the card the
    // datagram is addressed to, never by copies heard through broadcast or by other cards.
    if (!addressed && datagram.size() >= 2 && quint8(datagram.at(1)) == 0x14)
        return;
    // While restarting, the card ignores all UDP.
    if (m_restarting)
        return;
    // A snapshot of the profile, for rolling back and for detecting an address change.
    const CardProfile before = m_profile;
    const UdpOutcome out = UdpCardLogic::Handle(datagram, m_profile);
    // Ignored datagrams are neither logged nor signalled.
    if (out.Note.isEmpty())
        return;
    // The fault setting drops the write by restoring the snapshot.
    if (out.SettingsWritten && m_faults.IgnoreSettingsWrites) {
        m_profile = before;
        LogLine(QStringLiteral("udp from %1:%2: settings write ignored (fault)").arg(from.toString()).arg(fromPort));
        return;
    }
    LogLine(QStringLiteral("udp from %1:%2: %3").arg(from.toString()).arg(fromPort).arg(out.Note));
    // Replies go back to the sender's address and port, and only when the card has a UDP port.
    for (const QByteArray &reply : out.Replies)
        if (m_udp)
            m_udp->Send(reply, from, fromPort);
    emit UdpHandled(out.Note);
    // m_profile returns to the old values and m_restarting blocks UDP until FinishRestart applies
    // the kept copy after m_restartMs.
    if (out.SettingsWritten && m_restartMs > 0) {
        // The new values count once the card is back.
        const CardProfile restarted = m_profile;
        m_profile = before;
        m_restarting = true;
        LogLine(QStringLiteral("restarting for %1 ms").arg(m_restartMs));
        const bool serverChanged = out.ServerChanged;
        QTimer::singleShot(m_restartMs, this, [this, restarted, serverChanged] { FinishRestart(restarted, serverChanged); });
        return;
    }
    if (out.SettingsWritten)
        emit ParamsWritten();
    if (out.CloseNoticed)
        emit CloseNoticeReceived();
    // Moves the connection and the UDP binding only when the write changed Ip.
    MoveToAddress(before.Ip);
    if (out.ServerChanged)
        FollowServer();
}

void VirtualCard::FinishRestart(const CardProfile &restarted, bool serverChanged)
{
    // The IP from before the restart is what MoveToAddress compares against.
    const QByteArray oldIp = m_profile.Ip;
    m_profile = restarted;
    m_restarting = false;
    MoveToAddress(oldIp);
    LogLine(QStringLiteral("restarted"));
    emit ParamsWritten();
    if (serverChanged)
        FollowServer();
}

void VirtualCard::MoveToAddress(const QByteArray &oldIp)
{
    if (m_profile.Ip == oldIp)
        return;
    // The connection to the server comes from the new address from now on.
    m_connectFromOwnIp = true;
    // A live or connecting socket is reset so it reconnects from the new address; TryConnect
    // connects again right away.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->abort(); // the disconnect handler reconnects
        TryConnect();
    }
    // A card alone on its port moves to its new address.
    if (m_udp && m_udp->Cards().size() == 1) {
        const QString ip = CardProfile::IpText(m_profile.Ip);
        if (m_udp->Rebind(ip))
            LogLine(QStringLiteral("now answering UDP on %1").arg(ip));
        else
            LogLine(QStringLiteral("cannot answer on %1 (%2); staying on %3")
                        .arg(ip, m_udp->ErrorText(), m_udp->Address().toString()));
    }
}

void VirtualCard::FollowServer()
{
    const QString server = CardProfile::IpText(m_profile.ServerIp);
    // Checked here only to log why no connection is made.
    if (IsOwnIpv4Address(server))
        ConnectToServer(server, m_profile.ServerPort);
    else
        LogLine(QStringLiteral("server %1 is not an address of this machine; not connecting").arg(server));
}

// ---------------------------------------------------------------- frames

QDateTime VirtualCard::CardTime() const
{
    // Card time is the system time plus the offset set by the clock command.
    return QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
}

void VirtualCard::Write(const QByteArray &bytes, Link link)
{
    // TCP output is dropped unless connected; bus output goes only to an attached bus.
    if (link == Link::Tcp) {
        if (IsConnected())
            m_socket->write(bytes);
    } else if (m_bus) {
        m_bus->Write(bytes);
    }
}

void VirtualCard::Emit(const QByteArray &frame, Link link)
{
    if (frame.isEmpty())
        return;
    // Code reported with ReplySent: for a bus envelope it is byte 26, because the slice starts at
    // offset 18 and a frame's command is at offset 8 (18 + 8); otherwise byte 8, or -1 for a frame
    // too short.
    const int code = frame.size() > 26 && quint8(frame.at(0)) == 0xFE && quint8(frame.at(1)) == 0x98
                         ? quint8(frame.at(26))
                         : (frame.size() > 8 ? quint8(frame.at(8)) : -1);
    QByteArray bytes = frame;
    // Prepends a fixed run of junk bytes, so the receiving side must find the frame again.
    if (m_faults.GarbageBeforeFrames)
        bytes.prepend(QByteArrayLiteral("\x00\x13\xFE\x5C garbage \xFE"));
    // Signalled when the answer is queued, even when the write is delayed.
    emit ReplySent(code, link);
    if (m_faults.ReplyDelayMs > 0) {
        // The delayed write runs only if the card still exists.
        QPointer<VirtualCard> self(this);
        QTimer::singleShot(m_faults.ReplyDelayMs, this, [self, bytes, link] {
            if (self)
                self->Write(bytes, link);
        });
    } else {
        Write(bytes, link);
    }
}

void VirtualCard::AnswerReceiver(const ReceiverReply &reply, Link link)
{
    if (!reply.Note.isEmpty())
        LogLine(reply.Note);
    switch (reply.Reply) {
    case ReceiverReply::Confirm:
        Emit(CardReplies::Confirm(), link);
        break;
    case ReceiverReply::Resend:
        Emit(CardReplies::ResendRequest(reply.MaterialNo, reply.PacketNo), link);
        break;
    case ReceiverReply::Exception:
        Emit(CardReplies::Exception(), link);
        break;
    case ReceiverReply::None:
        break;
    }
    // Runs after every answer; it acts only when the receiver reports a newly finished send.
    Completed(reply);
}

// A playbill or a remote text program is complete: the remote text program
// is shown in the region of the playbill's remote text material and kept
// with it (a new playbill keeps the last remote text program).
void VirtualCard::Completed(const ReceiverReply &reply)
{
    if (!reply.NewlyFinished)
        return;
    // The remote text program is taken first because the playbill assignment below replaces it.
    const std::shared_ptr<const ReceivedPlaybill> remote = m_lastComplete.RemoteText;
    if (reply.Remote) {
        m_lastComplete.RemoteText = std::make_shared<const ReceivedPlaybill>(m_receiver.RemoteProgram());
    } else {
        m_lastComplete = m_receiver.Playbill();
        m_lastComplete.RemoteText = remote;
    }
    m_hasPlaybill = true;
    if (reply.Remote)
        emit RemoteTextReceived();
    emit PlaybillReceived();
}

void VirtualCard::HandleFrame(const QByteArray &frame, Link link)
{
    // Frames shorter than 19 bytes or lacking the fixed header are dropped without being counted.
    if (frame.size() < 19 || !frame.startsWith(QByteArrayLiteral("\xFE\x5C\x4B\x89")))
        return;
    ++m_framesReceived;
    const int command = quint8(frame.at(8));
    emit FrameReceived(command, link);
    // Frames without the trailer are still counted and signalled before they are ignored.
    if (!frame.endsWith(QByteArrayLiteral("\xFF\xFF"))) {
        LogLine(QStringLiteral("frame %1 without FF FF trailer ignored").arg(command, 2, 16, QLatin1Char('0')));
        return;
    }
    const QByteArray payload = Payload(frame);
    switch (command) {
    case 0x71: // identify
        // Over TCP the answer uses m_identityCode and the malformed-identity counter; other links
        // answer with code 0x71.
        if (link == Link::Tcp)
            SendIdentity(m_identityCode);
        else
            Emit(CardReplies::Identity(0x71, m_profile), link);
        break;
    case 0x22: { // program data
        // Each program send resets the content-frame count and gives the receiver the current
        // screen size.
        m_receiver.SetLinkName(LinkName(link));
        m_contentFramesThisSend = 0;
        m_receiver.SetScreen(m_profile.Width, m_profile.Height);
        const ReceiverReply reply = m_receiver.OnProgramData(payload);
        if (m_receiver.HasProgram())
            emit ProgramTextReceived();
        AnswerReceiver(reply, link);
        break;
    }
    case 0x31: { // content item
        ++m_contentFramesThisSend;
        // The disconnect fault fires once, at the configured frame of a TCP send.
        if (link == Link::Tcp && m_faults.DisconnectAfterContentFrames > 0
            && m_contentFramesThisSend == m_faults.DisconnectAfterContentFrames) {
            m_faults.DisconnectAfterContentFrames = 0;
            LogLine(QStringLiteral("dropping the connection in the middle of the send (fault)"));
            m_socket->abort();
            return;
        }
        // Frames are logged only while re-requests are configured.
        if (!m_faults.AskAgain.isEmpty())
            m_transferLog.append({frame, 0, 0, 0, 0});
        const ReceiverReply reply = m_receiver.OnContentFrame(frame);
        // When a re-request goes out, the ordinary answer is withheld, but a finished playbill is
        // still recorded.
        if (AskAgainAfter(frame, link)) {
            Completed(reply);
            break;
        }
        AnswerReceiver(reply, link);
        break;
    }
    case 0x51:
    case 0x52:
    case 0x62:
        ApplyControl(command, payload);
        break;
    case 0xF1:
        // Only exactly 17 bytes are applied; any other length gets no answer.
        if (payload.size() == 17) {
            m_profile.ApplyParamBlock(payload);
            LogLine(QStringLiteral("parameters written"));
            Emit(CardReplies::ParamsWritten(), link);
            emit ParamsWritten();
        }
        break;
    case 0xF2:
        Emit(CardReplies::Params(0xF2, m_profile.EffectiveParamBlock()), link);
        break;
    default:
        break;
    }
}

// Sends the re-request at m_askAt; past the end it resets m_askAt to -1 and returns false, which
// ends the sequence. E.g. with AskAgain {(2,5),(3,1)}, index 0 asks for 2/5, index 1 for 3/1, and
// index 2 ends.
bool VirtualCard::AskNext(Link link)
{
    if (m_askAt < 0 || m_askAt >= m_faults.AskAgain.size()) {
        m_askAt = -1;
        return false;
    }
    const QPair<int, int> ask = m_faults.AskAgain.at(m_askAt);
    m_transferLog.append({QByteArray(), 0, 0, ask.first, ask.second});
    LogLine(QStringLiteral("asking for %1/%2 again (fault)").arg(ask.first).arg(ask.second));
    const QByteArray request = CardReplies::ResendRequest(ask.first, ask.second);
    // On the bus the request is wrapped in an envelope asking for slice 1.
    if (link == Link::Rs485)
        BusAnswer(request, 0x54, 1);
    else
        Emit(request, link);
    return true;
}

// Decides whether this content frame starts or continues the re-request sequence; true means a
// request was sent instead of the normal answer.
bool VirtualCard::AskAgainAfter(const QByteArray &frame, Link link)
{
    const int after = m_faults.AskAgainAfterMaterial;
    if (m_faults.AskAgain.isEmpty())
        return false;
    const ContentFrame c = ContentFrame::Parse(frame);
    // Starts once material number after (1-based) of the playbill, or of the remote program the
    // frame belongs to, has its header and all its data packets.
    if (m_askAt < 0) {
        if (after <= 0)
            return false;
        const bool remote = c.ok() && c.RemoteText && m_receiver.HasRemoteProgram();
        const QList<ReceivedMaterial> &materials =
            (remote ? m_receiver.RemoteProgram() : m_receiver.Playbill()).Materials;
        if (after > materials.size())
            return false;
        const ReceivedMaterial &m = materials.at(after - 1);
        if (!m.HeaderSeen || m.Packets.size() < m.DataPacketCount)
            return false;
        m_faults.AskAgainAfterMaterial = 0; // once
        m_askAt = 0;
        return AskNext(link);
    }
    // On the bus the sequence is continued by HandleEnvelope instead.
    if (link == Link::Rs485)
        return false;
    // On a line the answer is the frame of the packet asked for; remote
    // text items carry no material number and are known by identifier.
    const QPair<int, int> ask = m_faults.AskAgain.at(m_askAt);
    // For remote text the material number is the 1-based position of the item with the frame's
    // FodderUID; the last match wins, and it is 0 when none matches.
    int materialNo = c.MaterialNo;
    if (c.ok() && c.RemoteText) {
        const QList<ReceivedMaterial> &items = m_receiver.RemoteProgram().Materials;
        materialNo = 0;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i).Entry.FodderUID == c.FodderUID)
                materialNo = int(i) + 1;
    }
    // Only the exact packet asked for moves the sequence on.
    if (!c.ok() || materialNo != ask.first || c.PacketNo != ask.second)
        return false;
    ++m_askAt;
    return AskNext(link);
}

// ---------------------------------------------------------------- RS-485

void VirtualCard::BusAnswer(const QByteArray &frame, quint8 marker, int wantedSlice)
{
    Emit(CardReplies::BusReply(m_profile.InnerCode, frame, marker, 0x00, wantedSlice), Link::Rs485);
}

void VirtualCard::HandleEnvelope(const QByteArray &env)
{
    // The minimum is 18 bytes before the slice plus 3 check bytes after it.
    if (env.size() < 21)
        return;
    // E.g. a 25-byte envelope: CRC over bytes 1..21 compared with bytes 22..23, XOR over bytes
    // 1..23 compared with byte 24, and the slice at bytes 18..21.
    const qsizetype crcAt = env.size() - 3;
    const bool crcOk = Crc16Modbus(QByteArrayView(env).sliced(1, crcAt - 1)) == env.mid(crcAt, 2);
    const bool xorOk = XorCheck(QByteArrayView(env).sliced(1, env.size() - 2)) == quint8(env.at(env.size() - 1));
    if (!crcOk || !xorOk) {
        LogLine(QStringLiteral("envelope check failed; asking for the slice again"));
        Emit(CardReplies::BusReply(m_profile.InnerCode, CardReplies::Confirm(), 0x54, 0x01), Link::Rs485);
        return;
    }
    // Slice count is at byte 16 and slice number at byte 17.
    const int count = quint8(env.at(16));
    const int number = quint8(env.at(17));
    const QByteArray slice = env.mid(18, env.size() - 21);
    // Logs content-send slices only: no program text is open and a program exists.
    if (!m_busRx.ProgramOpen && m_receiver.HasProgram() && !m_faults.AskAgain.isEmpty())
        m_transferLog.append({slice, number, count, 0, 0});
    // On the bus the envelope after a request is its answer.
    if (m_askAt >= 0) {
        // When AskNext runs out, this envelope is handled normally below.
        ++m_askAt;
        if (AskNext(Link::Rs485))
            return;
    }
    // A single-slice envelope is a whole frame; partly gathered slices are dropped.
    if (count <= 1) {
        m_busRx.Slices.clear();
        HandleBusFrame(slice, 1, slice);
        return;
    }
    // The repeated last slice of a full 2048-byte chunk: no more chunks follow.
    if (m_busRx.ProgramOpen && number == count && slice == m_busRx.LastChunkEnd) {
        CloseBusProgram();
        return;
    }
    if (number < 1 || number > count)
        return;
    // Slice 1 or a changed count starts a fresh set and drops the partial slices; a repeated
    // number overwrites its earlier slice.
    if (number == 1 || count != m_busRx.SliceCount) {
        m_busRx.Slices.clear();
        m_busRx.SliceCount = count;
    }
    m_busRx.Slices.insert(number, slice);
    // Asks for the lowest missing slice; e.g. count 3 with slices 1 and 3 present asks for 2.
    int wanted = 0;
    for (int j = 1; j <= count; ++j)
        if (!m_busRx.Slices.contains(j)) {
            wanted = j;
            break;
        }
    if (wanted != 0) {
        BusAnswer(CardReplies::Confirm(), 0x54, wanted);
        return;
    }
    QByteArray frame;
    for (const QByteArray &part : std::as_const(m_busRx.Slices))
        frame += part;
    m_busRx.Slices.clear();
    m_busRx.SliceCount = 0;
    // The last slice is passed on so that a repeat of it can close a chunked program.
    HandleBusFrame(frame, count, slice);
}

// The whole program text of a bus send has arrived: hand it over and answer.
void VirtualCard::CloseBusProgram()
{
    m_busRx.ProgramOpen = false;
    m_receiver.SetLinkName(QStringLiteral("rs485"));
    m_contentFramesThisSend = 0;
    m_receiver.SetScreen(m_profile.Width, m_profile.Height);
    const ReceiverReply reply = m_receiver.OnProgramData(m_busRx.Program);
    m_busRx.Program.clear();
    if (m_receiver.HasProgram())
        emit ProgramTextReceived();
    if (!reply.Note.isEmpty())
        LogLine(reply.Note);
    if (reply.Reply == ReceiverReply::Confirm)
        BusAnswer(CardReplies::Confirm(), 0x55);
    else if (reply.Reply == ReceiverReply::Exception)
        BusAnswer(CardReplies::Exception(), 0x54);
    Completed(reply);
}

void VirtualCard::HandleBusFrame(const QByteArray &frame, int sliceCount, const QByteArray &lastSlice)
{
    // A bad frame is answered with an exception that asks for slice 1.
    if (frame.size() < 19 || !frame.startsWith(QByteArrayLiteral("\xFE\x5C\x4B\x89"))
        || !frame.endsWith(QByteArrayLiteral("\xFF\xFF"))) {
        BusAnswer(CardReplies::Exception(), 0x54, 1);
        return;
    }
    ++m_framesReceived;
    const int command = quint8(frame.at(8));
    emit FrameReceived(command, Link::Rs485);
    const QByteArray payload = Payload(frame);
    switch (command) {
    case 0x22: {
        // With no program open, this payload starts new program text.
        if (!m_busRx.ProgramOpen)
            m_busRx.Program.clear();
        m_busRx.Program += payload;
        if (m_busRx.Program.size() > MaxBusProgram) {
            LogLine(QStringLiteral("program text over %1 bytes refused").arg(MaxBusProgram));
            m_busRx.Program.clear();
            m_busRx.ProgramOpen = false;
            BusAnswer(CardReplies::Exception(), 0x54, 1);
            return;
        }
        if (payload.size() >= BusChunk && sliceCount > 1) {
            // A full chunk: more may follow. Ask for slice 1 of the next one.
            m_busRx.ProgramOpen = true;
            // Kept so that a repeat of this slice, sent alone, closes the program.
            m_busRx.LastChunkEnd = lastSlice;
            BusAnswer(CardReplies::Confirm(), 0x54, 1);
            return;
        }
        // A short chunk, or one carried in a single slice, ends the program text.
        CloseBusProgram();
        return;
    }
    case 0x31: {
        ++m_contentFramesThisSend;
        const ReceiverReply reply = m_receiver.OnContentFrame(frame);
        if (!reply.Note.isEmpty())
            LogLine(reply.Note);
        if (AskAgainAfter(frame, Link::Rs485)) {
            Completed(reply);
            return;
        }
        switch (reply.Reply) {
        case ReceiverReply::Confirm:
            // Marker 0x55 when the receiver reports the send finished, 0x54 otherwise.
            BusAnswer(CardReplies::Confirm(), reply.Finished ? 0x55 : 0x54, 1);
            break;
        case ReceiverReply::Resend:
            // On the bus the packet is asked for by slice: slice 1 of the material.
            BusAnswer(CardReplies::ResendRequest(reply.MaterialNo, 1), 0x54, 1);
            break;
        case ReceiverReply::Exception:
            BusAnswer(CardReplies::Exception(), 0x54, 1);
            break;
        case ReceiverReply::None:
            // Unlike a plain line, the bus still confirms when the receiver gives no reply.
            BusAnswer(CardReplies::Confirm(), 0x54, 1);
            break;
        }
        Completed(reply);
        return;
    }
    case 0x71:
        // These bus answers use marker 0x54 and BusAnswer's default slice.
        BusAnswer(CardReplies::Identity(0x71, m_profile), 0x54);
        return;
    case 0xF2:
        BusAnswer(CardReplies::Params(0xF2, m_profile.EffectiveParamBlock()), 0x54);
        return;
    case 0xF1:
        if (payload.size() == 17) {
            m_profile.ApplyParamBlock(payload);
            LogLine(QStringLiteral("parameters written"));
            BusAnswer(CardReplies::ParamsWritten(), 0x54);
            emit ParamsWritten();
        }
        return;
    default:
        // Play control and clock: as on a plain line, without an answer.
        ApplyControl(command, payload);
        return;
    }
}

void VirtualCard::ApplyControl(int command, const QByteArray &payload)
{
    if (command == 0x51 || command == 0x52) {
        // 0x51 starts play and 0x52 stops it.
        m_playing = command == 0x51;
        LogLine(m_playing ? QStringLiteral("play started") : QStringLiteral("play stopped"));
        emit PlayStateChanged(m_playing);
    } else if (command == 0x62) {
        const CardReplies::ClockText clock = CardReplies::ParseClock(payload);
        if (!clock.Valid)
            return;
        // Offset is the set moment minus now; e.g. a clock set 60 s ahead gives 60000, which
        // CardTime adds back.
        m_clockOffsetMs = QDateTime::currentDateTime().msecsTo(clock.Moment);
        // A negative PollTime means none was given, so the old value is kept.
        if (clock.PollTime >= 0)
            m_pollTime = clock.PollTime;
        LogLine(QStringLiteral("clock set to %1").arg(clock.Moment.toString(Qt::ISODate)));
        emit ClockSet(clock.Moment);
    }
}
