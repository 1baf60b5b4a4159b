#pragma once

#include "signstudio/comm/codec/classifyreply.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class CardLinks;
class SerialCardRegistration;
class TCardList;
class TFIXModem;
class UploadConversation;

// The one handler of what arrives on the serial port: identities to the
// registration of serial and bus cards, bare frames to the reply handling
// shared with TCP (for the current card, else the first), envelopes of the
// RS-485 bus to the parameter read-back or the bus acknowledgement handling
// (BusReply, which the send takes).
class SerialReplyDispatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int SecondEnvelopeDelayMs = 30;

    SerialReplyDispatch(TCardList &cards, CardLinks &links, UploadConversation &conversation,
                        QObject *parent = nullptr);

    // One serial burst (at most 3000 bytes).
    void DispatchSerialReply(const QByteArray &bytes);

    // The card that replies belong to while a send runs (nullptr when
    // none); it takes precedence over the current card.
    void SetPreferredCard(std::function<TFIXModem *()> preferred) { m_preferred = std::move(preferred); }
    // Where identities are registered (none: they are only signalled).
    void SetRegistration(SerialCardRegistration *registration) { m_registration = registration; }

signals:
    // Any bare frame arrived (the serial scan takes it as "card found").
    void BareFrameSeen();
    // The current card was found: it becomes the auto-send card.
    void CurrentCardChosen(TFIXModem *card);
    // A card identity (61, 71, 72) at offset 0 (bare) or 18 (envelope).
    void SerialIdentity(const QByteArray &bytes, int offset, bool rs485);
    // Any other envelope, for the current card: the bus acknowledgement.
    void BusReply(TFIXModem *card, const QByteArray &envelope, const ReplyInfo &reply);

private:
    void HandleEnvelope(const QByteArray &envelope);
    TFIXModem *CurrentCard() const;

    TCardList &m_cards;
    CardLinks &m_links;
    UploadConversation &m_conversation;
    std::function<TFIXModem *()> m_preferred;
    SerialCardRegistration *m_registration = nullptr;
};
