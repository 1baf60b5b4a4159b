/*
 * Connects the send procedure to the rest of the program. Its writes go to the card links, and
 * confirmations, exceptions and the card's pace come from the upload conversation. RS-485
 * envelopes that the serial dispatcher passes on are routed to the card they name. SendService
 * builds these parts in the order its members are declared, and makes the dispatcher prefer the
 * send's card only while that card still has queued content or slices.
 */
#include "signstudio/comm/send/sendwiring.h"

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/innercode.h"
#include "signstudio/comm/send/sendprocedure.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/model/cardlist.h"


bool CardLinksSendLink::WriteToCard(TFIXModem *card, const QByteArray &bytes)
{
    return m_links.WriteToCard(card, bytes);
}

int CardLinksSendLink::BaudRate() const
{
    return m_links.BaudRate();
}

void ConnectSendReplies(UploadConversation &conversation, SendProcedure &send)
{
    QObject::connect(&conversation, &UploadConversation::ConfirmReceived, &send, &SendProcedure::RplConfirm);
    QObject::connect(&conversation, &UploadConversation::ExceptionReceived, &send, &SendProcedure::RplException);
    QObject::connect(&conversation, &UploadConversation::BaseIntervalReported, &send, &SendProcedure::SetBaseInterval);
}

SendReplyRouter::SendReplyRouter(TCardList &cards, SendProcedure &procedure, QObject *parent)
    : QObject(parent), m_cards(cards), m_procedure(procedure)
{
}

void SendReplyRouter::HandleEnvelope(const QByteArray &envelope)
{
    TFIXModem *card = nullptr;
    // The inner code is read at offset 7 of the envelope. If it does not parse or names no listed
    // card, the envelope goes to the running send's card, which may be nullptr.
    if (const CodecResult<InnerCode> code = InnerCode::FromBytes(envelope, 7))
        card = m_cards.FindByInnerCode(code.Value.Text());
    if (!card)
        card = m_procedure.AutoSendCard();
    m_procedure.HandleBusReply(card, envelope);
}

SendService::SendService(TProject &project, CardLinks &links, UploadConversation &conversation, SendHost &host,
                         SendLink *link)
    : Link(links), Send(project, host, link ? *link : static_cast<SendLink &>(Link)),
      Router(project.Cards, Send),
      Dispatch(project.Cards, links, conversation)
{
    ConnectSendReplies(conversation, Send);
    SendProcedure *send = &Send;
    // When both queues are empty this returns nullptr, and the dispatcher falls back to the card
    // named by CurrentCardName.
    Dispatch.SetPreferredCard([send]() -> TFIXModem * {
        TFIXModem *card = send->AutoSendCard();
        return card && (!card->ContentQueue.isEmpty() || !card->SliceQueue.isEmpty()) ? card : nullptr;
    });
    SendReplyRouter *router = &Router;
    // The card and classification chosen by the dispatcher are ignored here; the router finds the
    // card again from the envelope itself.
    QObject::connect(&Dispatch, &SerialReplyDispatch::BusReply, &Router,
                     [router](TFIXModem *, const QByteArray &envelope, const ReplyInfo &) {
                         router->HandleEnvelope(envelope);
                     });
}
