/*
 * Works out which settings controls are enabled, held in m_state, from the form's current choices
 * and whether the DHCP feature is on. CommChanged ends by rerunning both server handlers, and
 * CfgChanged ends by rerunning DnsChanged; both of these also write back to the form.
 */
#include "cardsetup/core/enablerules.h"

#include "cardsetup/core/settingsform.h"

EnableRules::EnableRules(bool dhcpFeature)
    : m_dhcp(dhcpFeature)
{
    if (!m_dhcp) {
        m_state.rGCfg = false;
        m_state.rBtnServerDomain = false;
    }
}

void EnableRules::CommChanged(SettingsForm &form)
{
    m_state.rBtnServerIP = true;
    m_state.rBtnServerDomain = m_dhcp;
    switch (form[SettingsForm::cmdComm]) {
    case SettingsForm::InterfaceSerial:
        m_state.cmdBaud = true;
        m_state.cmdRate = false;
        m_state.edtDPort = false;
        // Serial and server interfaces clear and disable both server radios, so the handlers that
        // follow disable both the IP and the domain edits.
        form.rBtnServerIP = form.rBtnServerDomain = false;
        m_state.rBtnServerIP = m_state.rBtnServerDomain = false;
        break;
    case SettingsForm::InterfaceClient:
    case SettingsForm::InterfaceServer:
        m_state.cmdBaud = false;
        m_state.cmdRate = true;
        m_state.edtDPort = true;
        if (form[SettingsForm::cmdComm] == SettingsForm::InterfaceServer) {
            form.rBtnServerIP = form.rBtnServerDomain = false;
            m_state.rBtnServerIP = m_state.rBtnServerDomain = false;
        }
        break;
    default:
        break;
    }
    // The domain handler runs last, so if both radios were on, the domain edit wins.
    ServerIpChanged(form);
    ServerDomainChanged(form);
}

void EnableRules::ServerIpChanged(const SettingsForm &form)
{
    if (form.rBtnServerIP) {
        m_state.edtDomain = false;
        m_state.edtDIP = true;
    } else {
        m_state.edtDIP = false;
    }
}

void EnableRules::ServerDomainChanged(const SettingsForm &form)
{
    if (form.rBtnServerDomain) {
        m_state.edtDomain = true;
        m_state.edtDIP = false;
    } else {
        m_state.edtDomain = false;
    }
}

void EnableRules::CfgChanged(SettingsForm &form)
{
    const bool dhcp = form.rGCfg == SettingsForm::CfgDhcp;
    m_state.cbDNSAddr = dhcp && m_dhcp;
    // DHCP unchecks the DNS box and any other configuration checks it; then the DNS edit is
    // recomputed.
    form.cbDNSAddr = !dhcp;
    DnsChanged(form);
}

void EnableRules::DnsChanged(const SettingsForm &form)
{
    m_state.edtDNS = form.cbDNSAddr && m_dhcp;
}

const char *EnableRules::DnsCaptionKey(const SettingsForm &form)
{
    return form.cbDNSAddr ? "item_dns_set" : "item_auto_get";
}
