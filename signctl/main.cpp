#include "common/base/terminationsignals.h"
#include "signctl/serve/serveapp.h"
#include "signctl/signctl.h"

#include <QGuiApplication>
#include <QTextStream>

#include <unistd.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// Cron and other script runners start programs without XDG_RUNTIME_DIR;
// Qt's note about it would land in every log of every run.
void FilterMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

int main(int argc, char *argv[])
{
    // Text is laid out with the font database, which needs a GUI
    // application; nothing is ever shown, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(FilterMessages);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("signctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("serve"))
        return ServeApp(out, err).Run(arguments.mid(1));
    SignCtl ctl(out, err, isatty(STDERR_FILENO) != 0);
    TerminationSignals onTerminate([&ctl] { ctl.Abort(); });
    return ctl.Run(arguments);
}
