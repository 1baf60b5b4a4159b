/*
 * Drives FakeLink's open state. Open counts every attempt and fails when told to. Write records
 * bytes only while the link is open. PeerClose emits Closed only if the link was open.
 */
#include "tests/signstudio/comm/fakelink.h"

bool FakeLink::Open()
{
    ++OpenCount;
    m_open = !m_openFails;
    if (!m_open)
        SetErrorText(QStringLiteral("open refused"));
    return m_open;
}

void FakeLink::Close()
{
    m_open = false;
}

bool FakeLink::Write(const QByteArray &bytes)
{
    if (!m_open || m_writeFails) {
        SetErrorText(QStringLiteral("write failed"));
        return false;
    }
    Writes.append(bytes);
    return true;
}

void FakeLink::PeerClose()
{
    // A second PeerClose, or one on a link that was never opened, emits nothing.
    if (!m_open)
        return;
    m_open = false;
    emit Closed();
}
