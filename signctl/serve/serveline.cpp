/*
 * Drives one serial line or RS-485 bus. A CardLinks owns the port, an UploadConversation and a
 * SerialReplyDispatch handle replies, and m_hold records which single conversation owns the line.
 * Kick is the scheduler: while the line is free it runs queued tasks, then lets StartSend begin a
 * send, then writes identify frames to the cards in m_due, which each poll tick refills. Identity
 * replies mark cards online and end an ask, while timeouts count misses toward offline. A lost
 * port marks its cards offline, and tReopen retries the open until it succeeds.
 */
#include "signctl/serve/serveline.h"

#include "signctl/serve/cardsender.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/packetid.h"
#include "signstudio/comm/linkinterface.h"
#include "signstudio/comm/serialreplydispatch.h"
#include "signstudio/comm/seriallink.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/model/project.h"

#include <QFileInfo>

ServeLine::ServeLine(TProject &project, const LinkTarget &link, int pollSeconds, int netDelayMs, LinkInterface *serial,
                     QObject *parent)
    : QObject(parent), m_project(project), m_link(link)
{
    m_host.Mode = LinkKind(link.Kind);
    m_host.Poll = pollSeconds;
    m_host.Delay = netDelayMs;
    m_links = std::make_unique<CardLinks>(project.Cards, m_host, serial);
    // Replies are handed on as soon as they are whole, not after the
    // line's silence.
    if (auto *serial = qobject_cast<SerialLink *>(m_links->Serial()))
        serial->SetEarlyDelivery(true);
    m_conversation = std::make_unique<UploadConversation>(project.Cards, m_host, *m_links);
    m_dispatch = std::make_unique<SerialReplyDispatch>(project.Cards, *m_links, *m_conversation);
    // Replies belong to the card holding the line.
    m_dispatch->SetPreferredCard([this] { return m_holder.lock().get(); });
    connect(m_dispatch.get(), &SerialReplyDispatch::SerialIdentity, this, &ServeLine::OnIdentity);
    connect(m_dispatch.get(), &SerialReplyDispatch::BusReply, this,
            [this](TFIXModem *, const QByteArray &envelope, const ReplyInfo &) {
                // Bus replies reach the sender only while a send holds the line; at other times
                // they are dropped here.
                if (m_hold == HoldKind::Send && m_sender)
                    m_sender->HandleBusEnvelope(envelope);
            });
    connect(m_links.get(), &CardLinks::SerialReceived, this, [this] {
        // During a send, any bytes received count as a sign that the holding card is alive.
        if (TFIXModem *card = m_holder.lock().get(); card && m_hold == HoldKind::Send)
            card->Touch();
    });
    tPoll.setInterval(qMax(1, pollSeconds) * 1000);
    connect(&tPoll, &QTimer::timeout, this, &ServeLine::OnPollTick);
    tHold.setSingleShot(true);
    connect(&tHold, &QTimer::timeout, this, &ServeLine::OnHoldTimeout);
    tReopen.setInterval(ReopenMs);
    connect(&tReopen, &QTimer::timeout, this, &ServeLine::OnReopenTick);
}

ServeLine::~ServeLine()
{
    // Reset in reverse order of creation, because the dispatch was built on the conversation and
    // links, and the conversation on the links.
    m_dispatch.reset();
    m_conversation.reset();
    m_links.reset();
}

bool ServeLine::OpenPort()
{
    // The port opens at once: the start-up waits of the window are not needed.
    const auto timers = m_links->Defer;
    m_links->Defer = [](int, std::function<void()> then) { then(); };
    bool opened = false;
    // opened is read right after OpenSerial, relying on the now immediate Defer to have delivered
    // SerialOpenFinished by then.
    const auto connection = connect(m_links.get(), &CardLinks::SerialOpenFinished, this, [&opened](bool ok) { opened = ok; });
    m_links->OpenSerial(Rs485() ? CardLinks::SerialMode::Rs485 : CardLinks::SerialMode::Rs232, m_link.Device, m_link.Baud);
    disconnect(connection);
    m_links->Defer = timers;
    if (!opened)
        return false;
    // Every known card is due an identify frame once the port is open.
    m_due = m_cards;
    if (!Rs485() && Free()) {
        // Opening a plain line wrote its identify frame: that is the first question.
        m_hold = HoldKind::Ask;
        m_asked = m_cards.value(0);
        m_holder = m_project.Cards.Handle(Card(m_asked));
        m_due.clear();
        tHold.start(AnswerWaitMs);
    }
    return true;
}

bool ServeLine::Open(QString *error)
{
    if (!OpenPort()) {
        const QString why = m_links->Serial()->ErrorText();
        *error = QStringLiteral("cannot open %1: %2%3")
                     .arg(m_link.Device, why.isEmpty() ? QStringLiteral("open failed") : why,
                          QFileInfo::exists(m_link.Device) ? QString() : QStringLiteral(" (no such device)"));
        return false;
    }
    // Closed is connected only after the first open succeeds, so a failed start is reported
    // through *error rather than by retrying.
    connect(m_links->Serial(), &LinkInterface::Closed, this, &ServeLine::OnLost);
    tPoll.start();
    Kick();
    return true;
}

bool ServeLine::IsOpen() const
{
    return m_links->SerialOpen();
}

void ServeLine::OnLost()
{
    // No card can answer now; what is sent meanwhile ends as the send ends it.
    bool changed = false;
    for (const QString &name : std::as_const(m_cards)) {
        if (TFIXModem *card = Card(name); card && card->Online) {
            card->Online = false;
            m_host.SetCardNodeImage(name, ciOffline);
            changed = true;
        }
    }
    if (changed)
        emit CardsChanged();
    tReopen.start();
}

void ServeLine::OnReopenTick()
{
    if (IsOpen() || !OpenPort())
        return;
    tReopen.stop();
    QueueKick();
}

TFIXModem *ServeLine::Card(const QString &name) const
{
    return m_cards.contains(name) ? m_project.Cards.FindByName(name) : nullptr;
}

TFIXModem *ServeLine::AddCard(const QString &name, const QString &innerCode, int width, int height, int version)
{
    // Names are unique across the whole project, and a plain line carries at most one card.
    if (m_project.Cards.FindByName(name) || (!Rs485() && !m_cards.isEmpty()))
        return nullptr;
    auto created = TFIXModem::Create(m_link.Kind, name, QString(), QString(), innerCode, QString(), QString(),
                                     m_project.Cards.Count() + 1, width, height, 56, version, 5, 8);
    TFIXModem *card = m_project.Cards.Append(std::move(created));
    m_cards.append(name);
    if (!Rs485())
        m_links->CurrentCardName = name;
    m_host.AddCardNode(card);
    emit CardsChanged();
    return card;
}

bool ServeLine::Write(const TFIXModem *card, const QByteArray &frame)
{
    return m_links->WriteSerialFrame(frame, Rs485(), card ? card->InnerCode : QString());
}

void ServeLine::Ask(TFIXModem *card)
{
    m_hold = HoldKind::Ask;
    m_asked = card ? card->Name : QString();
    m_holder = m_project.Cards.Handle(card);
    tHold.start(AnswerWaitMs);
    Write(card, BuildIdentifyFrame(NewPacketId()));
}

void ServeLine::OnIdentity(const QByteArray &bytes, int offset, bool rs485)
{
    const CodecResult<CardIdentity> parsed = ParseCardIdentity(bytes, offset);
    // Replies that do not parse, lack a valid version, or come from the other kind of line are
    // ignored.
    if (!parsed || !parsed.Value.VersionValid || rs485 != Rs485())
        return;
    const CardIdentity &id = parsed.Value;
    const QString code = id.Code.Text();
    TFIXModem *card = nullptr;
    if (rs485) {
        // On a bus the card is matched by its inner code; if several cards match, the last one
        // wins.
        for (const QString &name : std::as_const(m_cards))
            if (TFIXModem *c = Card(name); c && c->InnerCode == code)
                card = c;
    } else {
        // A plain line carries one card: it is the line's card, whatever its code.
        card = m_cards.isEmpty() ? AddCard(code, code, id.Width, id.Height, id.Version) : Card(m_cards.first());
    }
    if (!card)
        return;  // not a card of this bus
    const bool wasOnline = card->Online;
    card->ApplyIdentity(id, m_link.Kind);
    card->InnerCode = code;
    card->Online = true;
    card->Touch();
    // The pace digit is in steps of 15 ms; for example, digit 2 gives 30 ms.
    m_pace.insert(card->Name, id.PaceDigit * 15);
    m_misses.insert(card->Name, 0);
    // An empty m_asked accepts any card, which covers asking a plain line whose card is not known
    // yet.
    const bool asked = m_hold == HoldKind::Ask && (m_asked == card->Name || m_asked.isEmpty());
    // A card that comes online gets the clock, as on registration; never in
    // the middle of another card's conversation.
    if (!wasOnline && (asked || Free()))
        Write(card, BuildSerialClockFrame(NewPacketId(), QDateTime::currentDateTime()));
    m_host.SetCardNodeImage(card->Name, ciOnline);
    if (!wasOnline)
        emit CardsChanged();
    if (asked)
        EndAsk(true);
}

void ServeLine::EndAsk(bool answered)
{
    tHold.stop();
    const QString name = m_asked;
    m_hold = HoldKind::None;
    m_holder.reset();
    m_asked.clear();
    // Only an unanswered ask adds a miss; Missed takes the card offline once the count reaches
    // MissesOffline.
    if (!answered) {
        if (TFIXModem *card = Card(name))
            Missed(card, m_misses.value(name) + 1);
    }
    // The line is free again, so waiting work runs on the next turn of the event loop.
    QueueKick();
}

void ServeLine::Missed(TFIXModem *card, int misses)
{
    m_misses.insert(card->Name, misses);
    // For a card that is already offline only the count is updated, so CardsChanged fires once per
    // transition.
    if (misses < MissesOffline || !card->Online)
        return;
    card->Online = false;
    m_host.SetCardNodeImage(card->Name, ciOffline);
    emit CardsChanged();
}

void ServeLine::HoldForSend(CardSender *sender, TFIXModem *card)
{
    m_hold = HoldKind::Send;
    m_sender = sender;
    m_holder = m_project.Cards.Handle(card);
    m_links->CurrentCardName = card->Name;
}

void ServeLine::SendEnded(const QString &cardName, bool answered)
{
    // The hold is cleared only if it is still a send hold, so this call does not free a line held
    // for something else.
    if (m_hold == HoldKind::Send) {
        m_hold = HoldKind::None;
        m_sender = nullptr;
        m_holder.reset();
    }
    if (TFIXModem *card = Card(cardName)) {
        // An answer resets the miss count; no answer jumps straight to MissesOffline, which takes
        // an online card offline at once.
        if (answered)
            m_misses.insert(cardName, 0);
        else
            Missed(card, MissesOffline);
    }
    QueueKick();
}

void ServeLine::Hold(TFIXModem *card, int ms)
{
    m_hold = HoldKind::Other;
    m_holder = m_project.Cards.Handle(card);
    if (card)
        m_links->CurrentCardName = card->Name;
    tHold.start(ms);
}

void ServeLine::Release()
{
    // Only a Hold is ended here; asks end through EndAsk and sends through SendEnded.
    if (m_hold != HoldKind::Other)
        return;
    tHold.stop();
    m_hold = HoldKind::None;
    m_holder.reset();
    QueueKick();
}

void ServeLine::WhenFree(std::function<void()> task)
{
    m_tasks.push_back(std::move(task));
    Kick();
}

void ServeLine::QueueKick()
{
    if (m_kickQueued)
        return;
    m_kickQueued = true;
    // Not from inside the reply handling that freed the line.
    QTimer::singleShot(0, this, [this] { Kick(); });
}

void ServeLine::Kick()
{
    m_kickQueued = false;
    // Each step that takes the line makes Free() false and ends the loop; a task that leaves the
    // line free lets the next item run.
    while (Free()) {
        if (!m_tasks.empty()) {
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            task();
            continue;
        }
        if (StartSend) {
            StartSend();
            // If StartSend took the line, identify frames wait; otherwise the due cards are asked.
            if (!Free())
                return;
        }
        if (m_due.isEmpty())
            return;
        const QString name = m_due.takeFirst();
        // The empty entry added by OnPollTick stands for the unknown card of a plain line and is
        // asked without a card.
        if (name.isEmpty() && !Rs485() && m_cards.isEmpty()) {
            Ask(nullptr);
            return;
        }
        if (TFIXModem *card = Card(name))
            Ask(card);
    }
}

void ServeLine::OnPollTick()
{
    m_due = m_cards;
    // A plain line with no card still gets one identify frame per tick, so an unknown card on it
    // can be found.
    if (m_due.isEmpty() && !Rs485())
        m_due.append(QString());
    Kick();
}

void ServeLine::OnHoldTimeout()
{
    // A send hold has no timeout here; it lasts until SendEnded.
    if (m_hold == HoldKind::Ask)
        EndAsk(false);
    else if (m_hold == HoldKind::Other)
        Release();
}
