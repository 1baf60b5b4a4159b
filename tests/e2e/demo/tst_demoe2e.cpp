// The demo workspace as run-demo.sh makes it: signstudio loads its sample
// playbill without a word, and Send delivers every material of it to the
// virtual card the demo starts. Run inside a private network namespace.

#include "signstudio/app/commlinkadapter.h"
#include "signstudio/app/frmmain.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/ui/bmplistpanel.h"
#include "signstudio/ui/canvas.h"
#include "signstudio/ui/objectcontroller.h"
#include "signstudio/ui/objecttree.h"
#include "signstudio/ui/propertygrid.h"
#include "virtualcard/virtualcard.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

class TestDemoE2E : public QObject
{
    Q_OBJECT
private slots:
    void samplePlaybillLoadsAndReachesTheCard();
};

void TestDemoE2E::samplePlaybillLoadsAndReachesTheCard()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTcpServer probe;
    // Listening on port 0 makes the system pick a free port. The probe is closed at once, so the
    // script can write that port into the workspace and the window's server can listen on it, as
    // checked later.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString folder = dir.path() + QStringLiteral("/demo");
    QProcess make;
    // The script gets the workspace folder and the port. It has 20 s to finish, and its stderr
    // becomes the failure text.
    make.start(QStringLiteral("bash"), {QStringLiteral(SIGN_SOURCE_DIR "/scripts/demo/make-workspace.sh"), folder,
                                        QString::number(port)});
    QVERIFY(make.waitForFinished(20000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());

    QStringList said;
    // The window runs non-interactively. Every hook either records its text in said or gives a
    // fixed answer: questions get No, dialogs count as accepted, and program starts report success
    // without running anything. An empty said therefore means nothing was asked or reported.
    TfrmMain::Environment env;
    env.programFolder = folder + QLatin1Char('/');
    env.interactive = false;
    // No network adapters are reported, and the host address is the loopback one the server uses.
    env.adapters = [] { return AdapterListResult{}; };
    env.hostAddress = [] { return QStringLiteral("127.0.0.1"); };
    env.execDialog = [](QDialog *) { return int(QDialog::Accepted); };
    env.ask = [&said](const QString &text, QMessageBox::StandardButtons) {
        said << text;
        return QMessageBox::No;
    };
    env.message = [&said](const QString &text) { said << text; };
    env.startProgram = [](const QString &, const QStringList &) { return true; };
    TCommLinkAdapter link;
    auto window = std::make_unique<TfrmMain>(env);
    window->SetCommLink(&link);
    window->SetLanguage(2);
    window->FirstShow();
    // The server starts after FirstShow, on the port the workspace was made with.
    QTRY_VERIFY_WITH_TIMEOUT(link.Links()->ServerActive(), 2000);
    QCOMPARE(link.Links()->ServerPort(), int(port));

    // Loaded without a message: two pages, four materials, the picture found.
    TProject &project = window->Project();
    const QString name = QStringLiteral("Demo card");
    QVERIFY(said.isEmpty());
    QCOMPARE(project.PagesOfCard(name).size(), 2);
    QCOMPARE(project.FoddersOfCard(name).size(), 4);
    // Every file named by every material of the card has to exist on disk.
    for (const TFodder *f : project.FoddersOfCard(name)) {
        for (const QString &file : f->FileNames())
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }

    // The virtual card is 192 by 64 with three colour planes.
    CardProfile profile;
    profile.Width = 192;
    profile.Height = 64;
    profile.ColourPlanes = 3;
    VirtualCard card(profile);
    QSignalSpy received(&card, &VirtualCard::PlaybillReceived);
    QVERIFY(card.ConnectToServer(QStringLiteral("127.0.0.1"), port));
    TObjectTree *tree = window->ObjectViews()->Tree();
    QTreeWidgetItem *node = tree->CardNode(name);
    QVERIFY(node);
    // The stored card only becomes Online once the connecting card has registered against it.
    QTRY_VERIFY_WITH_TIMEOUT(project.FindCard(name) && project.FindCard(name)->Online, 5000);
    // The stored card took the connection: same size, nothing cleared.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(project.FoddersOfCard(name).size(), 4);

    window->ObjectViews()->SelectNode(node);
    // Send acts on the selected card node, and the whole playbill must arrive within 30 s.
    window->Action(QStringLiteral("actSend"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 30000);
    const ReceivedPlaybill &playbill = card.LastCompletePlaybill();
    QVERIFY(playbill.IsComplete());
    QCOMPARE(playbill.Materials.size(), 4);
    QCOMPARE(playbill.Materials.at(0).Entry.TypeCode, int('8')); // the welcome text strip
    QVERIFY(playbill.Materials.at(0).Pages.size() >= 2);
    QCOMPARE(playbill.Materials.at(1).Entry.TypeCode, int('1')); // the clock
    QCOMPARE(playbill.Materials.at(2).Entry.TypeCode, int('8')); // the picture
    QCOMPARE(playbill.Materials.at(2).Pages.size(), 1);
    QCOMPARE(playbill.Materials.at(3).Entry.TypeCode, int('3')); // the count-down
    // Status field 4 must end up showing the localized "program sent" tip.
    QTRY_COMPARE_WITH_TIMEOUT(window->StatusText(4), LangText(TextKind::Messages, QStringLiteral("tip_program_sent")),
                              5000);
    QVERIFY(said.isEmpty());
}

QTEST_MAIN(TestDemoE2E)
#include "tst_demoe2e.moc"
