/*
 * Brings up a run of virtual cards. Start first opens the links shared by all cards, which are one
 * UDP port and one RS-485 bus. It then makes Count cards stepped from the first profile and
 * attaches each card to those links, to its own pty or to the TCP server. OnPlaybill saves each
 * complete playbill a card reports when a save folder is set, and announces the outcome through
 * Log and Saved.
 */
#include "virtualcard/cardrunner.h"

#include "virtualcard/serialbus.h"
#include "virtualcard/udpport.h"
#include "virtualcard/virtualcard.h"

CardRunner::CardRunner(QObject *parent)
    : QObject(parent)
{
}

bool CardRunner::Start(const RunnerOptions &options, QString *error)
{
    m_options = options;
    // Counts outside 1..1000 are clamped, so a count of 0 still runs one card.
    const int count = qBound(1, options.Count, 1000);

    if (!options.UdpAddress.isEmpty()) {
        m_udp = new UdpPort(this);
        if (!m_udp->Bind(options.UdpAddress, options.UdpPort)) {
            *error = QStringLiteral("UDP %1:%2: %3").arg(options.UdpAddress).arg(options.UdpPort).arg(m_udp->ErrorText());
            return false;
        }
    }
    if (options.Serial == RunnerOptions::SerialMode::Rs485) {
        m_bus = new SerialBus(true, this);
        if (!m_bus->Open()) {
            *error = QStringLiteral("pty: %1").arg(m_bus->ErrorText());
            return false;
        }
        m_devicePaths << m_bus->DevicePath();
    }

    // Separate per-card ports are tried only when the first card reports the very address the
    // shared port is bound to.
    const bool ownAddresses = m_udp && CardProfile::IpText(options.Profile.Ip) == m_udp->Address().toString();
    for (int i = 0; i < count; ++i) {
        CardProfile profile = options.Profile.Stepped(i);
        UdpPort *udp = m_udp;
        // Card 0 always answers on the shared port.
        if (m_udp && i > 0) {
            // Each card answers at its own address when that is one of this
            // machine's; otherwise the cards share the first card's port.
            auto *own = ownAddresses ? new UdpPort(this) : nullptr;
            if (own && own->Bind(CardProfile::IpText(profile.Ip), options.UdpPort, false)) {
                m_udp->AddBroadcastPeer(own);
                udp = own;
            } else {
                // When no port of its own was bound, the card answers on the shared port and
                // reports the first card's IP, so its reported address matches where it answers.
                delete own;
                profile.Ip = options.Profile.Ip;
            }
        }
        auto *card = new VirtualCard(profile, this);
        card->Faults() = options.Faults;
        card->SetRestartMs(options.RestartMs);
        card->SetIdentityCode(options.IdentityCode);
        card->SetHeartbeatInterval(options.HeartbeatMs);
        card->SetReconnectInterval(options.ReconnectMs);
        connect(card, &VirtualCard::Log, this, &CardRunner::Log);
        // The lambda captures card so that OnPlaybill knows which card's playbill to save.
        connect(card, &VirtualCard::PlaybillReceived, this, [this, card] { OnPlaybill(card); });
        m_cards.append(card);
        if (udp)
            card->AttachToUdp(udp);
        if (m_bus)
            card->AttachToBus(m_bus);
        if (options.Serial == RunnerOptions::SerialMode::Serial) {
            const QString path = card->OpenPty(false);
            if (path.isEmpty()) {
                *error = QStringLiteral("cannot open a pty for card %1").arg(i + 1);
                return false;
            }
            m_devicePaths << path;
        }
        if (!options.Server.isEmpty() && !card->ConnectToServer(options.Server, options.Port)) {
            *error = QStringLiteral("%1 is not an address of this machine").arg(options.Server);
            return false;
        }
    }
    return true;
}

void CardRunner::OnPlaybill(VirtualCard *card)
{
    // With no save folder a playbill is still received, but nothing is written and Saved is not
    // emitted.
    if (m_options.SaveDir.isEmpty())
        return;
    const SaveResult result = PlaybillSaver::Save(card->LastCompletePlaybill(), card->Profile(), m_options.SaveDir);
    if (result.ok())
        emit Log(QStringLiteral("[%1] saved %2 file(s) in %3")
                     .arg(card->Profile().InnerCodeText())
                     .arg(result.Files.size())
                     .arg(result.Folder));
    else
        emit Log(QStringLiteral("[%1] saving failed: %2").arg(card->Profile().InnerCodeText(), result.Error));
    emit Saved(card, result);
}
