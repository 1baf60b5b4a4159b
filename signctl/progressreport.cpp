#include "signctl/progressreport.h"

#include <QTextStream>

ProgressReport::ProgressReport(QTextStream &err, bool terminal) : m_err(err), m_terminal(terminal) {}

void ProgressReport::Tip(const QString &text)
{
    // The conversion says the same two things for every material: each
    // text once keeps the log short.
    if (m_seen.contains(text))
        return;
    m_seen.insert(text);
    Finish();
    m_err << text << Qt::endl;
}

void ProgressReport::Progress(int position, int maximum, bool visible)
{
    if (!visible || maximum <= 0)
        return;
    position = qBound(0, position, maximum);
    if (m_terminal) {
        constexpr int Width = 30;
        const int filled = position * Width / maximum;
        m_err << '\r' << '[' << QString(filled, QLatin1Char('#')) << QString(Width - filled, QLatin1Char('.'))
              << "] " << position << '/' << maximum << Qt::flush;
        m_barShown = true;
        return;
    }
    // One line per tenth as the transfer moves on; a new transfer starts over.
    if (maximum != m_lastMaximum) {
        m_lastMaximum = maximum;
        m_lastTenth = -1;
    }
    const int tenth = position * 10 / maximum;
    if (tenth <= m_lastTenth || position == 0)
        return;
    m_lastTenth = tenth;
    m_err << "progress " << position << '/' << maximum << Qt::endl;
}

void ProgressReport::Finish()
{
    if (m_barShown) {
        m_err << Qt::endl;
        m_barShown = false;
    }
}
