/*
 * Turns a send's outcome and the last message key it showed into the name and message reported to
 * clients. A refusal is renamed by that key, and a watchdog gets a fixed message.
 */
#include "signctl/sendoutcome.h"

#include "signstudio/lang/langtext.h"

SendOutcome SendOutcome::Of(SendProcedure::Outcome outcome, const QString &lastKey)
{
    SendOutcome o;
    o.Name = SendProcedure::OutcomeName(outcome);
    o.Message = lastKey.isEmpty() ? QString() : LangText(TextKind::Messages, lastKey);
    if (outcome == SendProcedure::Outcome::Watchdog) {
        o.Message = WatchdogMessage();
    } else if (outcome == SendProcedure::Outcome::Refused) {
        // Refused with an empty-material key becomes conversion_failed. The innercode and
        // card-version keys keep the procedure's own name. Any other key, or none, becomes
        // not_connected.
        if (lastKey == QLatin1String("warn_material_empty_send") || lastKey == QLatin1String("warn_contents_empty_Send")) {
            o.Name = QStringLiteral("conversion_failed");
        } else if (lastKey != QLatin1String("warn_innercode_error")
                   && lastKey != QLatin1String("warn_card_version_low_send")) {
            o.Name = QStringLiteral("not_connected");
            if (o.Message.isEmpty())
                o.Message = QStringLiteral("the card is not connected");
        }
    }
    return o;
}

QString SendOutcome::WatchdogMessage()
{
    return LangText(TextKind::Messages, QStringLiteral("warn_comm_send_exception"))
           + QStringLiteral(" (no answer to the program data)");
}
