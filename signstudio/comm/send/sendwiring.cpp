#include "signstudio/comm/send/sendwiring.h"

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/innercode.h"
#include "signstudio/comm/codec/splitreceived.h"
#include "signstudio/comm/send/sendprocedure.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/model/cardlist.h"

#include <QTimer>

bool CardLinksSendLink::WriteToCard(TFIXModem *card, const QByteArray &bytes)
{
    return m_links.WriteToCard(card, bytes);
}

int CardLinksSendLink::BaudRate() const
{
    return m_links.BaudRate();
}

SendReplyRouter::SendReplyRouter(TCardList &cards, CardLinks &links, UploadConversation &conversation,
                                 SendProcedure &procedure, bool routeSerial, QObject *parent)
    : QObject(parent), m_cards(cards), m_links(links), m_conversation(conversation), m_procedure(procedure)
{
    connect(&conversation, &UploadConversation::ConfirmReceived, &procedure, &SendProcedure::RplConfirm);
    connect(&conversation, &UploadConversation::ExceptionReceived, &procedure, &SendProcedure::RplException);
    connect(&conversation, &UploadConversation::BaseIntervalReported, &procedure,
            &SendProcedure::SetBaseInterval);
    if (routeSerial)
        connect(&links, &CardLinks::SerialReceived, this, &SendReplyRouter::HandleSerialBurst);
}

TFIXModem *SendReplyRouter::SerialCard() const
{
    if (TFIXModem *card = m_procedure.AutoSendCard())
        return card;
    if (TFIXModem *current = m_cards.FindByName(m_links.CurrentCardName))
        return current;
    return m_cards.At(0);
}

void SendReplyRouter::HandleSerialBurst(const QByteArray &bytes)
{
    const SerialPieces pieces = SplitSerialRead(bytes);
    if (pieces.Type == SerialPieces::BareFrame) {
        m_conversation.HandleReply(SerialCard(), pieces.Pieces.constFirst());
    } else if (pieces.Type == SerialPieces::Envelopes) {
        HandleEnvelope(pieces.Pieces.constFirst());
        if (pieces.Pieces.size() > 1) {
            const QByteArray second = pieces.Pieces.at(1);
            QTimer::singleShot(SecondEnvelopeDelayMs, this, [this, second] { HandleEnvelope(second); });
        }
    }
}

void SendReplyRouter::HandleEnvelope(const QByteArray &envelope)
{
    TFIXModem *card = nullptr;
    if (const CodecResult<InnerCode> code = InnerCode::FromBytes(envelope, 7))
        card = m_cards.FindByInnerCode(code.Value.Text());
    if (!card)
        card = m_procedure.AutoSendCard();
    m_procedure.HandleBusReply(card, envelope);
}
