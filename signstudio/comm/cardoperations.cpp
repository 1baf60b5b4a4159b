/*
 * Turns main-window actions into short card commands. Each finds the selected card through the
 * host, takes a new packet id and records its text on the card, then writes the frame over the
 * serial port, the RS-485 bus or the card's socket. CheckCmmParaSet runs the checks before the
 * parameter window, and actCmmParaSet passes the request to OpenParamWindow when one is set.
 */
#include "signstudio/comm/cardoperations.h"

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/linkhost.h"
#include "signstudio/comm/linkinterface.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/cardlink.h"
#include "signstudio/model/cardlist.h"

CardOperations::CardOperations(TCardList &cards, LinkHost &host, CardLinks &links)
    : m_cards(cards), m_host(host), m_links(links)
{
    Now = [] { return QDateTime::currentDateTime(); };
}

TFIXModem *CardOperations::SelectedCard(bool *anySelected)
{
    const QString name = m_host.SelectedCardName();
    if (anySelected)
        *anySelected = !name.isEmpty();
    if (name.isEmpty())
        return nullptr;
    // CurrentCardName is set even when no card of that name is in the list.
    m_links.CurrentCardName = name;
    return m_cards.FindByName(name);
}

void CardOperations::WriteShort(TFIXModem *card, const QByteArray &frame, const QString &packetIdText)
{
    // The packet id text is recorded before writing, even when no write follows.
    card->LastPacketId = packetIdText;
    // In RS-485 mode every card is addressed on the bus in an envelope for its inner code,
    // whatever its own link kind.
    if (m_links.CurrentMode() == LinkRs485) {
        m_links.WriteSerialFrame(frame, true, card->InnerCode);
        return;
    }
    if (card->LinkKind == LinkSerial || card->LinkKind == LinkRs485) {
        m_links.WriteSerialFrame(frame, false, QString());
    } else if (card->Socket) {
        card->Socket->WriteBytes(frame);
    }
}

TFIXModem *CardOperations::CommandSelected(const std::function<QByteArray(const PacketId &)> &build,
                                           const QString &tipKey)
{
    bool selected = false;
    TFIXModem *card = SelectedCard(&selected);
    // With nothing selected there is no command and no tip; a selected name without a card still
    // shows the tip.
    if (!selected)
        return nullptr;
    if (card) {
        const PacketId id = NewPacketId();
        WriteShort(card, build(id), id.Text);
    }
    m_host.ShowStatus(4, LangText(TextKind::Messages, tipKey));
    return card;
}

void CardOperations::actBeginPlay()
{
    CommandSelected(BuildStartPlayFrame, QStringLiteral("tip_card_stard_play_send"));
}

void CardOperations::actStopPlay()
{
    CommandSelected(BuildStopPlayFrame, QStringLiteral("tip_card_stop_play_send"));
}

void CardOperations::actAdjTime()
{
    // The clock is read from Now when the frame is built, so a replaced Now sets the time sent.
    TFIXModem *card = CommandSelected([this](const PacketId &id) { return BuildSerialClockFrame(id, Now()); },
                                      QStringLiteral("tip_card_calibration_send"));
    // SendMark is cleared only when a card was written to.
    if (card)
        card->SendMark = 0;
}

void CardOperations::actScreenParam()
{
    TFIXModem *card = SelectedCard();
    if (!card)
        return;
    // The parameters are always read over the serial port.
    SendReadParams(card, m_links.CurrentMode() == LinkRs485);
}

bool CardOperations::WriteSerial(TFIXModem *card, const QByteArray &frame, bool enveloped)
{
    return m_links.WriteSerialFrame(frame, enveloped, card->InnerCode);
}

bool CardOperations::SendReadParams(TFIXModem *card, bool enveloped)
{
    // A null card returns before a packet id is drawn.
    if (!card)
        return false;
    const PacketId id = NewPacketId();
    card->LastPacketId = id.Text;
    return WriteSerial(card, BuildReadParamsFrame(id), enveloped);
}

void CardOperations::SendReadParamsToSocket(TFIXModem *card)
{
    const PacketId id = NewPacketId();
    card->LastPacketId = id.Text;
    // No null check here: callers must pass a card.
    card->WriteToSocket(BuildReadParamsFrame(id));
}

bool CardOperations::SendWriteParams(TFIXModem *card, const ParamBlock &params, bool enveloped)
{
    if (!card)
        return false;
    const PacketId id = NewPacketId();
    card->LastPacketId = id.Text;
    return WriteSerial(card, BuildWriteParamsFrame(id, params), enveloped);
}

CardOperations::ParamWindowRequest CardOperations::CheckCmmParaSet()
{
    ParamWindowRequest request;
    request.ShowNetCardChoice = m_host.IsShowMulNetCard();
    request.ScreenSize = m_host.CurrentScreenSize();
    const QString name = m_host.SelectedCardName();
    if (name.isEmpty()) {
        request.Open = true;
        return request;
    }
    TFIXModem *card = m_cards.FindByName(name);
    if (!card)
        return request; // a selected card that is not in the list: nothing happens
    // A node image above 1 counts as online. Offline cards still get the window, with
    // NoCardSelected set.
    const bool online = m_host.CardNodeImage(name) > 1;
    const bool network = m_links.CurrentMode() == LinkNetwork;
    request.CardName = name;
    request.NoCardSelected = !online;
    // Online network cards with firmware below 54 get the warning and no window; offline cards
    // skip this check.
    if (network && online && card->FirmwareVersion < 54) {
        m_host.ShowMessageBox(LangText(TextKind::Messages, QStringLiteral("warn_card_version_low_cfg")));
        return request;
    }
    if (network) {
        // Each colon-separated part is read as a decimal number and keeps its low 8 bits; missing
        // or unreadable parts give 0. Example: "12:34:255" gives bytes 12, 34, 255, 0, 0, 0.
        const QStringList parts = card->MacAddress.split(QLatin1Char(':'));
        QByteArray mac(6, '\0');
        for (int i = 0; i < 6 && i < parts.size(); ++i)
            mac[i] = char(parts.at(i).trimmed().toInt() & 0xFF);
        request.Mac = mac;
    }
    request.Open = true;
    return request;
}

void CardOperations::actCmmParaSet()
{
    const ParamWindowRequest request = CheckCmmParaSet();
    if (!request.Open)
        return;
    // Without an OpenParamWindow callback the checks still run and may show a message, but no
    // window opens.
    if (OpenParamWindow)
        OpenParamWindow(request);
}
