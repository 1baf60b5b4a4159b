#include "common/base/openfiles.h"
#include "common/base/singleinstance.h"
#include "common/base/terminationsignals.h"
#include "common/widgets/alreadyrunning.h"
#include "signstudio/app/commlinkadapter.h"
#include "signstudio/app/frmmain.h"
#include "signstudio/app/startupsteps.h"
#include "common/base/programfolder.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *HelpText =
    "Usage: signstudio [options]\n"
    "Composes playbills for LED display control cards and sends them over the\n"
    "network, a serial port or RS-485. Without options the main window opens.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this text and exit\n"
    "  -v, --version    print the version and exit\n"
    "\n"
    "Environment:\n"
    "  SIGN_PROGRAM_DIR  folder of settings and playbills (default: ~/.local/share/signstudio\n"
    "                    when installed)\n";

// Handles --help and --version before any window exists; -1 when neither
// was given, else the exit code.
int PrintOnlyOptions(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HelpText, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("signstudio %s\n", SIGN_VERSION);
            return 0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int printed = PrintOnlyOptions(argc, argv); printed >= 0)
        return printed;
    TerminationSignals::CatchEarly();
    OpenFiles::RaiseLimit();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("signstudio"));
    QApplication::setApplicationVersion(QStringLiteral(SIGN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("signstudio"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("signstudio")));

    // Checked before any window exists, so a second instance never touches
    // the settings file.
    SingleInstance instance(QStringLiteral("hkOneCopy"));
    if (!instance.TryAcquire()) {
        // Told in the language the running one shows.
        ShowAlreadyRunning(AlreadyRunningText(ProgramFolder()));
        return 0;
    }

    // Declared before the window: the window closes the links as it goes.
    TCommLinkAdapter cardLinks;
    TfrmMain frmMain;
    frmMain.SetCommLink(&cardLinks);
    TerminationSignals onTerminate([&frmMain] { frmMain.RequestClose(); });
    frmMain.show();
    return app.exec();
}
