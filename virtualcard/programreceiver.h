#pragma once

#include "virtualcard/cardfaults.h"
#include "virtualcard/receivedplaybill.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPair>

struct ContentFrame;

// What the card answers to one frame of a send.
struct ReceiverReply
{
    enum Kind { None, Confirm, Resend, Exception };
    Kind Reply = None;
    int MaterialNo = 0;     // Resend
    int PacketNo = 0;       // Resend
    bool Finished = false;  // the playbill is complete (Confirm)
    bool NewlyFinished = false; // ... and was not before this frame
    bool Remote = false;    // about the remote text program, not the playbill
    QString Note;           // why, for the log
};

// Receives one playbill: the program text, then the content items packet by
// packet. It asks again for a packet whose CRC is wrong or that went missing,
// confirms once everything is there and refuses what it cannot place.
// A remote text program (a program list whose entries are all remote text
// items, then one content item per item) is received beside the playbill,
// which it leaves alone.
class ProgramReceiver
{
public:
    // Content frames that claim more packets than this are refused.
    static constexpr int MaxPacketsPerMaterial = 2048; // 4 MiB of picture data

    void SetFaults(CardFaults *faults) { m_faults = faults; }
    void SetLinkName(const QString &name) { m_link = name; }
    // The card's screen: a program whose regions do not fit on it is
    // refused, so nothing is ever allocated beyond it.
    void SetScreen(int width, int height)
    {
        m_width = width;
        m_height = height;
    }

    ReceiverReply OnProgramData(const QByteArray &programText);
    ReceiverReply OnContentFrame(const QByteArray &frame);

    bool HasProgram() const { return m_active; }
    const ReceivedPlaybill &Playbill() const { return m_playbill; }
    bool HasRemoteProgram() const { return m_remoteActive; }
    const ReceivedPlaybill &RemoteProgram() const { return m_remote; }

private:
    int m_width = 0;
    int m_height = 0;
    CardFaults *m_faults = nullptr;
    QString m_link;
    bool m_active = false;
    bool m_dropDone = false;
    int m_frameCount = 0;
    QPair<int, int> m_lastRequest{0, 0};
    ReceivedPlaybill m_playbill;
    bool m_remoteActive = false;
    bool m_remoteDropDone = false;
    QPair<int, int> m_remoteRequest{0, 0};
    ReceivedPlaybill m_remote;
    ReceiverReply OnRemoteItem(const ContentFrame &c);
    QElapsedTimer m_clock;
};
