#pragma once

#include <QObject>
#include <QString>

#include <functional>

// One ICMP echo to an address, answered or not within a time-out, without
// blocking the event loop. An unprivileged ICMP datagram socket is used where
// the system allows one; otherwise the system's ping program.
class IcmpPing : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 500;

    // done(true) when an echo reply came back from the address in time.
    // done is called exactly once, later, from the event loop.
    static void Ping(const QString &address, std::function<void(bool answered)> done,
                     int timeoutMs = DefaultTimeoutMs);

    // True when this process may open an ICMP datagram socket.
    static bool DatagramSocketAllowed();
    // Program and arguments of the fallback for one echo.
    static QStringList PingCommand(const QString &address, int timeoutMs);

private:
    IcmpPing(const QString &address, std::function<void(bool)> done, int timeoutMs);
    void StartSocket(int fd);
    void StartProgram();
    void Finish(bool answered);

    QString m_address;
    std::function<void(bool)> m_done;
    int m_timeoutMs;
    int m_fd = -1;
    quint16 m_sequence = 0;
    bool m_finished = false;
};
