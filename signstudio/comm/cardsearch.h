#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class CardLinks;
class LinkHost;
class NetDiscovery;
class SerialReplyDispatch;
class TCardList;

// The three card searches of the search window and their ticks: the RS-485
// probe that calls every configured inner code, the network search by UDP
// broadcast and the scan of every serial port at every baud rate. The window
// only shows what this class reports; tests call OnSearchTick directly.
class CardSearch : public QObject
{
    Q_OBJECT
public:
    enum Mode { Rs485Probe = 0, NetworkSearch = 1, NetworkAnswered = 2, SerialScan = 3 };
    enum class Entry { Button, Menu };

    struct rInnerCode
    {
        QString Code;
        quint8 Answered = 0;
    };
    struct rComComm
    {
        QString Port;
        int BaudRate = 0;
    };

    static constexpr int ProbeIntervalMs = 2500;
    static constexpr int SearchIntervalMs = 2000;
    static constexpr int ScanBaudRates[5] = {9600, 19200, 38400, 57600, 115200};

    CardSearch(TCardList &cards, LinkHost &host, CardLinks &links, NetDiscovery &discovery,
               QObject *parent = nullptr);

    // Replaceable for tests: the serial port names.
    std::function<QStringList()> SerialPorts;

    // Window state, reset when the window is shown.
    int SearchMode = NetworkSearch;
    bool CardFound = false;
    int Remaining = 0;
    int Step = 2;
    int Total = 20;
    int CodeIndex = 0;
    QList<rComComm> ScanList;
    QList<rInnerCode> ProbeList;
    QTimer tSearch;

    // True from the start of a network search or serial scan until its
    // window closes; the online timer does nothing meanwhile.
    bool SearchRunning() const { return m_running; }
    bool WindowOpen() const { return m_windowOpen; }

    // Both entries: false (tip shown) while searching is switched off.
    bool StartSearch(Entry entry);
    // The search switch: toggles IsOPenSearch, returns the new state.
    static QString SwitchTipKey(bool nowOn);

    // Showing the window: resets the state and starts the tick timer.
    void ShowSearch();
    void OnSearchTick();
    // btStop or the window closed: stops the timer and ends the search.
    void CloseSearch();

    // A bare frame arrived on the serial port.
    void OnBareFrame();
    // Takes the bare frames of the serial dispatcher.
    void ListenTo(SerialReplyDispatch &dispatch);
    // An RS-485 identity with this code: true when the code is in the probe
    // list (it is then marked answered).
    bool MarkAnswered(const QString &code);

signals:
    // The window is to be shown (modal) or closed.
    void ShowWindow();
    void CloseWindow();
    void CaptionChanged(const QString &caption);
    // Remaining seconds, progress position and maximum.
    void ProgressChanged(int remaining, int position, int maximum);

private:
    void OnSerialOpenFinished(bool opened);
    void AfterSearch();
    void ReportProgress();

    TCardList &m_cards;
    LinkHost &m_host;
    CardLinks &m_links;
    NetDiscovery &m_discovery;
    QStringList m_ports;
    QString m_scanPort; // port of the entry being opened by the scan
    bool m_running = false;
    bool m_windowOpen = false;
    int m_maximum = 20;
};
