#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// Network tests that need addresses besides loopback run their test
// function again inside a network namespace of their own (a veth pair made
// by setup); the suite's namespace is never changed.
namespace NetNs {

// The search tests' segment: the server's address on one end and the
// cards' addresses on the other; 192.168.1.99 is taken (it answers pings),
// 192.168.2.5 is another segment.
inline const char *SearchSetup =
    "set -e; ip link set lo up; ip link add sgn0 type veth peer name sgn1; "
    "ip addr add 192.168.1.100/24 dev sgn0; "
    "ip addr add 192.168.1.20/24 dev sgn1; ip addr add 192.168.1.21/24 dev sgn1; "
    "ip addr add 192.168.1.99/24 dev sgn1; ip addr add 192.168.2.5/24 dev sgn1; "
    "ip link set sgn0 up; ip link set sgn1 up; ";

inline bool Inside()
{
    return qEnvironmentVariableIsSet("SIGN_SEARCH_NETNS");
}

// Runs one test function of this executable again inside the namespace.
inline void Run(const char *setup, const char *function)
{
    QProcess p;
    const QString script = QString::fromLatin1(setup)
                           + QStringLiteral("SIGN_SEARCH_NETNS=1 \"$0\" %1").arg(QLatin1String(function));
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("--net"), QStringLiteral("sh"), QStringLiteral("-c"), script,
             QCoreApplication::applicationFilePath()});
    QVERIFY(p.waitForFinished(150000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitCode() != 0 && !out.contains(QLatin1String("Start testing")))
        QSKIP(qPrintable(QStringLiteral("cannot make a network namespace with a veth pair here: ") + err.trimmed()));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(out + err));
}

} // namespace NetNs
