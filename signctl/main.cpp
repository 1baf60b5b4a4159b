#include "common/base/terminationsignals.h"
#include "signctl/signctl.h"

#include <QGuiApplication>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // Text is laid out with the font database, which needs a GUI
    // application; nothing is ever shown, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("signctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    SignCtl ctl(out, err, isatty(STDERR_FILENO) != 0);
    TerminationSignals onTerminate([&ctl] { ctl.Abort(); });
    return ctl.Run(app.arguments().mid(1));
}
