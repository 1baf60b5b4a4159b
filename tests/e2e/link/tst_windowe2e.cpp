// End to end with the main window: a networked virtual card connects to the
// server the window starts and appears online in the object tree by itself.
// Run inside a private network namespace.

#include "signstudio/app/commlinkadapter.h"
#include "signstudio/app/frmmain.h"
#include "common/base/inifile.h"
#include "signstudio/tools/frmparamcfgset.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/ui/bmplistpanel.h"
#include "signstudio/ui/canvas.h"
#include "signstudio/ui/objectcontroller.h"
#include "signstudio/ui/objecttree.h"
#include "signstudio/ui/propertygrid.h"
#include "virtualcard/virtualcard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

#include <algorithm>
#include <QTemporaryDir>
#include <QTest>

// Each slot builds its own window, adapter and temporary program folder, so the cases share no
// state and can run in any order.
class TestLinkWindowE2E : public QObject
{
    Q_OBJECT
private slots:
    void networkCardAppearsOnlineInTree();
    void sendActionDeliversPlaybill();
    void deletedCardIsToldAndActionsFollow();
    void paramWindowChoosesSerialLineAndWritesCard();
};

namespace {

// Builds an environment in which the window never blocks or reaches outside the test. Dialogs
// count as accepted without running, questions are answered No, messages are dropped, programs
// count as started, no adapters are listed and the host address is loopback. The program folder is
// the temporary directory, and the window writes its settings there; the last test reads
// SetCfg.ini from it.
TfrmMain::Environment QuietEnvironment(const QTemporaryDir &dir)
{
    TfrmMain::Environment env;
    env.programFolder = dir.path() + QLatin1Char('/');
    env.interactive = false;
    env.adapters = [] { return AdapterListResult{}; };
    env.hostAddress = [] { return QStringLiteral("127.0.0.1"); };
    env.execDialog = [](QDialog *) { return int(QDialog::Accepted); };
    env.ask = [](const QString &, QMessageBox::StandardButtons) { return QMessageBox::No; };
    env.message = [](const QString &) {};
    env.startProgram = [](const QString &, const QStringList &) { return true; };
    return env;
}

} // namespace

void TestLinkWindowE2E::networkCardAppearsOnlineInTree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The same environment that QuietEnvironment returns, built in place.
    TfrmMain::Environment env;
    env.programFolder = dir.path() + QLatin1Char('/');
    env.interactive = false;
    env.adapters = [] { return AdapterListResult{}; };
    env.hostAddress = [] { return QStringLiteral("127.0.0.1"); };
    env.execDialog = [](QDialog *) { return int(QDialog::Accepted); };
    env.ask = [](const QString &, QMessageBox::StandardButtons) { return QMessageBox::No; };
    env.message = [](const QString &) {};
    env.startProgram = [](const QString &, const QStringList &) { return true; };

    // The adapter is declared before the window, so it outlives it. That lets the end of the test
    // check that destroying the window clears the adapter's links.
    TCommLinkAdapter link;
    auto window = std::make_unique<TfrmMain>(env);
    // The comm link must be set before FirstShow, which starts the server on it.
    window->SetCommLink(&link);
    // Language 2 is the one whose texts match the literal status strings compared below.
    window->SetLanguage(2);
    window->FirstShow();
    // The server starts asynchronously, so the test waits up to two seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(link.Links()->ServerActive(), 2000);
    const int port = link.Links()->ServerPort();
    // The window stores the port it listens on as text in CommParam02 and shows it in status field
    // 3.
    QCOMPARE(window->Settings().CommParam02, QString::number(port));
    QCOMPARE(window->StatusText(3), QStringLiteral("Network Port[%1]").arg(port));

    CardProfile profile;
    profile.Width = 96;
    profile.Height = 48;
    VirtualCard card(profile);
    // The spy counts how often the window sets the card's clock, which happens after the card
    // registers.
    QSignalSpy clock(&card, &VirtualCard::ClockSet);
    QVERIFY(card.ConnectToServer(QStringLiteral("127.0.0.1"), quint16(port)));
    TObjectTree *tree = window->ObjectViews()->Tree();
    // A node appears only after the card registers, so the test allows up to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 1, 5000);
    QTreeWidgetItem *node = tree->topLevelItem(0);
    QCOMPARE(node->text(0), profile.InnerCodeText());
    // The state image here is compared against 1 after disconnect and 3 after a send in the next
    // test.
    QCOMPARE(TObjectTree::StateImage(node), 2);
    QTRY_COMPARE_WITH_TIMEOUT(clock.count(), 1, 3000);
    // The card model is found by the same inner-code text the tree shows, and carries the screen
    // width from the profile.
    TFIXModem *model = window->Project().Cards.FindByName(profile.InnerCodeText());
    QVERIFY(model);
    QCOMPARE(model->ScreenWidth, 96);
    QCOMPARE(model->LinkKind, 2);

    // The card commands reach it through the window's actions.
    QSignalSpy play(&card, &VirtualCard::PlayStateChanged);
    // The action works on the selected tree node, so both the current item and the selection are
    // set.
    tree->setCurrentItem(node);
    node->setSelected(true);
    window->Action(QStringLiteral("actStopPlay"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(play.count(), 1, 3000);
    // The first signal argument is the new play state, and false means playback stopped.
    QCOMPARE(play.first().first().toBool(), false);
    QCOMPARE(window->StatusText(4), QStringLiteral("Has been sent to stop playing."));

    // Gone: offline at once, and the icon follows at the next tick.
    card.DisconnectFromServer();
    // The model's Online flag clears on its own when the card leaves. The icon changes only on the
    // online timer, which is called directly instead of waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!model->Online, 3000);
    link.Links()->OnOnlineTimer();
    QCOMPARE(TObjectTree::StateImage(node), 1);
    // Destroying the window closes the links, so the adapter reports none afterwards.
    window.reset(); // closes the links with the window
    QVERIFY(!link.Links());
}

// The operator's road: a card connects, a page with a region and a text is
// added, Send is pressed; the card receives the whole playbill and the
// window reports it sent.
void TestLinkWindowE2E::sendActionDeliversPlaybill()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TCommLinkAdapter link;
    // The window is built with a fresh QuietEnvironment in this test's own temporary folder.
    auto window = std::make_unique<TfrmMain>(QuietEnvironment(dir));
    window->SetCommLink(&link);
    window->SetLanguage(2);
    window->FirstShow();
    QTRY_VERIFY_WITH_TIMEOUT(link.Links()->ServerActive(), 2000);

    CardProfile profile;
    profile.Width = 64;
    profile.Height = 32;
    VirtualCard card(profile);
    QSignalSpy received(&card, &VirtualCard::PlaybillReceived);
    QVERIFY(card.ConnectToServer(QStringLiteral("127.0.0.1"), quint16(link.Links()->ServerPort())));
    TObjectTree *tree = window->ObjectViews()->Tree();
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 1, 5000);
    const QString name = profile.InnerCodeText();

    TProject &project = window->Project();
    // Each add takes a selection made from the previous result (card, then page, then region), and
    // on failure its error text is printed.
    const TAddResult page = project.AddPage(TSelection::ForCard(name));
    QVERIFY2(page.ok(), qPrintable(page.error));
    const TAddResult region = project.AddRegion(TSelection::ForPage(page.page));
    QVERIFY2(region.ok(), qPrintable(region.error));
    const TAddResult text = project.AddFodder(TSelection::ForRegion(region.region), 0);
    QVERIFY2(text.ok(), qPrintable(text.error));
    // The text content is a caret-separated string whose last field is the text shown.
    text.fodder->Content = QStringLiteral("clRed^宋体^12^0^0^0^0^0^1^Hello");

    QTreeWidgetItem *node = tree->topLevelItem(0);
    tree->setCurrentItem(node);
    node->setSelected(true);
    window->Action(QStringLiteral("actSend"))->trigger();

    // Fifteen seconds allows for the whole playbill to be transferred.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 15000);
    const ReceivedPlaybill &playbill = card.LastCompletePlaybill();
    QVERIFY(playbill.IsComplete());
    QCOMPARE(playbill.Materials.size(), 1);
    QVERIFY(!playbill.Materials.first().Pages.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(4), LangText(TextKind::Messages, QStringLiteral("tip_program_sent")), 5000);
    // After a successful send the node shows state image 3.
    QCOMPARE(TObjectTree::StateImage(node), 3);
}

// Deleting a card writes the bare identify frame to it before it goes; an
// empty tree offers no project action.
void TestLinkWindowE2E::deletedCardIsToldAndActionsFollow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TfrmMain::Environment env = QuietEnvironment(dir);
    // Answering Yes lets the deletion confirmations go ahead.
    env.ask = [](const QString &, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    TCommLinkAdapter link;
    auto window = std::make_unique<TfrmMain>(env);
    window->SetCommLink(&link);
    window->SetLanguage(2);
    window->show();
    window->FirstShow();
    QTRY_VERIFY_WITH_TIMEOUT(link.Links()->ServerActive(), 2000);

    CardProfile first;
    CardProfile second;
    // The second card gets its own inner code, so the two cards make two separate nodes.
    second.InnerCode = QByteArray::fromHex("0908070605040302");
    second.Width = 64;
    second.Height = 32;
    VirtualCard a(first);
    VirtualCard b(second);
    QList<int> toA;
    // Every command number that reaches card a is recorded, so the test can count identify frames.
    connect(&a, &VirtualCard::FrameReceived, this, [&toA](int command, VirtualCard::Link) { toA << command; });
    QVERIFY(a.ConnectToServer(QStringLiteral("127.0.0.1"), quint16(link.Links()->ServerPort())));
    QVERIFY(b.ConnectToServer(QStringLiteral("127.0.0.1"), quint16(link.Links()->ServerPort())));
    TObjectTree *tree = window->ObjectViews()->Tree();
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(toA.contains(0x62), 3000); // the clock answered the registration
    // Card a may already have received identify frames while registering, so the count is taken
    // now and the check below is relative.
    const int identifiesBefore = int(toA.count(0x71));

    const QString nameA = first.InnerCodeText();
    window->ObjectViews()->SelectNode(tree->CardNode(nameA));
    QVERIFY(window->Project().DeleteCard(nameA, *window));
    // Deleting the card must send exactly one more identify frame to it.
    QTRY_COMPARE_WITH_TIMEOUT(int(toA.count(0x71)), identifiesBefore + 1, 3000);

    // A card that is still connected answers the identify frame and
    // registers again; once both are gone, deleting them empties the tree
    // and no project action is offered.
    a.DisconnectFromServer();
    b.DisconnectFromServer();
    // The test waits until no card model is online, so deletion does not bring a card back by
    // registration.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(window->Project().Cards.begin(), window->Project().Cards.end(),
                                          [](const auto &c) { return c->Online; }),
                             3000);
    // Each pass deletes the first node, so the loop ends when the tree is empty, and any failed
    // delete stops the test.
    while (tree->topLevelItemCount() > 0)
        QVERIFY(window->Project().DeleteCard(tree->topLevelItem(0)->text(0), *window));
    // The test first waits for one action to become disabled, then checks all five project
    // actions.
    QTRY_VERIFY_WITH_TIMEOUT(!window->Action(QStringLiteral("actAddPrg"))->isEnabled(), 2000);
    for (const char *name : {"actSendPrg", "actNewPrg", "actInsertPrg", "actSavePrg", "actAddPrg"})
        QVERIFY2(!window->Action(QLatin1String(name))->isEnabled(), name);
    window.reset();
}

// The slot defined below is declared in the class above, so the test runner still finds it.
QTEST_MAIN(TestLinkWindowE2E)
#include "tst_windowe2e.moc"

void TestLinkWindowE2E::paramWindowChoosesSerialLineAndWritesCard()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TfrmMain::Environment env = QuietEnvironment(dir);
    // The parameter window is shown and driven by the step of the moment.
    std::function<void(TfrmParamCfgSet *)> step;
    // The parameter window is shown without blocking and driven by whatever step is set. If step
    // leaves it open, it is rejected, so a defined result is always returned. Other dialogs, or no
    // step, count as Rejected.
    env.execDialog = [&step](QDialog *dialog) {
        auto *frm = qobject_cast<TfrmParamCfgSet *>(dialog);
        if (!frm || !step)
            return int(QDialog::Rejected);
        frm->show();
        step(frm);
        if (frm->isVisible())
            frm->reject();
        return frm->result();
    };
    TCommLinkAdapter link;
    auto window = std::make_unique<TfrmMain>(env);
    window->SetCommLink(&link);
    window->SetLanguage(2);
    window->show();
    window->FirstShow();
    QTRY_VERIFY_WITH_TIMEOUT(link.Links()->ServerActive(), 2000);

    CardProfile profile;
    profile.Width = 96;
    profile.Height = 48;
    VirtualCard card(profile);
    // The card answers on a pseudo terminal, and its path is what the window's port box is given.
    const QString path = card.OpenPty(false);
    QVERIFY(!path.isEmpty());

    // Link only: the serial line, with one inner code in the list.
    step = [&path](TfrmParamCfgSet *frm) {
        // No card is in the tree yet, so the window opens in link-only mode.
        QVERIFY(frm->LinkOnlyMode());
        QVERIFY(frm->cbShowNetCard->isChecked());
        frm->cbShowNetCard->setChecked(false);
        // Index 1 of the link combo yields LinkSerial, and baud index 0 yields 9600; both are
        // checked after the dialog closes.
        frm->cmdComm->setCurrentIndex(1);
        frm->cbComm->setCurrentText(path);
        frm->cbBaud->setCurrentIndex(0);
        // The eight edits 1 to 8 are joined as 1_2_3_4_5_6_7_8 in the inner-code list.
        for (int i = 0; i < 8; ++i)
            frm->edt0[i]->setText(QString::number(i + 1));
        // Add puts the typed code into the list, then Start applies the serial settings.
        frm->btAdd();
        frm->btStartComm();
    };
    // The trigger runs execDialog synchronously, so the settings can be checked as soon as it
    // returns.
    window->Action(QStringLiteral("actCmmParaSet"))->trigger();
    QCOMPARE(window->Settings().CommMode, LinkSerial);
    QVERIFY(!window->Settings().IsShowMulNetCard);
    QCOMPARE(window->Settings().CommParam01, path);
    QCOMPARE(window->Settings().CommParam02, QStringLiteral("9600"));
    QCOMPARE(window->Settings().InnerCodes, QStringList{QStringLiteral("1_2_3_4_5_6_7_8")});
    IniFile saved(dir.path() + QStringLiteral("/SetCfg.ini"));
    QCOMPARE(saved.ReadString(QStringLiteral("InnerCodes"), QStringLiteral("I1")), QStringLiteral("1_2_3_4_5_6_7_8"));
    TObjectTree *tree = window->ObjectViews()->Tree();
    // The card registers over the serial line and appears as the only node.
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 1, 5000);
    tree->setCurrentItem(tree->topLevelItem(0));

    // Card mode: read, change the width, write, see it confirmed.
    QSignalSpy written(&card, &VirtualCard::ParamsWritten);
    QString readStatus, writeStatus;
    int writesBefore = -1;
    step = [&](TfrmParamCfgSet *frm) {
        // With a node now current, the window opens for that card instead of link-only mode.
        QVERIFY(!frm->LinkOnlyMode());
        // The window reads the card when it opens, and the test waits for the width of 96.
        QTRY_COMPARE_WITH_TIMEOUT(frm->edtPLen->text(), QStringLiteral("96"), 5000);
        readStatus = frm->StatusText();
        frm->edtPLen->setText(QStringLiteral("128"));
        // Writes are counted from just before this one, because the link may write as well.
        writesBefore = int(written.count());
        frm->btWrite();
        QTRY_COMPARE_WITH_TIMEOUT(frm->StatusText(), LangText(TextKind::Messages, QStringLiteral("tip_params_written")),
                                  5000);
        writeStatus = frm->StatusText();
    };
    window->Action(QStringLiteral("actCmmParaSet"))->trigger();
    QCOMPARE(readStatus, QStringLiteral("Parameters read."));
    QCOMPARE(writeStatus, QStringLiteral("Parameters written successfully."));
    // The link's own write-back of the interface byte may be answered too.
    QVERIFY(int(written.count()) > writesBefore);
    // Both the card and the window's card model end up 128 wide.
    QTRY_COMPARE_WITH_TIMEOUT(card.Profile().Width, 128, 5000);
    QCOMPARE(window->Project().Cards.At(0)->ScreenWidth, 128);
    // Locals are destroyed in reverse order, so the card goes before the link. The serial line is
    // closed first, while the card's pseudo terminal still exists.
    link.Links()->CloseSerial();
}
