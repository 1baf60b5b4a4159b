/*
 * The application's main window. It builds the actions, menus, toolbars, object views and status
 * bar, then reads SetCfg.ini and sets the language. Card commands go through the comm link: a null
 * link at construction, replaced by SetCommLink. Editing commands go through the object
 * controller, whose selection signal drives SelectionChanged, which derives every action's enabled
 * state from ActionEnabling. A zero-delay FirstShow runs the start-up steps once the window is on
 * screen: tips, network card choice, cards, recent files, then the link. Closing asks about
 * modified playbills and sends close notices; destruction saves settings and detaches the link.
 * Environment hooks replace dialogs, so a non-interactive run never blocks.
 */
#include "signstudio/app/frmmain.h"

#include <tuple>

#include "common/base/programfolder.h"
#include "common/widgets/frmmulnetcardchoice.h"
#include "signstudio/app/commlinkseam.h"
#include "signstudio/app/frminittips.h"
#include "signstudio/app/linkeventtext.h"
#include "signstudio/app/startupsteps.h"
#include "signstudio/app/statuspanel.h"
#include "signstudio/app/windowplacement.h"
#include "signstudio/comm/hostnet.h"
#include "signstudio/lang/langdata.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"
#include "signstudio/render/previewplayer.h"
#include "signstudio/model/fodderkind.h"
#include "signstudio/ui/bmplistpanel.h"
#include "signstudio/ui/canvas.h"
#include "signstudio/ui/objectcontroller.h"
#include "signstudio/ui/objecttree.h"
#include "signstudio/ui/propertygrid.h"

#include <QAction>
#include <QLibraryInfo>
#include <QUndoStack>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

void TNullCommLink::unavailable()
{
    // Before a window is attached, m_window is null and the command passes without a word.
    if (m_window)
        m_window->ShowTip(LangText(TextKind::Messages, QStringLiteral("warn_no_card_link")));
}

namespace {

// Calls back on a right-button release over the watched widget.
class RightReleaseFilter : public QObject
{
public:
    // The callback is moved in. Being parented, the filter is destroyed with its parent; the
    // search button is the parent here.
    RightReleaseFilter(std::function<void()> onRelease, QObject *parent)
        : QObject(parent), m_onRelease(std::move(onRelease))
    {
    }

protected:
    // A right-button release is consumed, so the watched widget never receives it. Every other
    // event goes to the default handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            m_onRelease();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onRelease;
};


// Action hints show the caption without its accelerator marks.
QString withoutAccelerator(QString text)
{
    // Doubled ampersands are parked as a control character while single ones are removed, then
    // restored as one literal ampersand. So "Comm&Param Config" becomes "CommParam Config", and
    // "A&&B" becomes "A&B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// A caption from a language table onto whatever the named component is.
void setCaption(QObject *target, const QString &text)
{
    // Only labels, buttons and group boxes take a caption. Any other component found by name is
    // left unchanged.
    if (auto *label = qobject_cast<QLabel *>(target))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(target))
        box->setTitle(text);
}

// Add-material actions and the material kind each adds.
struct MaterialAction {
    // The action's object name, which also keys the language tables.
    const char *name;
    // The caption used until a language table relabels the action.
    const char *english;
    // Passed to addMaterial when the action fires, and compared with the queue kind there.
    int kind;
};
// The table's order is both the Edit-menu creation order and the order of the material toolbar.
constexpr MaterialAction MaterialActions[] = {
    {"actSglTxt", "Single Text", 0},  {"actMulText", "Multi Text", 1},   {"actDateTime", "Time", 4},
    {"actAddTime", "Is Time", 7},     {"actDelTime", "Count Down", 8},   {"actTable", "Table", 3},
    {"actPicture", "Image", 2},       {"actMovie", "Movie", 11},         {"actInnerInfo", "Code", 9},
    {"actCallNo", "Queue", 6},        {"actCollectData", "Collection", 10}, {"actTxtSet", "Remote Text", 5},
};

// Minimum widths of the six status panels. Panel 4 also stretches to take the spare width.
const int PanelWidths[6] = {80, 120, 70, 190, 280, 400};

} // namespace

TfrmMain::Environment TfrmMain::Environment::FromProcess()
{
    Environment env;
    env.programFolder = ProgramFolder();
    // Setting SIGN_NONINTERACTIVE, to any value, turns off every dialog the window would show on
    // its own.
    env.interactive = !qEnvironmentVariableIsSet("SIGN_NONINTERACTIVE");
    return env;
}

TfrmMain::TfrmMain(QWidget *parent)
    : TfrmMain(Environment::FromProcess(), parent)
{
}

TfrmMain::TfrmMain(Environment env, QWidget *parent)
    : QMainWindow(parent)
    , m_env(std::move(env))
    , m_programs(m_env.startProgram)
    , m_files(m_project, *this)
{
    // A folder is guaranteed to end with '/', because the window forms paths by plain
    // concatenation, as in m_folder + "SetCfg.ini".
    if (m_env.programFolder.isEmpty())
        m_env.programFolder = ProgramFolder();
    if (!m_env.programFolder.endsWith(QLatin1Char('/')))
        m_env.programFolder += QLatin1Char('/');
    // Each hook left unset gets its default, so later code calls the hooks without checking them.
    if (!m_env.adapters)
        m_env.adapters = [] { return AdapterList(); };
    if (!m_env.hostAddress)
        m_env.hostAddress = [] { return HostAddress(); };
    if (!m_env.execDialog)
        m_env.execDialog = [](QDialog *dlg) { return dlg->exec(); };
    m_folder = m_env.programFolder;
    // The null link is attached before create(), so any m_link call made while building lands on a
    // valid object.
    m_nullLink = std::make_unique<TNullCommLink>();
    m_link = m_nullLink.get();
    m_link->Attach(this);
    create();
    if (m_env.interactive)
        WindowPlacement::Restore(this, m_folder);
    // The zoom is applied after create(), because only then does the canvas exist.
    m_objects->Canvas()->SetZoom(WindowPlacement::ReadZoom(m_folder));
}

// The settings are saved first, then the link is closed and detached. Only after that are the
// views deleted, and then the project loses its observer.
TfrmMain::~TfrmMain()
{
    // Destruction: the settings file, then the serial port.
    SaveSettings();
    if (m_link) {
        m_link->CloseSerial();
        // The links hold the project's cards and the window's views: they
        // let go while both are still there, whichever outlives the other.
        m_link->Attach(nullptr);
    }
    // The views observe the project: they go before it does.
    delete m_objects;
    m_objects = nullptr;
    m_project.SetObserver(nullptr);
}

void TfrmMain::SetCommLink(TCommLinkSeam *link)
{
    // A null link falls back to the window's own null link. Whichever link results is attached to
    // this window.
    m_link = link ? link : m_nullLink.get();
    m_link->Attach(this);
}

// ---------------------------------------------------------------- creation

void TfrmMain::create()
{
    // 1. Version and designed caption.
    setObjectName(QStringLiteral("frmMain"));
    SetProgramVersion(m_version);
    // The version is appended to the caption. The title file or the language table may later
    // replace the text before it.
    setWindowTitle(QStringLiteral("TARVO Edit Softwear ") + m_version);

    // 2. Trace off unless asked for; indexes cleared; designed screen panel.
    m_debugLog = TDebugLog(m_folder);
    // The trace stays off unless the environment asks for it. The project gets the program folder
    // and a lookup for its message texts.
    m_debugLog.SetEnabled(TDebugLog::EnabledByEnvironment());
    m_project.SetProgramFolder(m_folder);
    m_project.SetTextSource([](const QString &key) { return LangText(TextKind::Messages, key); });

    // 3. The widgets, actions, menus and lists.
    createActions();
    createMenus();
    createToolBars();
    createCentralArea();
    createStatusBar();
    createPopupMenus();
    connectCommands();

    // 4. Settings file and communication settings.
    m_ini.Load(m_folder + QStringLiteral("SetCfg.ini"));
    // The folder's code page is settled before the values are read, so they are decoded with it.
    // An unreadable file leaves a reason, reported at first show.
    m_settings.CodePageName = TAppSettings::ApplyFolderCodePage(m_ini);
    m_settingsUnreadable = m_ini.Unreadable();
    m_settings.Read(m_ini, QString()); // ServerIP's default follows in step 12

    // 5. Language, which also re-labels the communication mode.
    const StartupLanguage start = ChooseStartupLanguage(m_settings.LgType, LocaleLangAbbrev());
    // All three languages are offered whatever the locale; the locale only
    // picks the language of the first start.
    Action(QStringLiteral("actSimpleChn"))->setVisible(true);
    Action(QStringLiteral("actTraditionalChn"))->setVisible(true);
    // This must follow step 3: setting the language relabels the actions, the status panels and
    // the picture-list components created there.
    SetLanguage(start.language);

    // 6. Work port (the communication mode was read with the settings).
    m_settings.SetWorkPort(FindFreePort(quint16(qBound(1, m_settings.WorkPortStart(), 65535))));

    // 7. Recent files (read with the other settings).
    m_files.Recent.Paths = m_settings.RecentFiles;

    // 8. The picture-list panel starts hidden.
    m_pnBmpList->setVisible(false);

    // 9. Data folders.
    m_dataFolders = CreateDataFolders(m_folder);
    // The picture list starts in the pictures' data folder.
    static_cast<TBmpListPanel *>(m_pnBmpList)->SetFolder(m_folder + QStringLiteral("picFiles"));

    // 11. The trace file.
    m_debugLog.CreateFile();

    // 12. Server address (the host's address when none is stored).
    if (!m_ini.ValueExists(QStringLiteral("ServerIP"), QStringLiteral("ServerIP")))
        m_settings.ServerIP = m_env.hostAddress();

    // 13. Send-to-all box and the search button's colour.
    m_cbAllCard->setChecked(m_settings.IsSendAll);
    UpdateSearchButton();

    // 14, 15. Icon and title file.
    loadAppIcon();
    applyTitleFile();

    // Start state: no selection on an empty tree, and the project actions in their no-card state
    // until LoadCards or a selection changes them.
    EnablePopup(ActionEnabling::Selection::None, true);
    EnableActions(ActionEnabling::State::NoCard, false, {});
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The action is registered by name for Action() lookups and appended in creation order. That order
// drives the language relabelling and the shortcut context set below.
QAction *TfrmMain::addAction(const QString &name, const QString &english)
{
    auto *a = new QAction(english, this);
    a->setObjectName(name);
    a->setToolTip(withoutAccelerator(english));
    a->setStatusTip(withoutAccelerator(english));
    m_actions.insert(name, a);
    m_actionOrder.append(a);
    return a;
}

void TfrmMain::createActions()
{
    addAction(QStringLiteral("actFile"), QStringLiteral("File(&F)"));
    addAction(QStringLiteral("actNewPrg"), QStringLiteral("New"))->setShortcut(QKeySequence::New);
    addAction(QStringLiteral("actInsertPrg"), QStringLiteral("Open"))->setShortcut(QKeySequence::Open);
    addAction(QStringLiteral("actSavePrg"), QStringLiteral("Save"))->setShortcut(QKeySequence::Save);
    addAction(QStringLiteral("actSaveFileAs"), QStringLiteral("Save As..."))->setShortcut(QKeySequence::SaveAs);
    // Some platforms have no standard key for Quit; Ctrl+Q is the common one.
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    // The platform's Quit keys are used when it has any; otherwise Ctrl+Q.
    addAction(QStringLiteral("actExit"), QStringLiteral("Exit"))
        ->setShortcuts(quit.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : quit);
    addAction(QStringLiteral("actItemEdit"), QStringLiteral("Edit(&E)"));
    for (const MaterialAction &m : MaterialActions)
        addAction(QLatin1String(m.name), QLatin1String(m.english));
    addAction(QStringLiteral("actSoftTools"), QStringLiteral("Tools(&T)"));
    addAction(QStringLiteral("actBmp"), QStringLiteral("MsPaint"));
    addAction(QStringLiteral("actNote"), QStringLiteral("NotePad"));
    addAction(QStringLiteral("actMovieTool"), QStringLiteral("Animation"))->setEnabled(false);
    addAction(QStringLiteral("actCardDo"), QStringLiteral("Operation(&O)"));
    addAction(QStringLiteral("actSearch"), QStringLiteral("Search"));
    addAction(QStringLiteral("actSend"), QStringLiteral("Send"));
    addAction(QStringLiteral("actSendPrg"), QStringLiteral("Send Text Program"));
    addAction(QStringLiteral("actStopPlay"), QStringLiteral("Stop Play"));
    addAction(QStringLiteral("actBeginPlay"), QStringLiteral("Start Play"));
    addAction(QStringLiteral("actAdjTime"), QStringLiteral("Adjust Time"));
    addAction(QStringLiteral("actDelCard"), QStringLiteral("Del Current Card"));
    addAction(QStringLiteral("actNewCard"), QStringLiteral("New Card"));
    addAction(QStringLiteral("actPlayPreview"), QStringLiteral("Preview(&P)"));
    addAction(QStringLiteral("actPreview"), QStringLiteral("Preview"));
    addAction(QStringLiteral("actAddPrg"), QStringLiteral("Add Page"));
    addAction(QStringLiteral("actDelPrg"), QStringLiteral("Del Page"));
    addAction(QStringLiteral("actAddRgn"), QStringLiteral("Add Area"));
    addAction(QStringLiteral("actDelRegion"), QStringLiteral("Del Area"));
    addAction(QStringLiteral("actDelFodder"), QStringLiteral("Del Fodder"));
    addAction(QStringLiteral("actSetting"), QStringLiteral("Setting(&S)"));
    addAction(QStringLiteral("actCmmParaSet"), QStringLiteral("Comm&Param Config"));
    addAction(QStringLiteral("actLanguge"), QStringLiteral("Language"));
    addAction(QStringLiteral("actSimpleChn"), QStringLiteral("SimpleChinese"));
    addAction(QStringLiteral("actTraditionalChn"), QStringLiteral("TraditionalChinese"));
    addAction(QStringLiteral("actEnglish"), QStringLiteral("English"));
    // No password protection exists in this system: offered, never silent.
    addAction(QStringLiteral("actPassWord"), QStringLiteral("Password"))->setEnabled(false);

    addAction(QStringLiteral("actSysHelp"), QStringLiteral("Help(&H)"));
    addAction(QStringLiteral("actHelp"), QStringLiteral("Help View"))->setShortcut(QKeySequence::HelpContents);
    addAction(QStringLiteral("actAbout"), QStringLiteral("About..."));

    // The three language actions are made checkable in one exclusive group, so checking one in
    // SetLanguage unchecks the others.
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    for (const char *name : {"actSimpleChn", "actTraditionalChn", "actEnglish"}) {
        QAction *a = Action(QLatin1String(name));
        a->setCheckable(true);
        m_languageGroup->addAction(a);
    }
    Action(QStringLiteral("actNewPrg"))->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    Action(QStringLiteral("actInsertPrg"))->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    Action(QStringLiteral("actSavePrg"))->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Action(QStringLiteral("actPreview"))->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    Action(QStringLiteral("actHelp"))->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    // Application-wide so the shortcuts work whichever panel has the focus.
    for (QAction *a : std::as_const(m_actionOrder))
        a->setShortcutContext(Qt::ApplicationShortcut);
}

void TfrmMain::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mMenu"));
    // A heading's menu is named "m" plus the action name without its "act" prefix; "actFile" gives
    // "mFile". The action carries the menu into the menu bar.
    auto heading = [this, bar](const char *actionName) {
        QAction *head = Action(QLatin1String(actionName));
        QMenu *menu = new QMenu(head->text(), bar);
        menu->setObjectName(QStringLiteral("m") + QLatin1String(actionName).mid(3));
        head->setMenu(menu);
        bar->addAction(head);
        return menu;
    };
    auto add = [this](QMenu *menu, const char *name) { menu->addAction(Action(QLatin1String(name))); };

    m_fileMenu = heading("actFile");
    add(m_fileMenu, "actNewPrg");
    add(m_fileMenu, "actInsertPrg");
    add(m_fileMenu, "actSavePrg");
    add(m_fileMenu, "actSaveFileAs");
    m_fileMenu->addSeparator();
    add(m_fileMenu, "actExit");

    QMenu *edit = heading("actItemEdit");
    add(edit, "actSglTxt");
    add(edit, "actMulText");
    edit->addSeparator();
    add(edit, "actDateTime");
    add(edit, "actAddTime");
    add(edit, "actDelTime");
    edit->addSeparator();
    add(edit, "actTable");
    add(edit, "actPicture");
    add(edit, "actMovie");
    edit->addSeparator();
    add(edit, "actInnerInfo");
    add(edit, "actCallNo");
    add(edit, "actCollectData");
    edit->addSeparator();
    add(edit, "actTxtSet");

    QMenu *tools = heading("actSoftTools");
    add(tools, "actBmp");
    add(tools, "actNote");
    add(tools, "actMovie");

    QMenu *op = heading("actCardDo");
    add(op, "actSearch");
    op->addSeparator();
    add(op, "actSend");
    op->addSeparator();
    add(op, "actStopPlay");
    add(op, "actBeginPlay");
    op->addSeparator();
    add(op, "actAdjTime");
    op->addSeparator();
    add(op, "actDelCard");

    QMenu *preview = heading("actPlayPreview");
    add(preview, "actPreview");

    QMenu *setting = heading("actSetting");
    add(setting, "actCmmParaSet");
    setting->addSeparator();
    QAction *langHead = Action(QStringLiteral("actLanguge"));
    QMenu *lang = new QMenu(langHead->text(), setting);
    lang->setObjectName(QStringLiteral("mLanguge"));
    langHead->setMenu(lang);
    setting->addAction(langHead);
    add(lang, "actSimpleChn");
    add(lang, "actTraditionalChn");
    add(lang, "actEnglish");
    add(setting, "actPassWord");

    QMenu *help = heading("actSysHelp");
    add(help, "actHelp");
    add(help, "actAbout");
}

void TfrmMain::createToolBars()
{
    // Each toolbar is named after its object name, uses 16-pixel icons and is remembered in
    // m_toolBars.
    auto bar = [this](const char *name, Qt::ToolButtonStyle style, std::initializer_list<const char *> actions) {
        QToolBar *tb = addToolBar(QLatin1String(name));
        tb->setObjectName(QLatin1String(name));
        tb->setToolButtonStyle(style);
        tb->setIconSize(QSize(16, 16));
        for (const char *a : actions)
            tb->addAction(Action(QLatin1String(a)));
        m_toolBars.append(tb);
        return tb;
    };
    bar("ActionToolBar8", Qt::ToolButtonTextBesideIcon, {"actNewPrg", "actInsertPrg", "actSavePrg"});
    bar("ActionToolBar5", Qt::ToolButtonTextOnly, {"actAddPrg", "actDelPrg", "actAddRgn", "actDelRegion", "actDelFodder"});
    bar("ActionToolBar6", Qt::ToolButtonTextOnly, {"actBmp", "actNote", "actMovieTool"});
    bar("ActionToolBar7", Qt::ToolButtonIconOnly, {"actPreview"});
    // The break puts the material toolbar on a row of its own below the others.
    addToolBarBreak();
    QToolBar *materials = bar("ActionToolBar2", Qt::ToolButtonTextOnly, {});
    for (const MaterialAction &m : MaterialActions)
        materials->addAction(Action(QLatin1String(m.name)));
}

void TfrmMain::createCentralArea()
{
    // Three splitters: the outer one holds the left column (tree above, property grid below) and
    // the right column (canvas above the picture list).
    auto *central = new QSplitter(Qt::Horizontal, this);
    central->setObjectName(QStringLiteral("splMain"));

    // Left: object list title bar, tree, property title and grid.
    auto *left = new QSplitter(Qt::Vertical, central);
    left->setObjectName(QStringLiteral("splLeft"));
    auto *top = new QWidget(left);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    m_pnObjectList = new QWidget(top);
    m_pnObjectList->setObjectName(QStringLiteral("pnObjectList"));
    auto *titleBar = new QHBoxLayout(m_pnObjectList);
    titleBar->setContentsMargins(2, 2, 2, 2);
    m_pnObjectListCaption = new QLabel(QStringLiteral("Object List"), m_pnObjectList);
    m_pnObjectListCaption->setObjectName(QStringLiteral("lbObjectList"));
    m_bBtnSearch = new QPushButton(QStringLiteral("Search"), m_pnObjectList);
    m_bBtnSearch->setObjectName(QStringLiteral("bBtnSearch"));
    m_sBtnUp = new QToolButton(m_pnObjectList);
    m_sBtnUp->setObjectName(QStringLiteral("sBtnUp"));
    m_sBtnUp->setArrowType(Qt::UpArrow);
    m_sBtnDown = new QToolButton(m_pnObjectList);
    m_sBtnDown->setObjectName(QStringLiteral("sBtnDown"));
    m_sBtnDown->setArrowType(Qt::DownArrow);
    m_cbAllCard = new QCheckBox(QStringLiteral("All"), m_pnObjectList);
    m_cbAllCard->setObjectName(QStringLiteral("cbAllCard"));
    m_bBtnSendPrg = new QPushButton(QStringLiteral("Send"), m_pnObjectList);
    m_bBtnSendPrg->setObjectName(QStringLiteral("bBtnSendPrg"));
    titleBar->addWidget(m_pnObjectListCaption, 1);
    titleBar->addWidget(m_bBtnSearch);
    titleBar->addWidget(m_sBtnUp);
    titleBar->addWidget(m_sBtnDown);
    titleBar->addWidget(m_cbAllCard);
    titleBar->addWidget(m_bBtnSendPrg);
    topLayout->addWidget(m_pnObjectList);

    auto *bottom = new QWidget(left);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_pnAttrTitle = new QLabel(QStringLiteral("Object Attribute[Stop_Time:0-->Not Stop 255-->Static]"), bottom);
    m_pnAttrTitle->setObjectName(QStringLiteral("pnAttrTitle"));
    m_lbStopTime = new QLabel(QStringLiteral("Remain_Time:0-->Not Stop 255-->Static"), bottom);
    m_lbStopTime->setObjectName(QStringLiteral("lbStopTime"));
    m_lbStopTime->setStyleSheet(QStringLiteral("color: red;"));
    bottomLayout->addWidget(m_pnAttrTitle);
    bottomLayout->addWidget(m_lbStopTime);

    // Right: canvas and picture list.
    auto *right = new QSplitter(Qt::Vertical, central);
    right->setObjectName(QStringLiteral("splRight"));

    // The object views go into these containers.
    auto *treeHost = new QWidget(top);
    treeHost->setObjectName(QStringLiteral("hostTree"));
    new QVBoxLayout(treeHost);
    treeHost->layout()->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(treeHost, 1);
    auto *gridHost = new QWidget(bottom);
    gridHost->setObjectName(QStringLiteral("hostGrid"));
    new QVBoxLayout(gridHost);
    gridHost->layout()->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(gridHost, 1);
    // This runs after createMenus, because the undo and zoom actions go into the Edit menu.
    // m_pMenuObject does not exist yet; the context-menu lambda reads it only when it is called.
    createObjectViews();
    treeHost->layout()->addWidget(m_tvObject);
    gridHost->layout()->addWidget(m_vLEditor);
    right->addWidget(m_sBoxMain);
    right->addWidget(m_pnBmpList);
    // The canvas gets three parts of the right column's height and the picture list one part. The
    // left column keeps its width when the window resizes.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);

    central->addWidget(left);
    central->addWidget(right);
    central->setStretchFactor(0, 0);
    central->setStretchFactor(1, 1);
    central->setSizes({300, 900});
    setCentralWidget(central);
}

// ===== The object tree, property grid, canvas and picture list, and the
// controller that ties them to the model; the rest of the window knows them
// only by these members and their object names.
void TfrmMain::createObjectViews()
{
    auto *tree = new TObjectTree(this);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree = tree;
    m_tvObject = tree;
    // The object menu pops up at the click point, mapped from the tree's viewport to screen
    // coordinates.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_pMenuObject->popup(m_tree->viewport()->mapToGlobal(pos));
    });
    auto *grid = new TPropertyGrid(this);
    m_vLEditor = grid;
    auto *canvas = new TCanvas(this);
    m_sBoxMain = canvas;
    auto *bmpList = new TBmpListPanel(this);
    m_pnBmpList = bmpList;

    // The controller mirrors the model in the four views and owns their edit
    // rules; the window keeps the enabling of its commands.
    m_objects = new TObjectController(m_project, tree, grid, canvas, bmpList, this);
    m_objects->SetModelUi(this);
    m_objects->SetDialogParent(this);
    // The remote text material's editor is the remote text program window:
    // the file it ends with becomes the material's one file.
    connect(m_objects, &TObjectController::editorRequested, this, [this](TFodder *fodder) {
        // Only a remote text material opens the remote text window, and only when a link is set.
        if (!fodder || fodder->Kind != fkRemoteText || !m_link)
            return;
        const QString path = m_link->RunRemoteTextWindow();
        // An empty path means nothing was opened or saved. The material is looked up again because
        // the project may have changed while the modal window ran.
        if (path.isEmpty() || m_project.IndexOfFodder(fodder) < 0)
            return;
        // A copy with the new file list is handed to the project, so the change goes through
        // UpdateFodder rather than editing the material in place.
        TFodder edited = *fodder;
        edited.SetFileNames({path});
        m_project.UpdateFodder(fodder, edited);
    });
    // Computed each time the grid asks, so it shows the current communication settings. rs232 is
    // true only when neither network nor RS-485 mode is set.
    m_objects->Rows().CommInfo = [this] {
        TCommInfo c;
        c.commMode = TAppSettings::CommModeLabel(m_settings.CommMode);
        c.rs232 = !m_settings.IsNetworkMode() && !m_settings.Is485Mode();
        c.param01 = m_settings.CommParam01;
        c.param02 = m_settings.CommParam02;
        return c;
    };
    connect(m_objects, &TObjectController::selectionChanged, this,
            [this] { SelectionChanged(m_objects->Selection()); });
    connect(m_objects, &TObjectController::statusText, this, &TfrmMain::SetStatusText);
    connect(this, &TfrmMain::languageChanged, m_objects, &TObjectController::RefreshSelection);
    // The views' Undo and Redo head the Edit menu, captioned like the
    // window's own actions.
    QMenu *edit = Action(QStringLiteral("actItemEdit"))->menu();
    QAction *first = edit && !edit->actions().isEmpty() ? edit->actions().first() : nullptr;
    // Undo and Redo come from the controller. They are named, captioned from the language table
    // and registered like the window's own actions, so the language pass relabels them. Both go in
    // front of the Edit menu's first item.
    for (const auto &[name, a] : {std::pair{"actUndo", m_objects->UndoAction()}, std::pair{"actRedo", m_objects->RedoAction()}}) {
        a->setObjectName(QLatin1String(name));
        a->setText(LangText(TextKind::Actions, a->objectName()));
        m_actions.insert(a->objectName(), a);
        m_actionOrder.append(a);
        if (edit)
            edit->insertAction(first, a);
    }
    if (edit)
        edit->insertSeparator(first);
    // Zoom of the canvas, with the platform's keys; Ctrl+wheel on the canvas.
    if (edit)
        edit->addSeparator();
    // Fit and 100% zoom use Ctrl+9 and Ctrl+0; zoom in and out use the platform's standard keys.
    const std::tuple<const char *, QKeySequence, std::function<void()>> zooms[] = {
        {"actZoomIn", QKeySequence::ZoomIn, [this] { m_objects->Canvas()->ZoomIn(); }},
        {"actZoomOut", QKeySequence::ZoomOut, [this] { m_objects->Canvas()->ZoomOut(); }},
        {"actZoomFit", QKeySequence(Qt::CTRL | Qt::Key_9),
         [this] { m_objects->Canvas()->SetZoom(m_objects->Canvas()->FitZoom()); }},
        {"actZoom100", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { m_objects->Canvas()->SetZoom(1.0); }},
    };
    for (const auto &[name, keys, run] : zooms) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setText(LangText(TextKind::Actions, a->objectName()));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, run);
        m_actions.insert(a->objectName(), a);
        m_actionOrder.append(a);
        // Added to the window itself, so the shortcut works without the Edit menu being open.
        QWidget::addAction(a);
        if (edit)
            edit->addAction(a);
    }
    connect(m_sBtnUp, &QToolButton::clicked, m_objects, &TObjectController::MoveUp);
    connect(m_sBtnDown, &QToolButton::clicked, m_objects, &TObjectController::MoveDown);
}

void TfrmMain::treeAddCard(TFIXModem *card)
{
    // The new card's node is selected, which raises the selection signal and updates the enabling.
    m_objects->SelectNode(m_objects->AddCard(card));
}

bool TfrmMain::treeIsEmpty() const
{
    // A missing tree counts as empty.
    return !m_tree || m_tree->topLevelItemCount() == 0;
}

// ===== end of the object views

void TfrmMain::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sBarStatus"));
    bar->setSizeGripEnabled(false);
    // The panels' roles: 0 is the current-card caption, 1 the card name, 2 the comm-mode caption,
    // 3 the link event text, 4 tips, and 5 the send progress bar. Only panel 4 stretches.
    for (int i = 0; i < 6; ++i) {
        auto *panel = new TStatusPanel(PanelWidths[i], bar);
        panel->setObjectName(QStringLiteral("sBarStatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i == 0 || i == 1 || i == 2 || i == 4)
            panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel, i == 4 ? 1 : 0);
        m_statusPanels.append(panel);
    }
    m_statusPanels[0]->setText(QStringLiteral("Current Card"));
    // Panels 0 and 2 carry fixed captions; applyLanguageToWindow replaces only these two from the
    // table.
    m_statusPanels[2]->setText(QStringLiteral("Comm Mode"));
    // Step 10: the send progress bar lives in panel 5.
    auto *layout = new QHBoxLayout(m_statusPanels[5]);
    layout->setContentsMargins(2, 1, 2, 1);
    m_progress = new QProgressBar(m_statusPanels[5]);
    m_progress->setObjectName(QStringLiteral("pbSend"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
}

void TfrmMain::createPopupMenus()
{
    m_pMenuObject = new QMenu(this);
    m_pMenuObject->setObjectName(QStringLiteral("pMenuObject"));
    // Pop-up items are separate actions that copy the caption of the named action. They are keyed
    // by that action's name, and their object name is "pm" plus the name without "act".
    auto item = [this](const char *actionName) {
        QAction *source = Action(QLatin1String(actionName));
        QAction *a = m_pMenuObject->addAction(source->text());
        a->setObjectName(QStringLiteral("pm") + QLatin1String(actionName).mid(3));
        m_popupItems.insert(QLatin1String(actionName), a);
        return a;
    };
    item("actNewCard");
    item("actDelCard");
    m_pMenuObject->addSeparator();
    item("actSendPrg");
    item("actSend");
    m_pMenuObject->addSeparator();
    item("actNewPrg");
    item("actInsertPrg");
    item("actSavePrg");
    m_pMenuObject->addSeparator();
    item("actAddPrg");
    item("actDelPrg");
    m_pMenuObject->addSeparator();
    item("actAddRgn");
    item("actDelRegion");
    m_pMenuObject->addSeparator();
    item("actDelFodder");

    m_netCardChoice = new TfrmMulNetCardChoice(this);
    // The texts are fetched through a provider rather than set once, so the dialog shows the
    // current language whenever it asks.
    m_netCardChoice->SetTextProvider([] {
        TfrmMulNetCardChoice::Texts t;
        t.caption = LangText(TextKind::NetworkCardChoice, QStringLiteral("netWorkChoice"));
        t.notShow = LangText(TextKind::NetworkCardChoice, QStringLiteral("cbNotShow"));
        t.ok = LangText(TextKind::NetworkCardChoice, QStringLiteral("btnOK"));
        t.columns = LangList(TextKind::NetworkCardChoice, 1);
        t.notChosen = LangText(TextKind::NetworkCardChoice, QStringLiteral("dlg_not_choice"));
        return t;
    });

    m_pMenuEdit = new QMenu(this);
    m_pMenuEdit->setObjectName(QStringLiteral("pMenuEdit"));
    // The edit pop-up has one item, which deletes whatever is selected at any level.
    QAction *del = m_pMenuEdit->addAction(QString::fromUtf8("删除对象"));
    del->setObjectName(QStringLiteral("pmDelObject"));
    connect(del, &QAction::triggered, this, &TfrmMain::DeleteSelectedObject);
}

void TfrmMain::connectCommands()
{
    // Connects an action, looked up by name, to a handler run in the window's context.
    auto on = [this](const char *name, auto handler) {
        connect(Action(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("actNewPrg", [this] { newPlaybill(); });
    on("actInsertPrg", [this] { openPlaybill(); });
    on("actSavePrg", [this] { savePlaybills(); });
    on("actSaveFileAs", [this] { savePlaybillAs(); });
    on("actAddPrg", [this] { addPage(); });
    on("actDelPrg", [this] { deletePage(); });
    on("actAddRgn", [this] { addRegion(); });
    on("actDelRegion", [this] { deleteRegion(); });
    on("actDelFodder", [this] { deleteMaterial(); });
    on("actSendPrg", [this] { m_link->SendTextProgram(); });
    on("actExit", [this] { close(); });
    for (const MaterialAction &m : MaterialActions) {
        // The kind is copied into each lambda, so every material action adds its own kind.
        const int kind = m.kind;
        connect(Action(QLatin1String(m.name)), &QAction::triggered, this, [this, kind] { addMaterial(kind); });
    }
    on("actBmp", [this] {
        if (!m_programs.StartPaint())
            ShowTip(LangText(TextKind::Messages, QStringLiteral("warn_no_outside_program")));
    });
    on("actNote", [this] {
        if (!m_programs.StartTextEditor())
            ShowTip(LangText(TextKind::Messages, QStringLiteral("warn_no_outside_program")));
    });
    on("actSearch", [this] { m_link->Search(); });
    on("actSend", [this] { m_link->Send(); });
    on("actStopPlay", [this] { m_link->StopPlay(); });
    on("actBeginPlay", [this] { m_link->BeginPlay(); });
    on("actAdjTime", [this] { m_link->AdjustTime(); });
    on("actDelCard", [this] { deleteCard(); });
    on("actNewCard", [this] { newCard(); });
    on("actPreview", [this] { OpenPreview(); });
    on("actCmmParaSet", [this] { m_link->CommParamConfig(); });
    on("actSimpleChn", [this] { SetLanguage(0); });
    on("actTraditionalChn", [this] { SetLanguage(1); });
    on("actEnglish", [this] { SetLanguage(2); });
    on("actHelp", [this] {
        if (!m_programs.OpenGuide())
            ShowTip(LangText(TextKind::Messages, QStringLiteral("warn_no_outside_program")));
    });
    on("actAbout", [this] { showAbout(); });

    // The button respects actSearch's enabled state, which a click on a plain button would not
    // otherwise check.
    connect(m_bBtnSearch, &QPushButton::clicked, this, [this] {
        if (Action(QStringLiteral("actSearch"))->isEnabled())
            m_link->SearchFromButton();
    });
    // A right-button release on the search button turns the card search on or off instead of
    // searching.
    m_bBtnSearch->installEventFilter(new RightReleaseFilter([this] { ToggleSearchSwitch(); }, m_bBtnSearch));
    // The send button fires the actSend action rather than the link directly, so both paths run
    // the same handler.
    connect(m_bBtnSendPrg, &QPushButton::clicked, Action(QStringLiteral("actSend")), &QAction::trigger);
    // The All box writes straight through to the settings. SaveSettings reads the box again before
    // writing.
    connect(m_cbAllCard, &QCheckBox::toggled, this, [this](bool on) { m_settings.IsSendAll = on; });

    // Pop-up items are enabled on their own, so they call the commands
    // directly rather than through the (possibly disabled) actions.
    const QHash<QString, std::function<void()>> popup = {
        {QStringLiteral("actNewCard"), [this] { newCard(); }},
        {QStringLiteral("actDelCard"), [this] { deleteCard(); }},
        {QStringLiteral("actSendPrg"), [this] { m_link->SendTextProgram(); }},
        {QStringLiteral("actSend"), [this] { m_link->Send(); }},
        {QStringLiteral("actNewPrg"), [this] { newPlaybill(); }},
        {QStringLiteral("actInsertPrg"), [this] { openPlaybill(); }},
        {QStringLiteral("actSavePrg"), [this] { savePlaybills(); }},
        {QStringLiteral("actAddPrg"), [this] { addPage(); }},
        {QStringLiteral("actDelPrg"), [this] { deletePage(); }},
        {QStringLiteral("actAddRgn"), [this] { addRegion(); }},
        {QStringLiteral("actDelRegion"), [this] { deleteRegion(); }},
        {QStringLiteral("actDelFodder"), [this] { deleteMaterial(); }},
    };
    // Each pop-up item found under the key gets its handler. m_popupItems was filled with all
    // twelve keys in createPopupMenus.
    for (auto it = popup.begin(); it != popup.end(); ++it) {
        auto fn = it.value();
        connect(m_popupItems.value(it.key()), &QAction::triggered, this, [fn] { fn(); });
    }
}

// ---------------------------------------------------------------- language

void TfrmMain::SetLanguage(int language)
{
    ::SetLanguage(true, language);
    // Qt's own texts (standard buttons, file dialogs) follow the choice.
    QCoreApplication::removeTranslator(&m_qtTranslation);
    // Only the two Chinese languages load a Qt translation. English runs with Qt's built-in texts,
    // because the previous translator was removed above. A failed load leaves none installed.
    if (language == 0 || language == 1) {
        const QString name = language == 0 ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("qtbase_zh_TW");
        if (m_qtTranslation.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&m_qtTranslation);
    }
    // Language 0 checks Simplified Chinese, 1 Traditional Chinese, and any other value English.
    if (QAction *item = Action(language == 0 ? QStringLiteral("actSimpleChn")
                                             : language == 1 ? QStringLiteral("actTraditionalChn")
                                                             : QStringLiteral("actEnglish")))
        item->setChecked(true);
    // Panel 3 is redrawn from the stored link event, so the last link state reads in the new
    // language.
    if (m_statusPanels.size() > 3)
        SetStatusText(3, LinkEventText(m_linkEvent, m_settings.CommMode));
    // The window is relabelled before languageChanged is emitted, so listeners such as the object
    // controller find the new captions in place.
    applyLanguageToWindow();
    emit languageChanged(language);
}

void TfrmMain::applyLanguageToWindow()
{
    // Kind 0: the window's own captions.
    for (const rLgMap &row : LangRows(0)) {
        // Table keys may carry blanks, so they are trimmed before being matched against component
        // names.
        const QString key = row.key.trimmed();
        if (key == QLatin1String("frmMain"))
            setWindowTitle(row.text);
        else if (key == QLatin1String("pnObjectList"))
            m_pnObjectListCaption->setText(row.text);
        else if (key == QLatin1String("pnAttrTitle"))
            m_pnAttrTitle->setText(row.text);
        else if (key == QLatin1String("lbStopTime"))
            m_lbStopTime->setText(row.text);
        else if (key == QLatin1String("cbAllCard"))
            m_cbAllCard->setText(row.text);
        else if (key == QLatin1String("sBarStatus") && (row.index == 0 || row.index == 2))
            m_statusPanels[row.index]->setText(row.text);
    }
    // Kind 1: caption and hint of every action, in the manager's order.
    const QList<rLgMap> actionRows = LangRows(1);
    // For each action the first matching row wins. A row also retitles the action's menu, so menu
    // headings follow the language.
    for (QAction *a : std::as_const(m_actionOrder)) {
        for (const rLgMap &row : actionRows) {
            if (row.key.trimmed() == a->objectName()) {
                a->setText(row.text);
                a->setToolTip(withoutAccelerator(row.text));
                a->setStatusTip(withoutAccelerator(row.text));
                if (a->menu())
                    a->menu()->setTitle(row.text);
                break;
            }
        }
    }
    // The pop-up items and the two buttons copy their captions from the actions, which must
    // therefore be relabelled first.
    for (auto it = m_popupItems.begin(); it != m_popupItems.end(); ++it)
        it.value()->setText(Action(it.key())->text());
    m_bBtnSearch->setText(Action(QStringLiteral("actSearch"))->text());
    m_bBtnSendPrg->setText(Action(QStringLiteral("actSend"))->text());
    // Kind 4: the picture-list panel's components by name.
    for (const rLgMap &row : LangRows(4)) {
        if (QObject *target = m_pnBmpList->findChild<QObject *>(row.key.trimmed()))
            setCaption(target, row.text);
    }
    // The title file wins over the table's caption.
    applyTitleFile();
}

void TfrmMain::applyTitleFile()
{
    // An empty or absent title file keeps the caption just set from the table.
    const QString title = ReadTitleFile(m_folder);
    if (!title.isEmpty())
        setWindowTitle(title + QLatin1Char(' ') + m_version);
}

void TfrmMain::ToggleSearchSwitch()
{
    // The switch is flipped only in the settings; the new state takes effect wherever IsOpenSearch
    // is read next.
    m_settings.IsOpenSearch = !m_settings.IsOpenSearch;
    UpdateSearchButton();
    ShowTip(LangText(TextKind::Messages, m_settings.IsOpenSearch ? QStringLiteral("tip_card_search_enable")
                                                                 : QStringLiteral("tip_card_search_close")));
}

void TfrmMain::UpdateSearchButton()
{
    // The search button's text turns grey when search is off and black when it is on.
    m_bBtnSearch->setStyleSheet(m_settings.IsOpenSearch ? QStringLiteral("color: black;")
                                                         : QStringLiteral("color: #C0C0C0;"));
}

void TfrmMain::loadAppIcon()
{
    // No icon file, or one that loads as a null icon, leaves the default icon in place.
    const QString icon = FindAppIcon(m_folder);
    if (icon.isEmpty())
        return;
    const QIcon loaded(icon);
    if (!loaded.isNull()) {
        QApplication::setWindowIcon(loaded);
        setWindowIcon(loaded);
    }
}

// ---------------------------------------------------------------- status bar

QLabel *TfrmMain::StatusPanel(int index) const
{
    // Out-of-range indexes give null, so SetStatusText does nothing and StatusText returns empty.
    return index >= 0 && index < m_statusPanels.size() ? m_statusPanels.at(index) : nullptr;
}

QString TfrmMain::StatusText(int index) const
{
    const QLabel *p = StatusPanel(index);
    return p ? p->text() : QString();
}

void TfrmMain::SetStatusText(int index, const QString &text)
{
    if (QLabel *p = StatusPanel(index))
        p->setText(text);
}

void TfrmMain::ShowLinkEvent(const LinkEvent &event)
{
    // The event is kept so SetLanguage can redraw panel 3 in another language.
    m_linkEvent = event;
    SetStatusText(3, LinkEventText(event, m_settings.CommMode));
}

// ---------------------------------------------------------------- first show

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show queues FirstShow. The zero timer runs it after the show event has
    // returned to the event loop.
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        // After the window is on screen, so the dialogs have a parent to
        // sit on.
        QTimer::singleShot(0, this, &TfrmMain::FirstShow);
    }
}

void TfrmMain::FirstShow()
{
    // Not re-entrant through the dialogs it shows.
    if (m_firstShowRunning)
        return;
    m_firstShowRunning = true;
    // Set here too, so a direct call also counts as the first show when SaveSettings decides
    // whether to write the window placement.
    m_firstShowDone = true;
    // A close asked for meanwhile skips the dialogs still to come; the
    // cards are still loaded, so that nothing of them is lost at exit.
    if (!m_closeRequested)
        reportUnreadableSettings();
    if (!m_closeRequested)
        showTips();            // 1
    if (!m_closeRequested)
        chooseNetworkCard();   // 2, 3
    // 4: centring the screen panel is the canvas's work when it is shown.
    LoadCards();           // 5
    // The separator goes in before the recent entries, which are added in the stored order beneath
    // it.
    insertRecentSeparator();
    for (const QString &path : std::as_const(m_files.Recent.Paths))
        AddRecentFileEntry(path); // 6
    // The link opens only when no close is pending.
    if (!m_closeRequested)
        startLink();           // 7
    m_firstShowRunning = false;
    // The close comes on a zero timer, after this call has unwound.
    if (m_closeRequested)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TfrmMain::showTips()
{
    // Skipped once the dialog was closed with its box checked, and always when not interactive.
    if (m_settings.IsShowTips || !m_env.interactive)
        return;
    TfrmInitTips tips(this);
    m_env.execDialog(&tips);
    // The box's state is written to the file and saved at once, not only at exit.
    m_settings.IsShowTips = tips.cbCheck()->isChecked();
    TAppSettings::WriteShowTips(m_ini, m_settings.IsShowTips);
    saveSettingsFile();
}

void TfrmMain::saveSettingsFile()
{
    // A failed save is logged and shown with the file's native path and the error text.
    const QString error = m_ini.Save();
    if (error.isEmpty())
        return;
    const QString text = LangText(TextKind::Messages, QStringLiteral("warn_settings_not_saved"))
                             .arg(QDir::toNativeSeparators(m_ini.FileName()), error);
    qWarning("%s", qPrintable(text));
    ShowMessage(text);
}

void TfrmMain::reportUnreadableSettings()
{
    // The reason is cleared after it is shown, so the warning appears only once.
    if (m_settingsUnreadable.isEmpty())
        return;
    const QString text = LangText(TextKind::Messages, QStringLiteral("warn_settings_unreadable"))
                             .arg(QDir::toNativeSeparators(m_ini.FileName()), m_settingsUnreadable,
                                  QDir::toNativeSeparators(m_ini.KeptAsidePath()));
    m_settingsUnreadable.clear();
    qWarning("%s", qPrintable(text));
    ShowMessage(text);
}

void TfrmMain::chooseNetworkCard()
{
    const AdapterListResult adapters = m_env.adapters();
    // On an error the stored ServerIP stays and UDP is not bound at all.
    if (!adapters.error.isEmpty()) {
        // The rest of this step (choosing and binding) is skipped.
        ShowTip(LangText(TextKind::Messages, QStringLiteral("warn_adapter_list_failed")));
        qWarning("Network adapters: %s", qPrintable(adapters.error));
        return;
    }
    // With two or more adapters, the stored address is kept unless the dialog is allowed and
    // returns a choice. With one or none, the host's address is used.
    if (adapters.adapters.size() > 1) {
        if (m_settings.IsShowMulNetCard && m_env.interactive) {
            TfrmMulNetCardChoice *dlg = m_netCardChoice;
            dlg->Fill(adapters.adapters, m_settings.ServerIP);
            m_env.execDialog(dlg);
            m_settings.IsShowMulNetCard = !dlg->NotShowChecked();
            if (!dlg->ChosenAddress().isEmpty())
                m_settings.ServerIP = dlg->ChosenAddress();
        }
    } else {
        m_settings.ServerIP = m_env.hostAddress();
    }
    // Reached in every case without an error, so UDP is bound even when the address did not
    // change.
    m_link->BindUdp(m_settings.ServerIP);
}

void TfrmMain::startLink()
{
    // Panel 3 is reset to an empty link event before the link starts.
    ShowLinkEvent(LinkEvent());
    if (m_settings.IsNetworkMode())
        m_link->StartLink(LinkNetwork, QString(), m_settings.WorkPort);
    else if (m_settings.Is485Mode())
        m_link->StartLink(LinkRs485, m_settings.CommParam01, m_settings.BaudRate());
    else
        m_link->StartLink(LinkSerial, m_settings.CommParam01, m_settings.BaudRate());
}

// ---------------------------------------------------------------- cards

void TfrmMain::LoadCards()
{
    // Set first, so SaveSettings writes the project's cards from now on instead of the stored
    // lines.
    m_cardsLoaded = true;
    const QList<StoredCard> stored = TAppSettings::ReadCards(m_ini, m_folder);
    // The enabling follows whether the section has any line at all, not how many cards were read
    // from it.
    const bool anyLine = !m_ini.SectionValues(QStringLiteral("CardsInfo")).isEmpty();
    if (!anyLine)
        EnableActions(ActionEnabling::State::NoCard, false, {});
    else
        EnableActions(ActionEnabling::State::Card, false, {});

    QTreeWidgetItem *lastNode = nullptr;
    for (const StoredCard &card : stored) {
        const CardLine &line = card.Line;
        bool versionOk = false;
        const int version = line.Version.toInt(&versionOk);
        // Each card gets the next free panel name, remembered as the current screen panel.
        const QString panelName = m_project.NextPanelName(QStringLiteral("pnCard"));
        m_currentScreenPanel = panelName;

        // The segment check runs only in network mode, for a card whose version reads as a number
        // above 53, with both IP and MAC, when the server address is not the loopback address.
        if (m_settings.IsNetworkMode() && versionOk && version > 53 && !line.IpAddress.isEmpty()
            && !line.MacAddress.isEmpty() && m_settings.ServerIP != QLatin1String("127.0.0.1")) {
            if (!m_link->CheckCardSegment(line.IpAddress, line.MacAddress))
                ShowTip(LangText(TextKind::Messages, QStringLiteral("warn_comm_IP_exception")));
            else if (m_settings.IsOpenSearch)
                m_link->SendNetConfig(line.IpAddress, line.MacAddress);
        }

        // The card object first, so its node and screen panel can be made
        // from it.
        TFIXModem *made = m_project.Cards.Append(TFIXModem::Create(
            LinkSerial, card.Name, panelName, line.IpAddress, line.InnerCode, line.MacAddress, line.ProgramFile,
            m_project.Cards.Count() + 1, line.Width, line.Height, 56, versionOk ? version : -1, 5, 8));
        // Selected once at the end: selecting each in turn would make the
        // start quadratic in the number of cards.
        lastNode = m_objects->AddCard(made);
        // A card with a program file gets its playbill loaded under the card's name.
        if (!line.ProgramFile.isEmpty())
            m_files.LoadPlaybill(card.Name, line.ProgramFile);
    }
    if (lastNode)
        m_objects->SelectNode(lastNode);
}

QList<StoredCard> TfrmMain::cardsForSaving() const
{
    QList<StoredCard> cards;
    for (const auto &c : m_project.Cards) {
        StoredCard s;
        s.Name = c->Name;
        s.Line.Width = c->ScreenWidth;
        s.Line.Height = c->ScreenHeight;
        s.Line.ProgramFile = c->ProgramFile;
        s.Line.InnerCode = c->InnerCode;
        s.Line.IpAddress = c->IpAddress;
        s.Line.MacAddress = c->MacAddress;
        // The firmware version is written as a number, so a card loaded with an unreadable version
        // saves back "-1".
        s.Line.Version = QString::number(c->FirmwareVersion);
        cards.append(s);
    }
    return cards;
}

void TfrmMain::SaveSettings()
{
    // Only the first call writes. The destructor calls this, and later calls do nothing.
    if (m_settingsSaved)
        return;
    m_settingsSaved = true;
    // Window placement and zoom are saved only for an interactive window that has been shown.
    if (m_env.interactive && m_firstShowDone) {
        const QString layoutError = WindowPlacement::Save(this, m_objects->Canvas()->Zoom(), m_folder);
        if (!layoutError.isEmpty())
            qWarning("Layout.ini not written: %s", qPrintable(layoutError));
    }
    m_settings.RecentFiles = m_files.Recent.Paths;
    m_settings.IsSendAll = m_cbAllCard->isChecked();
    // Closed before the cards were loaded (a signal during the start): their
    // lines stay as they were read.
    const QStringList storedLines = m_ini.SectionValues(QStringLiteral("CardsInfo"));
    m_settings.Write(m_ini, cardsForSaving(), CurLanguage(), m_folder);
    // Before LoadCards the project holds no cards, so the old lines are written back. Each line is
    // split at its first '=', so "A=1=2" gives key "A" and value "1=2".
    if (!m_cardsLoaded) {
        for (const QString &line : storedLines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            m_ini.WriteString(QStringLiteral("CardsInfo"), line.left(eq), line.mid(eq + 1));
        }
    }
    saveSettingsFile();
}

void TfrmMain::RequestClose()
{
    // As a user would: open dialogs are cancelled, then the window closes
    // as its close box does (once the start has loaded the cards).
    m_closeRequested = true;
    // At most 16 modal layers are dismissed; a dialog is rejected, any other modal widget is
    // closed. The loop stops once no modal widget, or only this window, is active.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // While FirstShow runs, the close is left to FirstShow's end, which checks m_closeRequested.
    if (!m_firstShowRunning)
        QTimer::singleShot(0, this, [this] { close(); });
}

// ---------------------------------------------------------------- closing

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // With nothing modified, the window closes without asking.
    if (m_project.AnyModified()) {
        // The answer starts as Yes, so with no ask hook and no interaction the playbills are
        // saved.
        QMessageBox::StandardButton answer = QMessageBox::Yes;
        if (m_env.ask)
            answer = m_env.ask(LangText(TextKind::Messages, QStringLiteral("dlg_sys_exit")),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        else if (m_env.interactive)
            answer = QMessageBox::question(this, windowTitle(), LangText(TextKind::Messages, QStringLiteral("dlg_sys_exit")),
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Without anyone to ask the playbills are saved: nothing is lost.
        if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape || answer == QMessageBox::NoButton) {
            event->ignore();
            return;
        }
        // Only Yes saves; No closes with the changes dropped.
        if (answer == QMessageBox::Yes)
            m_files.SaveAll(TPlaybillFiles::smOnExit);
    }
    // The close notices go out only when the close is accepted.
    m_link->SendCloseNotices();
    event->accept();
}

// ---------------------------------------------------------------- enabling

void TfrmMain::EnablePopup(ActionEnabling::Selection selection, bool treeEmpty)
{
    const ActionEnabling::Popup p = ActionEnabling::PopupFor(selection, treeEmpty);
    const std::pair<const char *, bool> items[] = {
        {"actNewCard", p.NewCard}, {"actDelCard", p.DelCard}, {"actSendPrg", p.SendTextProgram},
        {"actSend", p.Send},       {"actNewPrg", p.New},      {"actInsertPrg", p.Open},
        {"actSavePrg", p.Save},    {"actAddPrg", p.AddPage},  {"actDelPrg", p.DelPage},
        {"actAddRgn", p.AddArea},  {"actDelRegion", p.DelArea}, {"actDelFodder", p.DelFodder},
    };
    // Each of the twelve pop-up items is enabled according to the computed selection state; all
    // twelve are created in createPopupMenus.
    for (const auto &[name, on] : items)
        m_popupItems.value(QLatin1String(name))->setEnabled(on);
}

void TfrmMain::EnableActions(ActionEnabling::State state, bool queueAllowed,
                             const ActionEnabling::CardCapabilities &caps)
{
    // Only the listed actions change; Search, Send, Stop and Start Play, Adjust Time and the
    // others keep their state.
    const ActionEnabling::Actions a = ActionEnabling::ForState(state, queueAllowed, caps);
    const std::pair<const char *, bool> items[] = {
        {"actSendPrg", a.SendTextProgram}, {"actNewPrg", a.New},          {"actInsertPrg", a.Open},
        {"actSavePrg", a.Save},            {"actAddPrg", a.AddPage},      {"actDelPrg", a.DelPage},
        {"actAddRgn", a.AddArea},          {"actDelRegion", a.DelArea},   {"actDelFodder", a.DelFodder},
        {"actSglTxt", a.SingleText},       {"actMulText", a.MultiText},   {"actDateTime", a.Time},
        {"actAddTime", a.IsTime},          {"actDelTime", a.CountDown},   {"actTable", a.Table},
        {"actPicture", a.Image},           {"actMovie", a.Movie},         {"actInnerInfo", a.Code},
        {"actCallNo", a.Queue},            {"actCollectData", a.Collection}, {"actTxtSet", a.RemoteText},
    };
    for (const auto &[name, on] : items)
        Action(QLatin1String(name))->setEnabled(on);
}

void TfrmMain::OpenPreview()
{
    const TSelection selection = m_objects->Selection();
    const bool selected = selection.level != TSelection::None;
    // A non-empty refusal is a message key, shown as a tip, and no preview opens.
    const QString refusal = TPreviewPlayer::OpeningRefusal(m_project, selected, selection.cardName);
    if (!refusal.isEmpty()) {
        ShowTip(LangText(TextKind::Messages, refusal));
        return;
    }
    // An open preview is closed before a new one opens, so only one exists at a time.
    if (m_preview)
        m_preview->close();
    auto *preview = new TfrmPerview(m_project, selection.cardName, m_project.ScreenSizeOf(selection.cardName), this);
    // The preview deletes itself on close and blocks the rest of the application while open.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->SetTip([this](const QString &text) { ShowTip(text); });
    m_preview = preview;
    preview->show();
}

void TfrmMain::SelectionChanged(const TSelection &selection)
{
    m_selection = selection;
    using ActionEnabling::Selection;
    using ActionEnabling::State;
    Selection popup = Selection::None;
    State state = State::NoCard;
    QString cardName;
    const TRegion *region = nullptr;
    // Each level picks its pop-up and action state and finds its card name from the selected
    // object, falling back to the selection's own card name. A material finds its region through
    // the project.
    switch (selection.level) {
    case TSelection::None:
        break;
    case TSelection::Card:
        popup = Selection::Card;
        state = State::Card;
        cardName = selection.cardName;
        break;
    case TSelection::Page:
        popup = Selection::Page;
        state = State::Page;
        cardName = selection.page ? selection.page->CardName : selection.cardName;
        break;
    case TSelection::Region:
        popup = Selection::Region;
        state = State::Region;
        region = selection.region;
        cardName = region ? region->CardName : selection.cardName;
        break;
    case TSelection::Material:
        popup = Selection::Material;
        state = State::Material;
        region = selection.fodder ? m_project.RegionOfFodder(selection.fodder) : nullptr;
        cardName = selection.fodder ? selection.fodder->CardName : selection.cardName;
        break;
    }
    // Panel 1 changes only when a card itself is selected; deeper selections leave the last card
    // name there.
    SetStatusText(1, selection.level == TSelection::Card ? cardName : StatusText(1));
    EnablePopup(popup, treeIsEmpty());
    // Nothing selected: the pop-up is still updated, but the actions stay as they are unless the
    // tree is empty.
    if (selection.level == TSelection::None) {
        // Nothing selected: the actions keep their state, unless no card is
        // left at all, when no project action can apply.
        if (treeIsEmpty())
            EnableActions(State::NoCard, false, {});
        return;
    }
    ActionEnabling::CardCapabilities caps;
    // A card that is not found leaves the default capabilities, with found false.
    if (const TFIXModem *card = m_project.FindCard(cardName)) {
        caps.found = true;
        caps.flags = card->Capabilities;
        caps.remoteTextFree = card->RemoteTextFree;
    }
    // Queue material is allowed only when a region is known and the project allows a queue in it.
    const bool queueAllowed = region && m_project.QueueAllowed(region);
    EnableActions(state, queueAllowed, caps);
}

void TfrmMain::refreshEnabling()
{
    // The stored selection is reapplied, for example after a file operation changed the project.
    SelectionChanged(m_selection);
}

// ---------------------------------------------------------------- recent files

void TfrmMain::insertRecentSeparator()
{
    // The separator is made only once.
    if (m_recentSeparator)
        return;
    // Before the menu's last two items: its separator and Exit.
    const QList<QAction *> items = m_fileMenu->actions();
    m_recentSeparator = new QAction(m_fileMenu);
    m_recentSeparator->setSeparator(true);
    // In a file menu of New, Open, Save, Save As, separator and Exit, the item at size minus two
    // is the separator, so the new one goes just before it.
    m_fileMenu->insertAction(items.size() >= 2 ? items.at(items.size() - 2) : nullptr, m_recentSeparator);
}

void TfrmMain::AddRecentFileEntry(const QString &path)
{
    insertRecentSeparator();
    const QList<QAction *> items = m_fileMenu->actions();
    // Each entry goes before the item at size minus two, which is the separator above Exit.
    // Entries therefore line up in the order they are added.
    QAction *before = items.size() >= 2 ? items.at(items.size() - 2) : nullptr;
    QString caption = path;
    // Ampersands in the path are doubled, so "a&b.prg" shows literally instead of marking an
    // accelerator.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto *entry = new QAction(QStringLiteral("& ") + caption, m_fileMenu);
    entry->setData(path);
    // The path is captured in the lambda and also kept as the action's data.
    connect(entry, &QAction::triggered, this, [this, path] { recentFileTriggered(path); });
    m_fileMenu->insertAction(before, entry);
    m_recentEntries.append(entry);
}

void TfrmMain::recentFileTriggered(const QString &path)
{
    // The recent file opens against the current selection; the enabling is then reapplied.
    m_files.OpenRecent(m_selection, path);
    refreshEnabling();
}

// ---------------------------------------------------------------- commands

void TfrmMain::newCard()
{
    // A root node and a 256 x 128 screen; the card object comes from a
    // search or a connecting card.
    m_objects->SelectNode(m_objects->NewCard());
}

// The add and delete commands go through the object views, which mirror the
// model and select what was added; their selection signal then sets the
// enabling here.
void TfrmMain::deleteCard()
{
    // Deletion applies only when a card is selected. On success, the new selection resets the
    // enabling.
    if (m_selection.level == TSelection::Card && m_objects->DeleteSelected())
        SelectionChanged(m_objects->Selection());
}

void TfrmMain::addPage()
{
    // A non-empty result is a message key, shown in a message box.
    const QString error = m_objects->AddPage();
    if (!error.isEmpty())
        ShowMessage(LangText(TextKind::Messages, error));
}

void TfrmMain::deletePage()
{
    if (m_selection.level == TSelection::Page && m_objects->DeleteSelected())
        SelectionChanged(m_objects->Selection());
}

void TfrmMain::addRegion()
{
    const QString error = m_objects->AddRegion();
    if (!error.isEmpty())
        ShowMessage(LangText(TextKind::Messages, error));
}

void TfrmMain::deleteRegion()
{
    if (m_selection.level == TSelection::Region && m_objects->DeleteSelected())
        SelectionChanged(m_objects->Selection());
}

void TfrmMain::addMaterial(int kind)
{
    const QString error = m_objects->AddFodder(kind);
    // A failed add shows the message and leaves the queue action alone.
    if (!error.isEmpty()) {
        ShowMessage(LangText(TextKind::Messages, error));
        return;
    }
    // One queue material: its action stays off until the selection changes.
    if (kind == fkQueue)
        Action(QStringLiteral("actCallNo"))->setEnabled(false);
}

void TfrmMain::deleteMaterial()
{
    if (m_selection.level == TSelection::Material && m_objects->DeleteSelected())
        SelectionChanged(m_objects->Selection());
}

void TfrmMain::DeleteSelectedObject()
{
    // Any selected level can be deleted from the edit pop-up.
    if (m_selection.level != TSelection::None && m_objects->DeleteSelected())
        SelectionChanged(m_objects->Selection());
}

void TfrmMain::newPlaybill()
{
    const TSelection selection = m_objects->Selection();
    // A composed playbill is not emptied without a word: save it, drop it,
    // or keep working on it.
    const TFIXModem *card = selection.level == TSelection::Card ? m_project.FindCard(selection.cardName) : nullptr;
    // Only a modified card with at least one page is asked about.
    if (card && card->Modified && !m_project.PagesOfCard(card->Name).isEmpty()) {
        const QString text = LangText(TextKind::Messages, QStringLiteral("dlg_new_save_first"));
        const auto buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        // The answer starts as Cancel, so with no ask hook and no interaction nothing happens.
        QMessageBox::StandardButton answer = QMessageBox::Cancel;
        if (m_env.ask)
            answer = m_env.ask(text, buttons);
        else if (m_env.interactive)
            answer = QMessageBox::question(this, windowTitle(), text, buttons);
        if (answer == QMessageBox::Cancel)
            return;
        // A failed save stops the new playbill.
        if (answer == QMessageBox::Yes && !m_files.SaveAll(TPlaybillFiles::smNormal))
            return;
        // A card still modified after Yes means the save was cancelled in its own dialog.
        if (answer == QMessageBox::Yes && m_project.FindCard(selection.cardName)
            && m_project.FindCard(selection.cardName)->Modified)
            return; // the save was cancelled in its dialog: nothing is lost
    }
    // An error is a message key; on success the new selection drives the enabling.
    const TAddResult r = m_files.NewPlaybill(selection);
    if (!r.error.isEmpty())
        ShowMessage(LangText(TextKind::Messages, r.error));
    else
        SelectionChanged(m_objects->Selection());
}

void TfrmMain::openPlaybill()
{
    // The count is taken before opening, to tell whether the recent list grew.
    const int before = int(m_files.Recent.Paths.size());
    if (!m_files.Open(m_selection))
        return;
    // The opened file is the newest entry; when the list dropped its oldest
    // path, the oldest menu entry goes too.
    if (!m_files.Recent.Paths.isEmpty())
        AddRecentFileEntry(m_files.Recent.Paths.last());
    // If the list did not grow, it dropped its oldest path, so the oldest menu entry is removed.
    // Four paths before and five after removes nothing; five before and five after removes one.
    if (int(m_files.Recent.Paths.size()) <= before && !m_recentEntries.isEmpty()) {
        QAction *oldest = m_recentEntries.takeFirst();
        m_fileMenu->removeAction(oldest);
        oldest->deleteLater();
    }
    refreshEnabling();
}

void TfrmMain::savePlaybills()
{
    m_files.SaveAll(TPlaybillFiles::smNormal);
}

void TfrmMain::savePlaybillAs()
{
    m_files.SaveAs(m_selection);
}

void TfrmMain::showAbout()
{
    // Shown only when interactive.
    if (!m_env.interactive)
        return;
    QMessageBox::about(this, withoutAccelerator(Action(QStringLiteral("actAbout"))->text()),
                       windowTitle() + QStringLiteral("\n\nsignstudio ") + m_version);
}

// ---------------------------------------------------------------- TModelUi

bool TfrmMain::AskYesNo(const QString &key)
{
    // A key with no text in the table is shown as it is.
    const QString text = LangText(TextKind::Messages, key).isEmpty() ? key : LangText(TextKind::Messages, key);
    // The ask hook wins. Without it, a non-interactive window answers No.
    if (m_env.ask)
        return m_env.ask(text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!m_env.interactive)
        return false;
    return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

QString TfrmMain::AskSaveFileName(const QString &title, const QString &folder)
{
    // The hook wins. Without it, a non-interactive window returns empty, and the dialog returns
    // empty on cancel. ".prg" is appended when the name has no suffix.
    if (m_env.saveFileName)
        return m_env.saveFileName(title, folder);
    if (!m_env.interactive)
        return QString();
    QFileDialog dlg(this, title, folder, QStringLiteral("prg(*.prg)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("prg"));
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

QString TfrmMain::AskOpenFileName(const QString &folder)
{
    // The same precedence: the hook, then empty when non-interactive, then the standard open
    // dialog limited to .prg files.
    if (m_env.openFileName)
        return m_env.openFileName(folder);
    if (!m_env.interactive)
        return QString();
    return QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("prg(*.prg)"));
}

void TfrmMain::ShowMessage(const QString &text)
{
    // The message hook wins. A non-interactive window shows the text as a tip instead of a modal
    // box.
    if (m_env.message) {
        m_env.message(text);
        return;
    }
    if (!m_env.interactive) {
        ShowTip(text);
        return;
    }
    QMessageBox::information(this, windowTitle(), text);
}
