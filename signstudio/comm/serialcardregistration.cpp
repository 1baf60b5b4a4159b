/*
 * Turns an identity record read from the serial line or the RS-485 bus into a registered card. The
 * record is parsed and its pace reported. The card is then found by inner code or created, marked
 * online and made current in the card links. It is sent a clock frame and, ParamReadDelayMs later,
 * a parameter-read frame, both through WriteSerialFrame, enveloped when the record came in an
 * envelope.
 */
#include "signstudio/comm/serialcardregistration.h"

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardsearch.h"
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/packetid.h"
#include "signstudio/comm/linkhost.h"
#include "signstudio/comm/linkinterface.h"
#include "signstudio/model/cardlist.h"
#include "signstudio/model/fixmodem.h"

#include <QPointer>

SerialCardRegistration::SerialCardRegistration(TCardList &cards, LinkHost &host, CardLinks &links,
                                               CardSearch *search, QObject *parent)
    : QObject(parent), m_cards(cards), m_host(host), m_links(links), m_search(search)
{
    // Replaceable so tests can fix the time used for LastHeard and the clock frame.
    Now = [] { return QDateTime::currentDateTime(); };
}

void SerialCardRegistration::WriteToBus(const QByteArray &frame, const QString &innerCode, bool envelope)
{
    m_links.WriteSerialFrame(frame, envelope, innerCode); // errors ignored
}

TFIXModem *SerialCardRegistration::RegisterSerialCard(const QByteArray &bytes, int offset, bool rs485)
{
    const CodecResult<CardIdentity> parsed = ParseCardIdentity(bytes, offset);
    // A record that fails to parse or has no valid version is dropped before anything is
    // signalled.
    if (!parsed || !parsed.Value.VersionValid)
        return nullptr;
    const CardIdentity &id = parsed.Value;
    // For example, a pace digit of 4 reports 60 ms.
    emit BaseIntervalReported(id.PaceDigit * 15);

    const QString code = id.Code.Text();
    // On the bus, a card is only registered if a running search marks its code as answered.
    // Without a search, every bus identity is ignored.
    if (rs485 && (!m_search || !m_search->MarkAnswered(code)))
        return nullptr;

    QString cardName = code;
    TFIXModem *card = m_cards.FindByInnerCode(code);
    if (card)
        cardName = card->Name;
    if (!rs485 && !card)
        m_host.ClearProject(); // a plain serial line carries one card

    const int linkKind = rs485 ? LinkRs485 : LinkSerial;
    // Offset 18 means the record arrived in an envelope, so the card is answered in one too.
    const bool envelope = offset == 18;
    const quint8 caps52 = quint8(bytes.at(offset + 52));
    const quint8 caps53 = quint8(bytes.at(offset + 53));
    bool sizeChanged = false;
    // The node's presence decides the case: with no node, a card is created with number Count()+1.
    // With a node and a card, the card is updated in place.
    bool nodeThere = m_host.SelectCardNode(cardName.trimmed());
    if (!nodeThere) {
        auto created = TFIXModem::Create(linkKind, cardName, QString(), QString(), code, QString(), QString(),
                                         m_cards.Count() + 1, id.Width, id.Height, id.ColourCode, id.Version,
                                         id.FontFigure1, id.FontFigure2 + 1);
        created->SetCapabilityBytes(caps52, caps53);
        card = m_cards.Append(std::move(created));
        m_host.AddCardNode(card);
    } else if (card) {
        // Computed before ApplyIdentity overwrites the size, so a changed width or height triggers
        // ResizeCardScreen below.
        sizeChanged = card->ScreenWidth != id.Width || card->ScreenHeight != id.Height;
        card->ApplyIdentity(id, linkKind);
        card->SetCapabilityBytes(caps52, caps53);
    } else {
        return nullptr; // a node of that name without a card: nothing is created or sent
    }
    card->Online = true;
    card->LastHeard = Now();
    m_links.CurrentCardName = card->Name;

    // The clock, then the parameters 200 ms later.
    const QString innerCode = card->InnerCode;
    const PacketId clockId = NewPacketId();
    card->LastPacketId = clockId.Text;
    WriteToBus(BuildSerialClockFrame(clockId, Now()), innerCode, envelope);
    // The QPointer drops the deferred read if the registration is destroyed within the delay. The
    // inner code is captured by value, so the read targets this card even if the current card name
    // changes meanwhile.
    QPointer<SerialCardRegistration> self(this);
    m_links.Defer(ParamReadDelayMs, [self, innerCode, envelope] {
        if (self)
            self->WriteToBus(BuildReadParamsFrame(NewPacketId()), innerCode, envelope);
    });

    m_host.SelectCardNode(card->Name.trimmed());
    m_host.SetCardNodeImage(card->Name, ciOnline);
    m_host.ShowCardSelected(card);
    if (sizeChanged)
        m_host.ResizeCardScreen(card);
    emit CardRegistered(card);
    return card;
}
