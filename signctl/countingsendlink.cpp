/*
 * Passes writes through to the card links and counts the bytes and number of successful writes
 * only; the baud rate passes straight through.
 */
#include "signctl/countingsendlink.h"

#include "signstudio/comm/cardlinks.h"

bool CountingSendLink::WriteToCard(TFIXModem *card, const QByteArray &bytes)
{
    const bool ok = m_links.WriteToCard(card, bytes);
    if (ok) {
        m_bytes += bytes.size();
        ++m_writes;
    }
    return ok;
}

int CountingSendLink::BaudRate() const
{
    return m_links.BaudRate();
}
