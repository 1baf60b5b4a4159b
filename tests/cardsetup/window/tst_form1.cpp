/*
 * Drives the settings window `TForm1` with a fresh `SysCfg.ini` in a temporary program directory.
 * `Open` writes the ini, sends the form's messages to a list and calls `FirstShow`. The tests then
 * check layout, enabling rules, key filters, language switching, saved settings, the about box and
 * refused submissions. Search replies are fed by hand to the form's `SetupEngine`, with its send
 * timer stopped, before `FinishSearch` fills the device list. Since `init` replaces the directory
 * and clears the messages before each test function and data row, no ini or message carries over.
 */
#include "cardsetup/form1.h"
#include "cardsetup/form2.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using F = SettingsForm;

class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void dhcpLayout_data();
    void dhcpLayout();
    void cardColor_data();
    void cardColor();
    void commRules();
    void cfgAndDns();
    void keyFilters();
    void languageSwitch();
    void settingsSurviveRestart();
    void aboutBox();
    void refusalMessages_data();
    void refusalMessages();
    void deviceRows();

private:
    // A null `ini` writes nothing, so any file already in the directory is read. An empty but
    // non-null one, as `QByteArray("")` or `""`, writes an empty file.
    std::unique_ptr<TForm1> Open(const QByteArray &ini);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Collects every text the form passes to its message sink, in order, so tests compare messages
    // instead of showing them.
    QStringList m_messages;
};

void TestForm1::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The form locates `SysCfg.ini` through this variable. The path is given with a trailing '/'
    // and converted to the local 8-bit encoding.
    qputenv("SIGN_PROGRAM_DIR", (m_dir->path() + QLatin1Char('/')).toLocal8Bit());
    m_messages.clear();
}

std::unique_ptr<TForm1> TestForm1::Open(const QByteArray &ini)
{
    QFile f(m_dir->path() + QStringLiteral("/SysCfg.ini"));
    // `QFile` is opened only for writing. When nothing is written, the form starts from whatever
    // file exists, or from none.
    if (!ini.isNull()) {
        f.open(QIODevice::WriteOnly);
        f.write(ini);
        f.close();
    }
    auto form = std::make_unique<TForm1>();
    form->SetMessageSink([this](const QString &text) { m_messages << text; });
    form->FirstShow();
    return form;
}

void TestForm1::dhcpLayout_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("dhcp");
    QTest::newRow("DHCP 0") << QByteArray("[Params]\nDHCP=0\n") << false;
    // With no file at all, the form behaves as with DHCP=0.
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("DHCP 1") << QByteArray("[Params]\nDHCP=1\n") << true;
}

void TestForm1::dhcpLayout()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, dhcp);
    auto form = Open(ini);
    form->show();
    // The DHCP flag selects the window height: 740 when set, 650 otherwise. It also shows or hides
    // the configuration and DNS panels.
    QCOMPARE(form->height(), dhcp ? 740 : 650);
    QCOMPARE(form->rGCfg()->isVisible(), dhcp);
    QCOMPARE(form->rGCfg()->isEnabled(), dhcp);
    QCOMPARE(form->pnDnsServer()->isVisible(), dhcp);
    QCOMPARE(form->pnDnsMode()->isVisible(), dhcp);
    QCOMPARE(form->rBtnServerDomain()->isEnabled(), dhcp);
    QVERIFY(form->rBtnServerIP()->isChecked());
    // Configuration choice 2 stays disabled with or without DHCP.
    QVERIFY(!form->rGCfgChoice(2)->isEnabled());
    if (dhcp) {
        QVERIFY(form->rGCfgChoice(0)->isEnabled());
        QVERIFY(form->rGCfgChoice(1)->isEnabled());
        QVERIFY(form->cbDNSAddr()->isChecked()); // manual configuration: DNS by hand
    }
}

void TestForm1::cardColor_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("items");
    // A missing CardColor and the unlisted value 7 both give two colour items; only 3 gives three.
    QTest::newRow("default") << QByteArray("") << 2;
    QTest::newRow("3") << QByteArray("[Params]\nCardColor=3\n") << 3;
    QTest::newRow("7") << QByteArray("[Params]\nCardColor=7\n") << 2;
}

void TestForm1::cardColor()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, items);
    auto form = Open(ini);
    QCOMPARE(form->Combo(F::cmdPClor)->count(), items);
    // Scan, row-order and 485-address lists keep fixed sizes whatever CardColor holds.
    QCOMPARE(form->Combo(F::cmdScan)->count(), 15);
    QCOMPARE(form->Combo(F::cmdScan)->itemText(2), QStringLiteral("1/8  (a)"));
    QCOMPARE(form->Combo(F::cmdRowOrder)->count(), 4);
    QCOMPARE(form->Combo(F::cmd485Addr)->count(), 99);
}

void TestForm1::commRules()
{
    auto form = Open("[LgType]\nLgType=2\n[Params]\nDHCP=1\n");
    QComboBox *comm = form->Combo(F::cmdComm);
    // The comm list's positions are 0 client, 1 server and 2 serial, as in the kind-12 table
    // order.
    comm->setCurrentIndex(2); // serial
    QVERIFY(form->Combo(F::cmdBaud)->isEnabled());
    QVERIFY(!form->Combo(F::cmdRate)->isEnabled());
    QVERIFY(!form->Edit(F::edtDPort)->isEnabled());
    QVERIFY(!form->rBtnServerIP()->isEnabled());
    QVERIFY(!form->rBtnServerDomain()->isEnabled());
    QVERIFY(!form->rBtnServerIP()->isChecked());
    // Relies on `edtDIP1` to `edtDIP4` being consecutive enum values.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!form->Edit(F::Edit(F::edtDIP1 + i))->isEnabled());
    QVERIFY(!form->Edit(F::edtDomain)->isEnabled());

    comm->setCurrentIndex(0); // client
    QVERIFY(!form->Combo(F::cmdBaud)->isEnabled());
    QVERIFY(form->Combo(F::cmdRate)->isEnabled());
    QVERIFY(form->Edit(F::edtDPort)->isEnabled());
    QVERIFY(form->rBtnServerIP()->isEnabled());
    QVERIFY(form->rBtnServerDomain()->isEnabled());
    // Entering client mode enables both server radios but checks neither, so the address and
    // domain edits stay disabled until one is clicked.
    QVERIFY(!form->rBtnServerIP()->isChecked());
    QVERIFY(!form->Edit(F::edtDIP1)->isEnabled());
    form->rBtnServerIP()->click();
    QVERIFY(form->Edit(F::edtDIP1)->isEnabled());
    QVERIFY(!form->Edit(F::edtDomain)->isEnabled());
    form->rBtnServerDomain()->click();
    QVERIFY(!form->Edit(F::edtDIP1)->isEnabled());
    QVERIFY(form->Edit(F::edtDomain)->isEnabled());

    comm->setCurrentIndex(1); // server
    // Server mode clears and disables the domain radio but keeps the port edit enabled.
    QVERIFY(!form->rBtnServerDomain()->isChecked());
    QVERIFY(!form->rBtnServerDomain()->isEnabled());
    QVERIFY(form->Edit(F::edtDPort)->isEnabled());
}

void TestForm1::cfgAndDns()
{
    auto form = Open("[LgType]\nLgType=2\n[Params]\nDHCP=1\n");
    form->rGCfgChoice(1)->click(); // DHCP
    QVERIFY(form->cbDNSAddr()->isEnabled());
    // Under DHCP the DNS box starts unchecked, and its label shows the current mode: "DNS Auto
    // Get" unchecked, "DNS Handle Set" checked.
    QVERIFY(!form->cbDNSAddr()->isChecked());
    QCOMPARE(form->cbDNSAddr()->text(), QStringLiteral("DNS Auto Get"));
    QVERIFY(!form->Edit(F::edtDNS1)->isEnabled());
    form->cbDNSAddr()->click();
    QVERIFY(form->Edit(F::edtDNS1)->isEnabled());
    QCOMPARE(form->cbDNSAddr()->text(), QStringLiteral("DNS Handle Set"));
    form->rGCfgChoice(0)->click(); // manual
    QVERIFY(!form->cbDNSAddr()->isEnabled());
    // Manual configuration forces DNS by hand: the box is checked and locked, and the DNS edits
    // are enabled.
    QVERIFY(form->cbDNSAddr()->isChecked());
    QVERIFY(form->Edit(F::edtDNS4)->isEnabled());
}

void TestForm1::keyFilters()
{
    auto form = Open("");
    form->show();
    const F::Edit digits[] = {F::edtPLen, F::edtPHeight, F::edtIP1, F::edtC2, F::edtGate3, F::edtDIP4, F::edtDPort};
    for (F::Edit e : digits) {
        QLineEdit *edit = form->Edit(e);
        edit->clear();
        // Letters, dots and minus are dropped from these numeric edits, leaving "12". Backspace
        // must still pass the filter.
        QTest::keyClicks(edit, QStringLiteral("1a.2-"));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("1"));
    }
    // The DNS and domain edits accept letters and dots, unlike the numeric edits above.
    auto dns = Open("[Params]\nDHCP=1\n");
    dns->show();
    QTest::keyClicks(dns->Edit(F::edtDNS1), QStringLiteral("a.b"));
    QCOMPARE(dns->Edit(F::edtDNS1)->text(), QStringLiteral("a.b"));
    dns->rBtnServerDomain()->click();
    QTest::keyClicks(dns->Edit(F::edtDomain), QStringLiteral("led.example.com"));
    QCOMPARE(dns->Edit(F::edtDomain)->text(), QStringLiteral("led.example.com"));
}

void TestForm1::languageSwitch()
{
    auto form = Open("[LgType]\nLgType=0\n");
    QCOMPARE(form->btSModm()->text(), QStringLiteral("  搜索设备"));
    QCOMPARE(form->Combo(F::cmdComm)->itemText(2), QStringLiteral("串口"));
    // Every combo is set to index 1 so the test can see which selections survive the language
    // switch.
    for (int c = 0; c < F::ComboCount; ++c)
        form->Combo(F::Combo(c))->setCurrentIndex(1);
    auto *english = form->findChild<QAction *>(QStringLiteral("menu_sub_english"));
    QVERIFY(english);
    english->trigger();
    QVERIFY(english->isChecked());
    QCOMPARE(form->windowTitle(),
             QStringLiteral("V3.45 Display control card parameter configuration [only on local network segment]"));
    QCOMPARE(form->btSModm()->text(), QStringLiteral("  Search devices"));
    QCOMPARE(form->btRefresh()->text(), QStringLiteral("  Refresh"));
    QCOMPARE(form->Combo(F::cmdComm)->itemText(2), QStringLiteral("Serial"));
    QCOMPARE(form->Combo(F::cmdRowOrder)->itemText(3), QStringLiteral("No 138 decoding"));
    QCOMPARE(form->Combo(F::cmdDLamp)->itemText(0), QStringLiteral("0 ----- Brightest"));
    QCOMPARE(form->Combo(F::cmdScan)->itemText(14), QStringLiteral("Static Scan (c)"));
    for (int c = 0; c < F::ComboCount; ++c) {
        const bool kept = c == F::cmdBaud || c == F::cmd485Addr;
        // Refilling the lists in English clears every selection to -1, except baud rate and 485
        // address, which keep index 1.
        QVERIFY2(form->Combo(F::Combo(c))->currentIndex() == (kept ? 1 : -1), qPrintable(F::Name(F::Combo(c))));
    }
    QCOMPARE(form->lvModList()->headerItem()->text(2), QStringLiteral("Mac Address"));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("pnSizeSet"))->text(), QStringLiteral("      Size Setting"));
    QCOMPARE(form->rBtnServerIP()->text(), QStringLiteral("Service IP"));
    auto *search = form->findChild<QAction *>(QStringLiteral("menu_sub_search_device"));
    QCOMPARE(search->text(), QStringLiteral("Search devices(&S)"));

    form->findChild<QAction *>(QStringLiteral("menu_sub_traditionalchn"))->trigger();
    QCOMPARE(form->Combo(F::cmdComm)->itemText(0), QStringLiteral("網絡客戶端（多點使用）"));
    QCOMPARE(form->Combo(F::cmdComm)->currentIndex(), -1);
    // Choosing Traditional from the menu stores 1 in `LgType`.
    QCOMPARE(form->Settings().LgType, 1);

    auto unknown = Open("[LgType]\nLgType=7\n");
    QCOMPARE(unknown->btSModm()->text(), QStringLiteral("  搜索设备"));
    // An `LgType` outside 0 to 2 falls back to 0, Simplified Chinese, both on screen and in the
    // stored settings.
    QCOMPARE(unknown->Settings().LgType, 0);
}

void TestForm1::settingsSurviveRestart()
{
    {
        auto form = Open("[Params]\nDeviceType=P10\nCardColor=3\nDHCP=1\n[IsShowMulNetCard]\nIsShowMulNetCard=0\n");
        form->findChild<QAction *>(QStringLiteral("menu_sub_english"))->trigger();
    } // closing writes SysCfg.ini
    QFile f(m_dir->path() + QStringLiteral("/SysCfg.ini"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Carriage returns are removed so the check does not depend on line endings.
    const QString text = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r'));
    const QStringList keys = {QStringLiteral("LgType=2"), QStringLiteral("DeviceType=P10"), QStringLiteral("CardColor=3"),
                              QStringLiteral("DHCP=1"), QStringLiteral("IsShowMulNetCard=0"), QStringLiteral("ServerIP=")};
    qsizetype at = -1;
    for (const QString &k : keys) {
        const qsizetype next = text.indexOf(k);
        // Each key must be found after the previous one, so this checks both presence and the
        // order written.
        QVERIFY2(next > at, qPrintable(k + QStringLiteral(" in order in\n") + text));
        at = next;
    }
    // A null ini leaves the saved file untouched, so the new form must come back in English with
    // three colour items and device type P10.
    auto again = Open(QByteArray());
    QCOMPARE(again->btSend()->text(), QStringLiteral("  Submit changes"));
    QCOMPARE(again->Combo(F::cmdPClor)->count(), 3);
    QCOMPARE(again->Settings().DeviceType, QStringLiteral("P10"));
}

void TestForm1::aboutBox()
{
    auto form = Open("[LgType]\nLgType=2\n");
    form->ShowAbout();
    auto *about = form->findChild<TForm2 *>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(about->lbVerNo()->text(), QStringLiteral("Version   V3.45"));
    QVERIFY(about->lbVersion()->text().startsWith(QStringLiteral("All Rights Reserved")));
    // A click on the about box closes it; `QTRY_VERIFY_WITH_TIMEOUT` polls for up to two seconds
    // until no `TForm2` child remains.
    QTest::mouseClick(about, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->findChild<TForm2 *>(), 2000);
}

void TestForm1::refusalMessages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("range");
    QTest::newRow("English") << 2 << "To modify the configuration information can not be empty!"
                             << "The value 256 is out of range: only 0 to 255 fit!";
    QTest::newRow("Simplified") << 0 << "要修改的配置信息不能为空！" << "数值 256 超出范围，只允许 0 到 255！";
    QTest::newRow("Traditional") << 1 << "要修改的配置信息不能為空！" << "數值 256 超出範圍，只允許 0 到 255！";
}

void TestForm1::refusalMessages()
{
    QFETCH(int, language);
    QFETCH(QString, empty);
    QFETCH(QString, range);
    auto form = Open(QStringLiteral("[LgType]\nLgType=%1\n").arg(language).toUtf8());
    // Submit and refresh stay disabled until a card has been read from the list.
    QVERIFY(!form->btSend()->isEnabled());
    QVERIFY(!form->btRefresh()->isEnabled());
    // A card read: a row of the search, double-clicked (nobody answers).
    SetupEngine &engine = form->Engine();
    engine.StartSearch();
    // Stopping the timer keeps the search from sending or ending on its own, so the test decides
    // when it finishes.
    engine.SendSpanTimer().stop();
    // A 36-byte reply whose first two bytes are 0xA1 and 0x01, with the card address in bytes 8 to
    // 11.
    QByteArray reply(36, '\0');
    reply[0] = char(0xA1);
    reply[1] = 0x01;
    reply.replace(8, 4, QByteArray::fromHex("7F000009"));
    engine.HandleDatagram(reply);
    engine.FinishSearch();
    emit form->lvModList()->itemActivated(form->lvModList()->topLevelItem(0), 0);
    QVERIFY(form->btSend()->isEnabled());
    QVERIFY(form->btRefresh()->isEnabled());
    form->btSend()->click();
    // With the fields still empty, only the empty-field refusal is reported.
    QCOMPARE(m_messages, QStringList{empty});
    // Fill every field, then one octet too big.
    for (int e = 0; e < F::EditCount; ++e)
        form->Edit(F::Edit(e))->setText(QStringLiteral("1"));
    for (int c = 0; c < F::ComboCount; ++c)
        form->Combo(F::Combo(c))->setCurrentIndex(0);
    // 256 is one past the octet limit, so the range message fills %1 with 256 and %2 with 255.
    form->Edit(F::edtIP4)->setText(QStringLiteral("256"));
    form->btSend()->click();
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.at(1), range);
    // After a refusal, submit stays available and the engine is not left busy.
    QVERIFY(form->btSend()->isEnabled());
    QVERIFY(!form->Engine().Busy());
}

void TestForm1::deviceRows()
{
    auto form = Open("");
    SetupEngine &engine = form->Engine();
    engine.StartSearch();
    engine.SendSpanTimer().stop();
    for (int i = 0; i < 3; ++i) {
        QByteArray r(36, '\0');
        r[0] = char(0xA1);
        r[1] = 0x01;
        r.replace(8, 4, QByteArray(QByteArray::fromHex("C0A801") + char(20 + i)));
        r.replace(16, 6, QByteArray::fromHex("001A2B3C4D5E"));
        engine.HandleDatagram(r);
    }
    engine.FinishSearch();
    QTreeWidget *list = form->lvModList();
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("192.168.1.21"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("TARVO"));
    // Expected colours: row 0 and row 2 have blue in the checked columns, row 1 does not.
    QCOMPARE(list->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
    QVERIFY(list->topLevelItem(1)->foreground(0).color() != QColor(0, 0, 255));
    QCOMPARE(list->topLevelItem(2)->foreground(2).color(), QColor(0, 0, 255));
    list->setCurrentItem(list->topLevelItem(2));
    // `SelectedIp` follows the list's current item.
    QCOMPARE(engine.SelectedIp(), QStringLiteral("192.168.1.22"));
    // The clear-list action empties every row found by the search.
    form->findChild<QAction *>(QStringLiteral("pmiClearList"))->trigger();
    QCOMPARE(list->topLevelItemCount(), 0);
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
