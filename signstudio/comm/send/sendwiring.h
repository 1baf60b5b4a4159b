#pragma once

#include "signstudio/comm/send/sendhost.h"

#include "signstudio/comm/send/sendprocedure.h"
#include "signstudio/comm/serialreplydispatch.h"
#include "signstudio/model/project.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class CardLinks;
class TCardList;
class UploadConversation;
class TProject;

// Writes of a send through the program's card links.
class CardLinksSendLink : public SendLink
{
public:
    explicit CardLinksSendLink(CardLinks &links) : m_links(links) {}
    bool WriteToCard(TFIXModem *card, const QByteArray &bytes) override;
    int BaudRate() const override;

private:
    CardLinks &m_links;
};

// Confirmations, exceptions and the card's pace from the reply handling
// (TCP and bare serial frames) go to the send.
void ConnectSendReplies(UploadConversation &conversation, SendProcedure &send);

// Brings the bus acknowledgements the serial dispatcher hands on to the
// send of the card they name. The serial port itself is read by the
// dispatcher alone.
class SendReplyRouter : public QObject
{
    Q_OBJECT
public:
    SendReplyRouter(TCardList &cards, SendProcedure &procedure, QObject *parent = nullptr);

    // One envelope from the bus: the card it names (by inner code), else
    // the card being sent to.
    void HandleEnvelope(const QByteArray &envelope);

private:
    TCardList &m_cards;
    SendProcedure &m_procedure;
};

// Everything a send needs, put together over the program's links: the
// procedure, its writes, its replies and the serial dispatcher. While a card
// is being sent to, serial replies belong to that card. The code that plugs
// the links into the main window makes one and forwards the Send command to
// Send.actSend().
struct SendService
{
    // link: where the send writes; none: straight to the card links.
    SendService(TProject &project, CardLinks &links, UploadConversation &conversation, SendHost &host,
                SendLink *link = nullptr);
    CardLinksSendLink Link;
    SendProcedure Send;
    SendReplyRouter Router;
    SerialReplyDispatch Dispatch;
};
