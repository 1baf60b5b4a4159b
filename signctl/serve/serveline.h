#pragma once

#include "signctl/linktarget.h"
#include "signctl/serve/servehost.h"
#include "signstudio/model/cardlist.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class CardLinks;
class CardSender;
class LinkInterface;
class SerialReplyDispatch;
class TFIXModem;
class TProject;
class UploadConversation;

// One serial line or RS-485 bus of the service: its port, its own reply
// handling and its cards. A line carries one conversation at a time (a
// send, a parameter read, a command, or an identify frame asking a card
// whether it is there); the card holding the line gets its replies. Cards
// are known from the command line and the program folder; a card is online
// once it answers its identify frame and offline after MissesOffline
// unanswered ones, or when it stops answering a send. A port that is lost
// takes its cards offline and is opened again every ReopenMs.
class ServeLine : public QObject
{
    Q_OBJECT
public:
    static constexpr int AnswerWaitMs = 1000;
    static constexpr int MissesOffline = 2;
    // A command frame has the line to itself this long.
    static constexpr int CommandLingerMs = 100;
    static constexpr int DefaultPaceMs = 30;
    // A lost port (USB adapter pulled) is opened again this often.
    static constexpr int ReopenMs = 5000;

    // serial: the port (none: a real serial port; tests pass a fake).
    ServeLine(TProject &project, const LinkTarget &link, int pollSeconds, int netDelayMs,
              LinkInterface *serial = nullptr, QObject *parent = nullptr);
    ~ServeLine() override;

    // Opens the port; false with *error. The cards are asked at once.
    bool Open(QString *error);
    // The port is open (it may have been lost and not be back yet).
    bool IsOpen() const;
    const LinkTarget &Link() const { return m_link; }
    bool Rs485() const { return m_link.Kind == LinkRs485; }
    CardLinks &Links() { return *m_links; }
    UploadConversation &Conversation() { return *m_conversation; }
    ServeHost &Host() { return m_host; }

    // A card on this line, offline until it answers; nullptr when another
    // card has that name, or a plain line has its card already.
    TFIXModem *AddCard(const QString &name, const QString &innerCode, int width, int height, int version);
    bool Holds(const QString &cardName) const { return m_cards.contains(cardName); }
    // The card's pace (base send interval in ms) as it reported it.
    int Pace(const QString &cardName) const { return m_pace.value(cardName, DefaultPaceMs); }

    // Who holds the line.
    bool Free() const { return m_hold == HoldKind::None; }
    // Asks the card for its identity; the line is held until it answers or
    // AnswerWaitMs have passed.
    void Ask(TFIXModem *card);
    // A send holds the line until SendEnded; its bus replies go to sender.
    void HoldForSend(CardSender *sender, TFIXModem *card);
    // answered: the card spoke during the send (else it shows offline).
    void SendEnded(const QString &cardName, bool answered);
    // A parameter read or a command holds the line for at most ms.
    void Hold(TFIXModem *card, int ms);
    void Release();
    // Runs task as soon as the line is free, before the next send.
    void WhenFree(std::function<void()> task);
    // Starts what waits, if the line is free: tasks, then sends, then
    // identify frames due.
    void Kick();

    // The service starts the next send of the line's cards (or asks its card first).
    std::function<void()> StartSend;

    // Timer handlers.
    void OnPollTick();
    void OnHoldTimeout();
    void OnReopenTick();
    QTimer tPoll;
    QTimer tHold;
    QTimer tReopen;

signals:
    // A card went online or offline, or was added.
    void CardsChanged();

private:
    enum class HoldKind { None, Ask, Send, Other };

    bool OpenPort();
    void OnLost();
    void OnIdentity(const QByteArray &bytes, int offset, bool rs485);
    void EndAsk(bool answered);
    void Missed(TFIXModem *card, int misses);
    bool Write(const TFIXModem *card, const QByteArray &frame);
    void QueueKick();
    TFIXModem *Card(const QString &name) const;

    TProject &m_project;
    LinkTarget m_link;
    ServeHost m_host;
    std::unique_ptr<CardLinks> m_links;
    std::unique_ptr<UploadConversation> m_conversation;
    std::unique_ptr<SerialReplyDispatch> m_dispatch;
    QStringList m_cards;
    QHash<QString, int> m_pace;
    QHash<QString, int> m_misses;

    HoldKind m_hold = HoldKind::None;
    TCardHandle m_holder;
    QString m_asked;  // the card asked; empty: the unknown card of a plain line
    QPointer<CardSender> m_sender;
    std::deque<std::function<void()>> m_tasks;
    QStringList m_due;  // cards to ask while the line is free
    bool m_kickQueued = false;
};
