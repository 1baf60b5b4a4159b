#pragma once

#include <QSet>
#include <QString>

class QTextStream;

// Progress of a run on standard error: a bar redrawn in place on a
// terminal, plain lines (status texts, every tenth of the transfer)
// otherwise, so logs of scripts stay short and readable.
class ProgressReport
{
public:
    ProgressReport(QTextStream &err, bool terminal);

    void Tip(const QString &text);
    void Progress(int position, int maximum, bool visible);
    // Ends a bar that is being drawn.
    void Finish();

private:
    QTextStream &m_err;
    bool m_terminal;
    bool m_barShown = false;
    int m_lastTenth = -1;
    int m_lastMaximum = 0;
    QSet<QString> m_seen;
};
