// The configuration window against virtual cards on loopback addresses:
// search, read by MAC and by IP, write, restart wait and verification.
// Broadcasts go to the loopback broadcast address, where the cards listen.

#include "cardsetup/form1.h"
#include "cardsetup/form3.h"

#include "virtualcard/virtualcard.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using F = SettingsForm;

namespace {

constexpr int WaitMs = 5000;
const char *const MacA = "00A0C0010203";
const char *const MacB = "00A0C0010204";
const char *const MacD = "00A0C0010205";

// Builds one virtual card at the given loopback address with the given MAC and firmware, then
// binds UDP port 8800 on that address. Because every card uses the same port, each needs its own
// address. It returns nullptr when the bind fails, so a test can check all of its cards with one
// QVERIFY.
std::unique_ptr<VirtualCard> Card(const char *ip, const char *mac, int firmware)
{
    CardProfile p;
    p.Ip = CardProfile::ParseIp(QString::fromLatin1(ip));
    p.Mac = QByteArray::fromHex(mac);
    p.FirmwareVersion = firmware;
    auto card = std::make_unique<VirtualCard>(p);
    // A 300 ms restart keeps the wait after a write short, well inside WaitMs.
    card->SetRestartMs(300);
    if (!card->BindUdp(QString::fromLatin1(ip), 8800))
        return nullptr;
    return card;
}

// Scans the top-level rows for one whose column 2 (MAC) and column 3 (IP) both match, and returns
// -1 if there is none. Matching the MAC alone is not enough, because two cards share MacA and
// would give two rows.
int RowOf(QTreeWidget *list, const QString &mac, const QString &ip)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(2) == mac && list->topLevelItem(i)->text(3) == ip)
            return i;
    return -1;
}

} // namespace

class TestSetupWindowE2e : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void searchReadWrite_data();
    void searchReadWrite();
    void cardThatDoesNotRestart();

private:
    // Opens the window in the language and runs a search to its end.
    void OpenAndSearch(int language);
    // Selects the row and emits itemActivated for it. It returns once the engine reports at least
    // one handled info reply, or fails after WaitMs.
    void Read(int row);

    // A fresh temporary directory for each test, named to the program through SIGN_PROGRAM_DIR;
    // OpenAndSearch writes SysCfg.ini into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    // Every text the window passes to its message sink, in order; the tests compare it instead of
    // looking at message boxes.
    QStringList m_messages;
};

void TestSetupWindowE2e::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // This must be set before OpenAndSearch constructs TForm1, which happens after SysCfg.ini is
    // written into the same directory.
    qputenv("SIGN_PROGRAM_DIR", (m_dir->path() + QLatin1Char('/')).toLocal8Bit());
    m_messages.clear();
}

void TestSetupWindowE2e::cleanup()
{
    // The form goes here, after the test's local cards have already been destroyed at the end of
    // the test function.
    m_form.reset();
}

void TestSetupWindowE2e::OpenAndSearch(int language)
{
    QFile ini(m_dir->path() + QStringLiteral("/SysCfg.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // LgType picks the language of the window's messages; the data rows use 2, 0 and 1.
    ini.write(QStringLiteral("[LgType]\nLgType=%1\n[ServerIP]\nServerIP=127.0.0.1\n").arg(language).toUtf8());
    ini.close();
    m_form = std::make_unique<TForm1>();
    m_form->SetMessageSink([this](const QString &text) { m_messages << text; });
    m_form->show();
    // Only loopback in this namespace: the window binds the host address.
    QVERIFY(m_form->Endpoint().IsBound());
    QCOMPARE(m_form->Endpoint().LocalIp(), QStringLiteral("127.0.0.1"));
    // This is set on the engine after construction, because the engine only exists once the form
    // does.
    m_form->Engine().SetBroadcastAddress(QHostAddress(QStringLiteral("127.255.255.255")));

    m_form->btSModm()->click();
    TForm3 *search = m_form->SearchWindow();
    QVERIFY(search);
    QVERIFY(search->isVisible());
    // Both real timers are stopped, so the test drives the broadcast rounds and the countdown
    // itself and the result does not depend on timing.
    m_form->Engine().SendSpanTimer().stop();
    search->CountdownTimer().stop();
    // Two rounds of broadcasts: every card answers twice.
    for (int round = 0; round < 2; ++round) {
        m_form->Engine().OnSendSpanTick();
        QTest::qWait(200);
    }
    // There are four cards and each answers twice, yet the list must settle at four rows. The
    // twin's shared MAC at another IP still gets its own row.
    QTRY_COMPARE_WITH_TIMEOUT(search->lvModList()->topLevelItemCount(), 4, WaitMs);
    // At most 11 countdown ticks are driven by hand. The loop stops as soon as the form no longer
    // reports a search window, so no tick is sent after it closes.
    for (int tick = 0; tick < 11 && m_form->SearchWindow(); ++tick)
        search->OnTimer();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->SearchWindow(), WaitMs);
    // Once the search window has closed, its four rows appear in the main window's list.
    QCOMPARE(m_form->lvModList()->topLevelItemCount(), 4);
}

void TestSetupWindowE2e::Read(int row)
{
    // The spy exists before the row is activated, so even a reply that arrives immediately is
    // counted.
    QSignalSpy replies(&m_form->Engine(), &SetupEngine::InfoReplyHandled);
    QTreeWidget *list = m_form->lvModList();
    list->setCurrentItem(list->topLevelItem(row));
    emit list->itemActivated(list->topLevelItem(row), 0);
    QTRY_VERIFY_WITH_TIMEOUT(replies.size() >= 1, WaitMs);
}

void TestSetupWindowE2e::searchReadWrite_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("success");
    // The success text is the exact message the sink must receive in the language given by that
    // code.
    QTest::newRow("English") << 2 << "Update the device information successfully!";
    QTest::newRow("Simplified") << 0 << "更新设备信息成功！";
    QTest::newRow("Traditional") << 1 << "更新設備信息成功！";
}

void TestSetupWindowE2e::searchReadWrite()
{
    QFETCH(int, language);
    QFETCH(QString, success);
    // Firmware 60 against 53 decides the addressing: card b (53) is read by IP and card a (60) by
    // MAC, as the checks after each Read show.
    auto a = Card("127.0.0.2", MacA, 60);
    auto b = Card("127.0.0.3", MacB, 53);
    auto twin = Card("127.0.0.4", MacA, 60); // the same MAC at another address
    auto d = Card("127.0.0.5", MacD, 60);
    QVERIFY(a && b && twin && d);
    OpenAndSearch(language);
    QTreeWidget *list = m_form->lvModList();
    const int rowA = RowOf(list, QStringLiteral("00:A0:C0:01:02:03"), QStringLiteral("127.0.0.2"));
    const int rowB = RowOf(list, QStringLiteral("00:A0:C0:01:02:04"), QStringLiteral("127.0.0.3"));
    QVERIFY(rowA >= 0 && rowB >= 0);
    QVERIFY(RowOf(list, QStringLiteral("00:A0:C0:01:02:03"), QStringLiteral("127.0.0.4")) >= 0);
    // With the twin gone, anything addressed by MacA reaches only card a. The row indexes found
    // above are still used afterwards.
    twin.reset(); // from here on one card per MAC

    // Old firmware: read by IP.
    Read(rowB);
    QVERIFY(!m_form->Engine().MacAddressing());
    QCOMPARE(m_form->Label(F::lbVersion)->text(), QStringLiteral("53"));
    QCOMPARE(m_form->Edit(F::edtIP4)->text(), QStringLiteral("3"));
    QCOMPARE(m_form->Label(F::lbMACAddr)->text(), QStringLiteral("00:A0:C0:01:02:04"));

    // New firmware: read by MAC, then write a new IP and screen size.
    Read(rowA);
    QVERIFY(m_form->Engine().MacAddressing());
    QCOMPARE(m_form->Label(F::lbVersion)->text(), QStringLiteral("60"));
    // Only the IP, MAC and firmware were set on the profile, so the width, colour and other fields
    // shown here are the card's own defaults.
    QCOMPARE(m_form->Edit(F::edtPLen)->text(), QStringLiteral("64"));
    QCOMPARE(m_form->Edit(F::edtIP4)->text(), QStringLiteral("2"));
    QCOMPARE(m_form->Combo(F::cmdPClor)->currentIndex(), 1);
    QVERIFY(!m_form->Combo(F::cmdBaud)->isEnabled()); // network client
    m_form->Edit(F::edtIP4)->setText(QStringLiteral("12"));
    m_form->Edit(F::edtPLen)->setText(QStringLiteral("320"));
    m_form->Edit(F::edtPHeight)->setText(QStringLiteral("48"));
    QSignalSpy written(a.get(), &VirtualCard::ParamsWritten);
    m_form->btSend()->click();
    // Send arms an 8000 ms delay, disables the three buttons and sets a wait cursor. The test
    // stops the delay timer and calls OnDelayTimeout itself once the card has restarted.
    QVERIFY(m_form->Engine().DelayTimer().isActive());
    QCOMPARE(m_form->Engine().DelayTimer().interval(), 8000);
    QVERIFY(!m_form->btSModm()->isEnabled());
    QVERIFY(!m_form->btSend()->isEnabled());
    QVERIFY(!m_form->btRefresh()->isEnabled());
    QCOMPARE(m_form->lvModList()->cursor().shape(), Qt::WaitCursor);
    m_form->Engine().DelayTimer().stop();
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, WaitMs); // restarted
    QCOMPARE(a->Profile().Width, 320);
    QCOMPARE(a->Profile().Height, 48);
    QCOMPARE(CardProfile::IpText(a->Profile().Ip), QStringLiteral("127.0.0.12"));

    // The spy must exist before OnDelayTimeout, because that handler restores the UI, moves the
    // row to the new IP and arms the 300 ms ModyTimer for the verification read.
    QSignalSpy replies(&m_form->Engine(), &SetupEngine::InfoReplyHandled);
    m_form->Engine().OnDelayTimeout();
    QVERIFY(m_form->btSend()->isEnabled());
    QCOMPARE(m_form->lvModList()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(list->topLevelItem(rowA)->text(3), QStringLiteral("127.0.0.12"));
    QVERIFY(m_form->Engine().ModyTimer().isActive());
    QCOMPARE(m_form->Engine().ModyTimer().interval(), 300);
    m_form->Engine().ModyTimer().stop(); // the test calls the handler
    QTRY_VERIFY_WITH_TIMEOUT(replies.size() >= 1, WaitMs);
    m_form->Engine().OnModyTimeout();
    // Exactly one message, the success text in the language of this data row.
    QCOMPARE(m_messages, QStringList{success});

    // The old card takes a new address by IP, and is read back there.
    Read(RowOf(list, QStringLiteral("00:A0:C0:01:02:04"), QStringLiteral("127.0.0.3")));
    m_form->Edit(F::edtIP4)->setText(QStringLiteral("13"));
    m_form->btSend()->click();
    m_form->Engine().DelayTimer().stop();
    QTRY_COMPARE_WITH_TIMEOUT(CardProfile::IpText(b->Profile().Ip), QStringLiteral("127.0.0.13"), WaitMs);
    // The delay timeout must only run after b has finished restarting; otherwise the verification
    // read would find no card at 127.0.0.13.
    QTRY_VERIFY_WITH_TIMEOUT(!b->IsRestarting(), WaitMs);
    QSignalSpy again(&m_form->Engine(), &SetupEngine::InfoReplyHandled);
    m_form->Engine().OnDelayTimeout();
    m_form->Engine().ModyTimer().stop();
    QTRY_VERIFY_WITH_TIMEOUT(again.size() >= 1, WaitMs);
    m_form->Engine().OnModyTimeout();
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.at(1), success);
    QVERIFY(RowOf(list, QStringLiteral("00:A0:C0:01:02:04"), QStringLiteral("127.0.0.13")) >= 0);
}

void TestSetupWindowE2e::cardThatDoesNotRestart()
{
    auto a = Card("127.0.0.2", MacA, 60);
    auto b = Card("127.0.0.3", MacB, 53);
    auto twin = Card("127.0.0.4", MacA, 60);
    // Card d has firmware 53 here, against 60 in the other test, so it is read and written by IP.
    auto d = Card("127.0.0.5", MacD, 53);
    QVERIFY(a && b && twin && d);
    d->Faults().IgnoreSettingsWrites = true;
    OpenAndSearch(2);
    Read(RowOf(m_form->lvModList(), QStringLiteral("00:A0:C0:01:02:05"), QStringLiteral("127.0.0.5")));
    m_form->Edit(F::edtIP4)->setText(QStringLiteral("15"));
    m_form->btSend()->click();
    QVERIFY(m_form->Engine().Busy());
    m_form->Engine().DelayTimer().stop();
    // With the timers stopped, these fixed waits give any reply time to arrive before each handler
    // is called by hand.
    QTest::qWait(400);
    m_form->Engine().OnDelayTimeout();
    m_form->Engine().ModyTimer().stop();
    QTest::qWait(300);
    m_form->Engine().OnModyTimeout();
    // On failure the collected messages are printed, joined with '|'.
    QVERIFY2(m_messages == QStringList{QStringLiteral("Update the device information failed!")}, qPrintable(m_messages.join(QLatin1Char('|'))));
    QCOMPARE(CardProfile::IpText(d->Profile().Ip), QStringLiteral("127.0.0.5"));
}

QTEST_MAIN(TestSetupWindowE2e)
#include "tst_setupwindowe2e.moc"
