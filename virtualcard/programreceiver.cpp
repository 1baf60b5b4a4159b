/*
 * Rebuilds a playbill from the frames a sender pushes: first a program list, then content frames
 * carrying material packets, each answered with a reply to go on, resend or stop. Two transfers
 * are kept side by side. The normal playbill lives in m_playbill, and a list made only of remote
 * text items goes to m_remote. Each transfer has its own active flag, last resend request and drop
 * flag. OnProgramData must come first, and normal content frames are refused while no program is
 * active. The optional m_faults settings make chosen frames go unanswered, lost or refused.
 */
#include "virtualcard/programreceiver.h"

#include "virtualcard/contentframe.h"

namespace {

ReceiverReply Reply(ReceiverReply::Kind kind, const QString &note, int material = 0, int packet = 0)
{
    ReceiverReply r;
    r.Reply = kind;
    r.Note = note;
    r.MaterialNo = material;
    r.PacketNo = packet;
    return r;
}

// Orders (material, packet) pairs lexicographically: (2, 5) comes before (3, 1), and (3, 1) comes
// before (3, 2).
bool Before(QPair<int, int> a, int material, int packet)
{
    return a.first < material || (a.first == material && a.second < packet);
}

} // namespace

namespace {

bool IsRemoteList(const ProgramTextResult &program)
{
    // A list counts as remote only when it parses, has at least one material and every entry is a
    // remote item. A single ordinary material makes the whole list a normal program.
    if (!program.ok() || program.MaterialCount() == 0)
        return false;
    for (const ProgramPage &page : program.Pages)
        for (const ProgramMaterial &entry : page.Materials)
            if (!entry.RemoteItem)
                return false;
    return true;
}

} // namespace

ReceiverReply ProgramReceiver::OnProgramData(const QByteArray &programText)
{
    const ProgramTextResult parsed = ProgramText::Parse(programText);
    if (IsRemoteList(parsed)) {
        // A remote list resets only the remote state, so a normal playbill in progress keeps its
        // packets and its clock.
        m_remote = ReceivedPlaybill();
        m_remote.Link = m_link;
        m_remote.ProgramPayload = programText;
        m_remote.Started = QDateTime::currentDateTime();
        m_remote.Program = parsed;
        m_remoteActive = true;
        m_remoteDropDone = false;
        m_remoteRequest = {0, 0};
        for (const ProgramPage &page : parsed.Pages)
            for (const ProgramMaterial &entry : page.Materials) {
                ReceivedMaterial m;
                m.Entry = entry;
                m.RemoteText = true;
                m_remote.Materials.append(m);
            }
        // The list is already recorded when the silent fault applies, so later items are still
        // accepted.
        if (m_faults && m_faults->SilentAfterProgram)
            return Reply(ReceiverReply::None, QStringLiteral("program list: staying silent (fault)"));
        ReceiverReply r = Reply(ReceiverReply::Confirm, QStringLiteral("remote text program list with %1 pages and %2 items")
                                                            .arg(parsed.Pages.size())
                                                            .arg(m_remote.Materials.size()));
        r.Remote = true;
        return r;
    }
    // A normal list discards the previous playbill, restarts the packet clock and clears the
    // resend and drop bookkeeping, even when the new list is then refused.
    m_playbill = ReceivedPlaybill();
    m_playbill.Link = m_link;
    m_playbill.ProgramPayload = programText;
    m_playbill.Started = QDateTime::currentDateTime();
    m_clock.start();
    m_frameCount = 0;
    m_dropDone = false;
    m_lastRequest = {0, 0};
    m_playbill.Program = parsed;
    m_active = m_playbill.Program.ok();
    if (!m_active)
        return Reply(ReceiverReply::Exception, QStringLiteral("program text refused: ") + m_playbill.Program.Error);
    if (m_width > 0 && m_height > 0) {
        for (const ProgramPage &page : m_playbill.Program.Pages)
            for (const ProgramMaterial &entry : page.Materials) {
                if (entry.RemoteItem)
                    continue;
                // The sums are taken in 64 bits so large region values cannot wrap. On a screen
                // 128 pixels wide, X 100 with width 40 gives 140 and the program is refused. The
                // check runs only when a screen size is known.
                if (qint64(entry.RegionX) + entry.RegionWidth > m_width
                    || qint64(entry.RegionY) + entry.RegionHeight > m_height) {
                    m_active = false;
                    return Reply(ReceiverReply::Exception,
                                 QStringLiteral("program text refused: material %1 lies outside the %2 x %3 screen")
                                     .arg(entry.FodderUID)
                                     .arg(m_width)
                                     .arg(m_height));
                }
            }
    }
    for (const ProgramPage &page : m_playbill.Program.Pages)
        for (const ProgramMaterial &entry : page.Materials) {
            ReceivedMaterial m;
            m.Entry = entry;
            m_playbill.Materials.append(m);
        }
    // Silence is checked before the exception fault, so when both are set the sender gets no
    // reply.
    if (m_faults && m_faults->SilentAfterProgram)
        return Reply(ReceiverReply::None, QStringLiteral("program frame: staying silent (fault)"));
    if (m_faults && m_faults->ExceptionOnProgram)
        return Reply(ReceiverReply::Exception, QStringLiteral("program frame: exception (fault)"));
    ReceiverReply r = Reply(ReceiverReply::Confirm,
                            QStringLiteral("program with %1 pages and %2 materials")
                                .arg(m_playbill.Program.Pages.size())
                                .arg(m_playbill.Materials.size()));
    // A program with no materials is finished at once, so the confirm also reports completion.
    if (m_playbill.Materials.isEmpty()) {
        m_playbill.Finished = QDateTime::currentDateTime();
        r.Finished = true;
        r.NewlyFinished = true;
    }
    return r;
}

ReceiverReply ProgramReceiver::OnContentFrame(const QByteArray &frame)
{
    const ContentFrame c = ContentFrame::Parse(frame);
    // A frame goes to OnRemoteItem only when it parses and a remote list is active; every other
    // frame takes the normal path below.
    if (c.ok() && c.RemoteText && m_remoteActive)
        return OnRemoteItem(c);
    if (!m_active)
        return Reply(ReceiverReply::Exception, QStringLiteral("content item without a program"));
    // A lost frame returns before it is counted, so ExceptionOnContentFrame counts, from 1, only
    // the frames that got this far.
    if (m_faults && m_faults->LoseContentFrames > 0) {
        --m_faults->LoseContentFrames;
        return Reply(ReceiverReply::None, QStringLiteral("content frame lost (fault)"));
    }
    ++m_frameCount;
    ++m_playbill.ContentFrames;
    if (m_faults && m_faults->ExceptionOnContentFrame == m_frameCount)
        return Reply(ReceiverReply::Exception, QStringLiteral("content frame %1: exception (fault)").arg(m_frameCount));

    if (!c.ok())
        return Reply(ReceiverReply::Exception, QStringLiteral("content frame refused: ") + c.Error);

    // The material number is tried first and kept only if its identifier matches; otherwise the
    // first material with that identifier is used. Remote text frames are always looked up by
    // identifier.
    int index = c.RemoteText ? -1 : c.MaterialNo - 1;
    if (index < 0 || index >= m_playbill.Materials.size()
        || m_playbill.Materials.at(index).Entry.FodderUID != c.FodderUID) {
        index = -1;
        for (int i = 0; i < m_playbill.Materials.size(); ++i)
            if (m_playbill.Materials.at(i).Entry.FodderUID == c.FodderUID) {
                index = i;
                break;
            }
    }
    if (index < 0)
        return Reply(ReceiverReply::Exception, QStringLiteral("content for unknown material %1").arg(c.FodderUID));
    const int materialNo = index + 1;
    // A packet count of 0 is treated as 1, and the packet number must lie in 1..count. Counts
    // above MaxPacketsPerMaterial are refused before anything is stored.
    const int packets = qMax(1, c.DataPacketCount);
    if (packets > MaxPacketsPerMaterial || c.PacketNo < 1 || c.PacketNo > packets)
        return Reply(ReceiverReply::Exception,
                     QStringLiteral("packet %1 of %2 out of range").arg(c.PacketNo).arg(c.DataPacketCount));

    if (m_faults && !m_dropDone && m_faults->DropMaterialNo == materialNo && m_faults->DropPacketNo == c.PacketNo) {
        m_dropDone = true;
        return Reply(ReceiverReply::None, QStringLiteral("packet %1/%2 dropped (fault)").arg(materialNo).arg(c.PacketNo));
    }
    // A CRC failure asks at once for that same packet and records it as the last request, so the
    // gap logic below does not ask for it a second time.
    if (!c.CrcOk) {
        ++m_playbill.CrcErrors;
        ++m_playbill.ResendRequests;
        m_lastRequest = {materialNo, c.PacketNo};
        return Reply(ReceiverReply::Resend,
                     QStringLiteral("packet %1/%2 CRC %3 != %4")
                         .arg(materialNo)
                         .arg(c.PacketNo)
                         .arg(c.CrcReceived, 4, 16, QLatin1Char('0'))
                         .arg(c.CrcComputed, 4, 16, QLatin1Char('0')),
                     materialNo, c.PacketNo);
    }

    ReceivedMaterial &m = m_playbill.Materials[index];
    // Remote text inside a normal program is stored as a single packet and answered with None.
    // When the last such item arrives, every material is finished and completion is reported
    // without a confirm.
    if (c.RemoteText) {
        // Remote text items are not confirmed one by one; the sender paces them.
        m.HeaderSeen = true;
        m.RemoteText = true;
        m.DisplayMode = c.DisplayMode;
        m.DisplaySpeed = c.DisplaySpeed;
        m.StayTime = c.StayTime;
        m.DataPacketCount = 1;
        m.Packets.insert(1, c.Body);
        const qint64 now = m_clock.elapsed();
        if (m.FirstPacketMs < 0)
            m.FirstPacketMs = now;
        m.LastPacketMs = now;
        ReceiverReply r = Reply(ReceiverReply::None, QStringLiteral("remote text item %1").arg(index + 1));
        if (m_playbill.FirstMissing().first == 0) {
            for (ReceivedMaterial &each : m_playbill.Materials)
                each.Finish();
            r.Finished = true;
            if (!m_playbill.Finished.isValid()) {
                m_playbill.Finished = QDateTime::currentDateTime();
                r.NewlyFinished = true;
            }
        }
        return r;
    }
    // Header fields are taken from the first frame of a material and refreshed by any frame marked
    // as a first packet.
    if (!m.HeaderSeen || c.FirstPacket) {
        m.TypeCode = c.TypeCode;
        m.DisplayMode = c.DisplayMode;
        m.DisplaySpeed = c.DisplaySpeed;
        m.StayTime = c.StayTime;
        m.ExtraByte1 = c.ExtraByte1;
        m.ExtraByte2 = c.ExtraByte2;
        m.ColourPlanes = c.ColourPlanes;
        m.PageCount = c.PageCount;
        m.CharColor = c.CharColor;
        m.FontByte = c.FontByte;
    }
    if (m.HeaderSeen && m.DataPacketCount != packets) {
        m.Packets.clear(); // the material was rebuilt: start it again
    }
    m.HeaderSeen = true;
    m.DataPacketCount = packets;
    if (m.Packets.contains(c.PacketNo))
        ++m_playbill.DuplicatePackets;
    m.Packets.insert(c.PacketNo, c.Body);
    const qint64 now = m_clock.elapsed();
    if (m.FirstPacketMs < 0)
        m.FirstPacketMs = now;
    m.LastPacketMs = now;

    const QPair<int, int> missing = m_playbill.FirstMissing();
    if (missing.first == 0) {
        // Materials are finished only once all of them are complete. A later completing frame
        // reports Finished again, but NewlyFinished is reported only the first time.
        for (ReceivedMaterial &each : m_playbill.Materials)
            each.Finish();
        ReceiverReply r = Reply(ReceiverReply::Confirm, QStringLiteral("playbill complete"));
        r.Finished = true;
        if (!m_playbill.Finished.isValid()) {
            m_playbill.Finished = QDateTime::currentDateTime();
            r.NewlyFinished = true;
        }
        return r;
    }
    // A resend is asked for when the first gap lies before this packet and was not already asked
    // for, or when the frame carries the end mark, which repeats the request even for the same
    // gap. After 1/1 and 1/3 the sender is asked for 1/2; a following 1/4 is answered with None
    // because 1/2 was already requested.
    const bool gapBehind = Before(missing, materialNo, c.PacketNo);
    if ((gapBehind && missing != m_lastRequest) || c.EndMark) {
        if (!gapBehind && !c.EndMark)
            return Reply(ReceiverReply::None, {});
        m_lastRequest = missing;
        ++m_playbill.ResendRequests;
        return Reply(ReceiverReply::Resend,
                     QStringLiteral("packet %1/%2 missing").arg(missing.first).arg(missing.second),
                     missing.first, missing.second);
    }
    return Reply(ReceiverReply::None, {});
}

// Items of a remote text program, found by identifier. A gap is asked for
// once an item behind it (or a page's last item) has arrived; the program is
// confirmed once every item is there.
ReceiverReply ProgramReceiver::OnRemoteItem(const ContentFrame &c)
{
    ReceiverReply r;
    r.Remote = true;
    if (m_faults && m_faults->LoseContentFrames > 0) {
        --m_faults->LoseContentFrames;
        r.Note = QStringLiteral("remote text item lost (fault)");
        return r;
    }
    ++m_remote.ContentFrames;
    int index = -1;
    for (int i = 0; i < m_remote.Materials.size(); ++i)
        if (m_remote.Materials.at(i).Entry.FodderUID == c.FodderUID) {
            index = i;
            break;
        }
    if (index < 0) {
        r = Reply(ReceiverReply::Exception, QStringLiteral("remote text item %1 is not in the program list").arg(c.FodderUID));
        r.Remote = true;
        return r;
    }
    const int itemNo = index + 1;
    // This drop fault matches on the item number alone and fires once per remote list.
    if (m_faults && !m_remoteDropDone && m_faults->DropMaterialNo == itemNo) {
        m_remoteDropDone = true;
        r.Note = QStringLiteral("remote text item %1 dropped (fault)").arg(itemNo);
        return r;
    }
    ReceivedMaterial &m = m_remote.Materials[index];
    if (m.HeaderSeen)
        ++m_remote.DuplicatePackets;
    m.HeaderSeen = true;
    m.DisplayMode = c.DisplayMode;
    m.DisplaySpeed = c.DisplaySpeed;
    m.StayTime = c.StayTime;
    m.DataPacketCount = 1;
    m.Packets.insert(1, c.Body);
    // Each item is a single packet, so it is finished as soon as it arrives.
    m.Finish();
    const QPair<int, int> missing = m_remote.FirstMissing();
    if (missing.first == 0) {
        r = Reply(ReceiverReply::Confirm, QStringLiteral("remote text program complete"));
        r.Remote = true;
        r.Finished = true;
        if (!m_remote.Finished.isValid()) {
            m_remote.Finished = QDateTime::currentDateTime();
            r.NewlyFinished = true;
        }
        return r;
    }
    // In a four-item list, item 3 arriving while item 2 is missing asks for item 2, packet 1. An
    // end-marked item 2 arriving while item 4 is missing asks for nothing, because the gap lies
    // after it.
    if ((missing.first < itemNo && missing != m_remoteRequest) || c.EndMark) {
        if (missing.first > itemNo)
            return r; // the rest of the program is still to come
        m_remoteRequest = missing;
        ++m_remote.ResendRequests;
        r = Reply(ReceiverReply::Resend, QStringLiteral("remote text item %1 missing").arg(missing.first), missing.first, 1);
        r.Remote = true;
        return r;
    }
    r.Note = QStringLiteral("remote text item %1").arg(itemNo);
    return r;
}
