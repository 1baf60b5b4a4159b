/*
 * Uses the self-pipe pattern. The signal handler only writes a byte into a socket pair, and a
 * QSocketNotifier on the other end calls the callback from the event loop, where any code may run.
 */
#include "common/base/terminationsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1};

void onUnixSignal(int)
{
    const char c = 1;
    // write() is async-signal-safe, and its result is dropped because the handler cannot act on a
    // failure.
    [[maybe_unused]] const auto n = ::write(g_fds[0], &c, 1);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject *parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    CatchEarly();
    if (g_fds[1] < 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::handleSignal);
}

void TerminationSignals::CatchEarly()
{
    // The socket pair is made only once and shared by every instance; later calls only install the
    // handlers again.
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onUnixSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

void TerminationSignals::handleSignal()
{
    char c = 0;
    // Each byte stands for one signal. Reading one byte consumes it, and any bytes still waiting
    // make the notifier fire again.
    [[maybe_unused]] const auto n = ::read(g_fds[1], &c, 1);
    if (m_onSignal)
        m_onSignal();
}
