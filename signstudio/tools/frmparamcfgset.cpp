/*
 * A modal dialog that sets the program's link to the cards (network server, serial port or RS-485
 * bus) and reads, writes and readdresses one card's display parameters. Prepare must run before
 * each show: showEvent then fills the language lists, selects the interface from the stored link,
 * and, when a card is named, starts a read. Read results arrive in ShowReadBack from two sides,
 * UploadConversation signals for serial links and the NetDiscovery hook set by ListenTo for UDP
 * replies, and are shown only after a read was requested. Writes and address changes are finished
 * by three single-shot timers: one confirms or adjusts the baud rate, one reports failure, one
 * steps the server restart. Every close passes through done, which hands back the inner codes and
 * may start a follow-up read.
 */
#include "signstudio/tools/frmparamcfgset.h"

#include "common/udp/ipv4address.h"
#include "common/udp/macaddress.h"
#include "common/udp/udpinforeply.h"
#include "common/udp/udprequests.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/codec/udppackets.h"
#include "signstudio/comm/linkhost.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/comm/paramcfgrules.h"
#include "signstudio/comm/udpsender.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"
#include "signstudio/model/cardlist.h"
#include "signstudio/model/fixmodem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSerialPortInfo>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTreeWidget>
#include <QAbstractItemView>
#include <QVBoxLayout>

namespace {

QString Msg(const char *key)
{
    return LangText(TextKind::Messages, QLatin1String(key));
}

QComboBox *Combo(QWidget *parent, const char *name, bool editable = false)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    return c;
}

QLabel *Label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Auto-default is off so that pressing Enter in the dialog does not click whichever button last
// had focus.
QPushButton *Button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Leaves nothing selected (index -1), so the combo stays blank until a read or the user picks a
// value; ComboEmpty then treats it as unset.
void SetItems(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}

// A value outside the list shows as no selection; for example a card value of 5 in a four-item
// list gives index -1 and a blank combo.
void Select(QComboBox *combo, int position)
{
    combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : -1);
}

// Whitespace-only text counts as empty, which matters for the editable port combos where text is
// typed.
bool ComboEmpty(const QComboBox *combo)
{
    return combo->currentText().trimmed().isEmpty();
}

} // namespace

TfrmParamCfgSet::TfrmParamCfgSet(TCardList &cards, LinkHost &host, CardLinks &links, CardOperations &operations,
                                 NetDiscovery *discovery, QWidget *parent)
    : QDialog(parent), m_cards(cards), m_host(host), m_links(links), m_operations(operations), m_discovery(discovery)
{
    setObjectName(QStringLiteral("frmParamCfgSet"));
    setModal(true);
    // Uses the system locations of the serial ports found; when none are found it offers COM1 to
    // COM8, so the port combos are never empty.
    SerialPorts = [] {
        QStringList names;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            names << info.systemLocation();
        if (names.isEmpty())
            for (int i = 1; i <= 8; ++i)
                names << QStringLiteral("COM%1").arg(i);
        return names;
    };
    // Tries to bind the port on all addresses; only AddressInUseError reports the port as taken,
    // so any other bind failure reports it as free. The probe closes when it leaves scope.
    PortInUse = [](int port) {
        QTcpServer probe;
        const bool bound = probe.listen(QHostAddress::Any, quint16(port));
        return !bound && probe.serverError() == QAbstractSocket::AddressInUseError;
    };
    // Without discovery or its Ping hook the answer is false at once, which btSet takes as
    // "address free" and goes on.
    Ping = [this](const QString &address, std::function<void(bool)> done) {
        if (m_discovery && m_discovery->Ping)
            m_discovery->Ping(address, std::move(done));
        else
            done(false);
    };

    // tCheckSpan reports a write as failed, tWriteWait delays the write follow-up, and tConfigWait
    // steps the server restart after an address change; all three fire once per start.
    tCheckSpan.setObjectName(QStringLiteral("tCheckSpan"));
    tCheckSpan.setSingleShot(true);
    tCheckSpan.setInterval(CheckSpanMs);
    tWriteWait.setSingleShot(true);
    tWriteWait.setInterval(WriteWaitMs);
    tConfigWait.setSingleShot(true);
    tConfigWait.setInterval(ConfigWaitMs);
    connect(&tCheckSpan, &QTimer::timeout, this, &TfrmParamCfgSet::OnCheckSpan);
    connect(&tWriteWait, &QTimer::timeout, this, &TfrmParamCfgSet::OnWriteWait);
    connect(&tConfigWait, &QTimer::timeout, this, &TfrmParamCfgSet::OnConfigWait);

    BuildWidgets();
    tCheckSpan.stop();
}

void TfrmParamCfgSet::BuildWidgets()
{
    // The pattern also accepts empty text, so the buttons check for empty fields themselves.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto digitEdit = [&](QWidget *parent, const QString &name, bool readOnly = false) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setValidator(digits);
        e->setReadOnly(readOnly);
        return e;
    };

    auto *top = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    top->addLayout(columns);
    auto *left = new QVBoxLayout;
    columns->addLayout(left, 1);

    auto *gbComm = new QGroupBox(this);
    gbComm->setObjectName(QStringLiteral("gbComm"));
    auto *commRow = new QHBoxLayout(gbComm);
    commRow->addWidget(Label(gbComm, "lbComm"));
    cmdComm = Combo(gbComm, "cmdComm");
    commRow->addWidget(cmdComm, 1);
    btStartComm_ = Button(gbComm, "btStartComm");
    commRow->addWidget(btStartComm_);
    left->addWidget(gbComm);

    pcComm = new QTabWidget(this);
    pcComm->setObjectName(QStringLiteral("pcComm"));
    left->addWidget(pcComm);

    // Network tab.
    auto *tabNet = new QWidget(pcComm);
    auto *netLayout = new QVBoxLayout(tabNet);
    auto *gbServer = new QGroupBox(tabNet);
    gbServer->setObjectName(QStringLiteral("gbServerIPInfo"));
    auto *serverGrid = new QGridLayout(gbServer);
    serverGrid->addWidget(Label(gbServer, "lbServerPort"), 0, 0);
    edtPort = digitEdit(gbServer, QStringLiteral("edtPort"));
    serverGrid->addWidget(edtPort, 0, 1, 1, 2);
    serverGrid->addWidget(Label(gbServer, "lbServerIP"), 1, 0);
    // The server address is shown only; it comes from the stored ServerIP through ShowServerIp.
    for (int i = 0; i < 4; ++i) {
        edtSerIP[i] = digitEdit(gbServer, QStringLiteral("edtSerIP%1").arg(i + 1), true);
        serverGrid->addWidget(edtSerIP[i], 1, 1 + i);
    }
    btnShowNetwork_ = Button(gbServer, "btnShowNetwork");
    serverGrid->addWidget(btnShowNetwork_, 2, 1, 1, 2);
    cbShowNetCard = new QCheckBox(gbServer);
    cbShowNetCard->setObjectName(QStringLiteral("cbShowNetCard"));
    serverGrid->addWidget(cbShowNetCard, 2, 3, 1, 2);
    netLayout->addWidget(gbServer);
    auto *gbTemp = new QGroupBox(tabNet);
    gbTemp->setObjectName(QStringLiteral("gbTempIPInfo"));
    auto *tempGrid = new QGridLayout(gbTemp);
    tempGrid->addWidget(Label(gbTemp, "lbCardIP"), 0, 0);
    tempGrid->addWidget(Label(gbTemp, "lbSubnetMask"), 1, 0);
    // Of the card address only the fourth octet is editable (the first three are read-only) and
    // the mask is read-only, so only the host part can be changed here.
    for (int i = 0; i < 4; ++i) {
        edtIP[i] = digitEdit(gbTemp, QStringLiteral("edtIP%1").arg(i + 1), i < 3);
        tempGrid->addWidget(edtIP[i], 0, 1 + i);
        edtC[i] = digitEdit(gbTemp, QStringLiteral("edtC%1").arg(i + 1), true);
        tempGrid->addWidget(edtC[i], 1, 1 + i);
        // Each edit goes through CardIpField; when it clamps the value, the clamped text replaces
        // the typed text and a warning is shown.
        connect(edtIP[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            bool clamped = false;
            const QString fixed = ParamCfgRules::CardIpField(text, &clamped);
            if (clamped) {
                edtIP[i]->setText(fixed);
                SetStatus("warn_IP_effective_num");
            }
        });
    }
    btSet_ = Button(gbTemp, "btSet");
    tempGrid->addWidget(btSet_, 2, 4);
    netLayout->addWidget(gbTemp);
    netLayout->addStretch();
    // Tabs get their captions in FillLists. Their order (network 0, serial 1, RS-485 2) must match
    // the cmdComm items and the mapping in SelectedInterface and InterfaceChanged.
    pcComm->addTab(tabNet, QString());

    // Serial tab.
    auto *tabSerial = new QWidget(pcComm);
    auto *serialLayout = new QVBoxLayout(tabSerial);
    auto *gbGeneral = new QGroupBox(tabSerial);
    gbGeneral->setObjectName(QStringLiteral("gbGeneral"));
    auto *serialForm = new QFormLayout(gbGeneral);
    cbComm = Combo(gbGeneral, "cbComm", true);
    cbBaud = Combo(gbGeneral, "cbBaud");
    serialForm->addRow(Label(gbGeneral, "lbSerial"), cbComm);
    serialForm->addRow(Label(gbGeneral, "lbBaudRate"), cbBaud);
    serialLayout->addWidget(gbGeneral);
    serialLayout->addStretch();
    pcComm->addTab(tabSerial, QString());

    // RS-485 tab.
    auto *tab485 = new QWidget(pcComm);
    auto *layout485 = new QVBoxLayout(tab485);
    auto *gb485 = new QGroupBox(tab485);
    gb485->setObjectName(QStringLiteral("gb485General"));
    auto *form485 = new QFormLayout(gb485);
    cb485 = Combo(gb485, "cb485", true);
    cb485Baud = Combo(gb485, "cb485Baud");
    form485->addRow(Label(gb485, "lb485Serial"), cb485);
    form485->addRow(Label(gb485, "lb485BaudRate"), cb485Baud);
    layout485->addWidget(gb485);
    auto *gbCodes = new QGroupBox(tab485);
    gbCodes->setObjectName(QStringLiteral("gbInterCodeList"));
    auto *codesLayout = new QVBoxLayout(gbCodes);
    lvInnerCodeList = new QTreeWidget(gbCodes);
    lvInnerCodeList->setObjectName(QStringLiteral("lvInnerCodeList"));
    lvInnerCodeList->setColumnCount(2);
    lvInnerCodeList->setRootIsDecorated(false);
    codesLayout->addWidget(lvInnerCodeList);
    auto *fieldsRow = new QHBoxLayout;
    // An inner code is entered as eight fields of up to three digits each.
    for (int i = 0; i < 8; ++i) {
        edt0[i] = digitEdit(gbCodes, QStringLiteral("edt0%1").arg(i + 1));
        edt0[i]->setMaxLength(3);
        fieldsRow->addWidget(edt0[i]);
    }
    codesLayout->addLayout(fieldsRow);
    auto *codeButtons = new QHBoxLayout;
    btAdd_ = Button(gbCodes, "btAdd");
    btEdit_ = Button(gbCodes, "btEdit");
    btDel_ = Button(gbCodes, "btDel");
    codeButtons->addWidget(btAdd_);
    codeButtons->addWidget(btEdit_);
    codeButtons->addWidget(btDel_);
    codesLayout->addLayout(codeButtons);
    layout485->addWidget(gbCodes);
    pcComm->addTab(tab485, QString());

    // Send delay.
    auto *delayRow = new QHBoxLayout;
    delayRow->addWidget(Label(this, "lbNetDelay"));
    edtDelay = digitEdit(this, QStringLiteral("edtDelay"));
    delayRow->addWidget(edtDelay);
    btnRelayTimeSet_ = Button(this, "btnRelayTimeSet");
    delayRow->addWidget(btnRelayTimeSet_);
    delayRow->addStretch();
    // The text is replaced only when DelayField changes it, so valid input keeps its cursor
    // position.
    connect(edtDelay, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString fixed = ParamCfgRules::DelayField(text);
        if (fixed != text)
            edtDelay->setText(fixed);
    });

    // Parameter area.
    gBoxParam = new QGroupBox(this);
    gBoxParam->setObjectName(QStringLiteral("gBoxParam"));
    auto *paramGrid = new QGridLayout(gBoxParam);
    paramGrid->setVerticalSpacing(4);
    edtPLen = digitEdit(gBoxParam, QStringLiteral("edtPLen"));
    edtPHeight = digitEdit(gBoxParam, QStringLiteral("edtPHeight"));
    cbColor = Combo(gBoxParam, "cbColor");
    cmdScan = Combo(gBoxParam, "cmdScan");
    cmdDLamp = Combo(gBoxParam, "cmdDLamp");
    cmdNLamp = Combo(gBoxParam, "cmdNLamp");
    cmdSContent = Combo(gBoxParam, "cmdSContent");
    cmdOE = Combo(gBoxParam, "cmdOE");
    cmdDataBit = Combo(gBoxParam, "cmdDataBit");
    cmdTrans = Combo(gBoxParam, "cmdTrans");
    cmdCF = Combo(gBoxParam, "cmdCF");
    cmdRowOrder = Combo(gBoxParam, "cmdRowOrder");
    cmdEmptyDisplay = Combo(gBoxParam, "cmdEmptyDisplay");
    cmb485Addr = Combo(gBoxParam, "cmb485Addr");
    // Entries are placed two per grid row: entry i goes to row i/2, label in column (i%2)*2 and
    // widget beside it; for example entry 5 (cmdNLamp) lands in row 2, columns 2 and 3.
    const QList<QPair<const char *, QWidget *>> rows = {
        {"lbPixelsWidth", edtPLen},     {"lbPixelsHeight", edtPHeight},   {"lbPixelsColor", cbColor},
        {"lbScanMode", cmdScan},        {"lbDayBright", cmdDLamp},         {"lbNightBright", cmdNLamp},
        {"lbDisplay", cmdSContent},     {"lbOESignal", cmdOE},             {"lbDataBit", cmdDataBit},
        {"lbConversion", cmdTrans},     {"lbClockFrequency", cmdCF},       {"lbRowOrder", cmdRowOrder},
        {"lbEmptyDisplay", cmdEmptyDisplay}, {"lb485Addr", cmb485Addr}};
    for (int i = 0; i < rows.size(); ++i) {
        if (auto *combo = qobject_cast<QComboBox *>(rows.at(i).second)) {
            // Long texts stay readable in the open list.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(10);
        }
        QLabel *label = Label(gBoxParam, rows.at(i).first);
        label->setBuddy(rows.at(i).second);
        paramGrid->addWidget(label, i / 2, (i % 2) * 2);
        paramGrid->addWidget(rows.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    auto *paramButtons = new QHBoxLayout;
    btRead_ = Button(gBoxParam, "btRead");
    btWrite_ = Button(gBoxParam, "btWrite");
    paramButtons->addStretch();
    paramButtons->addWidget(btRead_);
    paramButtons->addWidget(btWrite_);
    // (size+1)/2 is the first free grid row for an odd or even count: 14 entries fill rows 0 to 6,
    // so the buttons take row 7 and the stretch row 8.
    paramGrid->addLayout(paramButtons, int(rows.size() + 1) / 2, 0, 1, 4);
    paramGrid->setRowStretch(int(rows.size() + 1) / 2 + 1, 1);
    auto *right = new QVBoxLayout;
    columns->addLayout(right, 1);
    right->addWidget(gBoxParam);
    right->addLayout(delayRow);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    btClose = Button(this, "btClose");
    closeRow->addWidget(btClose);
    right->addLayout(closeRow);

    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar);
    m_status->setObjectName(QStringLiteral("StatusPanel0"));
    statusBar->addWidget(m_status, 1);
    top->addWidget(statusBar);

    // Filling cmdComm elsewhere is done under a QSignalBlocker, so this handler runs only for user
    // choices and for the explicit calls in ShowSteps.
    connect(cmdComm, &QComboBox::currentIndexChanged, this, [this] { InterfaceChanged(); });
    connect(btStartComm_, &QPushButton::clicked, this, &TfrmParamCfgSet::btStartComm);
    connect(btRead_, &QPushButton::clicked, this, &TfrmParamCfgSet::btRead);
    connect(btWrite_, &QPushButton::clicked, this, &TfrmParamCfgSet::btWrite);
    connect(btSet_, &QPushButton::clicked, this, &TfrmParamCfgSet::btSet);
    connect(btnRelayTimeSet_, &QPushButton::clicked, this, &TfrmParamCfgSet::btnRelayTimeSet);
    connect(btnShowNetwork_, &QPushButton::clicked, this, &TfrmParamCfgSet::btnShowNetwork);
    connect(btAdd_, &QPushButton::clicked, this, &TfrmParamCfgSet::btAdd);
    connect(btEdit_, &QPushButton::clicked, this, &TfrmParamCfgSet::btEdit);
    connect(btDel_, &QPushButton::clicked, this, &TfrmParamCfgSet::btDel);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvInnerCodeList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        RowClicked(lvInnerCodeList->indexOfTopLevelItem(item));
    });
}

// Resets the state of one opening: the follow-up action and the net speed start cleared, so
// nothing from an earlier opening is repeated. The inner code list is a working copy that
// CloseSteps hands back.
void TfrmParamCfgSet::Prepare(const CardOperations::ParamWindowRequest &request, const QStringList &innerCodes)
{
    m_showNetCard = request.ShowNetCardChoice;
    cbShowNetCard->setChecked(m_showNetCard);
    m_linkOnly = request.NoCardSelected;
    m_netSpeed = 0;
    m_afterClose = AfterClose::None;
    m_cardName = request.CardName;
    m_mac = request.Mac;
    m_panelSize = request.ScreenSize;
    m_codes = InnerCodeList(innerCodes);
    FillInnerCodeView();
}

bool TfrmParamCfgSet::ShowNetCardChecked() const
{
    return cbShowNetCard->isChecked();
}

QString TfrmParamCfgSet::StatusText() const
{
    return m_status->text();
}

void TfrmParamCfgSet::SetStatus(const QString &key)
{
    SetStatusText(LangText(TextKind::Messages, key));
}

void TfrmParamCfgSet::SetStatusText(const QString &text)
{
    m_status->setText(text);
}

// Runs at every show, so the current language is applied each time. The language list groups are
// used by index: 1 tabs and interface names, 2 column captions, 3 and 4 bases for scan and
// brightness texts, and group 5 serves three combos.
void TfrmParamCfgSet::FillLists()
{
    const auto kind = TextKind::ParameterWindow;
    ApplyFormTexts(this, false, false, int(kind), QStringLiteral("comm_param_set"));
    const QStringList tabs = LangList(kind, 1);
    for (int i = 0; i < 3 && i < tabs.size(); ++i)
        pcComm->setTabText(i, tabs.at(i));
    {
        // Blocked so that clearing and refilling fire no InterfaceChanged; ShowSteps sets the
        // index and calls it once.
        const QSignalBlocker block(cmdComm);
        SetItems(cmdComm, tabs);
    }
    SetColumnCaptions(lvInnerCodeList, LangList(kind, 2));
    SetItems(cmdScan, ParamCfgRules::ScanTexts(LangItem(kind, 3, 0)));
    const QStringList lamps = ParamCfgRules::BrightnessTexts(LangItem(kind, 4, 0), LangItem(kind, 4, 1));
    SetItems(cmdDLamp, lamps);
    SetItems(cmdNLamp, lamps);
    SetItems(cmdOE, LangList(kind, 5));
    SetItems(cmdSContent, LangList(kind, 5));
    SetItems(cmdDataBit, LangList(kind, 5));
    SetItems(cmdCF, LangList(kind, 6));
    SetItems(cmdTrans, LangList(kind, 7));
    SetItems(cmdRowOrder, LangList(kind, 8));
    SetItems(cbColor, LangList(kind, 9));
    SetItems(cmdEmptyDisplay, LangList(kind, 10));
    SetItems(cmb485Addr, ParamCfgRules::Rs485AddressTexts());
    SetItems(cbBaud, ParamCfgRules::BaudTexts());
    SetItems(cb485Baud, ParamCfgRules::BaudTexts());
    WidenPopups();
}

// Each open list gets at least the width of its widest item plus 24 pixels, so long texts fit even
// when the closed combo is narrower.
void TfrmParamCfgSet::WidenPopups()
{
    for (QComboBox *c : {cbColor, cmdScan, cmdDLamp, cmdNLamp, cmdSContent, cmdOE, cmdDataBit, cmdTrans, cmdCF,
                         cmdRowOrder, cmdEmptyDisplay, cmb485Addr})
        c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 24);
}

void TfrmParamCfgSet::showEvent(QShowEvent *event)
{
    // The steps run before the base show handler, so the window appears already filled.
    ShowSteps();
    QDialog::showEvent(event);
}

void TfrmParamCfgSet::ShowSteps()
{
    FillLists();
    // Cleared so that replies arriving before this opening asks for a read are ignored by
    // ShowReadBack.
    m_readRequested = false;

    // The stored link selects the interface.
    const QStringList ports = SerialPorts ? SerialPorts() : QStringList();
    const QString param01 = m_host.CommParam01();
    // The stored baud text is turned into a list position and applied only to the combo of the
    // stored mode.
    const int baud = ParamCfgRules::BaudPosition(m_host.CommParam02());
    // Both port combos get the same list with nothing selected; the stored port is then set as
    // text, so a port not in the list still shows.
    for (QComboBox *combo : {cbComm, cb485}) {
        combo->clear();
        combo->addItems(ports);
        combo->setCurrentIndex(-1);
    }
    int position = 0;
    switch (m_host.CommMode()) {
    case LinkSerial:
        position = 1;
        cbComm->setCurrentText(param01);
        cbBaud->setCurrentIndex(baud);
        break;
    case LinkRs485:
        position = 2;
        cb485->setCurrentText(param01);
        cb485Baud->setCurrentIndex(baud);
        break;
    case LinkNetwork:
        break;
    }
    {
        const QSignalBlocker block(cmdComm);
        cmdComm->setCurrentIndex(position);
    }
    InterfaceChanged();

    // Without a selected card the dialog only chooses the link (Start enabled); with one it
    // configures the card (Set enabled).
    btStartComm_->setEnabled(m_linkOnly);
    btSet_->setEnabled(!m_linkOnly);
    tCheckSpan.stop();

    // Card mode needs a card name and not link-only; it locks the interface choice and enables the
    // parameter area, which is otherwise greyed by filling it with a fixed grey.
    const bool cardMode = !m_linkOnly && !m_cardName.isEmpty();
    cmdComm->setEnabled(!cardMode);
    gBoxParam->setEnabled(cardMode);
    QPalette palette = gBoxParam->parentWidget()->palette();
    if (!cardMode)
        palette.setColor(QPalette::Window, QColor(209, 209, 209));
    gBoxParam->setAutoFillBackground(!cardMode);
    gBoxParam->setPalette(palette);

    SetStatusText(QString());
    ClearParameterArea();
    edtDelay->setText(QString::number(m_host.NetDelayTime()));
    // The read fills the parameter area when the card's reply arrives.
    if (cardMode)
        btRead();
}

// Port fields and baud combos are left as they are; only card-read values are cleared.
void TfrmParamCfgSet::ClearParameterArea()
{
    for (int i = 0; i < 4; ++i) {
        edtIP[i]->clear();
        edtC[i]->clear();
    }
    edtPLen->clear();
    edtPHeight->clear();
    for (QComboBox *c : {cbColor, cmdScan, cmdDLamp, cmdNLamp, cmdSContent, cmdOE, cmdDataBit, cmdTrans, cmdCF,
                         cmdRowOrder, cmdEmptyDisplay, cmb485Addr})
        c->setCurrentIndex(-1);
}

// No selection (index -1) counts as network.
LinkKind TfrmParamCfgSet::SelectedInterface() const
{
    switch (cmdComm->currentIndex()) {
    case 1: return LinkSerial;
    case 2: return LinkRs485;
    default: return LinkNetwork;
    }
}

// Missing parts are left blank; for example a stored "192.168.1" fills three fields and leaves the
// fourth empty.
void TfrmParamCfgSet::ShowServerIp()
{
    const QStringList parts = m_host.ServerIP().split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        edtSerIP[i]->setText(i < parts.size() ? parts.at(i).trimmed() : QString());
}

// All tabs are hidden first, so with no interface chosen none show; otherwise only the chosen tab
// shows and the window takes that tab's fixed height. The network tab shows the port the links are
// serving on.
void TfrmParamCfgSet::InterfaceChanged()
{
    for (int i = 0; i < 3; ++i)
        pcComm->setTabVisible(i, false);
    const int position = cmdComm->currentIndex();
    if (position < 0 || cmdComm->currentText().trimmed().isEmpty())
        return;
    pcComm->setTabVisible(position, true);
    pcComm->setCurrentIndex(position);
    if (position == 0) {
        edtPort->setText(QString::number(m_links.ServerPort()));
        resize(width(), NetworkHeight);
        ShowServerIp();
    } else {
        resize(width(), position == 1 ? SerialHeight : Rs485Height);
    }
}

// Network needs a port; serial and RS-485 need a port and a baud rate, and RS-485 also at least
// one inner code. On success both links are closed, the chosen one is opened, its settings are
// stored and the dialog is accepted.
void TfrmParamCfgSet::btStartComm()
{
    if (cmdComm->currentText().trimmed().isEmpty()) {
        SetStatus("warn_comm_interface_select");
        return;
    }
    // Everything is checked before the link in use is closed: a refused
    // choice leaves the program's link as it was.
    const LinkKind kind = SelectedInterface();
    if (kind == LinkNetwork) {
        if (edtPort->text().trimmed().isEmpty()) {
            SetStatus("warn_comm_work_port");
            return;
        }
        const int port = ParamCfgRules::ServerPortOf(edtPort->text());
        m_links.CloseServer();
        m_links.CloseSerial();
        m_links.OpenServer(port);
        m_host.SetCommSettings(LinkNetwork, QString(), QString::number(port));
        accept();
        return;
    }
    QComboBox *port = kind == LinkSerial ? cbComm : cb485;
    QComboBox *baud = kind == LinkSerial ? cbBaud : cb485Baud;
    if (ComboEmpty(port) || ComboEmpty(baud)) {
        SetStatus("warn_comm_serial_empty");
        return;
    }
    if (kind == LinkRs485 && m_codes.IsEmpty()) {
        SetStatus("warn_codes_empty");
        edt0[0]->setFocus();
        return;
    }
    const QString portName = port->currentText().trimmed();
    bool ok = false;
    int rate = baud->currentText().toInt(&ok);
    // Baud text that is not a number falls back to the links' default rate.
    if (!ok)
        rate = CardLinks::DefaultBaudRate;
    m_links.CloseServer();
    m_links.CloseSerial();
    m_host.SetCommSettings(kind, portName, QString::number(rate));
    m_links.OpenSerial(kind == LinkRs485 ? CardLinks::SerialMode::Rs485 : CardLinks::SerialMode::Rs232, portName, rate);
    accept();
}

TFIXModem *TfrmParamCfgSet::SelectedCard() const
{
    // Null when no card name was given or no card of that name is in the list.
    return m_cardName.isEmpty() ? nullptr : m_cards.FindByName(m_cardName);
}

// Network reads broadcast an info request addressed by the card's MAC, and nothing is sent when
// the MAC does not decode or UDP or discovery is missing; the reply comes back through
// TakeInfoReply. Serial reads go through the card operations, with the card name recorded on the
// links first.
void TfrmParamCfgSet::btRead()
{
    m_readRequested = true;
    const LinkKind kind = SelectedInterface();
    if (kind == LinkNetwork) {
        const CodecResult<MacAddress> mac = MacAddress::FromBytes(m_mac);
        UdpSender *udp = m_links.Udp();
        if (mac && udp && m_discovery)
            udp->SendDatagram(UdpInfoRequestByMac(mac.Value), m_discovery->BroadcastAddress, m_discovery->CardPort);
        return;
    }
    m_links.CurrentCardName = m_cardName;
    m_operations.SendReadParams(SelectedCard(), kind == LinkRs485);
}

// Does nothing unless a read was requested since the last show. Combo positions come straight from
// the block, out-of-range ones showing blank; a data polarity other than 1 shows as 0. The card's
// baud position always goes to the serial combo.
void TfrmParamCfgSet::ShowReadBack(Source source, const ParamBlock &p, int serverPort, const QString &cardIp,
                                   const QString &mask)
{
    if (!m_readRequested)
        return;
    Select(cmdScan, p.ScanMode);
    Select(cmdOE, p.OeSignal);
    Select(cmdDLamp, p.DayBrightness);
    Select(cmdNLamp, p.NightBrightness);
    Select(cbColor, p.Colour);
    Select(cbBaud, p.BaudRate);
    Select(cmdTrans, p.Conversion);
    Select(cmdCF, p.ClockFrequency);
    Select(cmdSContent, p.DisplayContent);
    Select(cmdEmptyDisplay, p.EmptyDisplay);
    Select(cmdDataBit, p.DataPolarity == 1 ? 1 : 0);
    edtPLen->setText(QString::number(p.Width));
    edtPHeight->setText(QString::number(p.Height));
    Select(cmb485Addr, p.Rs485Address);
    Select(cmdRowOrder, p.RowOrder);
    // Kept so that CollectParams writes the net speed back unchanged.
    m_netSpeed = p.NetSpeed;
    if (m_host.CommMode() == LinkSerial)
        cbComm->setCurrentText(m_host.CommParam01());
    if (source == Source::Network) {
        edtPort->setText(QString::number(serverPort));
        const QStringList ip = cardIp.split(QLatin1Char('.'));
        const QStringList m = mask.split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i) {
            edtIP[i]->setText(i < ip.size() ? ip.at(i) : QString());
            edtC[i]->setText(i < m.size() ? m.at(i) : QString());
        }
    }
    // m_lastReadIp is built from the IP fields, which only network replies fill; after a serial
    // read from a fresh show the four empty fields join to "...".
    QStringList octets;
    for (int i = 0; i < 4; ++i)
        octets << edtIP[i]->text();
    m_lastReadIp = octets.join(QLatin1Char('.'));
    SetStatus("tip_params_read");
}

// Serial results come as UploadConversation signals; network results come through the hook
// installed on discovery. A hidden window ignores both.
void TfrmParamCfgSet::ListenTo(UploadConversation &conversation)
{
    connect(&conversation, &UploadConversation::ParamsRead, this, [this](const QString &, const QByteArray &block) {
        if (!isVisible())
            return;
        const CodecResult<ParamBlock> params = ParamBlock::Decode(block);
        if (params)
            ShowReadBack(Source::Serial, params.Value);
    });
    connect(&conversation, &UploadConversation::ParamsWritten, this, [this] {
        if (isVisible())
            WriteConfirmed();
    });
    if (m_discovery)
        m_discovery->ParamWindowReadBack = [this](const QByteArray &datagram) { return TakeInfoReply(datagram); };
}

// Returns false only while hidden; when visible it returns true even if the reply carries no
// parameter block or the block does not decode. A missing server port is shown as 0.
bool TfrmParamCfgSet::TakeInfoReply(const QByteArray &datagram)
{
    if (!isVisible())
        return false;
    const UdpInfoReply info = DecodeUdpInfoReply(datagram, false);
    if (!info.Params)
        return true;
    const CodecResult<ParamBlock> params = ParamBlock::Decode(*info.Params);
    if (params)
        ShowReadBack(Source::Network, params.Value, info.ServerPort.value_or(0),
                     info.Ip ? info.Ip->Text() : QString(), info.Mask ? info.Mask->Text() : QString());
    return true;
}

// Unselected combos give -1 for most fields, while the RS-485 address, baud and empty display are
// clamped to 0. Width or height that is not a number takes the default. The baud comes from the
// combo of the stored mode, and the interface is always serial here; btWrite changes it for
// network writes.
ParamBlock TfrmParamCfgSet::CollectParams() const
{
    ParamBlock p;
    p.ScanMode = cmdScan->currentIndex();
    p.OeSignal = cmdOE->currentIndex();
    bool ok = false;
    const int width = edtPLen->text().toInt(&ok);
    p.Width = quint16(ok ? width : ParamCfgRules::DefaultWidth);
    const int height = edtPHeight->text().toInt(&ok);
    p.Height = quint16(ok ? height : ParamCfgRules::DefaultHeight);
    p.Colour = cbColor->currentIndex();
    p.DayBrightness = cmdDLamp->currentIndex();
    p.NightBrightness = cmdNLamp->currentIndex();
    p.DataPolarity = cmdDataBit->currentIndex();
    p.Rs485Address = qMax(0, cmb485Addr->currentIndex());
    p.Interface = ParamBlock::InterfaceSerial;
    p.BaudRate = qMax(0, (m_host.CommMode() == LinkRs485 ? cb485Baud : cbBaud)->currentIndex());
    p.NetSpeed = m_netSpeed;
    p.Conversion = cmdTrans->currentIndex();
    p.ClockFrequency = cmdCF->currentIndex();
    p.DisplayContent = cmdSContent->currentIndex();
    p.EmptyDisplay = qMax(0, cmdEmptyDisplay->currentIndex());
    p.RowOrder = cmdRowOrder->currentIndex();
    return p;
}

// Size and all combos but the RS-485 address and empty display must be filled, and width and
// height must be 1 to 65535 because the block holds them as 16-bit values.
void TfrmParamCfgSet::btWrite()
{
    if (edtPLen->text().trimmed().isEmpty() || edtPHeight->text().trimmed().isEmpty()) {
        SetStatus("warn_params_empty");
        return;
    }
    for (QComboBox *c : {cbColor, cmdScan, cmdDLamp, cmdNLamp, cmdSContent, cmdOE, cmdCF, cmdRowOrder, cmdTrans,
                         cmdDataBit}) {
        if (ComboEmpty(c)) {
            SetStatus("warn_params_empty");
            return;
        }
    }
    const int width = edtPLen->text().toInt();
    const int height = edtPHeight->text().toInt();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        SetStatus("warn_params_empty");
        return;
    }
    SetStatus("tip_params_writing");
    ParamBlock params = CollectParams();
    TFIXModem *card = SelectedCard();
    const LinkKind kind = SelectedInterface();
    // A network write is broadcast by MAC and has no reply check: tWriteWait takes it as
    // confirmed, and a new search follows the close.
    if (kind == LinkNetwork) {
        // A networked card stays a network client.
        params.Interface = ParamBlock::InterfaceNetworkClient;
        const CodecResult<MacAddress> mac = MacAddress::FromBytes(m_mac);
        UdpSender *udp = m_links.Udp();
        if (mac && udp && m_discovery)
            udp->SendDatagram(UdpParamWrite(mac.Value, params), m_discovery->BroadcastAddress, m_discovery->CardPort);
        m_afterClose = AfterClose::SearchAgain;
        m_writeWaitSerial = false;
    } else {
        // RS-485 writes are enveloped for the bus; plain serial writes are read back after the
        // close.
        const bool enveloped = m_host.CommMode() == LinkRs485;
        if (!enveloped)
            m_afterClose = AfterClose::ReadAgain;
        if (card)
            card->ColourCode = ParamCfgRules::ColourCode(params.Colour);
        m_links.CurrentCardName = m_cardName;
        const bool sent = m_operations.SendWriteParams(card, params, enveloped);
        // m_writePending lets the card's ParamsWritten answer confirm the write through
        // WriteConfirmed; an unsent write leaves the flag off so tWriteWait is not started.
        m_writeWaitSerial = true;
        m_writePending = true;
        // The card's answer may come during the wait below: the failure
        // timer runs from the write itself.
        tCheckSpan.start(CheckSpanMs);
        if (!sent)
            m_writeWaitSerial = false;
    }
    // m_panelSize is taken as the card size plus 16 on each axis: writing 256×128 against 272×144
    // changes nothing, while 320×128 resizes the card's screen and stores 336×144.
    if (card && (width + 16 != m_panelSize.width() || height + 16 != m_panelSize.height())) {
        card->ScreenWidth = width;
        card->ScreenHeight = height;
        m_host.ResizeCardScreen(card);
        m_panelSize = QSize(width + 16, height + 16);
    }
    if (kind == LinkNetwork || m_writeWaitSerial)
        tWriteWait.start(WriteWaitMs);
}

// For a network write, confirms it. For a sent serial write, the chosen baud text is compared with
// the stored one; when they differ (for example "19200" against "9600") the new rate is stored and
// the serial link reopened at it in the same mode. An empty choice changes nothing.
void TfrmParamCfgSet::OnWriteWait()
{
    tWriteWait.stop();
    if (!m_writeWaitSerial) {
        m_writePending = true; // the network write is taken as confirmed now
        WriteConfirmed();
        return;
    }
    m_writeWaitSerial = false;
    const bool bus = m_host.CommMode() == LinkRs485;
    const QString chosen = (bus ? cb485Baud : cbBaud)->currentText();
    if (!chosen.isEmpty() && chosen != m_host.CommParam02()) {
        const QString port = m_host.CommParam01();
        m_host.SetCommSettings(m_host.CommMode(), port, chosen);
        // The bus stays a bus at its new rate.
        m_links.OpenSerial(bus ? CardLinks::SerialMode::Rs485 : CardLinks::SerialMode::Rs232, port, chosen.toInt());
    }
}

// Reached when no confirmation came in time; clearing m_writePending makes a late confirmation do
// nothing.
void TfrmParamCfgSet::OnCheckSpan()
{
    tCheckSpan.stop();
    m_writePending = false;
    SetStatus("tip_params_write_failed");
}

// Acts once per write: the first confirmation clears the flag and stops the failure timer, later
// ones return at once.
void TfrmParamCfgSet::WriteConfirmed()
{
    if (!m_writePending)
        return;
    m_writePending = false;
    tCheckSpan.stop();
    SetStatus("tip_params_written");
}

// Needs all four address and mask fields and an allowed port. The port is probed only when it
// differs from the one being served, since the program's own server holds that one. The host part
// is checked against the server and mask's last octets.
void TfrmParamCfgSet::btSet()
{
    for (int i = 0; i < 4; ++i) {
        if (edtIP[i]->text().trimmed().isEmpty() || edtC[i]->text().trimmed().isEmpty()) {
            SetStatus("warn_IP_empty");
            return;
        }
    }
    const int port = ParamCfgRules::ServerPortOf(edtPort->text());
    if (!ParamCfgRules::ServerPortAllowed(port)) {
        SetStatus("warn_server_port_effective_num");
        return;
    }
    const bool portChanged = port != m_links.ServerPort();
    if (portChanged && PortInUse && PortInUse(port)) {
        // The warning joins two message texts around the port in brackets, for example
        // "...[8901]...".
        SetStatusText(LangText(TextKind::Messages, QStringLiteral("comm_param_port")) + QLatin1Char('[')
                      + QString::number(port) + QLatin1Char(']') + Msg("action_occupied"));
        return;
    }
    const QList<int> server = ParamCfgRules::Octets(m_host.ServerIP().split(QLatin1Char('.')), {0, 0, 0, 0});
    QStringList maskTexts, ipTexts;
    for (int i = 0; i < 4; ++i) {
        maskTexts << edtC[i]->text();
        ipTexts << edtIP[i]->text().trimmed();
    }
    const QList<int> mask = ParamCfgRules::Octets(maskTexts, ParamCfgRules::MaskDefaults());
    if (!ParamCfgRules::HostAllowed(server.at(3), mask.at(3), edtIP[3]->text())) {
        SetStatus("warn_IP_combined");
        return;
    }
    const QString newIp = ipTexts.join(QLatin1Char('.'));
    m_configPort = port;
    m_configPortChanged = portChanged;
    // Runs after the new address is found free. When neither port nor address changed it reports
    // completion at once; otherwise it broadcasts the new address, mask, server and port by MAC,
    // records the address with discovery and starts the two-step server restart.
    auto proceed = [this, newIp, ipTexts, mask, server] {
        const QList<int> ip = ParamCfgRules::Octets(ipTexts, ParamCfgRules::CardIpDefaults());
        SetStatus("tip_IP_config");
        const bool ipChanged = newIp != m_lastReadIp;
        if (!m_configPortChanged && !ipChanged) {
            SetStatus("tip_config_complete");
            return;
        }
        const Ipv4Address cardIp = Ipv4Address::FromOctets(quint8(ip[0]), quint8(ip[1]), quint8(ip[2]), quint8(ip[3]));
        const Ipv4Address maskIp =
            Ipv4Address::FromOctets(quint8(mask[0]), quint8(mask[1]), quint8(mask[2]), quint8(mask[3]));
        const Ipv4Address serverIp =
            Ipv4Address::FromOctets(quint8(server[0]), quint8(server[1]), quint8(server[2]), quint8(server[3]));
        const CodecResult<MacAddress> mac = MacAddress::FromBytes(m_mac);
        UdpSender *udp = m_links.Udp();
        if (mac && udp && m_discovery) {
            udp->SendDatagram(UdpSetServer(mac.Value, cardIp, maskIp, serverIp, quint16(m_configPort)),
                              m_discovery->BroadcastAddress, m_discovery->CardPort);
            m_discovery->SetFoundIp(mac.Value, cardIp);
        }
        m_lastReadIp = cardIp.Text();
        m_configStep = 1;
        tConfigWait.start(ConfigWaitMs);
    };
    // A changed address is pinged first: an answer means another device holds it. QPointer drops
    // the answer if the dialog was destroyed meanwhile.
    if (newIp != m_lastReadIp && Ping) {
        QPointer<TfrmParamCfgSet> self(this);
        Ping(newIp, [self, proceed](bool answered) {
            if (!self)
                return;
            if (answered)
                self->SetStatus("warn_IP_occupied");
            else
                proceed();
        });
        return;
    }
    proceed();
}

// Two steps ConfigWaitMs apart: step 1 closes the server when the port changed, step 2 reopens it
// on the new port and stores it. With the port unchanged both steps only wait. Either way a new
// search follows the close.
void TfrmParamCfgSet::OnConfigWait()
{
    tConfigWait.stop();
    if (m_configStep == 1) {
        m_configStep = 2;
        if (m_configPortChanged)
            m_links.CloseServer();
        tConfigWait.start(ConfigWaitMs);
        return;
    }
    if (m_configStep == 2) {
        m_configStep = 0;
        if (m_configPortChanged) {
            m_links.OpenServer(m_configPort);
            m_host.StoreServerPort(m_configPort);
        }
        m_afterClose = AfterClose::SearchAgain;
        SetStatus("tip_config_complete");
    }
}

// The delay goes to the hook, the user is told, and the dialog closes.
void TfrmParamCfgSet::btnRelayTimeSet()
{
    const int delay = ParamCfgRules::DelayOf(edtDelay->text());
    if (SendDelaySet)
        SendDelaySet(delay);
    if (Message)
        Message(Msg("tip_send_delay_set"));
    accept();
}

// The server address fields are reread afterwards, so a change made through the hook shows at
// once.
void TfrmParamCfgSet::btnShowNetwork()
{
    if (ChooseNetworkCard)
        ChooseNetworkCard();
    ShowServerIp();
}

void TfrmParamCfgSet::FillInnerCodeView()
{
    lvInnerCodeList->clear();
    // Rows are numbered from 1 and follow the list order.
    for (int i = 0; i < m_codes.Count(); ++i)
        new QTreeWidgetItem(lvInnerCodeList, {QString::number(i + 1), m_codes.Codes().at(i)});
}

QStringList TfrmParamCfgSet::CodeFields() const
{
    QStringList fields;
    for (QLineEdit *e : edt0)
        fields << e->text();
    return fields;
}

void TfrmParamCfgSet::ClearCodeFields()
{
    for (QLineEdit *e : edt0)
        e->clear();
}

void TfrmParamCfgSet::btAdd()
{
    // Add checks the eight fields; on refusal they stay filled for correction.
    if (!m_codes.Add(CodeFields())) {
        SetStatus("warn_codes_input");
        return;
    }
    FillInnerCodeView();
    ClearCodeFields();
    SetStatus("tip_codes_add");
}

void TfrmParamCfgSet::btEdit()
{
    const int row = lvInnerCodeList->indexOfTopLevelItem(lvInnerCodeList->currentItem());
    if (row < 0)
        return;
    if (!m_codes.Edit(row, CodeFields())) {
        SetStatus("warn_codes_input");
        return;
    }
    FillInnerCodeView();
    // Refilling drops the current item, so the edited row is selected again.
    lvInnerCodeList->setCurrentItem(lvInnerCodeList->topLevelItem(row));
    SetStatus("tip_codes_edit");
}

void TfrmParamCfgSet::btDel()
{
    const int row = lvInnerCodeList->indexOfTopLevelItem(lvInnerCodeList->currentItem());
    // With no row selected the index is -1; Remove refusing it leaves the view and fields
    // unchanged.
    if (!m_codes.Remove(row))
        return;
    FillInnerCodeView();
    ClearCodeFields();
    SetStatus("tip_codes_del");
}

void TfrmParamCfgSet::RowClicked(int row)
{
    // Loads the clicked code into the eight fields for editing; FieldsOf must return at least
    // eight fields.
    if (row < 0 || row >= m_codes.Count())
        return;
    lvInnerCodeList->setCurrentItem(lvInnerCodeList->topLevelItem(row));
    const QStringList fields = InnerCodeList::FieldsOf(m_codes.Codes().at(row));
    for (int i = 0; i < 8; ++i)
        edt0[i]->setText(fields.at(i));
}

void TfrmParamCfgSet::CloseSteps()
{
    tCheckSpan.stop();
    // The working codes are handed back at every close, whether changed or not.
    if (InnerCodesClosed)
        InnerCodesClosed(m_codes.Codes());
    // Only plain serial writes set ReadAgain, so the read is sent without the RS-485 envelope.
    if (m_afterClose == AfterClose::ReadAgain) {
        m_links.CurrentCardName = m_cardName;
        m_operations.SendReadParams(SelectedCard(), false);
    }
}

void TfrmParamCfgSet::done(int result)
{
    // accept and reject both end in done, so every way of closing runs the close steps before the
    // base handler.
    CloseSteps();
    QDialog::done(result);
}
