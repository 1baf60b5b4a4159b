#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>

#include <functional>

class CardLinks;
class CardSearch;
class LinkHost;
class TCardList;
class TFIXModem;

// Enters a card that identifies itself on the serial port (bare frame) or
// the RS-485 bus (envelope) into the card list: it is created or updated,
// shown online, sent the clock and, 200 ms later, asked for its parameters.
class SerialCardRegistration : public QObject
{
    Q_OBJECT
public:
    static constexpr int ParamReadDelayMs = 200;

    SerialCardRegistration(TCardList &cards, LinkHost &host, CardLinks &links, CardSearch *search,
                           QObject *parent = nullptr);

    std::function<QDateTime()> Now;

    // The identity at offset (0 bare, 18 in an envelope). Returns the card
    // registered, nullptr when the record was dropped or ignored.
    TFIXModem *RegisterSerialCard(const QByteArray &bytes, int offset, bool rs485);

signals:
    // The card's pace: base send interval in ms (digit x 15).
    void BaseIntervalReported(int ms);
    void CardRegistered(TFIXModem *card);

private:
    void WriteToBus(const QByteArray &frame, const QString &innerCode, bool envelope);

    TCardList &m_cards;
    LinkHost &m_host;
    CardLinks &m_links;
    CardSearch *m_search;
};
