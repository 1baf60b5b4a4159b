#include "cardsetup/core/settingsform.h"

#include "common/udp/ipv4address.h"
#include "common/udp/paramblock.h"
#include "common/udp/udpconfigwrite.h"
#include "common/udp/udpinforeply.h"

#include <QHash>
#include <QStringList>

namespace {

const char *const ComboNames[SettingsForm::ComboCount] = {
    "cmdPClor", "cmdScan", "cmdDLamp", "cmdNLamp", "cmdOE", "cmdDataBit", "cmdSContent", "cmdCF",
    "cmdRowOrder", "cmdEmptyDisplay", "cmdComm", "cmdBaud", "cmdRate", "cmdTrans", "cmd485Addr"};

const char *const EditNames[SettingsForm::EditCount] = {
    "edtPLen", "edtPHeight", "edtIP1", "edtIP2", "edtIP3", "edtIP4", "edtC1", "edtC2", "edtC3", "edtC4",
    "edtGate1", "edtGate2", "edtGate3", "edtGate4", "edtDIP1", "edtDIP2", "edtDIP3", "edtDIP4",
    "edtDNS1", "edtDNS2", "edtDNS3", "edtDNS4", "edtDPort", "edtDomain"};

// Fixed list sizes; the pixel-colour list depends on CardColor.
const int ComboItems[SettingsForm::ComboCount] = {2, 15, 8, 8, 2, 2, 2, 3, 4, 2, 3, 5, 2, 4, 99};

// A number that fits 0..max, or -1.
int FieldNumber(const QString &text, int max)
{
    const QString t = text.trimmed();
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    return ok && v >= 0 && v <= max ? int(v) : -1;
}

} // namespace

SettingsForm::SettingsForm()
{
    Combos.fill(-1);
}

int SettingsForm::ItemCount(Combo combo, int cardColor)
{
    if (combo == cmdPClor)
        return cardColor == 3 ? 3 : 2;
    return combo >= 0 && combo < ComboCount ? ComboItems[combo] : 0;
}

QString SettingsForm::Name(Combo combo)
{
    return QString::fromLatin1(ComboNames[combo]);
}

QString SettingsForm::Name(Edit edit)
{
    return QString::fromLatin1(EditNames[edit]);
}

bool SettingsForm::DigitsOnly(Edit edit)
{
    return !(edit == edtDomain || (edit >= edtDNS1 && edit <= edtDNS4));
}

void SettingsForm::Clear()
{
    Combos.fill(-1);
    for (QString &e : Edits)
        e.clear();
    for (QString &l : Labels)
        l.clear();
}

QString SettingsForm::AddressText(Edit first) const
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << Edits[first + i].trimmed();
    return parts.join(QLatin1Char('.'));
}

void SettingsForm::SetAddress(Edit first, const QString &dotted)
{
    const QStringList parts = dotted.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        Edits[first + i] = i < parts.size() ? parts.at(i).trimmed() : QString();
}

bool SettingsForm::ApplyInfoReply(QByteArrayView datagram, bool dhcpFeature)
{
    if (dhcpFeature) {
        rGCfg = CfgManual;
        cbDNSAddr = true;
        rBtnServerIP = true;
        rBtnServerDomain = false;
    }
    bool match = true;
    const QList<UdpInfoItem> items = WalkUdpInfoReply(datagram, dhcpFeature);
    QHash<qsizetype, int> at;
    for (int i = 0; i < items.size(); ++i)
        at.insert(items.at(i).Position, i);

    const auto compareAddress = [&](Edit first, const QByteArray &data) {
        const Ipv4Address a = Ipv4Address::FromBytes(data).Value;
        for (int i = 0; i < 4; ++i)
            if (match && QString::number(a.Bytes[i]) != Edits[first + i])
                match = false;
        for (int i = 0; i < 4; ++i)
            Edits[first + i] = QString::number(a.Bytes[i]);
    };

    for (qsizetype p = 0; p < datagram.size(); ++p) {
        const auto found = at.constFind(p);
        const UdpInfoItem *item = found == at.constEnd() ? nullptr : &items.at(found.value());
        const bool mainTag = item && UdpInfoTag::DataSize(item->Tag) > 0 && item->Tag != UdpInfoTag::ConfigMode
                             && item->Tag != UdpInfoTag::Dns && item->Tag != UdpInfoTag::Domain;
        if (!mainTag) {
            if (!dhcpFeature)
                continue;
            if (rGCfg == CfgDhcp)
                match = true;
            if (!item)
                continue;
        }
        const QByteArray &d = item->Data;
        switch (item->Tag) {
        case UdpInfoTag::Mac:
            Labels[lbMACAddr] = MacAddress::FromBytes(d).Value.HexText();
            break;
        case UdpInfoTag::Ip: compareAddress(edtIP1, d); break;
        case UdpInfoTag::Mask: compareAddress(edtC1, d); break;
        case UdpInfoTag::Gateway: compareAddress(edtGate1, d); break;
        case UdpInfoTag::ServerIp: compareAddress(edtDIP1, d); break;
        case UdpInfoTag::ServerPort: {
            const QString port = QString::number((quint8(d[0]) << 8) | quint8(d[1]));
            if (match && port != Edits[edtDPort])
                match = false;
            Edits[edtDPort] = port;
            break;
        }
        case UdpInfoTag::Version:
            Labels[lbVersion] = QString::number(quint8(d[0]));
            break;
        case UdpInfoTag::Params: {
            const ParamBlock pb = ParamBlock::Decode(d).Value;
            Combos[cmdScan] = pb.ScanMode;
            Combos[cmdOE] = pb.OeSignal;
            Edits[edtPLen] = QString::number(pb.Width);
            Edits[edtPHeight] = QString::number(pb.Height);
            Combos[cmdPClor] = pb.Colour;
            Combos[cmdDLamp] = pb.DayBrightness;
            Combos[cmdNLamp] = pb.NightBrightness;
            Combos[cmdDataBit] = pb.DataPolarity;
            Combos[cmd485Addr] = pb.Rs485Address;
            const int comm = ParamBlock::CardSetupInterfacePosition(pb.Interface);
            if (comm >= 0)
                Combos[cmdComm] = comm;
            Combos[cmdBaud] = pb.BaudRate;
            Combos[cmdRate] = pb.NetSpeed;
            Combos[cmdTrans] = pb.Conversion;
            Combos[cmdCF] = pb.ClockFrequency;
            Combos[cmdSContent] = pb.DisplayContent;
            Combos[cmdEmptyDisplay] = pb.EmptyDisplay;
            Combos[cmdRowOrder] = pb.RowOrder;
            break;
        }
        case UdpInfoTag::InnerCode:
            Labels[lbInnCode] = UdpInfoReply::InnerCodeHexText(d);
            break;
        case UdpInfoTag::ConfigMode: {
            const ConfigModeBits m = ConfigModeBits::FromByte(quint8(d[0]));
            rBtnServerDomain = m.ServerByDomain;
            rBtnServerIP = !m.ServerByDomain;
            cbDNSAddr = m.ManualDns;
            rGCfg = m.ConfigMode;
            break;
        }
        case UdpInfoTag::Dns: compareAddress(edtDNS1, d.first(4)); break;
        case UdpInfoTag::Domain: {
            const qsizetype end = d.indexOf('\0');
            const QString domain = QString::fromLatin1(end < 0 ? d : d.first(end)).trimmed();
            if (match && domain != Edits[edtDomain].trimmed())
                match = false;
            Edits[edtDomain] = domain;
            break;
        }
        default:
            break;
        }
    }
    return match;
}

SettingsForm::WriteResult SettingsForm::BuildConfigWrite(const MacAddress &mac, bool macAddressing,
                                                         bool dhcpFeature, int cardColor) const
{
    WriteResult r;
    for (int e = 0; e < EditCount; ++e) {
        const Edit edit = Edit(e);
        if (edit == edtDomain || (edit >= edtDNS1 && edit <= edtDNS4))
            continue;
        if (Edits[edit].trimmed().isEmpty()) {
            r.ErrorKey = QStringLiteral("item_information_empty");
            return r;
        }
    }
    for (int c = 0; c < ComboCount; ++c) {
        if (Combos[c] < 0 || Combos[c] >= ItemCount(Combo(c), cardColor)) {
            r.ErrorKey = QStringLiteral("item_information_empty");
            return r;
        }
    }

    // Every number must fit its field before anything is built.
    const auto number = [&](Edit e, int max, int *out) {
        *out = FieldNumber(Edits[e], max);
        if (*out >= 0)
            return true;
        r.ErrorKey = QStringLiteral("item_value_out_of_range");
        r.Value = Edits[e].trimmed();
        r.Max = max;
        return false;
    };
    int width = 0, height = 0, port = 0;
    if (!number(edtPLen, 0xFFFF, &width) || !number(edtPHeight, 0xFFFF, &height))
        return r;
    Ipv4Address addresses[4];
    const Edit firsts[4] = {edtIP1, edtC1, edtGate1, edtDIP1};
    for (int a = 0; a < 4; ++a) {
        for (int i = 0; i < 4; ++i) {
            int v = 0;
            if (!number(Edit(firsts[a] + i), 255, &v))
                return r;
            addresses[a].Bytes[i] = quint8(v);
        }
    }
    if (!number(edtDPort, 0xFFFF, &port))
        return r;

    UdpConfigWrite w;
    w.MacAddressing = macAddressing;
    w.Mac = mac;
    ParamBlock &p = w.Params;
    p.ScanMode = Combos[cmdScan];
    p.OeSignal = Combos[cmdOE];
    p.Width = quint16(width);
    p.Height = quint16(height);
    p.Colour = Combos[cmdPClor];
    p.DayBrightness = Combos[cmdDLamp];
    p.NightBrightness = Combos[cmdNLamp];
    p.DataPolarity = Combos[cmdDataBit];
    p.Rs485Address = Combos[cmd485Addr];
    p.Interface = ParamBlock::CardSetupInterfaceCode(Combos[cmdComm]);
    p.BaudRate = Combos[cmdBaud];
    p.NetSpeed = Combos[cmdRate];
    p.Conversion = Combos[cmdTrans];
    p.ClockFrequency = Combos[cmdCF];
    p.DisplayContent = Combos[cmdSContent];
    p.EmptyDisplay = Combos[cmdEmptyDisplay];
    p.RowOrder = Combos[cmdRowOrder];
    w.Ip = addresses[0];
    w.Mask = addresses[1];
    w.Gateway = addresses[2];
    w.ServerIp = addresses[3];
    w.ServerPort = quint16(port);

    w.DhcpFeature = dhcpFeature;
    if (dhcpFeature) {
        w.Mode.ServerByDomain = rBtnServerDomain;
        w.Mode.ManualDns = cbDNSAddr;
        w.Mode.ConfigMode = rGCfg < 0 ? CfgManual : rGCfg;
        if (cbDNSAddr) {
            for (int i = 0; i < 4; ++i) {
                // Text that is not a number counts as 0; a number must fit a byte.
                const QString t = Edits[edtDNS1 + i].trimmed();
                bool isNumber = !t.isEmpty();
                for (QChar c : t)
                    isNumber = isNumber && c.isDigit() && c.unicode() <= '9';
                int v = 0;
                if (isNumber && !number(Edit(edtDNS1 + i), 255, &v))
                    return r;
                w.Dns.Bytes[i] = quint8(v);
            }
        }
        if (rBtnServerDomain) {
            const QString domain = Edits[edtDomain].trimmed();
            if (domain.size() > UdpConfigWrite::MaxDomainLength) {
                r.ErrorKey = QStringLiteral("item_domain_too_long");
                return r;
            }
            for (QChar c : domain) {
                if (c.unicode() > 0x7F) {
                    r.ErrorKey = QStringLiteral("item_domain_not_ascii");
                    return r;
                }
            }
            w.Domain = domain;
        }
    }
    const CodecResult<QByteArray> built = w.Build();
    if (!built.Ok()) {
        r.ErrorKey = QStringLiteral("item_domain_too_long");
        return r;
    }
    r.Packet = built.Value;
    return r;
}
