#pragma once

#include "common/udp/paramblock.h"
#include "signstudio/comm/cardoperations.h"
#include "signstudio/comm/codec/commandcodes.h"
#include "signstudio/comm/innercodelist.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QSize>
#include <QTimer>

#include <functional>

class CardLinks;
class LinkHost;
class NetDiscovery;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TCardList;
class UploadConversation;

// The communication and parameter window. In link-only mode it chooses the
// program's link (network, serial port, RS-485 bus with its inner codes)
// and opens it; in card mode it reads and writes the selected card's screen
// parameters and gives a networked card a temporary address. Waits are
// single-shot timers whose handlers are public.
class TfrmParamCfgSet : public QDialog
{
    Q_OBJECT
public:
    enum class AfterClose { None = -1, SearchAgain = 0, ReadAgain = 1 };
    enum class Source { Serial = 1, Network = 2 };

    static constexpr int WriteWaitMs = 2000;
    static constexpr int ConfigWaitMs = 1500;
    static constexpr int CheckSpanMs = 10000;
    static constexpr int NetworkHeight = 600;
    static constexpr int SerialHeight = 475;
    static constexpr int Rs485Height = 580;

    TfrmParamCfgSet(TCardList &cards, LinkHost &host, CardLinks &links, CardOperations &operations,
                    NetDiscovery *discovery, QWidget *parent = nullptr);

    // --- what the opener sets before showing ---
    void Prepare(const CardOperations::ParamWindowRequest &request, const QStringList &innerCodes);
    bool LinkOnlyMode() const { return m_linkOnly; }
    AfterClose AfterCloseAction() const { return m_afterClose; }
    bool ShowNetCardChecked() const;
    const QStringList &InnerCodes() const { return m_codes.Codes(); }

    // Replaceable for tests and the program.
    std::function<QStringList()> SerialPorts;
    // True when a TCP socket of this computer cannot bind the port.
    std::function<bool(int port)> PortInUse;
    // Asks for an echo of address; done(true) when answered.
    std::function<void(const QString &address, std::function<void(bool)> done)> Ping;
    // The send delay was set (ms): NetDelayTime and the send timers.
    std::function<void(int delayMs)> SendDelaySet;
    // The network card choice; returns the chosen server IP, "" to keep.
    std::function<QString()> ChooseNetworkCard;
    // The message box of the send delay.
    std::function<void(const QString &text)> Message;

    // --- steps (public so that tests drive them) ---
    void ShowSteps();
    void InterfaceChanged();
    void btStartComm();
    void btRead();
    void btWrite();
    void btSet();
    void btnRelayTimeSet();
    void btnShowNetwork();
    void btAdd();
    void btEdit();
    void btDel();
    void RowClicked(int row);
    // Closing: the inner codes are handed back, the after-close read sent.
    void CloseSteps();

    // Called by the receive paths while the window shows.
    void ShowReadBack(Source source, const ParamBlock &params, int serverPort = 0,
                      const QString &cardIp = QString(), const QString &mask = QString());
    // Takes the parameter replies of the serial reply handling and the
    // information replies of the UDP socket while the window shows.
    void ListenTo(UploadConversation &conversation);
    // A network information reply (raw); false when the window is hidden.
    bool TakeInfoReply(const QByteArray &datagram);
    // Ignored unless a write of this window is waiting for its answer.
    void WriteConfirmed();

    // Timers and their handlers.
    QTimer tCheckSpan;
    QTimer tWriteWait;   // 2000 ms after a write
    QTimer tConfigWait;  // 1500 ms steps of the configuration
    void OnCheckSpan();
    void OnWriteWait();
    void OnConfigWait();

    QString StatusText() const;
    // The inner codes were written back (the closing step).
    std::function<void(const QStringList &codes)> InnerCodesClosed;

    // Widgets (named as the design names them).
    QComboBox *cmdComm = nullptr;
    QTabWidget *pcComm = nullptr;
    QLineEdit *edtPort = nullptr;
    QLineEdit *edtSerIP[4] = {};
    QLineEdit *edtIP[4] = {};
    QLineEdit *edtC[4] = {};
    QPushButton *btSet_ = nullptr;
    QPushButton *btnShowNetwork_ = nullptr;
    QCheckBox *cbShowNetCard = nullptr;
    QComboBox *cbComm = nullptr;
    QComboBox *cbBaud = nullptr;
    QComboBox *cb485 = nullptr;
    QComboBox *cb485Baud = nullptr;
    QTreeWidget *lvInnerCodeList = nullptr;
    QLineEdit *edt0[8] = {};
    QPushButton *btAdd_ = nullptr;
    QPushButton *btEdit_ = nullptr;
    QPushButton *btDel_ = nullptr;
    QLineEdit *edtDelay = nullptr;
    QPushButton *btnRelayTimeSet_ = nullptr;
    QGroupBox *gBoxParam = nullptr;
    QLineEdit *edtPLen = nullptr;
    QLineEdit *edtPHeight = nullptr;
    QComboBox *cbColor = nullptr;
    QComboBox *cmdScan = nullptr;
    QComboBox *cmdDLamp = nullptr;
    QComboBox *cmdNLamp = nullptr;
    QComboBox *cmdSContent = nullptr;
    QComboBox *cmdOE = nullptr;
    QComboBox *cmdDataBit = nullptr;
    QComboBox *cmdTrans = nullptr;
    QComboBox *cmdCF = nullptr;
    QComboBox *cmdRowOrder = nullptr;
    QComboBox *cmdEmptyDisplay = nullptr;
    QComboBox *cmb485Addr = nullptr;
    QPushButton *btRead_ = nullptr;
    QPushButton *btWrite_ = nullptr;
    QPushButton *btStartComm_ = nullptr;
    QPushButton *btClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void BuildWidgets();
    void FillLists();
    void WidenPopups();
    void FillInnerCodeView();
    QStringList CodeFields() const;
    void ClearCodeFields();
    void SetStatus(const QString &key);
    void SetStatusText(const QString &text);
    LinkKind SelectedInterface() const;
    TFIXModem *SelectedCard() const;
    ParamBlock CollectParams() const;
    void ClearParameterArea();
    void ShowServerIp();
    void FinishConfig();

    TCardList &m_cards;
    LinkHost &m_host;
    CardLinks &m_links;
    CardOperations &m_operations;
    NetDiscovery *m_discovery = nullptr;

    QLabel *m_status = nullptr;
    bool m_linkOnly = true;
    QString m_cardName;
    QByteArray m_mac;
    QSize m_panelSize;
    bool m_readRequested = false;
    QString m_lastReadIp;
    int m_netSpeed = 0;
    AfterClose m_afterClose = AfterClose::None;
    InnerCodeList m_codes;
    bool m_showNetCard = true;
    // The write waiting for its 2000 ms: the baud rate to apply then.
    bool m_writeWaitSerial = false;
    // A serial or bus write of this window waits for the card's answer;
    // other confirmations (the link's own write-back) are not ours.
    bool m_writePending = false;
    // Configuration steps after the UDP write.
    int m_configStep = 0;
    bool m_configPortChanged = false;
    int m_configPort = 0;
};
