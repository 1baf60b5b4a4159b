#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// `signctl serve`: reads its settings, opens the card server and the API
// and runs until it is told to stop. Returns the exit code.
class ServeApp
{
public:
    ServeApp(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    int Run(const QStringList &arguments);

private:
    QTextStream &m_out;
    QTextStream &m_err;
};
