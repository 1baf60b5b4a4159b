/*
 * Starts the tool either as a console command or as the window program. --version anywhere on the
 * command line prints the version and exits before any Qt object is created. When SetupCli::Wanted
 * accepts the arguments, a QCoreApplication runs the command-line path with no widgets. Otherwise
 * a single-instance lock is taken, a second copy shows a notice and exits with 0, and the main
 * window opens and is closed on termination signals.
 */
#include "cardsetup/form1.h"
#include "cardsetup/core/setupcli.h"
#include "common/base/singleinstance.h"
#include "common/base/terminationsignals.h"
#include "common/widgets/alreadyrunning.h"

#include <QApplication>
#include <QHostAddress>
#include <QIcon>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

// --broadcast ADDR of the window mode; a null address when not given.
QHostAddress BroadcastOption(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--broadcast") == 0)
            return QHostAddress(QString::fromLocal8Bit(argv[i + 1]));
    return QHostAddress();
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("cardsetup %s\n", SIGN_VERSION);
            return 0;
        }
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (SetupCli::Wanted(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("cardsetup"));
        QTextStream out(stdout);
        QTextStream err(stderr);
        SetupCli cli(out, err);
        return cli.Run(arguments);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cardsetup"));
    QApplication::setApplicationVersion(QStringLiteral(SIGN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("cardsetup"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("cardsetup")));

    SingleInstance instance(QStringLiteral("ledParamSet"));
    if (!instance.TryAcquire()) {
        ShowAlreadyRunning(QStringLiteral("显示屏控制卡参数配置程序已运行！"));
        return 0;
    }

    TForm1 form;
    const QHostAddress broadcast = BroadcastOption(argc, argv);
    // An unparsable or IPv6 value leaves the engine's own broadcast address in place.
    if (broadcast.protocol() == QAbstractSocket::IPv4Protocol)
        form.Engine().SetBroadcastAddress(broadcast);
    // The lambda captures form by reference, which holds only because form lives until app.exec()
    // returns.
    TerminationSignals onTerminate([&form] { form.close(); });
    form.show();
    return app.exec();
}
