#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a call on the event loop, so a logout or a
// service manager closes a window exactly as its close box does.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject *parent = nullptr);
    // Catches the signals from the start of main: one that comes before the
    // window exists waits and is handled once the object is made.
    static void CatchEarly();
    ~TerminationSignals() override;

private:
    void handleSignal();

    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};
