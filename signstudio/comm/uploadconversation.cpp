/*
 * Turns each read of a card's TCP connection into frames and routes them. While no card owns the
 * connection, each frame is offered to RegisterTcpCard until a card is registered. After that, the
 * remaining frames go to parameter-reply handling or to general reply handling. Registration
 * either updates every known card with the same inner code or creates a new card within the
 * policy's limit, puts the card online on the connection's handle and has the host show it.
 * Replies become signals, and an inner-code reply is answered with a network clock frame; the
 * registration, added and refused counters are only ever increased.
 */
#include "signstudio/comm/uploadconversation.h"

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/cardframe.h"
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/comm/codec/commandcodes.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/paramreply.h"
#include "signstudio/comm/codec/splitreceived.h"
#include "signstudio/comm/linkhost.h"
#include "signstudio/comm/linkinterface.h"
#include "signstudio/comm/tcpcardhandle.h"
#include "signstudio/comm/tcplink.h"
#include "signstudio/model/cardlist.h"

UploadConversation::UploadConversation(TCardList &cards, LinkHost &host, CardLinks &links, QObject *parent)
    : QObject(parent), m_cards(cards), m_host(host), m_links(links)
{
    // Each read of a client connection reaches this object through the links' SocketRead signal.
    connect(&m_links, &CardLinks::SocketRead, this, &UploadConversation::HandleSocketRead);
}

void UploadConversation::HandleSocketRead(TcpLink *link, const QByteArray &bytes)
{
    if (!link)
        return;
    // A read can carry several frames; when none can be split out, nothing happens, not even a
    // touch of the owning card.
    const QList<QByteArray> frames = SplitTcpRead(bytes);
    if (frames.isEmpty())
        return;
    const std::shared_ptr<TcpCardHandle> handle = m_links.HandleOf(link);
    const QDateTime now = m_links.Now();
    // The owner is the first card bound to this connection's handle; with none, the connection is
    // still unregistered and its frames are registration attempts.
    const QList<TFIXModem *> owners = m_cards.FindBySocket(handle.get());
    TFIXModem *owner = owners.isEmpty() ? nullptr : owners.first();
    if (owner)
        owner->Touch(now);
    for (const QByteArray &frame : frames) {
        if (!owner) {
            TFIXModem *updated = nullptr;
            // A Refused frame is skipped and the next frame of the same read tries again; Abandon
            // drops every remaining frame of the read.
            const Registration r = RegisterTcpCard(link, frame, &updated);
            if (r == Registration::Abandon)
                return;
            // A card that was updated owns the connection for the rest of
            // the read; a newly created one registers again by its code.
            if (r == Registration::Registered && updated)
                owner = updated;
            continue;
        }
        owner->Touch(now);
        const int code = CardFrameCommand(frame);
        // Only a frame longer than 35 bytes with one of the three parameter codes is parsed as a
        // parameter block at offset 0; a shorter frame with the same code goes to HandleReply.
        if (frame.size() > 35 && (code == RplParamsA || code == RplParamsWritten || code == RplParamsB))
            HandleParamReply(owner, frame, 0);
        else
            HandleReply(owner, frame);
    }
}

UploadConversation::Registration UploadConversation::RegisterTcpCard(TcpLink *link, const QByteArray &frame,
                                                                     TFIXModem **updated)
{
    // Cleared first, so the caller sees null on every path except the update of an already known
    // card.
    if (updated)
        *updated = nullptr;
    const int code = CardFrameCommand(frame);
    // Only an inner-code, material-upload or heartbeat frame with a complete trailer can register;
    // anything else makes the card identify itself again.
    if ((code != RplInnerCode && code != RplMaterialUpload && code != RplHeartbeat)
        || !EndsWithTrailer(frame)) {
        m_links.SendIdentify(LinkNetwork, link);
        return Registration::Refused;
    }
    const CodecResult<CardIdentity> parsed = ParseCardIdentity(frame, 0);
    // An identity the codec cannot read abandons the read without asking the card to identify
    // again.
    if (!parsed)
        return Registration::Abandon;
    const CardIdentity &id = parsed.Value;
    if (!id.VersionValid) {
        m_links.SendIdentify(LinkNetwork, link);
        return Registration::Refused;
    }
    const std::shared_ptr<TcpCardHandle> handle = m_links.HandleOf(link);
    const QString ip = handle->PeerAddress();
    // The peer address comes from the connection's handle; a peer the policy refuses is counted
    // and its connection closed.
    if (!m_policy.Allows(QHostAddress(ip))) {
        ++m_refused;
        link->Close();
        return Registration::Abandon;
    }
    // Example: a pace digit of 4 reports a base interval of 60 ms.
    emit BaseIntervalReported(id.PaceDigit * 15);

    const QString mac = m_links.MacLookup(ip);
    const QString codeText = id.Code.Text();
    const QDateTime now = m_links.Now();
    const int pollTime = m_host.PollTime();
    m_links.CurrentCardName = codeText;

    QString cardName = codeText;
    bool sizeChanged = false;
    TFIXModem *owner = nullptr;
    // Every card with this inner code is updated the same way. The last card in the list becomes
    // the owner and gives the name used for the tree node. A size difference on any of the cards
    // asks for a screen resize of that owner.
    const QList<TFIXModem *> known = m_cards.FindAllByInnerCode(codeText);
    for (TFIXModem *card : known) {
        cardName = card->Name;
        if (card->ScreenWidth != id.Width || card->ScreenHeight != id.Height)
            sizeChanged = true;
        card->IpAddress = ip;
        if (!mac.isEmpty()) // the ARP cache may not know it: keep what the card told over UDP
            card->MacAddress = mac;
        card->LastHeard = now;
        card->ApplyIdentity(id, 2);
        card->GoOnline(handle, pollTime);
        owner = card;
    }

    bool nodeShown = false;
    if (owner) {
        if (updated)
            *updated = owner;
        nodeShown = m_host.SelectCardNode(cardName);
    } else {
        // New cards are limited by MaxNewCards over this object's lifetime, because m_added is
        // only incremented; over the limit, the connection is closed and the read abandoned.
        if (m_added >= m_policy.MaxNewCards()) {
            ++m_refused;
            link->Close();
            return Registration::Abandon;
        }
        ++m_added;
        // The new card's list position is one past the current count, and its second font figure
        // is stored one higher than reported.
        auto created = TFIXModem::Create(2, codeText, QString(), ip, codeText, mac, QString(),
                                         m_cards.Count() + 1, id.Width, id.Height, id.ColourCode,
                                         id.Version, id.FontFigure1, id.FontFigure2 + 1);
        created->GoOnline(handle, pollTime);
        created->LastHeard = now;
        created->ApplyIdentity(id, 2);
        // The card as stored by Append becomes the owner used for the node, the signal and the
        // clock.
        owner = m_cards.Append(std::move(created));
        m_host.AddCardNode(owner);
        nodeShown = true;
    }

    // The server marks the link registered for updated and new cards alike.
    m_links.Server().MarkRegistered(link);
    ++m_registrations;
    // For a known card, the node image, selection and resize happen only if the host found a node
    // by that name; a new card's node was just added. The clock is written at once only when the
    // registering frame was an inner-code reply.
    if (nodeShown) {
        m_host.SetCardNodeImage(cardName, ciOnline);
        m_host.ShowCardSelected(owner);
        if (sizeChanged)
            m_host.ResizeCardScreen(owner);
        if (code == RplInnerCode)
            WriteNetworkClock(owner);
    }
    emit CardRegistered(owner);
    return Registration::Registered;
}

void UploadConversation::HandleReply(TFIXModem *card, const QByteArray &frame)
{
    if (!card)
        return;
    const ReplyInfo info = ClassifyReply(frame, false);
    switch (info.Kind) {
    case ReplyKind::Exception:
        emit ExceptionReceived(card);
        break;
    case ReplyKind::ParamsWritten:
        emit ParamsWritten();
        break;
    case ReplyKind::Confirm:
        // A confirm is passed on only when its first payload byte is '1' or '3'; other confirms
        // are dropped without a signal.
        if (info.FirstPayloadByte == '1' || info.FirstPayloadByte == '3')
            emit ConfirmReceived(card, info);
        break;
    case ReplyKind::InnerCode:
        // An inner-code reply from a registered card is answered with the clock, as during
        // registration.
        WriteNetworkClock(card);
        break;
    default:
        break; // notices, heartbeats and unknown codes need no answer
    }
}

void UploadConversation::HandleParamReply(TFIXModem *card, const QByteArray &frame, int offset)
{
    const CodecResult<ParamReply> parsed = ParseParamBlock(frame, offset);
    // An unreadable block is dropped without a signal.
    if (!parsed)
        return;
    // With the serial port closed, the write-back is skipped, but the block is still reported.
    if (parsed.Value.NeedsWriteBack() && m_links.SerialOpen()) {
        // A card that reports another interface than the serial port is set
        // back to it; this correction always goes bare on the serial port.
        m_links.Serial()->Write(BuildParamWriteBackFrame(NewPacketId(), parsed.Value));
    }
    // A null card is accepted here and reports an empty name.
    emit ParamsRead(card ? card->Name : QString(), parsed.Value.Raw);
}

void UploadConversation::WriteNetworkClock(TFIXModem *card)
{
    // The packet id is stored on the card before sending; SendMark is reset only when WriteToCard
    // succeeds.
    const PacketId id = NewPacketId();
    card->LastPacketId = id.Text;
    if (m_links.WriteToCard(card, BuildNetworkClockFrame(id, m_links.Now(), m_host.PollTime())))
        card->SendMark = 0;
}
