#pragma once

class SettingsForm;

// Which fields of the main window take input, and the choices the rules
// switch off, following the communication interface, the server IP/domain
// choice, the configuration mode and the DNS choice.
class EnableRules
{
public:
    struct State
    {
        bool cmdBaud = true;
        bool cmdRate = true;
        bool edtDPort = true;
        bool rBtnServerIP = true;
        bool rBtnServerDomain = true;
        bool edtDIP = true;      // edtDIP1-4
        bool edtDomain = true;
        bool rGCfg = true;
        bool cbDNSAddr = true;
        bool edtDNS = true;      // edtDNS1-4
    };

    // Without the DHCP feature the configuration choice, DNS and the server
    // domain are never available.
    explicit EnableRules(bool dhcpFeature);

    // cmdComm changed (also after every reply); unchecks server choices for
    // serial and network server.
    void CommChanged(SettingsForm &form);
    void ServerIpChanged(const SettingsForm &form);
    void ServerDomainChanged(const SettingsForm &form);
    // rGCfg changed: DHCP lets DNS come automatically (unchecked), anything
    // else sets it by hand.
    void CfgChanged(SettingsForm &form);
    void DnsChanged(const SettingsForm &form);

    const State &Enabled() const { return m_state; }
    // Caption key of cbDNSAddr for its state.
    static const char *DnsCaptionKey(const SettingsForm &form);

private:
    bool m_dhcp;
    State m_state;
};
