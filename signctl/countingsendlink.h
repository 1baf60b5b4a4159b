#pragma once

#include "signstudio/comm/send/sendhost.h"

#include <QtGlobal>

class CardLinks;

// The writes of a send through the card links, counted.
class CountingSendLink : public SendLink
{
public:
    explicit CountingSendLink(CardLinks &links) : m_links(links) {}
    bool WriteToCard(TFIXModem *card, const QByteArray &bytes) override;
    int BaudRate() const override;

    qint64 Bytes() const { return m_bytes; }
    int Writes() const { return m_writes; }

private:
    CardLinks &m_links;
    qint64 m_bytes = 0;
    int m_writes = 0;
};
