/*
 * Drives the main window TfrmMain through start, menus, actions and exit, with every outside
 * dependency answered by the test. Fixture makes a temporary program folder holding SetCfg.ini,
 * plus an Environment whose lambdas answer dialogs, questions, file pickers and program starts and
 * record them. FakeLink records each call the window makes on the card link. A typical test writes
 * settings, calls start(), acts through actions, keys or the tree, then checks the window, the
 * recorded calls, and the settings file the window writes when it is destroyed. The link has to be
 * attached before FirstShow, because the start binds UDP and starts the link through it.
 */
#include "tests/signstudio/app/tst_suites.h"

#include "common/base/inifile.h"
#include "common/widgets/frmmulnetcardchoice.h"
#include "signstudio/app/commlinkseam.h"
#include "signstudio/app/frminittips.h"
#include "signstudio/app/frmmain.h"
#include "signstudio/ui/bmplistpanel.h"
#include "signstudio/ui/canvas.h"
#include "signstudio/ui/objectcontroller.h"
#include "signstudio/ui/objecttree.h"
#include "signstudio/ui/propertygrid.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QProgressBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Records what the window asks of the card links.
class FakeLink : public TCommLinkSeam
{
public:
    // One entry per call, in call order, holding the call name and its main argument. Tests
    // compare exact strings: with an empty port, "StartLink tcp  8901" has two spaces.
    QStringList calls;
    // Returned by CheckCardSegment. False makes the window put the other-segment warning in status
    // panel 4.
    bool segmentOk = true;
    void BindUdp(const QString &ip) override { calls << "BindUdp " + ip; }
    bool CheckCardSegment(const QString &ip, const QString &) override
    {
        calls << "CheckCardSegment " + ip;
        return segmentOk;
    }
    void SendNetConfig(const QString &ip, const QString &) override { calls << "SendNetConfig " + ip; }
    void StartLink(LinkKind kind, const QString &port, int number) override
    {
        // Any kind that is neither network nor 485 is recorded as "232".
        const char *k = kind == LinkNetwork ? "tcp" : kind == LinkRs485 ? "485" : "232";
        calls << QStringLiteral("StartLink %1 %2 %3").arg(QLatin1String(k), port).arg(number);
    }
    void SendCloseNotices() override { calls << "SendCloseNotices"; }
    void CloseSerial() override { calls << "CloseSerial"; }
    void Search() override { calls << "Search"; }
    void SearchFromButton() override { calls << "SearchFromButton"; }
    void Send() override { calls << "Send"; }
    void StopPlay() override { calls << "StopPlay"; }
    void BeginPlay() override { calls << "BeginPlay"; }
    void AdjustTime() override { calls << "AdjustTime"; }
    void CommParamConfig() override { calls << "CommParamConfig"; }
    void SendTextProgram() override { calls << "SendTextProgram"; }
    // The window takes the returned path as the remote text material's file, so an empty
    // remotePath means the window closed without a file.
    QString RunRemoteTextWindow() override
    {
        calls << "RunRemoteTextWindow";
        return remotePath;
    }
    QString remotePath;
};

// The description and MAC come from id: id 2 gives "eth2" and "00-00-00-00-00-02".
TAdapterInfo adapter(int id, const QString &ip)
{
    TAdapterInfo a;
    a.AdapterId = id;
    a.AdapterDescription = QStringLiteral("eth%1").arg(id);
    a.AdapterIP = ip;
    a.AdapterMac = QStringLiteral("00-00-00-00-00-0%1").arg(id);
    return a;
}

// A program folder with a settings file, and the window's surroundings
// with every dialog answered by the test.
struct Fixture {
    QTemporaryDir dir;
    QString folder;
    // By default there is a single adapter, so no choice dialog appears unless a test adds more.
    QList<TAdapterInfo> adapters{adapter(1, "192.168.1.20")};
    // A non-empty text makes the adapter listing report failure instead of returning adapters.
    QString adapterError;
    QStringList dialogs;   // class names of the dialogs shown
    QStringList questions; // texts asked
    QStringList messages;  // texts shown in message boxes
    // Returned by every question the window asks, whatever buttons it offers.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Runs on each dialog before it is reported as Accepted. The dialog's own exec is never run,
    // so without a hook every dialog is accepted at once and untouched.
    std::function<void(QDialog *)> onDialog;
    // Taken from the front, one per open dialog. When the queue is empty the answer is an empty
    // path, like a cancel.
    QStringList openFiles; // answers of the open dialog, in order
    QString saveAnswer;    // answer of the save dialog
    // One entry per started program: the program path followed by its arguments.
    QList<QStringList> started;
    // When false, startProgram returns false and records nothing.
    bool startProgramWorks = true;
    FakeLink link;

    // The trailing slash lets the window and the tests join file names by concatenation.
    Fixture() { folder = dir.path() + QLatin1Char('/'); }

    void writeSettings(const QByteArray &ini)
    {
        QFile f(folder + "SetCfg.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }

    QByteArray settings() const
    {
        QFile f(folder + "SetCfg.ini");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Builds a new IniFile on each call, so it shows what is on disk at that moment.
    IniFile ini() const { return IniFile(folder + "SetCfg.ini"); }

    TfrmMain::Environment env()
    {
        TfrmMain::Environment e;
        e.programFolder = folder;
        e.interactive = true;
        e.adapters = [this] { return AdapterListResult{adapters, adapterError}; };
        e.hostAddress = [] { return QStringLiteral("10.9.9.9"); };
        // Records the class name from the meta-object, which tests then match against dialog class
        // names.
        e.execDialog = [this](QDialog *d) {
            dialogs << QString::fromLatin1(d->metaObject()->className());
            if (onDialog)
                onDialog(d);
            return int(QDialog::Accepted);
        };
        e.ask = [this](const QString &text, QMessageBox::StandardButtons) {
            questions << text;
            return answer;
        };
        e.message = [this](const QString &text) { messages << text; };
        e.openFileName = [this](const QString &) { return openFiles.isEmpty() ? QString() : openFiles.takeFirst(); };
        e.saveFileName = [this](const QString &, const QString &) { return saveAnswer; };
        e.startProgram = [this](const QString &p, const QStringList &args) {
            if (!startProgramWorks)
                return false;
            started << (QStringList{p} + args);
            return true;
        };
        return e;
    }

    // The order matters: construct, attach the link, then FirstShow. Destroying the returned
    // window is what writes the settings and closes the link, which is why tests check the file
    // after the window's scope ends.
    std::unique_ptr<TfrmMain> start()
    {
        auto w = std::make_unique<TfrmMain>(env());
        w->SetCommLink(&link);
        w->FirstShow();
        return w;
    }
};

// Three card lines. Hall has a backslash path and an empty version. Short has only six fields and
// is dropped on reading. Gate has an absolute path, an IP and a MAC. PollTime 5 is below the
// range, and mode Network with COM1 is read as serial.
const QByteArray CardsIni =
    "[IsShowTips]\r\nIsShowTips=1\r\n"
    "[CommSet]\r\nCommMode=Network\r\nCommParam01=COM1\r\nCommParam02=\r\n"
    "[PollTime]\r\nPollTime=5\r\n"
    "[CardsInfo]\r\n"
    "Hall=256,128,prgFiles\\Hall.prg,1_2_3_4_5_6_7_8,,,\r\n"
    "Short=64,32,x.prg,1_1_1_1_1_1_1_1,1.2.3.4,00:11\r\n"
    "Gate=96,16,/srv/none/gate.prg,9_9_9_9_9_9_9_9,192.168.1.50,00:1A:2B:3C:4D:5E,54\r\n";

// Separators become "-", so a whole menu's layout compares as one list.
QStringList menuTexts(const QMenu *menu)
{
    QStringList t;
    for (const QAction *a : menu->actions())
        t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
}

// qobject_cast gives null if tvObject is not a QTreeWidget.
QTreeWidget *tree(TfrmMain &w)
{
    return qobject_cast<QTreeWidget *>(w.tvObject());
}

} // namespace

// Cards are numbered from 1 in file order, and Hall's empty version becomes -1. The serial link
// starts at 9600 because CommParam02 is empty. Nothing reaches the file until the window is
// destroyed.
void TestMainWindow::startupReadsCardsAndWritesBack()
{
    Fixture fx;
    fx.writeSettings(CardsIni);
    {
        auto w = fx.start();
        QCOMPARE(w->Project().Cards.Count(), 2);
        QCOMPARE(w->Project().Cards.At(0)->Name, QString("Hall"));
        QCOMPARE(w->Project().Cards.At(0)->FirmwareVersion, -1);
        QCOMPARE(w->Project().Cards.At(0)->Number, 1);
        QCOMPARE(w->Project().Cards.At(1)->Number, 2);
        QCOMPARE(w->Project().Cards.At(1)->ProgramFile, QString("/srv/none/gate.prg"));
        QCOMPARE(tree(*w)->topLevelItemCount(), 2);
        QCOMPARE(w->Settings().PollTime, 30);
        // "COM1" with the mode "Network" starts the serial port.
        QCOMPARE(w->Settings().CommMode, LinkSerial);
        QVERIFY(fx.link.calls.contains("StartLink 232 COM1 9600"));
        // Serial mode: no segment check even for a new card with IP and MAC.
        QVERIFY(!fx.link.calls.join(' ').contains("CheckCardSegment"));
        QVERIFY(w->Action("actNewPrg")->isEnabled());
        QVERIFY(!w->Action("actDelPrg")->isEnabled());
        QCOMPARE(w->StatusText(0), QString("Current Card"));
        QCOMPARE(w->StatusText(3), QString("Serial Port"));
        QVERIFY(w->SendProgress()->parentWidget() == w->StatusPanel(5));
        QVERIFY(!w->pnBmpList()->isVisible());
        for (const char *sub : {"prgFiles", "picFiles", "txtFiles", "tblFiles"})
            QVERIFY(QFileInfo(fx.folder + sub).isDir());
        QVERIFY(fx.settings().contains("PollTime=5")); // nothing written before exit
    }
    // After destruction the serial port close is the last call on the link.
    QVERIFY(fx.link.calls.endsWith("CloseSerial"));
    const IniFile ini = fx.ini();
    QCOMPARE(ini.ReadString("PollTime", "PollTime"), QString("30"));
    QCOMPARE(ini.SectionKeys("CardsInfo"), (QStringList{"Hall", "Gate"}));
    // On writing, the backslash path becomes a slash path and the empty version becomes -1.
    QCOMPARE(ini.ReadString("CardsInfo", "Hall"), QString("256,128,prgFiles/Hall.prg,1_2_3_4_5_6_7_8,,,-1"));
    QCOMPARE(ini.ReadString("CardsInfo", "Gate"),
             QString("96,16,/srv/none/gate.prg,9_9_9_9_9_9_9_9,192.168.1.50,00:1A:2B:3C:4D:5E,54"));
    QCOMPARE(ini.ReadString("CommSet", "CommMode"), QString("Serial Port"));
    QCOMPARE(ini.ReadString("CommSet", "CommParam01"), QString("COM1"));
    // LgType was absent from the file. The window writes 2, the value that startupLanguage writes
    // back after English is picked.
    QCOMPARE(ini.ReadString("LgType", "LgType"), QString("2"));
    // The written order of the fixed keys.
    const QStringList sections = ini.Sections();
    QStringList fixed;
    for (const QString &s : sections) {
        if (s != "IsShowTips")
            fixed << s;
    }
    QCOMPARE(fixed, (QStringList{"CommSet", "PollTime", "CardsInfo", "GroupName", "NetDelayTime", "IsSendAll",
                                 "IsOPenSearch", "LgType", "IsShowMulNetCard", "ServerIP", "CodePage"}));
}

// Of the three cards only New is checked. Old (version 53) and NoMac (no MAC) never are. The
// network config is sent only when search is on and the segment fits. A loopback server IP skips
// all checks.
void TestMainWindow::networkCardsChecked_data()
{
    QTest::addColumn<bool>("segmentOk");
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("serverIp");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("warned");
    QTest::newRow("fits, search on") << true << true << "192.168.1.20"
                                     << QStringList{"CheckCardSegment 192.168.1.50", "SendNetConfig 192.168.1.50"} << false;
    QTest::newRow("fits, search off") << true << false << "192.168.1.20"
                                      << QStringList{"CheckCardSegment 192.168.1.50"} << false;
    QTest::newRow("other segment") << false << true << "192.168.1.20"
                                   << QStringList{"CheckCardSegment 192.168.1.50"} << true;
    QTest::newRow("loopback server") << true << true << "127.0.0.1" << QStringList{} << false;
}

void TestMainWindow::networkCardsChecked()
{
    QFETCH(bool, segmentOk);
    QFETCH(bool, search);
    QFETCH(QString, serverIp);
    QFETCH(QStringList, expected);
    QFETCH(bool, warned);
    Fixture fx;
    fx.link.segmentOk = segmentOk;
    fx.adapters = {adapter(1, serverIp), adapter(2, "10.1.1.1")};
    // The empty hook only accepts dialogs; the choice dialog is switched off by the file anyway.
    fx.onDialog = [](QDialog *) {};
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[IsShowMulNetCard]\r\nIsShowMulNetCard=0\r\n"
                     "[ServerIP]\r\nServerIP=" + serverIp.toLatin1() + "\r\n"
                     "[IsOPenSearch]\r\nIsOPenSearch=" + QByteArray(search ? "1" : "0") + "\r\n"
                     "[CardsInfo]\r\n"
                     "Old=96,16,,1_1_1_1_1_1_1_1,192.168.1.40,00:1A:2B:3C:4D:5F,53\r\n"
                     "New=96,16,,9_9_9_9_9_9_9_9,192.168.1.50,00:1A:2B:3C:4D:5E,54\r\n"
                     "NoMac=96,16,,9_9_9_9_9_9_9_8,192.168.1.51,,60\r\n");
    auto w = fx.start();
    QStringList segmentCalls;
    for (const QString &c : fx.link.calls) {
        if (c.startsWith("CheckCardSegment") || c.startsWith("SendNetConfig"))
            segmentCalls << c;
    }
    QCOMPARE(segmentCalls, expected);
    QCOMPARE(w->StatusText(4) == QString("Card not in same network segment or occupied!"), warned);
    // All three cards load whatever the check returns, and the link is still started last over
    // TCP.
    QCOMPARE(w->Project().Cards.Count(), 3);
    QVERIFY(fx.link.calls.contains(QStringLiteral("BindUdp ") + serverIp));
    QVERIFY(fx.link.calls.last().startsWith("StartLink tcp"));
}

// Without cards every page, region and material action is off, in both the main menus and the
// pop-up; only New Card is offered.
void TestMainWindow::noCardsOffersOnlyNewCard()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    for (const char *name : {"actSendPrg", "actNewPrg", "actInsertPrg", "actSavePrg", "actAddPrg", "actDelPrg",
                             "actAddRgn", "actDelRegion", "actDelFodder", "actSglTxt", "actCallNo", "actTxtSet"})
        QVERIFY2(!w->Action(name)->isEnabled(), name);
    QVERIFY(w->PopupItem("actNewCard")->isEnabled());
    for (const char *name : {"actDelCard", "actSendPrg", "actSend", "actNewPrg", "actInsertPrg", "actSavePrg",
                             "actAddPrg", "actDelPrg", "actAddRgn", "actDelRegion", "actDelFodder"})
        QVERIFY2(!w->PopupItem(name)->isEnabled(), name);
    QVERIFY(!w->Action("actMovieTool")->isEnabled());
    // New Card makes a node; the pop-up no longer offers it.
    w->PopupItem("actNewCard")->trigger();
    QCOMPARE(tree(*w)->topLevelItemCount(), 1);
    QCOMPARE(tree(*w)->topLevelItem(0)->text(0), QString("card"));
    QVERIFY(!w->PopupItem("actNewCard")->isEnabled());
    QCOMPARE(w->Project().Cards.Count(), 0);
}

void TestMainWindow::choiceDialog_data()
{
    QTest::addColumn<int>("adapterCount");
    QTest::addColumn<bool>("showChoice");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("serverIp");
    QTest::addColumn<bool>("showChoiceAfter");
    QTest::newRow("none") << 0 << true << false << "10.9.9.9" << true;
    QTest::newRow("one") << 1 << true << false << "10.9.9.9" << true;
    QTest::newRow("two, dialog on") << 2 << true << true << "10.0.0.2" << false;
    QTest::newRow("three, dialog off") << 3 << false << false << "172.16.5.5" << false;
}

void TestMainWindow::choiceDialog()
{
    QFETCH(int, adapterCount);
    QFETCH(bool, showChoice);
    QFETCH(bool, shown);
    QFETCH(QString, serverIp);
    QFETCH(bool, showChoiceAfter);
    Fixture fx;
    fx.adapters.clear();
    for (int i = 1; i <= adapterCount; ++i)
        fx.adapters << adapter(i, QStringLiteral("10.0.0.%1").arg(i));
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[ServerIP]\r\nServerIP=172.16.5.5\r\n"
                     "[IsShowMulNetCard]\r\nIsShowMulNetCard=" + QByteArray(showChoice ? "1" : "0") + "\r\n");
    fx.onDialog = [](QDialog *d) {
        if (auto *choice = qobject_cast<TfrmMulNetCardChoice *>(d)) {
            QCOMPARE(choice->lvNetCard()->rowCount(), 2);
            // Texts are set when the dialog is shown, so titles and headers are read only after
            // show().
            choice->show();
            QCOMPARE(choice->windowTitle(), QString("You must choice one netWork card"));
            QCOMPARE(choice->lvNetCard()->horizontalHeaderItem(0)->text(), QString("ID"));
            QCOMPARE(choice->lvNetCard()->horizontalHeaderItem(3)->text(), QString("Mac Address"));
            choice->lvNetCard()->selectRow(1);
            choice->cbNotShow()->setChecked(true);
            choice->accept();
        }
    };
    {
        auto w = fx.start();
        QCOMPARE(fx.dialogs.contains("TfrmMulNetCardChoice"), shown);
        QCOMPARE(w->Settings().ServerIP, serverIp);
        QCOMPARE(w->Settings().IsShowMulNetCard, showChoiceAfter);
        QVERIFY(fx.link.calls.contains("BindUdp " + serverIp));
    }
    // The chosen ServerIP reaches the file when the window is destroyed.
    QCOMPARE(fx.ini().ReadString("ServerIP", "ServerIP"), serverIp);
}

void TestMainWindow::failedAdapterListSkipsBinding()
{
    Fixture fx;
    fx.adapterError = QStringLiteral("The network adapters could not be listed.");
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[ServerIP]\r\nServerIP=172.16.5.5\r\n");
    auto w = fx.start();
    // When the adapter list fails, nothing is bound and the stored ServerIP stays; the start still
    // goes on to start the link.
    QVERIFY(!fx.link.calls.join(' ').contains("BindUdp"));
    QCOMPARE(w->Settings().ServerIP, QString("172.16.5.5"));
    // The rest of the start goes on.
    QVERIFY(fx.link.calls.last().startsWith("StartLink tcp"));
}

// The tips window appears when the key is missing or 0, and is skipped only for 1.
void TestMainWindow::tipsWindow_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("never asked") << QByteArray() << true;
    QTest::newRow("turned off") << QByteArray("[IsShowTips]\r\nIsShowTips=1\r\n") << false;
    QTest::newRow("zero") << QByteArray("[IsShowTips]\r\nIsShowTips=0\r\n") << true;
}

void TestMainWindow::tipsWindow()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, shown);
    Fixture fx;
    fx.writeSettings(stored);
    fx.onDialog = [](QDialog *d) {
        if (auto *tips = qobject_cast<TfrmInitTips *>(d)) {
            tips->show(); // texts come from the tables at show
            QCOMPARE(tips->windowTitle(), QString("Run Tips"));
            QCOMPARE(tips->cbCheck()->text(), QString("Do not show again"));
            QCOMPARE(tips->btSure()->text(), QString("OK"));
            QVERIFY(!tips->lbTipInfo()->text().isEmpty());
            tips->cbCheck()->setChecked(true);
            tips->accept();
        }
    };
    auto w = fx.start();
    QCOMPARE(fx.dialogs.contains("TfrmInitTips"), shown);
    // Written at once, not at exit.
    QCOMPARE(fx.ini().ReadString("IsShowTips", "IsShowTips"), QString("1"));
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("fileWritten");
    // The question comes only when some card is modified. Cancel keeps the window open and sends
    // no close notices. No closes without saving. Yes closes and writes the playbill to the save
    // dialog's answer.
    QTest::newRow("nothing modified") << false << int(QMessageBox::Cancel) << false << true << false;
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << true << false << false;
    QTest::newRow("no") << true << int(QMessageBox::No) << true << true << false;
    QTest::newRow("yes") << true << int(QMessageBox::Yes) << true << true << true;
}

void TestMainWindow::exitQuestion()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, fileWritten);
    Fixture fx;
    fx.answer = QMessageBox::StandardButton(answer);
    fx.saveAnswer = fx.folder + "prgFiles/Hall.prg";
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[CardsInfo]\r\nHall=256,128,prgFiles/Hall.prg,1_2_3_4_5_6_7_8,,,\r\n");
    auto w = fx.start();
    w->show();
    // The window must be on screen so that close() leads to a hidden window.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    QCOMPARE(w->Selection().cardName, QString("Hall"));
    if (modified) {
        w->Action("actAddPrg")->trigger();
        QCOMPARE(w->Project().PagesOfCard("Hall").size(), 1);
        w->Project().MarkModified("Hall");
    }
    QVERIFY(w->Project().AnyModified() == modified);
    QVERIFY(fx.link.calls.filter("SendCloseNotices").isEmpty());
    w->close();
    QCOMPARE(!fx.questions.isEmpty(), asked);
    if (asked)
        QCOMPARE(fx.questions.first(), QString("Exit when you want to save?"));
    QCOMPARE(!w->isVisible(), closed);
    QCOMPARE(fx.link.calls.filter("SendCloseNotices").size(), closed ? 1 : 0);
    if (!closed) {
        // Cancel keeps the card, its page and its modified mark.
        QCOMPARE(w->Project().Cards.Count(), 1);
        QCOMPARE(w->Project().PagesOfCard("Hall").size(), 1);
        QVERIFY(w->Project().AnyModified());
    }
    QCOMPARE(QFile::exists(fx.folder + "prgFiles/Hall.prg"), fileWritten);
}

void TestMainWindow::workPortMovesUp()
{
    QTcpServer busy;
    QVERIFY2(busy.listen(QHostAddress(QStringLiteral("127.0.0.1")), 8900),
             "port 8900 is in use by something else: this test needs it free");
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[CommSet]\r\nCommMode=\r\nCommParam01=\r\nCommParam02=\r\n");
    {
        auto w = fx.start();
        QCOMPARE(w->Settings().WorkPort, 8901);
        QCOMPARE(w->Settings().CommMode, LinkNetwork);
        QVERIFY(fx.link.calls.contains("StartLink tcp  8901"));
    }
    // The port found is written to CommParam02, and the empty mode is written back as "Network".
    QCOMPARE(fx.ini().ReadString("CommSet", "CommParam02"), QString("8901"));
    QCOMPARE(fx.ini().ReadString("CommSet", "CommMode"), QString("Network"));
}

// Title.ini in the program folder supplies the title text, and " V2.23" is appended. A language
// switch keeps the custom title.
void TestMainWindow::titleFile()
{
    Fixture fx;
    QFile t(fx.folder + "Title.ini");
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("[Title]\r\nTitle=City Hall Screens\r\n");
    t.close();
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    QCOMPARE(w->windowTitle(), QString("City Hall Screens V2.23"));
    // Still after a language switch.
    w->Action("actSimpleChn")->trigger();
    QCOMPARE(w->windowTitle(), QString("City Hall Screens V2.23"));
}

// Switching language relabels actions, pop-up items, menu titles, the title and status panel 3,
// and checks only the picked language action. Traditional is written as LgType 1.
void TestMainWindow::languageSwitch()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    {
        auto w = fx.start();
        QCOMPARE(w->windowTitle(), QString("TARVO Edit Softwear V2.23"));
        QCOMPARE(w->Action("actNewPrg")->text(), QString("New"));
        QVERIFY(w->Action("actEnglish")->isChecked());
        w->Action("actSimpleChn")->trigger();
        QVERIFY(w->Action("actSimpleChn")->isChecked());
        QVERIFY(!w->Action("actEnglish")->isChecked());
        QCOMPARE(w->Action("actNewPrg")->text(), QString::fromUtf8("新建"));
        QCOMPARE(w->PopupItem("actNewPrg")->text(), QString::fromUtf8("新建"));
        QCOMPARE(w->Action("actFile")->menu()->title(), QString::fromUtf8("文件(&F)"));
        QVERIFY(w->windowTitle().endsWith("V2.23"));
        QVERIFY(w->windowTitle() != QString("TARVO Edit Softwear V2.23"));
        // The link's panel follows the language.
        QCOMPARE(w->StatusText(3), QString::fromUtf8("网络"));
        w->Action("actTraditionalChn")->trigger();
        QCOMPARE(w->Action("actInsertPrg")->text(), QString::fromUtf8("打開"));
    }
    QCOMPARE(fx.ini().ReadString("LgType", "LgType"), QString("1"));
}

// Standard key sequences are used where Qt has them. A shortcut acts only once the window is
// active, hence the wait before the exit key.
void TestMainWindow::keyboard()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    QCOMPARE(w->Action("actNewPrg")->shortcut(), QKeySequence(QKeySequence::New));
    QCOMPARE(w->Action("actInsertPrg")->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(w->Action("actSavePrg")->shortcut(), QKeySequence(QKeySequence::Save));
    QVERIFY(!w->Action("actNewPrg")->shortcut().isEmpty());
    QVERIFY(!w->Action("actExit")->shortcut().isEmpty());
    // Every menu heading carries an accelerator.
    for (const char *name : {"actFile", "actItemEdit", "actSoftTools", "actCardDo", "actPlayPreview",
                             "actSetting", "actSysHelp"})
        QVERIFY2(w->Action(name)->menu()->title().contains('&'), name);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keySequence(w.get(), w->Action("actExit")->shortcut());
    QVERIFY(!w->isVisible());
}

// The Edit menu entries after Remote Text carry their own accelerators in their texts.
void TestMainWindow::menusInDesignedOrder()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    QCOMPARE(menuTexts(w->Action("actCardDo")->menu()),
             (QStringList{"Search", "-", "Send", "-", "Stop Play", "Start Play", "-", "Adjust Time", "-",
                          "Del Current Card"}));
    QCOMPARE(menuTexts(w->Action("actItemEdit")->menu()),
             (QStringList{"Undo(&U)", "Redo(&R)", "-", "Single Text", "Multi Text", "-", "Time", "Is Time", "Count Down", "-", "Table",
                          "Image", "Movie", "-", "Code", "Queue", "Collection", "-", "Remote Text", "-",
                          "Zoom In(&I)", "Zoom Out(&O)", "Fit to Window(&F)", "Actual Size(&A)"}));
    QCOMPARE(menuTexts(w->pMenuObject()),
             (QStringList{"New Card", "Del Current Card", "-", "Send Text Program", "Send", "-", "New", "Open",
                          "Save", "-", "Add Page", "Del Page", "-", "Add Area", "Del Area", "-", "Del Fodder"}));
    // The recent-file separator is in place even with no recent file.
    QCOMPARE(menuTexts(w->FileMenu()), (QStringList{"New", "Open", "Save", "Save As...", "-", "-", "Exit"}));
}

// Each recent entry is "& " plus the path, with "&" doubled so Qt shows it literally (b&c becomes
// b&&c). Opening four files keeps the last three, oldest first, and they are written as the keys
// of PrgFilePathList.
void TestMainWindow::recentFiles()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[PrgFilePathList]\r\n/srv/a.prg=\r\n/srv/b&c.prg=\r\n"
                     "[CardsInfo]\r\nHall=256,128,,1_2_3_4_5_6_7_8,,,\r\n");
    QStringList files;
    {
        auto w = fx.start();
        QCOMPARE(menuTexts(w->FileMenu()),
                 (QStringList{"New", "Open", "Save", "Save As...", "-", "& /srv/a.prg", "& /srv/b&&c.prg", "-", "Exit"}));
        // Four opened files leave three entries, the newest last.
        for (int i = 1; i <= 4; ++i) {
            const QString path = fx.folder + QStringLiteral("prgFiles/show%1.prg").arg(i);
            // WritePlaybill creates the files on disk so that each open of them succeeds.
            QVERIFY(w->Files().WritePlaybill("Hall", path, true));
            files << path;
        }
        fx.openFiles = files;
        w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
        for (int i = 0; i < 4; ++i)
            w->Action("actInsertPrg")->trigger();
        QCOMPARE(menuTexts(w->FileMenu()),
                 (QStringList{"New", "Open", "Save", "Save As...", "-", "& " + files[1], "& " + files[2],
                              "& " + files[3], "-", "Exit"}));
        QCOMPARE(w->Files().Recent.Paths, files.mid(1));
    }
    QCOMPARE(fx.ini().SectionKeys("PrgFilePathList"), files.mid(1));
}

// Selecting a card, adding a page, adding a region and selecting a material moves the level from
// Card to Page to Region to Material, and each level turns a different set of actions on or off.
void TestMainWindow::enablingFollowsSelection()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[CardsInfo]\r\nHall=256,128,,1_2_3_4_5_6_7_8,,,\r\n");
    auto w = fx.start();
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    QCOMPARE(w->Selection().level, TSelection::Card);
    QCOMPARE(w->StatusText(1), QString("Hall"));
    QVERIFY(w->PopupItem("actDelCard")->isEnabled());
    QVERIFY(w->Action("actNewPrg")->isEnabled());
    w->Action("actAddPrg")->trigger();
    QCOMPARE(w->Selection().level, TSelection::Page);
    QVERIFY(w->Action("actDelPrg")->isEnabled());
    QVERIFY(!w->Action("actNewPrg")->isEnabled());
    QVERIFY(!w->PopupItem("actDelCard")->isEnabled());
    w->Action("actAddRgn")->trigger();
    QCOMPARE(w->Selection().level, TSelection::Region);
    QVERIFY(w->Action("actSglTxt")->isEnabled());
    QVERIFY(w->Action("actCallNo")->isEnabled()); // a region of the first page
    QVERIFY(w->Action("actTxtSet")->isEnabled());
    // The queue action works once per region: after it runs, the region keeps one material and
    // actCallNo is off at once.
    w->Action("actCallNo")->trigger();
    // The region stays selected; its queue action is off at once.
    QCOMPARE(w->Selection().level, TSelection::Region);
    QVERIFY(!w->Action("actCallNo")->isEnabled());
    QVERIFY(w->Action("actSglTxt")->isEnabled());
    const QList<TFodder *> fodders = w->Project().FoddersOfRegion(w->Selection().region);
    QCOMPARE(fodders.size(), 1);
    w->ObjectViews()->SelectFodder(fodders.first());
    QCOMPARE(w->Selection().level, TSelection::Material);
    QVERIFY(w->Action("actDelFodder")->isEnabled());
    QVERIFY(!w->Action("actAddRgn")->isEnabled());
    // A card without picture-and-text capability.
    w->Project().FindCard("Hall")->Capabilities[4] = false;
    // Changing Capabilities triggers nothing on its own, so SelectionChanged is called by hand to
    // recompute the actions. Text and picture go off, and date-time stays on.
    w->SelectionChanged(w->Selection());
    QVERIFY(!w->Action("actSglTxt")->isEnabled());
    QVERIFY(!w->Action("actPicture")->isEnabled());
    QVERIFY(w->Action("actDateTime")->isEnabled());
}

// The three environment variables choose the outside programs. They are unset before the checks,
// so a failing check does not leave them set for later tests.
void TestMainWindow::outsidePrograms()
{
    qputenv("SIGN_PAINT_PROGRAM", "/usr/bin/mypaint-test");
    qputenv("SIGN_TEXT_EDITOR", "/usr/bin/myeditor-test");
    qputenv("SIGN_HELP_VIEWER", "/usr/bin/myhelp-test");
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    w->Action("actBmp")->trigger();
    w->Action("actNote")->trigger();
    w->Action("actHelp")->trigger();
    qunsetenv("SIGN_PAINT_PROGRAM");
    qunsetenv("SIGN_TEXT_EDITOR");
    qunsetenv("SIGN_HELP_VIEWER");
    QCOMPARE(fx.started.size(), 3);
    QCOMPARE(fx.started[0], QStringList{"/usr/bin/mypaint-test"});
    QCOMPARE(fx.started[1], QStringList{"/usr/bin/myeditor-test"});
    // Help opens the user guide built beside the program.
    QCOMPARE(fx.started[2].size(), 2);
    QCOMPARE(fx.started[2][0], QString("/usr/bin/myhelp-test"));
    // Help passes one argument, the path of the user guide, and that file must exist.
    QVERIFY2(fx.started[2][1].endsWith("/guide/index.html"), qPrintable(fx.started[2][1]));
    QVERIFY(QFileInfo(fx.started[2][1]).isFile());
    QVERIFY(w->StatusText(4).isEmpty());
}

// A program that cannot be started is said in the status bar; Password,
// which this system does not have, is offered disabled; the status panels
// are wide enough for their texts.
void TestMainWindow::nothingIsSilent()
{
    // Every outside program fails here, and each action must say so in status panel 4.
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    fx.startProgramWorks = false;
    for (const char *name : {"actBmp", "actNote", "actHelp"}) {
        w->SetStatusText(4, QString());
        w->Action(name)->trigger();
        QCOMPARE(w->StatusText(4), QString("No installed program can do this."));
    }
    QVERIFY(!w->Action("actPassWord")->isEnabled());
    // Languages 2, 0 and 1 are tried in turn. processEvents lets the relabelled panels lay out
    // before their widths are measured. The final SetLanguage(2) leaves later tests in English.
    for (int language : {2, 0, 1}) {
        w->SetLanguage(language);
        QCoreApplication::processEvents();
        for (int i : {0, 2, 3}) {
            QLabel *panel = w->StatusPanel(i);
            QVERIFY2(panel->width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
                     qPrintable(panel->text()));
        }
    }
    w->SetLanguage(2);
}

// Qt's own buttons and dialogs speak the chosen language.
void TestMainWindow::qtTextsFollowTheLanguage()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    // SetLanguage also switches Qt's own translations. Languages 0 and 1 give the same Cancel, and
    // 1 has its own Save.
    w->SetLanguage(0);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    w->SetLanguage(1);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QString::fromUtf8("儲存"));
    w->SetLanguage(2);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
}

// Each card action maps to exactly one link call, in trigger order.
void TestMainWindow::cardCommandsReachTheLink()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    fx.link.calls.clear();
    for (const char *name : {"actSearch", "actSend", "actStopPlay", "actBeginPlay", "actAdjTime", "actCmmParaSet"})
        w->Action(name)->trigger();
    QCOMPARE(fx.link.calls, (QStringList{"Search", "Send", "StopPlay", "BeginPlay", "AdjustTime", "CommParamConfig"}));
    QVERIFY(w->Action("actPreview")->isEnabled());
    // Send Text Program opens the remote text program window through the link.
    QVERIFY(!w->Action("actSendPrg")->isEnabled());
    // actSendPrg needs a card node to be selected; creating and selecting one turns it on.
    w->PopupItem("actNewCard")->trigger();
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    QVERIFY(w->Action("actSendPrg")->isEnabled());
    w->Action("actSendPrg")->trigger();
    QCOMPARE(fx.link.calls.last(), QStringLiteral("SendTextProgram"));
    // The remote text material's editor is that window: the file it ends
    // with becomes the material's file; no file changes nothing.
    auto remote = std::make_unique<TFodder>(TFodder::NewOfKind(fkRemoteText, QDateTime::currentDateTime()));
    remote->CardName = tree(*w)->topLevelItem(0)->text(0);
    TFodder *material = remote.get();
    w->Project().Fodders.push_back(std::move(remote));
    w->ObjectViews()->OpenEditor(material);
    QCOMPARE(fx.link.calls.last(), QStringLiteral("RunRemoteTextWindow"));
    QVERIFY(material->FileNames().isEmpty());
    fx.link.remotePath = QStringLiteral("/tmp/prgFiles/show.tprg");
    w->ObjectViews()->OpenEditor(material);
    QCOMPARE(material->FileNames(), QStringList{QStringLiteral("/tmp/prgFiles/show.tprg")});
}

// A settings file that cannot be read is said so at start and kept beside
// the new one; one that cannot be written is said so at exit.
void TestMainWindow::settingsFileProblemsAreReported()
{
    Fixture fx;
    // These bytes are refused by the settings reader. The start shows one message naming UTF-16
    // and the kept copy, SetCfg.ini.unreadable.
    const QByteArray utf16("\xFF\xFE[\0L\0]\0\r\0\n\0", 12);
    fx.writeSettings(utf16);
    {
        auto w = fx.start();
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY(fx.messages.first().contains("UTF-16"));
        QVERIFY(fx.messages.first().contains("SetCfg.ini.unreadable"));
        // SaveSettings writes a new file beside the kept copy, and that file reads back with no
        // unreadable part and with an LgType section.
        w->SaveSettings();
    }
    QFile kept(fx.folder + "SetCfg.ini.unreadable");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), utf16);
    QVERIFY(fx.ini().Unreadable().isEmpty());
    QVERIFY(fx.ini().SectionExists("LgType"));

    // A folder in place of the file cannot be replaced: the save says so.
    Fixture bad;
    // A folder named SetCfg.ini cannot be replaced by a file. Messages from the start are cleared
    // so that only the save's message is counted.
    QVERIFY(QDir(bad.folder).mkdir("SetCfg.ini"));
    auto w = bad.start();
    bad.messages.clear();
    w->SaveSettings();
    QCOMPARE(bad.messages.size(), 1);
    QVERIFY(bad.messages.first().contains("could not be written"));
}

// Closed before the start loaded the cards (a signal at once): the cards
// stay in the settings as they were.
void TestMainWindow::closedBeforeCardsLoadedKeepsThem()
{
    // FirstShow is never called, so no cards are loaded. Destroying the window must leave
    // CardsInfo as it was, including the six-field Short line.
    Fixture fx;
    fx.writeSettings(CardsIni);
    {
        TfrmMain w(fx.env());
        w.SetCommLink(&fx.link);
    }
    QCOMPARE(fx.ini().SectionKeys("CardsInfo"), (QStringList{"Hall", "Short", "Gate"}));
    QCOMPARE(fx.ini().ReadString("CardsInfo", "Gate"),
             QString("96,16,/srv/none/gate.prg,9_9_9_9_9_9_9_9,192.168.1.50,00:1A:2B:3C:4D:5E,54"));
}

// A termination signal while a start dialog is open: the dialog is
// cancelled, the later dialogs and the link are skipped, the cards are
// loaded and the window closes as its close box does.
void TestMainWindow::terminationDuringStartDialog()
{
    Fixture fx;
    // With IsShowTips 0 the tips dialog comes first. RequestClose from inside it cancels the
    // dialog, and the two-adapter choice dialog and the link start are skipped.
    fx.writeSettings(QByteArray(CardsIni).replace("IsShowTips=1", "IsShowTips=0"));
    fx.adapters = {adapter(1, "192.168.1.20"), adapter(2, "10.0.0.5")};
    TfrmMain w(fx.env());
    w.SetCommLink(&fx.link);
    fx.onDialog = [&w](QDialog *) { w.RequestClose(); };
    w.show();
    w.FirstShow();
    QCOMPARE(fx.dialogs.size(), 1);
    QCOMPARE(tree(w)->topLevelItemCount(), 2);
    QVERIFY(!fx.link.calls.join(' ').contains("StartLink"));
    // The window closes later rather than inside FirstShow, so it is polled. Closing sends the
    // close notices as the close box would.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
    QVERIFY(fx.link.calls.contains("SendCloseNotices"));
}

// The canvas zoom follows its keys and is kept for the program folder.
void TestMainWindow::zoomKeptPerFolder()
{
    // Each zoom step changes the zoom by 1.0 (1 to 2 to 3, then 2). SaveSettings stores the zoom
    // for the folder, so a new window on the same folder starts at 2, and actZoom100 returns to 1.
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[CardsInfo]\r\nHall=128,32,,1_2_3_4_5_6_7_8,,,\r\n");
    {
        auto w = fx.start();
        QCOMPARE(w->ObjectViews()->Canvas()->Zoom(), 1.0);
        QCOMPARE(w->Action("actZoomIn")->shortcut(), QKeySequence(QKeySequence::ZoomIn));
        w->Action("actZoomIn")->trigger();
        w->Action("actZoomIn")->trigger();
        QCOMPARE(w->ObjectViews()->Canvas()->Zoom(), 3.0);
        w->Action("actZoomOut")->trigger();
        QCOMPARE(w->ObjectViews()->Canvas()->Zoom(), 2.0);
        w->SaveSettings();
    }
    auto again = fx.start();
    QCOMPARE(again->ObjectViews()->Canvas()->Zoom(), 2.0);
    again->Action("actZoom100")->trigger();
    QCOMPARE(again->ObjectViews()->Canvas()->Zoom(), 1.0);
}

// Preview needs a selected card with at least one material. A page whose region is empty still
// counts as empty, and the status text is cleared before each try so that the message seen is the
// latest one.
void TestMainWindow::previewOpening()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[CardsInfo]\r\nHall=256,128,,1_2_3_4_5_6_7_8,,,\r\n");
    auto w = fx.start();
    tree(*w)->setCurrentItem(nullptr);
    w->ObjectViews()->SelectNode(nullptr);
    w->Action("actPreview")->trigger();
    QCOMPARE(w->StatusText(4), QStringLiteral("Please select control card to preview!"));
    QVERIFY(!w->PreviewWindow());

    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    w->Action("actPreview")->trigger();
    QCOMPARE(w->StatusText(4), QStringLiteral("Preview content is empty, please add!"));
    w->Action("actAddPrg")->trigger();
    w->Action("actAddRgn")->trigger();
    w->SetStatusText(4, QString());
    w->Action("actPreview")->trigger();
    QCOMPARE(w->StatusText(4), QStringLiteral("Preview content is empty, please add!"));
    QVERIFY(!w->PreviewWindow());

    w->Action("actDateTime")->trigger();
    w->SetStatusText(4, QString());
    w->Action("actPreview")->trigger();
    QCOMPARE(w->StatusText(4), QString());
    TfrmPerview *preview = w->PreviewWindow();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    // For this 256 by 128 card the preview is application modal, 256 by 178, and plays the
    // selected card.
    QCOMPARE(preview->windowModality(), Qt::ApplicationModal);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Program Preview"));
    QCOMPARE(preview->size(), QSize(256, 178));
    QCOMPARE(preview->Player().CardName(), QStringLiteral("Hall"));
    // Playing converts the materials; the main window says so.
    // Playing converts the materials (the status bar says so meanwhile).
    preview->tBtnPlayClick();
    QCOMPARE(w->StatusText(4), QStringLiteral("Done"));
    QCOMPARE(preview->Player().RegionCount(), 1);
    preview->tBtnExitClick();
    // Exit closes the preview later and the window drops its pointer, so this is polled.
    QTRY_VERIFY_WITH_TIMEOUT(!w->PreviewWindow(), 5000); // closed and gone
}

// A left click searches once. Each right-button release flips searching, turning the button grey
// when off and black when on, and reports this in status panel 4. The third right click leaves
// searching off, and the window's destruction writes IsOPenSearch=0.
void TestMainWindow::searchButtonAndItsSwitch()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n");
    auto w = fx.start();
    auto *button = w->findChild<QPushButton *>(QStringLiteral("bBtnSearch"));
    QVERIFY(button);
    fx.link.calls.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(fx.link.calls, QStringList{"SearchFromButton"});
    // A right-button release switches searching off, then on again.
    QTest::mouseClick(button, Qt::RightButton);
    QVERIFY(button->styleSheet().contains(QLatin1String("#C0C0C0")));
    QCOMPARE(w->StatusText(4), QStringLiteral("Closed control card search feature."));
    QTest::mouseClick(button, Qt::RightButton);
    QVERIFY(button->styleSheet().contains(QLatin1String("black")));
    QCOMPARE(w->StatusText(4), QStringLiteral("Control card search feature has been enabled."));
    QCOMPARE(fx.link.calls, QStringList{"SearchFromButton"}); // the right button starts nothing
    QTest::mouseClick(button, Qt::RightButton);
    w.reset(); // the settings are written as the window goes
    QVERIFY(fx.settings().contains("[IsOPenSearch]\r\nIsOPenSearch=0"));
}

// The caption at start depends on both LC_ALL and the stored LgType: a stored 0 gives "New" under
// an English or C locale, and the Chinese caption under zh_TW. Whatever is stored, the last
// language picked before exit is what gets written.
void TestMainWindow::startupLanguage_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("stored"); // null: no LgType key
    QTest::addColumn<QString>("newCaption");
    QTest::addColumn<bool>("simpleShown");
    QTest::addColumn<bool>("traditionalShown");
    QTest::addColumn<QString>("writtenBack");
    // All three languages are offered whatever the locale.
    QTest::newRow("English system, 0") << QByteArray("en_US.UTF-8") << QByteArray("0") << "New" << true << true << "2";
    QTest::newRow("C locale, 0") << QByteArray("C") << QByteArray("0") << "New" << true << true << "0";
    QTest::newRow("Simplified system, 2") << QByteArray("zh_CN.UTF-8") << QByteArray("2") << "New" << true << true << "2";
    QTest::newRow("Simplified system, default") << QByteArray("zh_CN.UTF-8") << QByteArray() << QString::fromUtf8("新建") << true << true << "0";
    QTest::newRow("Traditional system, 0") << QByteArray("zh_TW.UTF-8") << QByteArray("0") << QString::fromUtf8("新建") << true << true << "1";
}

void TestMainWindow::startupLanguage()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, stored);
    QFETCH(QString, newCaption);
    QFETCH(bool, simpleShown);
    QFETCH(bool, traditionalShown);
    QFETCH(QString, writtenBack);
    // The previous LC_ALL is kept, and restored, or unset if it was absent, before the final
    // check, so later tests run under the same locale.
    const QByteArray old = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n"
                     + (stored.isNull() ? QByteArray() : "[LgType]\r\nLgType=" + stored + "\r\n"));
    {
        auto w = fx.start();
        QCOMPARE(w->Action("actNewPrg")->text(), newCaption);
        QCOMPARE(w->Action("actSimpleChn")->isVisible(), simpleShown);
        QCOMPARE(w->Action("actTraditionalChn")->isVisible(), traditionalShown);
        QVERIFY(w->Action("actEnglish")->isVisible());
        w->Action("actEnglish")->trigger();
        QCOMPARE(w->Action("actNewPrg")->text(), QString("New"));
        // After English, a row whose writtenBack is not 2 picks that language, so the file must
        // show the last choice.
        if (writtenBack != "2")
            w->Action(writtenBack == "0" ? "actSimpleChn" : "actTraditionalChn")->trigger();
    }
    if (old.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", old);
    QCOMPARE(fx.ini().ReadString("LgType", "LgType"), writtenBack);
}

void TestMainWindow::deletedCardLeavesTheSettings_data()
{
    QTest::addColumn<bool>("fromCanvasMenu");
    QTest::addColumn<int>("answer");
    QTest::newRow("pop-up, yes") << false << int(QMessageBox::Yes);
    QTest::newRow("canvas menu, yes") << true << int(QMessageBox::Yes);
    QTest::newRow("pop-up, no") << false << int(QMessageBox::No);
}

// The canvas menu's first action and the pop-up's Delete Card ask the same single question. Yes
// removes the card from the project, the tree and the written CardsInfo, and No changes nothing.
void TestMainWindow::deletedCardLeavesTheSettings()
{
    QFETCH(bool, fromCanvasMenu);
    QFETCH(int, answer);
    const bool deleted = answer == QMessageBox::Yes;
    Fixture fx;
    fx.answer = QMessageBox::StandardButton(answer);
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[CardsInfo]\r\nHall=256,128,,1_2_3_4_5_6_7_8,,,\r\n"
                     "Gate=96,16,,9_9_9_9_9_9_9_9,,,\r\n");
    {
        auto w = fx.start();
        w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
        QCOMPARE(w->Selection().cardName, QString("Hall"));
        QAction *del = fromCanvasMenu ? w->pMenuEdit()->actions().first() : w->PopupItem("actDelCard");
        del->trigger();
        QCOMPARE(fx.questions.size(), 1);
        QCOMPARE(w->Project().Cards.Count(), deleted ? 1 : 2);
        QCOMPARE(tree(*w)->topLevelItemCount(), deleted ? 1 : 2);
    }
    QCOMPARE(fx.ini().SectionKeys("CardsInfo"), deleted ? QStringList{"Gate"} : (QStringList{"Hall", "Gate"}));
}

// New on a modified card asks first. Cancel keeps both pages, No replaces them with one fresh
// page, and Yes writes the playbill to the save answer and then replaces them.
void TestMainWindow::newAsksBeforeEmptyingAPlaybill_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("pagesAfter");
    QTest::addColumn<bool>("fileWritten");
    // The card holds two pages; New leaves one fresh page.
    QTest::newRow("cancel keeps the playbill") << int(QMessageBox::Cancel) << 2 << false;
    QTest::newRow("no drops it") << int(QMessageBox::No) << 1 << false;
    QTest::newRow("yes saves it first") << int(QMessageBox::Yes) << 1 << true;
}

void TestMainWindow::newAsksBeforeEmptyingAPlaybill()
{
    QFETCH(int, answer);
    QFETCH(int, pagesAfter);
    QFETCH(bool, fileWritten);
    Fixture fx;
    fx.answer = QMessageBox::StandardButton(answer);
    fx.saveAnswer = fx.folder + "prgFiles/Hall.prg";
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[CardsInfo]\r\nHall=256,128,,1_2_3_4_5_6_7_8,,,\r\n");
    auto w = fx.start();
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    w->Action("actAddPrg")->trigger();
    // The card node is selected again before each action, since adding a page moves the selection
    // to that page.
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    w->Action("actAddPrg")->trigger();
    QCOMPARE(w->Project().PagesOfCard("Hall").size(), 2);
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    fx.questions.clear();
    w->Action("actNewPrg")->trigger();
    QCOMPARE(fx.questions, QStringList{"The playbill has changed. Save it before starting a new one?"});
    QCOMPARE(int(w->Project().PagesOfCard("Hall").size()), pagesAfter);
    QCOMPARE(QFile::exists(fx.folder + "prgFiles/Hall.prg"), fileWritten);
    // A playbill that was just saved or is new goes without a question.
    fx.questions.clear();
    fx.answer = QMessageBox::Yes;
    // Clearing Modified makes New go ahead with no question.
    w->Project().Cards.At(0)->Modified = false;
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    w->Action("actNewPrg")->trigger();
    QVERIFY(fx.questions.isEmpty());
    QCOMPARE(w->Project().PagesOfCard("Hall").size(), 1);
}

// Undo and Redo in the Edit menu follow the history; Ctrl+Y redoes in the
// tree; Delete on the tree deletes the selected object after its question.
void TestMainWindow::editMenuUndoRedoAndDeleteKey()
{
    Fixture fx;
    fx.writeSettings("[IsShowTips]\r\nIsShowTips=1\r\n[CardsInfo]\r\nHall=256,128,,1_2_3_4_5_6_7_8,,,\r\n");
    auto w = fx.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0));
    w->Action("actAddPrg")->trigger();
    TProgram *page = w->Project().PagesOfCard("Hall").value(0);
    QVERIFY(page);
    QAction *undo = w->Action("actUndo");
    QAction *redo = w->Action("actRedo");
    QVERIFY(undo->isEnabled()); // the add
    QVERIFY(!redo->isEnabled());
    QCOMPARE(undo->text(), QString("Undo(&U)"));
    w->ObjectViews()->SelectNode(tree(*w)->topLevelItem(0)->child(0));
    // Row 2 of the property grid holds the page's start time, and the edit enters the undo
    // history.
    w->ObjectViews()->Grid()->SetValue(2, "09:30");
    QCOMPARE(page->StartTime, QString("09:30"));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(page->StartTime, QString("00:00"));
    QVERIFY(redo->isEnabled());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get(), 2000));
    tree(*w)->setFocus();
    // Ctrl+Y and Ctrl+Z on the focused tree act on the same history as the menu items, so the
    // window must be active first.
    QTest::keyClick(tree(*w), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(page->StartTime, QString("09:30"));
    QTest::keyClick(tree(*w), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(page->StartTime, QString("00:00"));
    redo->trigger();
    QCOMPARE(page->StartTime, QString("09:30"));

    fx.answer = QMessageBox::Yes;
    fx.questions.clear();
    tree(*w)->setFocus();
    QTest::keyClick(tree(*w), Qt::Key_Delete);
    QCOMPARE(fx.questions, QStringList{"Want to delete the currently displayed page?"});
    QVERIFY(w->Project().PagesOfCard("Hall").isEmpty());
    // The delete is undone with the same key; the page comes back as it was.
    QTest::keyClick(tree(*w), Qt::Key_Z, Qt::ControlModifier);
    // Undoing the delete brings back the same page object, with its start time and its tree
    // selection.
    QCOMPARE(w->Project().PagesOfCard("Hall"), QList<TProgram *>{page});
    QCOMPARE(page->StartTime, QString("09:30"));
    QCOMPARE(tree(*w)->currentItem(), tree(*w)->topLevelItem(0)->child(0));
    // The two remaining undos take back the edit and the add, which empties the history and turns
    // Undo off.
    undo->trigger();
    undo->trigger();
    QVERIFY(w->Project().PagesOfCard("Hall").isEmpty());
    QVERIFY(!undo->isEnabled());
}
