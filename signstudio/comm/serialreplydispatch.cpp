/*
 * Sorts every serial burst that CardLinks reports. SplitSerialRead yields either one bare frame or
 * envelopes. Identity frames are signalled and passed to the registration. Other bare frames go to
 * the upload conversation. Envelopes go to parameter handling, to the conversation's ParamsWritten
 * signal or out as BusReply. The current card is the preferred card while it is still listed,
 * otherwise the card named by CurrentCardName.
 */
#include "signstudio/comm/serialreplydispatch.h"

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/cardframe.h"
#include "signstudio/comm/codec/commandcodes.h"
#include "signstudio/comm/codec/splitreceived.h"
#include "signstudio/comm/serialcardregistration.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/model/cardlist.h"

#include <QPointer>

SerialReplyDispatch::SerialReplyDispatch(TCardList &cards, CardLinks &links, UploadConversation &conversation,
                                         QObject *parent)
    : QObject(parent), m_cards(cards), m_links(links), m_conversation(conversation)
{
    connect(&m_links, &CardLinks::SerialReceived, this, &SerialReplyDispatch::DispatchSerialReply);
}

TFIXModem *SerialReplyDispatch::CurrentCard() const
{
    if (m_preferred) {
        // The list check means a preferred card that has been removed is never returned.
        if (TFIXModem *preferred = m_preferred(); preferred && m_cards.IndexOf(preferred) >= 0)
            return preferred;
    }
    if (m_links.CurrentCardName.isEmpty())
        return nullptr;
    return m_cards.FindByName(m_links.CurrentCardName);
}

void SerialReplyDispatch::DispatchSerialReply(const QByteArray &bytes)
{
    if (TFIXModem *current = CurrentCard())
        emit CurrentCardChosen(current);
    const SerialPieces pieces = SplitSerialRead(bytes);
    if (pieces.Type == SerialPieces::BareFrame && !pieces.Pieces.isEmpty()) {
        const QByteArray &frame = pieces.Pieces.first();
        emit BareFrameSeen();
        const int code = CardFrameCommand(frame);
        // An identity frame is registered and then still passed on to the reply handling below.
        if (code == 0x61 || code == 0x71 || code == 0x72) {
            emit SerialIdentity(frame, 0, false);
            if (m_registration)
                m_registration->RegisterSerialCard(frame, 0, false);
        }
        // With an empty list, a bare frame reaches the conversation only through registration.
        if (m_cards.IsEmpty())
            return;
        // Registration may have replaced the card list: look again.
        TFIXModem *card = CurrentCard();
        if (!card)
            card = m_cards.At(0);
        // Parameter replies longer than 35 bytes are read as parameters at offset 0. Shorter ones,
        // and any other code, go to the general reply handling.
        if (frame.size() > 35 && (code == RplParamsA || code == RplParamsWritten || code == RplParamsB))
            m_conversation.HandleParamReply(card, frame, 0);
        else
            m_conversation.HandleReply(card, frame);
        return;
    }
    if (pieces.Type != SerialPieces::Envelopes || pieces.Pieces.isEmpty())
        return;
    HandleEnvelope(pieces.Pieces.first());
    // Only the first two envelopes are handled, the second SecondEnvelopeDelayMs later and guarded
    // by a QPointer. Further pieces are not handled.
    if (pieces.Pieces.size() > 1) {
        const QByteArray second = pieces.Pieces.at(1);
        QPointer<SerialReplyDispatch> self(this);
        m_links.Defer(SecondEnvelopeDelayMs, [self, second] {
            if (self)
                self->HandleEnvelope(second);
        });
    }
}

void SerialReplyDispatch::HandleEnvelope(const QByteArray &envelope)
{
    const ReplyInfo reply = ClassifyReply(envelope, true);
    const int code = reply.Code;
    // Identity envelopes are registered at offset 18 as bus cards, with no current card needed.
    if (code == 0x61 || code == 0x71 || code == 0x72) {
        emit SerialIdentity(envelope, 18, true);
        if (m_registration)
            m_registration->RegisterSerialCard(envelope, 18, true);
        return;
    }
    TFIXModem *current = CurrentCard();
    if (reply.Kind == ReplyKind::Params) {
        if (current)
            m_conversation.HandleParamReply(current, envelope, 18);
        return;
    }
    // This code raises the conversation's ParamsWritten signal whether or not there is a current
    // card.
    if (code == 0xF1) {
        emit m_conversation.ParamsWritten();
        return;
    }
    // With no current card, any other envelope is dropped.
    if (current)
        emit BusReply(current, envelope, reply);
}
