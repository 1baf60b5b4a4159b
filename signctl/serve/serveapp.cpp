/*
 * Runs the serve command. It parses the settings, reads the optional bearer token, opens the card
 * service and then the HTTP API, and blocks in the Qt event loop until a termination signal quits
 * it. Setup failures return before the loop starts: ExitUsage for bad arguments or a bad token
 * file, and ExitLink when the service or the listener cannot open.
 */
#include "signctl/serve/serveapp.h"

#include "common/base/terminationsignals.h"
#include "signctl/ctlexit.h"
#include "signctl/serve/apiserver.h"
#include "signctl/serve/serveservice.h"
#include "signctl/serve/servesettings.h"

#include <QCoreApplication>
#include <QFile>

int ServeApp::Run(const QStringList &arguments)
{
    ServeSettings settings;
    QString error;
    if (!ServeSettings::Parse(arguments, &settings, &error)) {
        m_err << "signctl serve: " << error << Qt::endl;
        return ExitUsage;
    }
    if (settings.Help) {
        m_out << ServeSettings::HelpText() << Qt::flush;
        return ExitDone;
    }
    QByteArray token;
    if (!settings.TokenFile.isEmpty()) {
        QFile f(settings.TokenFile);
        if (!f.open(QIODevice::ReadOnly)) {
            m_err << "signctl serve: cannot read the token file " << settings.TokenFile << ": " << f.errorString()
                  << Qt::endl;
            return ExitUsage;
        }
        // At most 4096 bytes are read. Surrounding whitespace, such as a trailing newline, is
        // trimmed before the length check.
        token = f.read(4096).trimmed();
        if (token.size() < 16) {
            m_err << "signctl serve: the token in " << settings.TokenFile << " is shorter than 16 characters"
                  << Qt::endl;
            return ExitUsage;
        }
    }
    ServeService service(settings);
    if (!service.Open(&error)) {
        m_err << "signctl serve: " << error << Qt::endl;
        return ExitLink;
    }
    ApiServer api(service, BearerAuth(token), settings.MaxBodyBytes, settings.BodySeconds * 1000);
    if (!api.Listen(settings.HttpAddress, settings.HttpPort, &error)) {
        m_err << "signctl serve: " << error << Qt::endl;
        return ExitLink;
    }
    QStringList links;
    for (const LinkTarget &link : std::as_const(settings.Links))
        links.append(link.Kind == LinkNetwork ? QStringLiteral("%1 (port %2)").arg(link.Text()).arg(service.CardPort())
                                              : link.Text());
    m_err << "signctl serve: cards on " << links.join(QStringLiteral(", ")) << ", API on http://"
          << settings.HttpAddress.toString() << ':' << api.Port() << "/v1" << Qt::endl;
    // The handler only quits the loop, so exec returns normally, the stop is logged, and the API
    // and service are destroyed as they leave scope.
    TerminationSignals onTerminate([] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    m_err << "signctl serve: stopped" << Qt::endl;
    return ExitDone;
}
