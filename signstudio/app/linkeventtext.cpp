/*
 * Builds the status-bar wording of a link event from message texts in the current language, with
 * the port name or number set in square brackets between them.
 */
#include "signstudio/app/linkeventtext.h"

#include "signstudio/settings/appsettings.h"
#include "signstudio/lang/langtext.h"

namespace {

QString T(const char *key)
{
    return LangText(TextKind::Messages, QLatin1String(key));
}

QString Bracketed(const QString &text)
{
    return QLatin1Char('[') + text + QLatin1Char(']');
}

} // namespace

QString LinkEventText(const LinkEvent &event, LinkKind mode)
{
    switch (event.What) {
    case LinkEvent::Kind::SerialOpened:
        return T("comm_param_serial_port") + Bracketed(event.Port) + T("comm_param_baud_rate")
               + Bracketed(QString::number(event.Number));
    case LinkEvent::Kind::SerialOpenFailed:
        return T("comm_param_serial_port") + Bracketed(event.Port) + T("action_open_failed");
    case LinkEvent::Kind::ServerListening:
        return T("comm_param_network") + QLatin1Char(' ') + T("comm_param_port")
               + Bracketed(QString::number(event.Number));
    case LinkEvent::Kind::ServerFailed:
        return T("warn_comm_network_open_fail");
    case LinkEvent::Kind::None:
        break;
    }
    // Kind::None, and any kind the switch does not return for, falls back to the label of the
    // current communication mode.
    return TAppSettings::CommModeLabel(mode);
}
