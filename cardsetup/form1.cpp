/*
 * Builds the main window around a SetupEngine bound to a UdpSocketEndpoint: the settings widgets,
 * the device list, the menus and the search dialog. Widgets and the engine's SettingsForm are kept
 * in step in two directions. ReadForm copies the widgets into the form on FormAboutToBeRead.
 * ShowForm writes the form back on FormChanged, and ApplyEnabled then sets each control's enabled
 * state from EnableRules. m_filling is raised while code changes widgets so that their change
 * handlers do not read half-filled values back. Settings load and the socket binds on the first
 * show; the settings are saved once, on close or destruction, and SetLanguage resets every text.
 */
#include "cardsetup/form1.h"

#include "cardsetup/devicerows.h"
#include "cardsetup/form2.h"
#include "cardsetup/form3.h"
#include "cardsetup/lang/cardsetuplang.h"

#include "common/net/adapterinfo.h"
#include "common/udp/udpitem.h"
#include "common/widgets/frmmulnetcardchoice.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace cardsetup;
using F = SettingsForm;

namespace {

// The first three headers are placed directly in BuildWidgets; the other six are made inside their
// blocks and found again by these names, so the names must stay unique, and index i also picks the
// header text LangItem(0, i).
const char *const HeaderNames[9] = {"pnSizeSet", "pnCommInterface", "pnIPInfo", "pnInternalCode", "pnSoftwearVersion",
                                    "pnMacAddr", "pnServerCfg", "pnDnsServer", "pnServerPort"};

// A block of labelled rows: labels on the left, controls stretching right.
QWidget *LabelledRows(const char *name, QGridLayout **grid)
{
    auto *box = new QWidget;
    box->setObjectName(QString::fromLatin1(name));
    auto *g = new QGridLayout(box);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(1);
    // Column 1 takes all the extra width, so the controls stretch while the labels keep their
    // size.
    g->setColumnStretch(1, 1);
    *grid = g;
    return box;
}

QLabel *Header(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("QLabel { background-color: #D4D0C8; font-weight: bold; padding: 0px 2px; }"));
    return l;
}

// Entries of kind 12 by position.
QStringList Items(std::initializer_list<int> positions)
{
    QStringList out;
    // For example, positions {6, 7} give the two entries 6 and 7 of kind 12, in that order.
    for (int p : positions)
        out << LangItem(12, p);
    return out;
}

// The i-th label text of kinds 3, 4, 5 among the rows whose index is at most 11.
QString RowLabel(int kind, int i)
{
    // Rows with an index above 11 are skipped without counting; for indexes 0, 1, 12, 2, asking
    // for i = 2 returns the row with index 2.
    int n = 0;
    for (const rLgMap &row : LangRows(kind)) {
        if (row.index > 11)
            continue;
        if (n++ == i)
            return row.text;
    }
    return QString();
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , m_engine(&m_endpoint)
{
    setObjectName(QStringLiteral("Form1"));
    // Every message box goes through m_message; here it is an information box titled like the
    // window.
    m_message = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    BuildWidgets();
    BuildMenus();
    // FillCombos never refills cmd485Addr or cmdBaud, so their items (addresses 1 to 99, five baud
    // rates) are added once here and survive changes of language.
    for (int i = 1; i <= 99; ++i)
        m_combos[F::cmd485Addr]->addItem(QString::number(i));
    m_combos[F::cmdBaud]->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                                    QStringLiteral("57600"), QStringLiteral("115200")});
    // No entry is chosen until a card's settings fill the form.
    m_combos[F::cmd485Addr]->setCurrentIndex(-1);
    m_combos[F::cmdBaud]->setCurrentIndex(-1);
    resize(960, DesignHeight);
    OnBusy(false); // Submit and Refresh wait for a card

    // These connections call the slots directly, so ReadForm finishes copying the widgets before
    // the engine goes on to read or change the form.
    connect(&m_engine, &SetupEngine::FormAboutToBeRead, this, &TForm1::ReadForm);
    connect(&m_engine, &SetupEngine::FormChanged, this, &TForm1::ShowForm);
    connect(&m_engine, &SetupEngine::DevicesChanged, this, &TForm1::ShowDevices);
    connect(&m_engine, &SetupEngine::BusyChanged, this, &TForm1::OnBusy);
    // SelectionChanged recomputes the buttons, because Submit and Refresh also depend on
    // HasSelection.
    connect(&m_engine, &SetupEngine::SelectionChanged, this, [this] { OnBusy(m_engine.Busy()); });
    connect(&m_engine, &SetupEngine::WriteRefused, this, &TForm1::RefuseWrite);
    connect(&m_engine, &SetupEngine::SearchRowAdded, this, [this](const DeviceRow &row) {
        if (m_form3)
            m_form3->AddRow(row);
    });
    // Rejecting the search dialog emits finished, which runs OnSearchFinished and so FinishSearch,
    // before the message is shown.
    connect(&m_engine, &SetupEngine::SendFailed, this, [this] {
        if (m_form3)
            m_form3->reject();
        Message(LangText(11, QStringLiteral("item_search_device_failed")));
    });
    connect(&m_engine, &SetupEngine::Verified, this, [this](bool ok) {
        Message(LangText(11, ok ? QStringLiteral("item_update_success") : QStringLiteral("item_update_failed")));
    });
}

TForm1::~TForm1()
{
    // SaveSettings is guarded by m_saved, so a close followed by destruction writes the file only
    // once.
    SaveSettings();
}

// ---------------------------------------------------------------- building

QLineEdit *TForm1::NewEdit(F::Edit e, QWidget *parent)
{
    // Each edit is stored in m_edits by its enum value; ReadForm and ShowForm dereference all
    // EditCount entries, so the build methods must create every edit.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(F::Name(e));
    if (F::DigitsOnly(e)) {
        // Digits only; typing cannot add anything else.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        // Length, height and port take up to five digits, such as 65535; the other digit fields,
        // such as one octet of an address, take up to three.
        edit->setMaxLength(e == F::edtPLen || e == F::edtPHeight || e == F::edtDPort ? 5 : 3);
    }
    if (e == F::edtDomain)
        edit->setMaxLength(64);
    m_edits[e] = edit;
    return edit;
}

QWidget *TForm1::AddressRow(F::Edit first, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            h->addWidget(new QLabel(QStringLiteral("."), row));
        // The four octets must be consecutive enum values: for first = edtIP1 these are edtIP1 to
        // edtIP1 + 3.
        QLineEdit *e = NewEdit(F::Edit(first + i), row);
        e->setFixedWidth(44);
        e->setAlignment(Qt::AlignCenter);
        h->addWidget(e);
    }
    h->addStretch();
    return row;
}

QWidget *TForm1::BuildSizeGroup()
{
    QGridLayout *g = nullptr;
    QWidget *box = LabelledRows("lvSizeSet", &g);
    // The -1 entries stand for rows 0 and 1, which hold edits; rows 2 to 11 take the combo at the
    // same index.
    const int combos[12] = {-1, -1, F::cmdPClor, F::cmdScan, F::cmdDLamp, F::cmdNLamp, F::cmdOE, F::cmdDataBit,
                            F::cmdSContent, F::cmdCF, F::cmdRowOrder, F::cmdEmptyDisplay};
    for (int r = 0; r < 12; ++r) {
        auto *label = new QLabel(box);
        m_sizeLabels << label;
        g->addWidget(label, r, 0);
        QWidget *control = nullptr;
        if (r < 2) {
            control = NewEdit(r == 0 ? F::edtPLen : F::edtPHeight, box);
        } else {
            auto *c = new QComboBox(box);
            c->setObjectName(F::Name(F::Combo(combos[r])));
            m_combos[combos[r]] = c;
            control = c;
        }
        // The buddy lets the label's mnemonic move focus to its control.
        label->setBuddy(control);
        g->addWidget(control, r, 1);
    }
    return box;
}

QWidget *TForm1::BuildCommGroup()
{
    QGridLayout *g = nullptr;
    QWidget *box = LabelledRows("lvCommInterface", &g);
    const F::Combo combos[5] = {F::cmdComm, F::cmdBaud, F::cmdRate, F::cmdTrans, F::cmd485Addr};
    for (int r = 0; r < 5; ++r) {
        auto *label = new QLabel(box);
        m_commLabels << label;
        auto *c = new QComboBox(box);
        c->setObjectName(F::Name(combos[r]));
        m_combos[combos[r]] = c;
        label->setBuddy(c);
        g->addWidget(label, r, 0);
        g->addWidget(c, r, 1);
    }
    return box;
}

QWidget *TForm1::BuildIpGroup()
{
    QGridLayout *g = nullptr;
    QWidget *box = LabelledRows("lvIPInfo", &g);
    const F::Edit firsts[3] = {F::edtIP1, F::edtC1, F::edtGate1};
    for (int r = 0; r < 3; ++r) {
        auto *label = new QLabel(box);
        m_ipLabels << label;
        g->addWidget(label, r, 0);
        QWidget *row = AddressRow(firsts[r], box);
        // The label's buddy is the first octet of its address.
        label->setBuddy(m_edits[firsts[r]]);
        g->addWidget(row, r, 1);
    }
    return box;
}

QWidget *TForm1::BuildCfgBlock()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("pnCfg"));
    auto *v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);

    // A row of a choice (check box or radio button) and its fields.
    const auto choiceRow = [](QAbstractButton *choice, const char *name, QWidget *fields, QWidget *parent) {
        auto *row = new QWidget(parent);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(4, 0, 4, 0);
        choice->setParent(row);
        choice->setObjectName(QString::fromLatin1(name));
        choice->setMinimumWidth(150);
        h->addWidget(choice);
        fields->setParent(row);
        h->addWidget(fields, 1);
        return row;
    };
    // The DNS header and row are kept in members so FirstShow can hide them when the DHCP feature
    // is off.
    m_pnDnsServer = Header(HeaderNames[7], block);
    v->addWidget(m_pnDnsServer);
    m_cbDNSAddr = new QCheckBox;
    m_pnDnsMode = choiceRow(m_cbDNSAddr, "cbDNSAddr", AddressRow(F::edtDNS1, block), block);
    m_pnDnsMode->setObjectName(QStringLiteral("pnDnsMode"));
    v->addWidget(m_pnDnsMode);
    v->addWidget(Header(HeaderNames[6], block));
    m_rBtnServerIP = new QRadioButton;
    v->addWidget(choiceRow(m_rBtnServerIP, "rBtnServerIP", AddressRow(F::edtDIP1, block), block));
    m_rBtnServerDomain = new QRadioButton;
    v->addWidget(choiceRow(m_rBtnServerDomain, "rBtnServerDomain", NewEdit(F::edtDomain, block), block));
    auto *port = new QHBoxLayout;
    port->setContentsMargins(0, 0, 4, 0);
    QLabel *portLabel = Header(HeaderNames[8], block);
    // 154 is the 150 minimum width of the choices plus the row's 4 left margin, so the port edit
    // lines up with the fields above it.
    portLabel->setMinimumWidth(154);
    port->addWidget(portLabel);
    QLineEdit *portEdit = NewEdit(F::edtDPort, block);
    portLabel->setBuddy(portEdit);
    port->addWidget(portEdit, 1);
    v->addLayout(port);

    // The group makes the two server radios exclusive; ShowForm lifts that briefly so that both
    // can be unchecked.
    m_serverGroup = new QButtonGroup(block);
    m_serverGroup->addButton(m_rBtnServerIP);
    m_serverGroup->addButton(m_rBtnServerDomain);
    connect(m_rBtnServerIP, &QRadioButton::toggled, this, &TForm1::OnServerChoice);
    connect(m_rBtnServerDomain, &QRadioButton::toggled, this, &TForm1::OnServerChoice);
    connect(m_cbDNSAddr, &QCheckBox::toggled, this, &TForm1::OnDnsChanged);
    return block;
}

QWidget *TForm1::BuildRightColumn()
{
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    m_lvModList = new QTreeWidget(column);
    m_lvModList->setObjectName(QStringLiteral("lvModList"));
    m_lvModList->setRootIsDecorated(false);
    m_lvModList->setColumnCount(4);
    m_lvModList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lvModList->header()->resizeSection(0, 70);
    m_lvModList->header()->resizeSection(1, 80);
    m_lvModList->header()->resizeSection(2, 130);
    v->addWidget(m_lvModList, 1);
    const F::Label labels[3] = {F::lbInnCode, F::lbVersion, F::lbMACAddr};
    const char *const names[3] = {"lbInnCode", "lbVersion", "lbMACAddr"};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        QLabel *h = Header(HeaderNames[3 + i], column);
        h->setFixedWidth(150);
        row->addWidget(h);
        auto *value = new QLabel(column);
        value->setObjectName(QString::fromLatin1(names[i]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_labels[labels[i]] = value;
        row->addWidget(value, 1);
        v->addLayout(row);
    }

    // Moving the current item only notes the row's IP; reading the card needs activation.
    connect(m_lvModList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            m_engine.ClickRow(m_lvModList->indexOfTopLevelItem(item));
    });
    // Double click or Enter reads the card.
    connect(m_lvModList, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        // Ignored while busy, so reading a card cannot overlap the wait after a write.
        if (item && !m_engine.Busy())
            m_engine.SelectRow(m_lvModList->indexOfTopLevelItem(item));
    });
    connect(m_lvModList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_pMenuItem->popup(m_lvModList->viewport()->mapToGlobal(pos)); });
    return column;
}

void TForm1::BuildWidgets()
{
    auto *central = new QWidget(this);
    central->setStyleSheet(QStringLiteral(
        "QLineEdit, QComboBox { background-color: #FFFFFF; }"
        " QLineEdit:disabled, QComboBox:disabled { background-color: #C0C0C0; }"));
    auto *leftWidget = new QWidget;
    auto *left = new QVBoxLayout(leftWidget);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(1);
    auto *buttons = new QHBoxLayout;
    m_btSModm = new QPushButton(central);
    central->setObjectName(QStringLiteral("pnMain"));
    m_btSModm->setObjectName(QStringLiteral("btSModm"));
    m_btSend = new QPushButton(central);
    m_btSend->setObjectName(QStringLiteral("btSend"));
    m_btRefresh = new QPushButton(central);
    m_btRefresh->setObjectName(QStringLiteral("btRefresh"));
    for (QPushButton *b : {m_btSModm, m_btSend, m_btRefresh})
        buttons->addWidget(b);
    left->addLayout(buttons);
    connect(m_btSModm, &QPushButton::clicked, this, &TForm1::StartSearch);
    connect(m_btSend, &QPushButton::clicked, this, &TForm1::SubmitChanges);
    connect(m_btRefresh, &QPushButton::clicked, this, &TForm1::RefreshCard);

    // Nine null slots first, so headers 3 to 8 can be filled after their blocks exist; SetLanguage
    // skips any slot that stays null.
    for (int i = 0; i < 9; ++i)
        m_groupHeaders << nullptr;
    m_groupHeaders[0] = Header(HeaderNames[0], central);
    left->addWidget(m_groupHeaders[0]);
    left->addWidget(BuildSizeGroup());
    m_groupHeaders[1] = Header(HeaderNames[1], central);
    left->addWidget(m_groupHeaders[1]);
    left->addWidget(BuildCommGroup());
    m_groupHeaders[2] = Header(HeaderNames[2], central);
    left->addWidget(m_groupHeaders[2]);
    left->addWidget(BuildIpGroup());

    m_rGCfg = new QWidget(central);
    m_rGCfg->setObjectName(QStringLiteral("rGCfg"));
    auto *cfg = new QHBoxLayout(m_rGCfg);
    cfg->setContentsMargins(4, 0, 4, 0);
    m_cfgGroup = new QButtonGroup(m_rGCfg);
    for (int i = 0; i < 3; ++i) {
        m_cfgChoices[i] = new QRadioButton(m_rGCfg);
        m_cfgChoices[i]->setObjectName(QStringLiteral("rGCfg%1").arg(i));
        m_cfgGroup->addButton(m_cfgChoices[i], i);
        cfg->addWidget(m_cfgChoices[i]);
    }
    connect(m_cfgGroup, &QButtonGroup::idClicked, this, &TForm1::OnCfgChanged);
    left->addWidget(m_rGCfg);
    left->addWidget(BuildCfgBlock());
    left->addStretch();

    // The rows scroll when the window is lower than they are.
    auto *scroll = new QScrollArea(central);
    scroll->setObjectName(QStringLiteral("sbSettings"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(leftWidget);
    auto *h = new QHBoxLayout(central);
    h->setContentsMargins(4, 4, 4, 4);
    h->addWidget(scroll, 3);
    h->addWidget(BuildRightColumn(), 2);
    // Headers living inside the blocks, found by name.
    for (int i = 3; i < 9; ++i)
        m_groupHeaders[i] = central->findChild<QLabel *>(QString::fromLatin1(HeaderNames[i]));
    setCentralWidget(central);

    // The null check lets any combo index without a built widget pass.
    for (int c = 0; c < F::ComboCount; ++c)
        if (m_combos[c])
            m_combos[c]->setMinimumWidth(200);
    // Only changes made by the user run the rules; FillCombos and ShowForm raise m_filling first.
    connect(m_combos[F::cmdComm], &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            OnCommChanged();
    });
}

void TForm1::BuildMenus()
{
    // The action's object name is also its key for LangText in SetLanguage, so each name must have
    // an entry in table 1.
    const auto action = [this](QMenu *menu, const char *name) {
        QAction *a = menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        m_menuActions << a;
        return a;
    };
    QMenu *config = menuBar()->addMenu(QString());
    config->setObjectName(QStringLiteral("menu_main_config"));
    // The menu's own action goes into m_menuActions as well, so the menu title is also set from
    // its object name.
    m_menuActions << config->menuAction();
    config->menuAction()->setObjectName(QStringLiteral("menu_main_config"));
    m_searchAction = action(config, "menu_sub_search_device");
    m_searchAction->setShortcut(QKeySequence(Qt::Key_F5));
    config->addSeparator();
    QAction *network = action(config, "menu_sub_network");
    config->addSeparator();
    QAction *clear = action(config, "menu_sub_clear_device_list");
    config->addSeparator();
    QMenu *languages = config->addMenu(QString());
    languages->menuAction()->setObjectName(QStringLiteral("menu_sub_languge"));
    m_menuActions << languages->menuAction();
    m_languages = new QActionGroup(this);
    const char *const langNames[3] = {"menu_sub_simplechn", "menu_sub_traditionalchn", "menu_sub_english"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = action(languages, langNames[i]);
        a->setCheckable(true);
        m_languages->addAction(a);
        // A language chosen from the menu passes build = true, so its action is checked as well.
        connect(a, &QAction::triggered, this, [this, i] { SetLanguage(true, i); });
    }
    config->addSeparator();
    QAction *exit = action(config, "menu_sub_exit");
    exit->setShortcut(QKeySequence::Quit);
    QMenu *help = menuBar()->addMenu(QString());
    help->menuAction()->setObjectName(QStringLiteral("menu_main_help"));
    m_menuActions << help->menuAction();
    QAction *about = action(help, "menu_sub_about");

    connect(m_searchAction, &QAction::triggered, this, &TForm1::StartSearch);
    connect(network, &QAction::triggered, this, &TForm1::ChooseNetworkCard);
    connect(clear, &QAction::triggered, this, &TForm1::ClearDeviceList);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(about, &QAction::triggered, this, &TForm1::ShowAbout);

    m_pMenuItem = new QMenu(this);
    m_pMenuItem->setObjectName(QStringLiteral("pMenuItem"));
    m_pmiSModm = m_pMenuItem->addAction(QString());
    m_pmiSModm->setObjectName(QStringLiteral("pmiSModm"));
    m_pMenuItem->addSeparator();
    m_pmiClearList = m_pMenuItem->addAction(QString());
    m_pmiClearList->setObjectName(QStringLiteral("pmiClearList"));
    m_pMenuItem->addSeparator();
    m_pmiExit = m_pMenuItem->addAction(QString());
    m_pmiExit->setObjectName(QStringLiteral("pmiExit"));
    connect(m_pmiSModm, &QAction::triggered, this, &TForm1::StartSearch);
    connect(m_pmiClearList, &QAction::triggered, this, &TForm1::ClearDeviceList);
    connect(m_pmiExit, &QAction::triggered, this, &QWidget::close);
}

// ---------------------------------------------------------------- language

void TForm1::FillCombos()
{
    const auto fill = [this](F::Combo c, const QStringList &items) {
        QComboBox *box = m_combos[c];
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(-1);
    };
    // A third colour is offered only when the CardColor setting is 3.
    QStringList colours = Items({0, 1});
    if (m_settings.CardColor == 3)
        colours << LangItem(12, 2);
    fill(F::cmdPClor, colours);
    QStringList scan = {QStringLiteral("1/16 (a)"), QStringLiteral("1/16 (b)"), QStringLiteral("1/8  (a)"),
                        QStringLiteral("1/8  (b)"), QStringLiteral("1/4  (a)"), QStringLiteral("1/4  (b)"),
                        QStringLiteral("1/4  (c)"), QStringLiteral("1/4  (d)"), QStringLiteral("1/4  (e)"),
                        QStringLiteral("1/4  (f)"), QStringLiteral("1/4  (g)"), QStringLiteral("1/4  (h)")};
    // Twelve fixed scan modes plus three translated ones make 15 entries; the translated ones sit
    // at indexes 12 to 14.
    for (const char *s : {" (a)", " (b)", " (c)"})
        scan << LangItem(12, 3) + QString::fromLatin1(s);
    fill(F::cmdScan, scan);
    // Eight entries: a translated first entry, the numbers 1 to 6, and a translated last entry,
    // shared by both lamp combos.
    QStringList lamp = {LangItem(12, 4)};
    for (int i = 1; i <= 6; ++i)
        lamp << QString::number(i);
    lamp << LangItem(12, 5);
    fill(F::cmdDLamp, lamp);
    fill(F::cmdNLamp, lamp);
    fill(F::cmdOE, Items({6, 7}));
    fill(F::cmdDataBit, Items({6, 7}));
    fill(F::cmdSContent, Items({6, 7}));
    fill(F::cmdCF, Items({8, 9, 10}));
    fill(F::cmdRowOrder, Items({11, 12, 13, 25}));
    fill(F::cmdEmptyDisplay, Items({23, 24}));
    fill(F::cmdComm, Items({14, 15, 16}));
    fill(F::cmdRate, Items({17, 18}));
    fill(F::cmdTrans, Items({19, 20, 21, 22}));
}

void TForm1::SetLanguage(bool build, int language)
{
    cardsetup::SetLanguage(build, language);
    m_settings.LgType = language;
    // Only languages 0 to 2 have menu actions to check.
    if (build && language >= 0 && language < 3)
        m_languages->actions().at(language)->setChecked(true);

    for (int i = 0; i < m_groupHeaders.size(); ++i)
        if (m_groupHeaders[i])
            m_groupHeaders[i]->setText(QStringLiteral("      ") + LangItem(0, i));
    QPushButton *const buttons[3] = {m_btSModm, m_btSend, m_btRefresh};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setText(QStringLiteral("  ") + LangItem(2, i));
    for (int i = 0; i < m_sizeLabels.size(); ++i)
        m_sizeLabels[i]->setText(RowLabel(3, i));
    for (int i = 0; i < m_commLabels.size(); ++i)
        m_commLabels[i]->setText(RowLabel(4, i));
    for (int i = 0; i < m_ipLabels.size(); ++i)
        m_ipLabels[i]->setText(RowLabel(5, i));
    for (QAction *a : m_menuActions)
        a->setText(LangText(1, a->objectName()));
    m_pmiSModm->setText(LangText(1, QStringLiteral("menu_sub_search_device")));
    m_pmiClearList->setText(LangText(1, QStringLiteral("menu_sub_clear_device_list")));
    m_pmiExit->setText(LangText(1, QStringLiteral("menu_sub_exit")));

    // FillCombos clears and refills cmdComm, and m_filling keeps its change handler from running
    // the rules on the half-built lists.
    m_filling = true;
    FillCombos();
    m_filling = false;

    m_lvModList->setHeaderLabels(LangTexts(8));
    setWindowTitle(MainCaption());
    m_rBtnServerIP->setText(LangText(15, QStringLiteral("item_service_IP")));
    m_rBtnServerDomain->setText(LangText(15, QStringLiteral("item_service_domain")));
    for (int i = 0; i < 3; ++i)
        m_cfgChoices[i]->setText(LangItem(13, i));
    // The DNS caption depends on the form's state, so ApplyEnabled sets it again each time.
    m_cbDNSAddr->setText(LangText(14, QString::fromLatin1(EnableRules::DnsCaptionKey(m_engine.Form()))));
}

// ---------------------------------------------------------------- start, settings

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown)
        FirstShow();
}

void TForm1::FirstShow()
{
    if (m_shown)
        return;
    m_shown = true;
    // The host address is fetched before the file is read, because it is ServerIP's default.
    const QString host = HostAddress();
    m_ini.Load(SetupSettings::FileName());
    m_settings.Read(m_ini, host);
    // An unknown language number would leave every text empty.
    if (m_settings.LgType < 0 || m_settings.LgType > 2)
        m_settings.LgType = 0;
    // Only DHCP = 1 turns the feature on; any other number leaves it off.
    const bool dhcp = m_settings.DHCP == 1;
    m_engine.SetDhcpFeature(dhcp);
    m_engine.SetDeviceType(m_settings.DeviceType);
    m_engine.SetCardColor(m_settings.CardColor);
    m_rules = EnableRules(dhcp);
    if (!dhcp) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted while all three are cleared.
        m_cfgGroup->setExclusive(false);
        for (QRadioButton *r : m_cfgChoices)
            r->setChecked(false);
        m_cfgGroup->setExclusive(true);
        // -1 means no configuration choice, which matches checkedId on an empty group.
        m_engine.Form().rGCfg = -1;
        m_rGCfg->hide();
        m_rGCfg->setEnabled(false);
        m_rBtnServerDomain->setEnabled(false);
        m_pnDnsServer->hide();
        m_pnDnsMode->hide();
        // The window shrinks to PlainHeight because the DHCP rows are hidden.
        resize(width(), PlainHeight);
    } else {
        resize(width(), DesignHeight);
    }
    // A card starts with the server given by IP.
    m_engine.Form().rBtnServerIP = true;
    m_engine.Form().rBtnServerDomain = false;
    SetLanguage(true, m_settings.LgType);
    // The rules are run for these defaults before ShowForm, so ApplyEnabled starts from a
    // consistent state.
    m_rules.CfgChanged(m_engine.Form());
    ShowForm();
    m_cfgChoices[F::CfgSoftware]->setEnabled(false);

    const AdapterListResult adapters = AdapterList();
    if (!adapters.error.isEmpty())
        return; // the endpoint stays unbound
    // Several adapters with the prompt on: the choice dialog binds. Prompt off: the saved ServerIP
    // is bound. One adapter: the host address replaces the saved one.
    if (adapters.adapters.size() > 1) {
        if (m_settings.IsShowMulNetCard) {
            ChooseNetworkCard();
            return;
        }
    } else {
        m_settings.ServerIP = host;
    }
    BindEndpoint(m_settings.ServerIP);
}

void TForm1::SaveSettings()
{
    if (!m_shown || m_saved)
        return;
    m_saved = true;
    // The six values go out in their fixed order; sections holding other
    // keys too stay where they are.
    const QStringList sections = {QStringLiteral("LgType"), QStringLiteral("Params"), QStringLiteral("IsShowMulNetCard"),
                                  QStringLiteral("ServerIP")};
    const QStringList keys = {QStringLiteral("LgType"), QStringLiteral("DeviceType"), QStringLiteral("CardColor"),
                              QStringLiteral("DHCP"), QStringLiteral("IsShowMulNetCard"), QStringLiteral("ServerIP")};
    for (const QString &section : sections) {
        // Every key name is removed from every listed section, so ServerIP would also be deleted
        // from Params.
        for (const QString &key : keys)
            m_ini.DeleteKey(section, key);
        // A section left empty is erased, so Write creates it again in its fixed order.
        if (m_ini.SectionExists(section) && m_ini.SectionKeys(section).isEmpty())
            m_ini.EraseSection(section);
    }
    m_settings.Write(m_ini);
    m_ini.Save();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    SaveSettings();
    QMainWindow::closeEvent(event);
}

void TForm1::BindEndpoint(const QString &ip)
{
    m_endpoint.Unbind();
    QThread::msleep(50);
    // The returned error text is not used; on failure every Send returns false, which the engine
    // reports as SendFailed.
    m_endpoint.Bind(ip, UdpItem::CardSetupPort); // errors leave it unbound
}

void TForm1::ChooseNetworkCard()
{
    const AdapterListResult adapters = AdapterList();
    if (!adapters.error.isEmpty()) {
        Message(adapters.error);
        return;
    }
    if (adapters.adapters.size() > 1) {
        // The dialog is made once and reused; the text provider reads the current language each
        // time it is called.
        if (!m_netCardChoice) {
            m_netCardChoice = new TfrmMulNetCardChoice(this);
            m_netCardChoice->SetTextProvider([] {
                TfrmMulNetCardChoice::Texts t;
                t.caption = LangText(16, QStringLiteral("netWorkChoice"));
                t.notShow = LangText(16, QStringLiteral("cbNotShow"));
                t.ok = LangText(16, QStringLiteral("btnOK"));
                t.columns = {QString(), LangText(16, QStringLiteral("netWorkAdapter")),
                             LangText(16, QStringLiteral("IPAddress")), LangText(16, QStringLiteral("macAddress"))};
                t.notChosen = LangText(16, QStringLiteral("dlg_not_choice"));
                return t;
            });
        }
        m_netCardChoice->Fill(adapters.adapters, m_settings.ServerIP);
        m_netCardChoice->exec();
        // Checking "not show" turns off the prompt that FirstShow shows on the next start.
        m_settings.IsShowMulNetCard = !m_netCardChoice->NotShowChecked();
        // With nothing chosen the previous ServerIP is kept, and it is bound anyway.
        if (!m_netCardChoice->ChosenAddress().isEmpty())
            m_settings.ServerIP = m_netCardChoice->ChosenAddress();
    }
    // With one adapter the saved ServerIP is bound again unchanged.
    BindEndpoint(m_settings.ServerIP);
}

// ---------------------------------------------------------------- form <-> widgets

void TForm1::ReadForm()
{
    F &f = m_engine.Form();
    for (int e = 0; e < F::EditCount; ++e)
        f.Edits[e] = m_edits[e]->text();
    for (int c = 0; c < F::ComboCount; ++c)
        f.Combos[c] = m_combos[c]->currentIndex();
    // checkedId is -1 when no configuration choice is checked.
    f.rGCfg = m_cfgGroup->checkedId();
    f.cbDNSAddr = m_cbDNSAddr->isChecked();
    f.rBtnServerIP = m_rBtnServerIP->isChecked();
    f.rBtnServerDomain = m_rBtnServerDomain->isChecked();
}

void TForm1::ShowForm()
{
    F &f = m_engine.Form();
    // The rules are brought up to date with the form's comm choice before any widget changes.
    m_rules.CommChanged(f);
    m_filling = true;
    for (int e = 0; e < F::EditCount; ++e)
        m_edits[e]->setText(f.Edits[e]);
    for (int c = 0; c < F::ComboCount; ++c) {
        const int pos = f.Combos[c];
        // A position outside the list shows nothing, for example colour 2 when only two colours
        // are listed because CardColor is not 3.
        m_combos[c]->setCurrentIndex(pos >= 0 && pos < m_combos[c]->count() ? pos : -1);
    }
    for (int l = 0; l < F::LabelCount; ++l)
        m_labels[l]->setText(f.Labels[l]);
    // Without the DHCP feature the configuration choice and the DNS box keep the state FirstShow
    // gave them.
    if (m_engine.DhcpFeature()) {
        if (f.rGCfg >= 0 && f.rGCfg < 3)
            m_cfgChoices[f.rGCfg]->setChecked(true);
        m_cbDNSAddr->setChecked(f.cbDNSAddr);
    }
    // Both may be unchecked (serial, network server).
    m_serverGroup->setExclusive(false);
    m_rBtnServerIP->setChecked(f.rBtnServerIP);
    m_rBtnServerDomain->setChecked(f.rBtnServerDomain);
    m_serverGroup->setExclusive(true);
    m_filling = false;
    ApplyEnabled();
}

void TForm1::ApplyEnabled()
{
    const EnableRules::State &s = m_rules.Enabled();
    const F &f = m_engine.Form();
    m_combos[F::cmdBaud]->setEnabled(s.cmdBaud);
    m_combos[F::cmdRate]->setEnabled(s.cmdRate);
    m_edits[F::edtDPort]->setEnabled(s.edtDPort);
    m_rBtnServerIP->setEnabled(s.rBtnServerIP);
    // The domain radio, the DNS edits and the DNS box also need the DHCP feature, whatever the
    // rules say.
    m_rBtnServerDomain->setEnabled(s.rBtnServerDomain && m_engine.DhcpFeature());
    for (int i = 0; i < 4; ++i) {
        m_edits[F::edtDIP1 + i]->setEnabled(s.edtDIP);
        m_edits[F::edtDNS1 + i]->setEnabled(f.cbDNSAddr && m_engine.DhcpFeature());
    }
    m_edits[F::edtDomain]->setEnabled(s.edtDomain);
    m_cbDNSAddr->setEnabled(f.rGCfg == F::CfgDhcp && m_engine.DhcpFeature());
    m_cbDNSAddr->setText(LangText(14, QString::fromLatin1(EnableRules::DnsCaptionKey(f))));
}

void TForm1::OnCommChanged()
{
    // Only reached when m_filling is down, so the widgets hold what the user chose.
    ReadForm();
    m_rules.CommChanged(m_engine.Form());
    ShowForm();
}

void TForm1::OnServerChoice()
{
    if (m_filling)
        return;
    ReadForm();
    // Both rules run, because switching one radio toggles the other; each switch runs this handler
    // twice, once for each toggled signal.
    m_rules.ServerIpChanged(m_engine.Form());
    m_rules.ServerDomainChanged(m_engine.Form());
    ApplyEnabled();
    // The domain row follows the choice at once.
    m_edits[F::edtDomain]->setEnabled(m_rules.Enabled().edtDomain);
    for (int i = 0; i < 4; ++i)
        m_edits[F::edtDIP1 + i]->setEnabled(m_rules.Enabled().edtDIP);
}

void TForm1::OnCfgChanged()
{
    if (m_filling)
        return;
    ReadForm();
    m_rules.CfgChanged(m_engine.Form());
    // m_filling keeps the check box's toggled signal from running OnDnsChanged on a value the
    // rules just set.
    m_filling = true;
    m_cbDNSAddr->setChecked(m_engine.Form().cbDNSAddr);
    m_filling = false;
    ApplyEnabled();
}

void TForm1::OnDnsChanged()
{
    if (m_filling)
        return;
    ReadForm();
    m_rules.DnsChanged(m_engine.Form());
    ApplyEnabled();
}

// ---------------------------------------------------------------- commands

void TForm1::StartSearch()
{
    // One search at a time, and none while a write waits for its read-back.
    if (m_engine.Busy() || m_form3)
        return;
    m_engine.StartSearch();
    m_form3 = new TForm3(this);
    m_form3->setAttribute(Qt::WA_DeleteOnClose);
    // finished fires however the dialog ends, so the found rows always reach the main list.
    connect(m_form3, &QDialog::finished, this, &TForm1::OnSearchFinished);
    m_form3->open();
    m_form3->StartCountdown();
}

void TForm1::OnSearchFinished()
{
    m_engine.FinishSearch();
}

void TForm1::ShowDevices()
{
    DeviceRows::Fill(m_lvModList, m_engine.Devices().Rows());
}

void TForm1::SubmitChanges()
{
    m_engine.Submit();
}

void TForm1::RefreshCard()
{
    m_engine.Refresh();
}

void TForm1::ClearDeviceList()
{
    m_engine.ClearDevices();
}

void TForm1::ShowAbout()
{
    auto *about = new TForm2(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void TForm1::OnBusy(bool busy)
{
    const bool selected = m_engine.HasSelection();
    m_btSModm->setEnabled(!busy);
    // Send and Refresh also need a card that has been read.
    m_btSend->setEnabled(!busy && selected);
    m_btRefresh->setEnabled(!busy && selected);
    m_searchAction->setEnabled(!busy);
    m_pmiSModm->setEnabled(!busy);
    if (busy)
        m_lvModList->setCursor(Qt::WaitCursor);
    else
        m_lvModList->unsetCursor();
}

void TForm1::Message(const QString &text)
{
    if (m_message)
        m_message(text);
}

void TForm1::RefuseWrite(const F::WriteResult &result)
{
    QString text = LangText(11, result.ErrorKey);
    // This text takes two arguments, the value and the largest one allowed, for example 300 and
    // 255.
    if (result.ErrorKey == QLatin1String("item_value_out_of_range"))
        text = text.arg(result.Value).arg(result.Max);
    Message(text);
}
