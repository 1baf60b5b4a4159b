/*
 * Answers UDP configuration datagrams for one card profile. SplitItems parses a datagram into
 * items of tag and data. Handle dispatches on the first item's tag: to a search reply, to an
 * information reply, or to a MAC-checked server setting or close notice; any other tag is treated
 * as a write of settings into the profile. Replies are built from the profile, by BuildSearchReply
 * as a fixed 36-byte record and by BuildInfoReply as a run of items. Handle changes the passed
 * profile in place and reports what happened in a UdpOutcome; an empty Note means the datagram was
 * ignored.
 */
#include "virtualcard/udpcardlogic.h"

#include "common/udp/udpitem.h"

#include <QPair>

namespace {

// One parsed item: its tag byte and its data bytes.
struct Item
{
    quint8 Tag = 0;
    QByteArray Data;
};

// Splits a datagram into items; an empty list when it is not a clean run of items.
QList<Item> SplitItems(const QByteArray &d)
{
    QList<Item> items;
    qsizetype p = 0;
    while (p < d.size()) {
        // Each item is Start, tag, length n, n data bytes and End, so it takes 4 + n bytes; e.g. n
        // = 6 moves p on by 10.
        if (p + 3 > d.size() || quint8(d.at(p)) != UdpItem::Start)
            return {};
        const int n = quint8(d.at(p + 2));
        // Any overrun or wrong End byte rejects the whole datagram, not just its tail; an empty
        // datagram also gives an empty list.
        if (p + 3 + n + 1 > d.size() || quint8(d.at(p + 3 + n)) != UdpItem::End)
            return {};
        items.append(Item{quint8(d.at(p + 1)), d.mid(p + 3, n)});
        p += 4 + n;
    }
    return items;
}

// Truncates or zero-pads to exactly size bytes, so a short or empty profile field still fills its
// slot; e.g. a 3-byte Ip fitted to 4 gets one trailing zero.
QByteArray Fit(const QByteArray &bytes, int size)
{
    QByteArray out = bytes.left(size);
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

// Big-endian: 8800 becomes 0x22 0x60.
QByteArray Be16(quint16 v)
{
    QByteArray b(2, '\0');
    b[0] = char(v >> 8);
    b[1] = char(v & 0xFF);
    return b;
}

} // namespace

namespace UdpCardLogic {

QByteArray BuildSearchReply(const CardProfile &p)
{
    // Bytes 3..7 and 32..33 stay zero; each field is fitted to its slot so the layout never
    // shifts.
    QByteArray r(36, '\0');
    r[0] = char(0xA1);
    r[1] = 0x01;
    // Byte 2 holds the length after the first 4 bytes: 36 - 4 = 32.
    r[2] = char(r.size() - 4);
    r.replace(8, 4, Fit(p.Ip, 4));
    r.replace(12, 4, Fit(p.Mask, 4));
    r.replace(16, 6, Fit(p.Mac, 6));
    r.replace(22, 4, Fit(p.Gateway, 4));
    r.replace(26, 4, Fit(p.ServerIp, 4));
    r.replace(30, 2, Be16(p.ServerPort));
    // Only the low byte of FirmwareVersion is sent.
    r[34] = char(p.FirmwareVersion & 0xFF);
    r[35] = char(0xFF);
    return r;
}

QByteArray BuildInfoReply(const CardProfile &p)
{
    QByteArray r;
    r += UdpItem::Build(0x04, Fit(p.Mac, 6));
    r += UdpItem::Build(0x05, Fit(p.Ip, 4));
    r += UdpItem::Build(0x06, Fit(p.Mask, 4));
    r += UdpItem::Build(0x07, Fit(p.Gateway, 4));
    r += UdpItem::Build(0x17, Fit(p.ServerIp, 4));
    r += UdpItem::Build(0x18, Be16(p.ServerPort));
    r += UdpItem::Build(0x20, QByteArray(1, char(p.FirmwareVersion & 0xFF)));
    r += UdpItem::Build(0x21, p.EffectiveParamBlock());
    r += UdpItem::Build(0x22, Fit(p.InnerCode, 8));
    // Only DHCP models report config bits, DNS and domain; the domain is padded to 64 bytes.
    if (p.DhcpModel) {
        r += UdpItem::Build(0x19, QByteArray(1, char(p.ConfigBits)));
        r += UdpItem::Build(0x1A, Fit(p.Dns, 8));
        r += UdpItem::Build(0x16, Fit(p.Domain, 64));
    } else {
        // A reserved item of zeros keeps the reply above 170 bytes.
        r += UdpItem::Build(0x7E, QByteArray(96, '\0'));
    }
    return r;
}

UdpOutcome Handle(const QByteArray &datagram, CardProfile &p)
{
    UdpOutcome out;
    // A datagram that is not a clean run of items yields no items and gets no outcome.
    const QList<Item> items = SplitItems(datagram);
    if (items.isEmpty())
        return out;
    const Item &first = items.first();
    // The profile MAC fitted to 6 bytes, so a short stored MAC still compares equal to a
    // zero-padded one.
    const QByteArray mac = Fit(p.Mac, 6);

    switch (first.Tag) {
    // Any card answers a search, with no MAC or address check.
    case 0x15: // search
        out.Replies << BuildSearchReply(p);
        out.Note = QStringLiteral("search answered");
        return out;
    case 0x44: // information request by MAC
        // Answered only when the item's data is exactly this card's MAC.
        if (first.Data == mac) {
            out.Replies << BuildInfoReply(p);
            out.Note = QStringLiteral("information request by MAC answered");
        }
        return out;
    case 0x14: // information request by IP
        // Answered unconditionally here; deciding which card answers is left to the caller.
        out.Replies << BuildInfoReply(p);
        out.Note = QStringLiteral("information request by IP answered");
        return out;
    case 0x60: // server address: MAC, card IP, mask, server IP, port
        // Exactly 20 bytes: 6 of MAC, 4 of IP, 4 of mask, 4 of server IP and a 2-byte big-endian
        // port; the gateway is left as it was.
        if (first.Data.size() == 20 && first.Data.left(6) == mac) {
            p.Ip = first.Data.mid(6, 4);
            p.Mask = first.Data.mid(10, 4);
            p.ServerIp = first.Data.mid(14, 4);
            p.ServerPort = quint16((quint8(first.Data.at(18)) << 8) | quint8(first.Data.at(19)));
            // Reported as changed even when the values written equal the old ones.
            out.ServerChanged = true;
            out.Note = QStringLiteral("server set to %1:%2")
                           .arg(CardProfile::IpText(p.ServerIp))
                           .arg(p.ServerPort);
        }
        return out;
    case 0x61: // close notice
        // Only the first 6 bytes must match the MAC; any further data is ignored.
        if (first.Data.size() >= 6 && first.Data.left(6) == mac) {
            out.CloseNoticed = true;
            out.Note = QStringLiteral("close notice received");
        }
        return out;
    default:
        break;
    }

    // A write: led by a MAC item (tags + 0x30) or sent to the card's address.
    qsizetype start = 0;
    // A leading MAC item must match, and it is then skipped by the loops below.
    if (first.Tag == 0x30) {
        if (first.Data != mac)
            return out;
        start = 1;
    }
    // The write names the card by MAC in its own item too: a write for
    // another card sharing the port is left alone.
    for (qsizetype i = start; i < items.size(); ++i)
        if ((items.at(i).Tag == 0x02 || items.at(i).Tag == 0x32) && items.at(i).Data != mac)
            return out;
    bool any = false;
    // Old server values are kept so ServerChanged can report a real change only.
    const quint16 oldPort = p.ServerPort;
    const QByteArray oldServer = p.ServerIp;
    // Each field is written only when its data has the exact length; wrong lengths and unknown
    // tags are skipped silently, and a later item for the same field overrides an earlier one.
    for (qsizetype i = start; i < items.size(); ++i) {
        const Item &it = items.at(i);
        const int n = int(it.Data.size());
        switch (it.Tag) {
        case 0x21: case 0x51:
            if (n == 17) { p.ApplyParamBlock(it.Data); any = true; }
            break;
        case 0x05: case 0x35:
            if (n == 4) { p.Ip = it.Data; any = true; }
            break;
        case 0x06: case 0x36:
            if (n == 4) { p.Mask = it.Data; any = true; }
            break;
        case 0x07: case 0x37:
            if (n == 4) { p.Gateway = it.Data; any = true; }
            break;
        case 0x17: case 0x47:
            if (n == 4) { p.ServerIp = it.Data; any = true; }
            break;
        case 0x18: case 0x48:
            if (n == 2) { p.ServerPort = quint16((quint8(it.Data.at(0)) << 8) | quint8(it.Data.at(1))); any = true; }
            break;
        case 0x49:
            // DHCP-only fields are ignored for other models, and such items alone do not count as
            // a write.
            if (p.DhcpModel && n == 1) { p.ConfigBits = quint8(it.Data.at(0)); any = true; }
            break;
        case 0x4A:
            if (p.DhcpModel && n == 8) { p.Dns = it.Data; any = true; }
            break;
        // Domain takes any length and keeps the bytes before the first zero; e.g. "abc" followed
        // by zeros stores "abc".
        case 0x46: {
            if (!p.DhcpModel)
                break;
            QByteArray domain = it.Data;
            const qsizetype zero = domain.indexOf('\0');
            if (zero >= 0)
                domain.truncate(zero);
            p.Domain = domain;
            any = true;
            break;
        }
        default:
            break;
        }
    }
    if (any) {
        out.SettingsWritten = true;
        // Unlike the 0x60 path, this flag is true only when the port or the server IP differs from
        // before.
        out.ServerChanged = p.ServerPort != oldPort || p.ServerIp != oldServer;
        out.Note = QStringLiteral("settings written");
    }
    return out;
}

} // namespace UdpCardLogic
