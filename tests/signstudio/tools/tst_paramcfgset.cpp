/*
 * Drives the parameter and link configuration window (TfrmParamCfgSet) through one test rig per
 * test and checks what it sends and shows. Each Rig wires a card list, a FakeHost, a FakeLink
 * serial line and a RecordingUdp into CardLinks, CardOperations and NetDiscovery, then builds the
 * window over them, so the order of the members matters. A test opens the window in link-only
 * mode, or in card mode for a serial, RS-485 or network card. It then calls the window's slots and
 * timer handlers directly, one tick at a time. It checks the bytes written on the serial link or
 * sent as datagrams, the status text and the settings the host stored.
 */
#include "common/udp/udpinforeply.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardoperations.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/cardlist.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/tools/frmparamcfgset.h"
#include "tests/signstudio/comm/fakehost.h"
#include "tests/signstudio/comm/fakelink.h"
#include "tests/signstudio/search/recordingudp.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>

// Each slot builds its own Rig, so no state carries over between tests apart from the language set
// once in initTestCase.
class TestFrmParamCfgSet : public QObject
{
    Q_OBJECT
private slots:
    // Language 2 is the one whose texts match the English captions and combo items the tests
    // compare, such as "Comm & Param Config" and "Static Scan (a)".
    void initTestCase() { SetLanguage(true, 2); }
    void linkOnlyModeGreysTheParameters();
    void showSelectsTheStoredLink_data();
    void showSelectsTheStoredLink();
    void okOpensSerialAndStores();
    void rs485RefusedWithoutInnerCodes();
    void emptyPortLeavesTheLinkAlone();
    void cardIpAbove254();
    void delayAbove15000();
    void innerCodeButtons();
    void cardModeReadsAndShowsReadBack();
    void readBackIgnoredWithoutRequest();
    void writeSendsEncodedBlockAndFailsAfterSpan();
    void writeConfirmedStopsTheSpan();
    void writeChangesBaudAfterWait();
    void writeResizesTheScreen();
    void emptyParametersRefused();
    void networkReadWriteAndTemporaryIp();
    void networkCardChoiceShowsNewServerIp();
    void temporaryIpOnNewPortReopensServer();
    void configurationRefusals_data();
    void configurationRefusals();
};

namespace {

// Looks up a message by key in the same text table the window uses, so expected status texts
// follow the language set in initTestCase.
const QString Msg(const char *key)
{
    return LangText(TextKind::Messages, QLatin1String(key));
}

// Builds the whole object graph one window needs. Callbacks are set in the constructor so that
// pings, port checks and deferred steps are answered without a network or an event loop.
struct Rig
{
    Rig()
    {
        // Deferred steps run at once rather than after a delay, so a test sees their effect as
        // soon as the calling slot returns.
        Links.Defer = [](int, std::function<void()> then) { then(); };
        Host.ServerIp = QStringLiteral("192.168.1.100");
        // Offers exactly these two serial ports to the window's port combos. The "/dev/ttyS1"
        // entry is the one OpenSerialCard opens.
        Window.SerialPorts = [] { return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")}; };
        // Each ping is recorded in Pinged and answered with PingAnswered, so a test can check
        // which address was probed and choose whether it counts as in use.
        Window.Ping = [this](const QString &address, std::function<void(bool)> done) {
            Pinged << address;
            done(PingAnswered);
        };
        // Reports a port as in use only when a test has put it in BusyPorts; configurationRefusals
        // uses 9000.
        Window.PortInUse = [this](int port) { return BusyPorts.contains(port); };
    }
    // Appends a card with an eight-part inner code and a 64 x 32 screen and returns the pointer
    // kept by the list. The RS-485 tests look for these eight numbers as bytes in the frames.
    TFIXModem *AddCard(const QString &name, int linkKind)
    {
        auto card = std::make_unique<TFIXModem>();
        card->Name = name;
        card->InnerCode = QStringLiteral("1_2_3_4_5_6_7_8");
        card->LinkKind = linkKind;
        card->ScreenWidth = 64;
        card->ScreenHeight = 32;
        return Cards.Append(std::move(card));
    }
    // Opens the window in card mode for the named card. The request's 80 x 48 screen size differs
    // from the card's 64 x 32, which writeResizesTheScreen relies on. A non-empty mac makes the
    // card reachable over UDP.
    void OpenCardMode(const QString &name, QByteArray mac = QByteArray())
    {
        CardOperations::ParamWindowRequest request;
        request.Open = true;
        request.NoCardSelected = false;
        request.CardName = name;
        request.ScreenSize = QSize(80, 48);
        request.Mac = mac;
        Window.Prepare(request, Host.Codes);
        Window.show();
    }
    // A card "C1" on the serial line or the bus, window open in card mode
    // (its read at show already written).
    TFIXModem *OpenSerialCard(LinkKind mode)
    {
        // The host's stored mode, port and rate must match the opened link, because the window
        // reads them at show to pick its tab and combo entries.
        Host.Mode = mode;
        Host.Param01 = QStringLiteral("/dev/ttyS1");
        Host.Param02 = QStringLiteral("9600");
        Links.OpenSerial(mode == LinkRs485 ? CardLinks::SerialMode::Rs485 : CardLinks::SerialMode::Rs232,
                         QStringLiteral("/dev/ttyS1"), 9600);
        TFIXModem *card = AddCard(QStringLiteral("C1"), mode);
        // Writes made while opening the link are dropped here, so the only write left after
        // OpenCardMode is the read the window sends at show.
        Serial->Writes.clear();
        OpenCardMode(QStringLiteral("C1"));
        return card;
    }
    // A request with only Open set and no card name puts the window in link-only mode, where the
    // parameter group is disabled and nothing is read at show.
    void OpenLinkOnly()
    {
        CardOperations::ParamWindowRequest request;
        request.Open = true;
        Window.Prepare(request, Host.Codes);
        Window.show();
    }
    // Members are built in declaration order: each later one takes references to earlier ones, and
    // Window must come last because it uses all of them.
    TCardList Cards;
    FakeHost Host{Cards};
    // Serial and Udp are created with new and handed to Links as raw pointers; tests reach their
    // recorded writes through these same pointers.
    FakeLink *Serial = new FakeLink;
    RecordingUdp *Udp = new RecordingUdp;
    CardLinks Links{Cards, Host, Serial, Udp};
    CardOperations Operations{Cards, Host, Links};
    NetDiscovery Discovery{Cards, Host, Links};
    TfrmParamCfgSet Window{Cards, Host, Links, Operations, &Discovery};
    QStringList Pinged;
    // False by default, so any address the window pings counts as free unless a test sets it.
    bool PingAnswered = false;
    QList<int> BusyPorts;
};

// The block of a bare write frame: its payload.
QByteArray BlockOf(const QByteArray &frame)
{
    // Takes the 17 bytes from offset 17 of a bare serial frame. That is the same length as the
    // block found at offset 13 of the UDP write in networkReadWriteAndTemporaryIp.
    return frame.mid(17, 17);
}

} // namespace

void TestFrmParamCfgSet::linkOnlyModeGreysTheParameters()
{
    Rig rig;
    rig.OpenLinkOnly();
    // In link-only mode only the link controls stay active. No serial write and no datagram may be
    // sent, which shows the window sent no read at show.
    QVERIFY(rig.Window.LinkOnlyMode());
    QVERIFY(rig.Window.btStartComm_->isEnabled());
    QVERIFY(!rig.Window.btSet_->isEnabled());
    QVERIFY(rig.Window.cmdComm->isEnabled());
    QVERIFY(!rig.Window.gBoxParam->isEnabled());
    QCOMPARE(rig.Window.gBoxParam->palette().color(QPalette::Window), QColor(209, 209, 209));
    QCOMPARE(rig.Window.windowTitle(), QStringLiteral("Comm & Param Config"));
    // Three link kinds are offered in this order: network, serial, RS-485. Tab indexes 0, 1 and 2
    // in the other tests follow this order.
    QCOMPARE(rig.Window.cmdComm->count(), 3);
    QCOMPARE(rig.Window.cmdScan->count(), 15);
    QCOMPARE(rig.Window.cmdScan->itemText(12), QStringLiteral("Static Scan (a)"));
    QCOMPARE(rig.Window.cmdDLamp->itemText(7), QStringLiteral("7 ----- Darkest"));
    QCOMPARE(rig.Window.cmdRowOrder->itemText(3), QStringLiteral("No 138 decoding"));
    // The delay field starts at 100 before any input.
    QCOMPARE(rig.Window.edtDelay->text(), QStringLiteral("100"));
    QVERIFY(rig.Serial->Writes.isEmpty());
    QVERIFY(rig.Udp->Datagrams.isEmpty());
}

// Each row stores a link kind and its two parameters in the host and gives the tab, window height
// and rate index expected at show. Baud -1 marks the network row, where no rate combo is checked.
void TestFrmParamCfgSet::showSelectsTheStoredLink_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("param01");
    QTest::addColumn<QString>("param02");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("baud");
    QTest::newRow("network") << int(LinkNetwork) << "" << "8900" << 0 << 600 << -1;
    QTest::newRow("serial 57600") << int(LinkSerial) << "/dev/ttyS1" << "57600" << 1 << 475 << 3;
    // A stored rate of 4800 is not in the list, so the RS-485 rate combo falls back to index 0.
    QTest::newRow("485 unknown rate") << int(LinkRs485) << "/dev/ttyS0" << "4800" << 2 << 580 << 0;
}

void TestFrmParamCfgSet::showSelectsTheStoredLink()
{
    QFETCH(int, mode);
    QFETCH(QString, param01);
    QFETCH(QString, param02);
    QFETCH(int, tab);
    QFETCH(int, height);
    QFETCH(int, baud);
    Rig rig;
    rig.Host.Mode = LinkKind(mode);
    rig.Host.Param01 = param01;
    rig.Host.Param02 = param02;
    rig.OpenLinkOnly();
    QCOMPARE(rig.Window.cmdComm->currentIndex(), tab);
    // Only the tab of the stored link kind is visible; the other two are hidden.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rig.Window.pcComm->isTabVisible(i), i == tab);
    QCOMPARE(rig.Window.height(), height);
    if (tab == 0) {
        QCOMPARE(rig.Window.edtPort->text(), QStringLiteral("8900"));
        QCOMPARE(rig.Window.edtSerIP[3]->text(), QStringLiteral("100"));
    } else {
        QComboBox *port = tab == 1 ? rig.Window.cbComm : rig.Window.cb485;
        QComboBox *rate = tab == 1 ? rig.Window.cbBaud : rig.Window.cb485Baud;
        QCOMPARE(port->currentText(), param01);
        QCOMPARE(rate->currentIndex(), baud);
    }
}

void TestFrmParamCfgSet::okOpensSerialAndStores()
{
    Rig rig;
    rig.OpenLinkOnly();
    // Switching cmdComm to index 1 is what shows the serial tab. The visibility check confirms
    // this before the port is typed.
    rig.Window.cmdComm->setCurrentIndex(1);
    QVERIFY(rig.Window.pcComm->isTabVisible(1));
    // The port is typed as free text, so a device missing from the SerialPorts list is accepted as
    // it stands.
    rig.Window.cbComm->setCurrentText(QStringLiteral("/dev/pts/7"));
    rig.Window.cbBaud->setCurrentIndex(4);
    QTest::mouseClick(rig.Window.btStartComm_, Qt::LeftButton);
    // A stored setting has the form "<link kind>|<port>|<rate>". Index 4 of the serial rate combo
    // is 115200, which the link also takes on.
    QCOMPARE(rig.Host.CommSettings, QStringList{QStringLiteral("%1|/dev/pts/7|115200").arg(int(LinkSerial))});
    QVERIFY(!rig.Window.isVisible());
    QCOMPARE(rig.Window.result(), int(QDialog::Accepted));
    QCOMPARE(rig.Links.BaudRate(), 115200);
}

void TestFrmParamCfgSet::rs485RefusedWithoutInnerCodes()
{
    Rig rig;
    rig.OpenLinkOnly();
    rig.Window.cmdComm->setCurrentIndex(2);
    rig.Window.cb485->setCurrentText(QStringLiteral("/dev/ttyS0"));
    rig.Window.cb485Baud->setCurrentIndex(0);
    // btStartComm is called directly here, while okOpensSerialAndStores clicks the button; both
    // paths end in the same check.
    rig.Window.btStartComm();
    QCOMPARE(rig.Window.StatusText(), Msg("warn_codes_empty"));
    QVERIFY(rig.Host.CommSettings.isEmpty());
    QVERIFY(rig.Window.isVisible());
    // After the refusal, focus moves to the first inner-code field so the user can type a code.
    QCOMPARE(rig.Window.focusWidget(), rig.Window.edt0[0]);

    // With one code it opens the bus.
    for (int i = 0; i < 8; ++i)
        rig.Window.edt0[i]->setText(QString::number(i + 1));
    // btAdd takes the eight field values as one code. Then btStartComm succeeds and the code is
    // kept in InnerCodes joined by underscores.
    rig.Window.btAdd();
    rig.Window.btStartComm();
    QCOMPARE(rig.Host.CommSettings, QStringList{QStringLiteral("%1|/dev/ttyS0|9600").arg(int(LinkRs485))});
    QVERIFY(!rig.Window.isVisible());
    QCOMPARE(rig.Window.InnerCodes(), QStringList{QStringLiteral("1_2_3_4_5_6_7_8")});
}

void TestFrmParamCfgSet::emptyPortLeavesTheLinkAlone()
{
    Rig rig;
    // Port 0 lets the system pick any free port. Whether it listens is recorded rather than
    // assumed, so the check after the refusal only compares against that state.
    rig.Links.OpenServer(0);
    const bool listening = rig.Links.ServerActive();
    rig.OpenLinkOnly();
    rig.Window.edtPort->clear();
    rig.Window.btStartComm();
    // An empty port field is refused before anything is stored, and the server keeps its listening
    // state.
    QCOMPARE(rig.Window.StatusText(), Msg("warn_comm_work_port"));
    QCOMPARE(rig.Links.ServerActive(), listening);
    QVERIFY(rig.Host.CommSettings.isEmpty());

    rig.Window.cmdComm->setCurrentIndex(1);
    // Index -1 leaves the serial combo with no port, which is refused with its own message.
    rig.Window.cbComm->setCurrentIndex(-1);
    rig.Window.btStartComm();
    QCOMPARE(rig.Window.StatusText(), Msg("warn_comm_serial_empty"));
    QVERIFY(rig.Host.CommSettings.isEmpty());
}

void TestFrmParamCfgSet::cardIpAbove254()
{
    Rig rig;
    rig.OpenLinkOnly();
    rig.Window.edtIP[3]->setFocus();
    // Keys are typed one by one, so "3", "30" and "300" pass through the field. The value over 254
    // ends clamped to 254 with a warning.
    QTest::keyClicks(rig.Window.edtIP[3], QStringLiteral("300"));
    QCOMPARE(rig.Window.edtIP[3]->text(), QStringLiteral("254"));
    QCOMPARE(rig.Window.StatusText(), Msg("warn_IP_effective_num"));
    rig.Window.edtIP[3]->clear();
    // Letters are dropped as they are typed: "a1x2" keeps only "12".
    QTest::keyClicks(rig.Window.edtIP[3], QStringLiteral("a1x2"));
    QCOMPARE(rig.Window.edtIP[3]->text(), QStringLiteral("12"));
}

void TestFrmParamCfgSet::delayAbove15000()
{
    Rig rig;
    rig.OpenLinkOnly();
    rig.Window.edtDelay->clear();
    // A typed 20000 ends as 15000, the field's upper limit.
    QTest::keyClicks(rig.Window.edtDelay, QStringLiteral("20000"));
    QCOMPARE(rig.Window.edtDelay->text(), QStringLiteral("15000"));
    int applied = -1;
    QString message;
    // SendDelaySet and Message are replaced so the test can see the applied delay and the tip.
    // Pressing btnRelayTimeSet sends the field value, shows the tip and closes the window.
    rig.Window.SendDelaySet = [&](int ms) { applied = ms; };
    rig.Window.Message = [&](const QString &text) { message = text; };
    rig.Window.edtDelay->setText(QStringLiteral("250"));
    QTest::mouseClick(rig.Window.findChild<QPushButton *>(QStringLiteral("btnRelayTimeSet")), Qt::LeftButton);
    QCOMPARE(applied, 250);
    QCOMPARE(message, Msg("tip_send_delay_set"));
    QVERIFY(!rig.Window.isVisible());
}

void TestFrmParamCfgSet::innerCodeButtons()
{
    Rig rig;
    // The host's stored codes fill the list when the window opens, one row per code with its
    // number in column 0 and the code in column 1.
    rig.Host.Codes = QStringList{QStringLiteral("1_1_1_1_1_1_1_1"), QStringLiteral("2_2_2_2_2_2_2_2")};
    QStringList closed;
    // Receives the list of codes that remain when the window closes by Escape.
    rig.Window.InnerCodesClosed = [&](const QStringList &codes) { closed = codes; };
    rig.OpenLinkOnly();
    QTreeWidget *view = rig.Window.lvInnerCodeList;
    QCOMPARE(view->topLevelItemCount(), 2);
    QCOMPARE(view->headerItem()->text(1), QStringLiteral("Internal Code"));

    // Clicking row 1 splits its code into the eight fields, so field 7 shows the last part, "2".
    rig.Window.RowClicked(1);
    QCOMPARE(rig.Window.edt0[7]->text(), QStringLiteral("2"));
    // "300" is refused by btEdit with warn_codes_input, while "9" is taken. The edited row then
    // reads "2_2_2_2_2_2_2_9".
    rig.Window.edt0[7]->setText(QStringLiteral("300"));
    rig.Window.btEdit();
    QCOMPARE(rig.Window.StatusText(), Msg("warn_codes_input"));
    rig.Window.edt0[7]->setText(QStringLiteral("9"));
    rig.Window.btEdit();
    QCOMPARE(rig.Window.StatusText(), Msg("tip_codes_edit"));
    QCOMPARE(view->topLevelItem(1)->text(1), QStringLiteral("2_2_2_2_2_2_2_9"));

    // Adding takes the fields as they still stand after the edit, which duplicates row 1's code.
    // The new row is numbered "3" and the fields are cleared.
    rig.Window.btAdd();
    QCOMPARE(view->topLevelItemCount(), 3);
    QCOMPARE(view->topLevelItem(2)->text(0), QStringLiteral("3"));
    QCOMPARE(rig.Window.edt0[0]->text(), QString());
    QCOMPARE(rig.Window.StatusText(), Msg("tip_codes_add"));
    rig.Window.btAdd(); // empty fields
    QCOMPARE(rig.Window.StatusText(), Msg("warn_codes_input"));

    rig.Window.RowClicked(0);
    // Deleting row 0 renumbers the rest, so the former second row becomes number 1.
    rig.Window.btDel();
    QCOMPARE(rig.Window.StatusText(), Msg("tip_codes_del"));
    QCOMPARE(view->topLevelItemCount(), 2);
    QCOMPARE(view->topLevelItem(0)->text(0), QStringLiteral("1"));
    QCOMPARE(view->topLevelItem(0)->text(1), QStringLiteral("2_2_2_2_2_2_2_9"));

    QTest::keyClick(&rig.Window, Qt::Key_Escape);
    // Both remaining rows hold the same code, so duplicate codes are kept and handed over as they
    // are.
    QCOMPARE(closed, QStringList({"2_2_2_2_2_2_2_9", "2_2_2_2_2_2_2_9"}));
}

void TestFrmParamCfgSet::cardModeReadsAndShowsReadBack()
{
    Rig rig;
    rig.OpenSerialCard(LinkSerial);
    // In card mode the roles swap: the parameter group is enabled, while the link choice and the
    // start button are disabled.
    QVERIFY(!rig.Window.LinkOnlyMode());
    QVERIFY(rig.Window.gBoxParam->isEnabled());
    QVERIFY(!rig.Window.cmdComm->isEnabled());
    QVERIFY(!rig.Window.btStartComm_->isEnabled());
    // The read at show: a bare 0xF2.
    QCOMPARE(rig.Serial->Writes.size(), 1);
    // Byte 8 of a bare frame holds the command; the read sent at show has 0xF2 there.
    QCOMPARE(int(quint8(rig.Serial->Writes.at(0).at(8))), 0xF2);

    const QByteArray raw = QByteArray::fromHex("15 02 0140 0060 03 00 07 01 05 22 22 22 33 11 1e");
    // The raw block is decoded with ParamBlock and shown as if it came from the serial link. Every
    // combo and field asserted below comes from this one block.
    const CodecResult<ParamBlock> block = ParamBlock::Decode(raw);
    QVERIFY(block);
    rig.Window.ShowReadBack(TfrmParamCfgSet::Source::Serial, block.Value);
    QCOMPARE(rig.Window.cmdScan->currentIndex(), 13);
    QCOMPARE(rig.Window.cmdOE->currentIndex(), 1);
    QCOMPARE(rig.Window.edtPLen->text(), QStringLiteral("320"));
    QCOMPARE(rig.Window.edtPHeight->text(), QStringLiteral("96"));
    QCOMPARE(rig.Window.cbColor->currentIndex(), 2);
    QCOMPARE(rig.Window.cmdNLamp->currentIndex(), 7);
    QCOMPARE(rig.Window.cmdDataBit->currentIndex(), 1);
    QCOMPARE(rig.Window.cmb485Addr->currentText(), QStringLiteral("5"));
    QCOMPARE(rig.Window.cbBaud->currentText(), QStringLiteral("38400"));
    QCOMPARE(rig.Window.cmdTrans->currentIndex(), 2);
    QCOMPARE(rig.Window.cmdCF->currentIndex(), 1);
    QCOMPARE(rig.Window.cmdSContent->currentIndex(), 1);
    QCOMPARE(rig.Window.cmdEmptyDisplay->currentIndex(), 1);
    QCOMPARE(rig.Window.cmdRowOrder->currentText(), QStringLiteral("No 138 decoding"));
    QCOMPARE(rig.Window.cbComm->currentText(), QStringLiteral("/dev/ttyS1"));
    // A shown read-back also sets the status to tip_params_read.
    QCOMPARE(rig.Window.StatusText(), Msg("tip_params_read"));

    // Row order 15 is the second to last.
    QByteArray reversed = raw;
    // Byte 16 of the raw block holds the row order; setting it to 0x0F selects the "Row Reverse"
    // item.
    reversed[16] = char(0x0F);
    rig.Window.ShowReadBack(TfrmParamCfgSet::Source::Serial, ParamBlock::Decode(reversed).Value);
    QCOMPARE(rig.Window.cmdRowOrder->currentText(), QStringLiteral("Row Reverse"));
}

void TestFrmParamCfgSet::readBackIgnoredWithoutRequest()
{
    Rig rig;
    // Link-only mode sends no read, so the window is not waiting for one.
    rig.OpenLinkOnly(); // no read at show
    ParamBlock p;
    p.Width = 128;
    // A block arriving when no read was sent changes neither the width field nor the status.
    rig.Window.ShowReadBack(TfrmParamCfgSet::Source::Serial, p);
    QCOMPARE(rig.Window.edtPLen->text(), QString());
    QCOMPARE(rig.Window.StatusText(), QString());
}

namespace {

// Sets every parameter field and combo the write encodes, with fixed indexes, so the tests can
// compare whole blocks. Only width and height vary.
void FillParameters(TfrmParamCfgSet &w, int width, int height)
{
    w.edtPLen->setText(QString::number(width));
    w.edtPHeight->setText(QString::number(height));
    w.cmdScan->setCurrentIndex(13);
    w.cmdOE->setCurrentIndex(0);
    w.cbColor->setCurrentIndex(1);
    w.cmdDLamp->setCurrentIndex(2);
    w.cmdNLamp->setCurrentIndex(5);
    w.cmdDataBit->setCurrentIndex(0);
    w.cmb485Addr->setCurrentIndex(2);
    w.cmdTrans->setCurrentIndex(1);
    w.cmdCF->setCurrentIndex(2);
    w.cmdSContent->setCurrentIndex(0);
    w.cmdEmptyDisplay->setCurrentIndex(1);
    w.cmdRowOrder->setCurrentIndex(2);
}

} // namespace

void TestFrmParamCfgSet::writeSendsEncodedBlockAndFailsAfterSpan()
{
    Rig rig;
    TFIXModem *card = rig.OpenSerialCard(LinkSerial);
    FillParameters(rig.Window, 64, 32);
    rig.Window.cbBaud->setCurrentIndex(0);
    rig.Serial->Writes.clear();
    // A serial write sends one frame with command 0xF1 and starts two timers. tCheckSpan runs for
    // 10 s and ends the wait for a confirmation; tWriteWait runs for 2 s.
    rig.Window.btWrite();
    QCOMPARE(rig.Window.StatusText(), Msg("tip_params_writing"));
    QCOMPARE(rig.Serial->Writes.size(), 1);
    const QByteArray frame = rig.Serial->Writes.at(0);
    QCOMPARE(int(quint8(frame.at(8))), 0xF1);
    QCOMPARE(BlockOf(frame).toHex(' '),
             QByteArray::fromHex("15 01 0040 0020 02 02 05 00 03 22 00 00 22 20 1f").toHex(' '));
    // The write also updates the card object: its ColourCode is 57 after this block.
    QCOMPARE(card->ColourCode, 57);
    QVERIFY(rig.Window.tCheckSpan.isActive());
    QCOMPARE(rig.Window.tCheckSpan.interval(), 10000);
    QVERIFY(rig.Window.tWriteWait.isActive());
    QCOMPARE(rig.Window.tWriteWait.interval(), 2000);
    // After an RS-232 write, closing the window reads the parameters again.
    QCOMPARE(rig.Window.AfterCloseAction(), TfrmParamCfgSet::AfterClose::ReadAgain);
    // The end of the write wait alone does not report success on the serial link. Only the end of
    // the check span without a confirmation turns the status to failed and stops tCheckSpan.
    rig.Window.OnWriteWait();
    QCOMPARE(rig.Window.StatusText(), Msg("tip_params_writing"));
    rig.Window.OnCheckSpan();
    QCOMPARE(rig.Window.StatusText(), Msg("tip_params_write_failed"));
    QVERIFY(!rig.Window.tCheckSpan.isActive());

    // Closing reads the parameters again, bare.
    rig.Serial->Writes.clear();
    // reject() closes the window and runs the ReadAgain action, which sends one more bare 0xF2
    // read.
    rig.Window.reject();
    QCOMPARE(rig.Serial->Writes.size(), 1);
    QCOMPARE(int(quint8(rig.Serial->Writes.at(0).at(8))), 0xF2);
}

void TestFrmParamCfgSet::writeConfirmedStopsTheSpan()
{
    Rig rig;
    rig.OpenSerialCard(LinkRs485);
    // The read at show went in an envelope for the card's inner code.
    QCOMPARE(rig.Serial->Writes.size(), 1);
    // On RS-485 the read is wrapped in a 40-byte envelope that carries the card's inner code as
    // eight bytes.
    QCOMPARE(rig.Serial->Writes.at(0).size(), 40);
    QVERIFY(rig.Serial->Writes.at(0).contains(QByteArray::fromHex("0102030405060708")));
    FillParameters(rig.Window, 64, 32);
    rig.Window.cb485Baud->setCurrentIndex(0);
    // A confirmation before any write of the window is not shown.
    rig.Window.WriteConfirmed();
    QCOMPARE(rig.Window.StatusText(), QString());
    rig.Serial->Writes.clear();
    rig.Window.btWrite();
    QCOMPARE(rig.Serial->Writes.size(), 1);
    QVERIFY(rig.Serial->Writes.at(0).size() > 40);
    QVERIFY(rig.Serial->Writes.at(0).contains(QByteArray::fromHex("0102030405060708")));
    // Unlike the RS-232 write, closing after an RS-485 write sends no further read.
    QCOMPARE(rig.Window.AfterCloseAction(), TfrmParamCfgSet::AfterClose::None);
    // The confirmation stops the check span and reports success. A later tWriteWait tick keeps
    // that status.
    rig.Window.WriteConfirmed();
    QVERIFY(!rig.Window.tCheckSpan.isActive());
    QCOMPARE(rig.Window.StatusText(), Msg("tip_params_written"));
    rig.Window.OnWriteWait();
    QCOMPARE(rig.Window.StatusText(), Msg("tip_params_written"));
}

void TestFrmParamCfgSet::writeChangesBaudAfterWait()
{
    Rig rig;
    rig.OpenSerialCard(LinkSerial);
    FillParameters(rig.Window, 64, 32);
    // Rate index 3 is 57600.
    rig.Window.cbBaud->setCurrentIndex(3);
    rig.Window.btWrite();
    // The link keeps 9600 right after the write; reordering these steps would fail this check.
    QCOMPARE(rig.Links.BaudRate(), 9600);
    // Only the end of the write wait stores the new rate in the host and switches the link to it.
    rig.Window.OnWriteWait();
    QCOMPARE(rig.Host.Param02, QStringLiteral("57600"));
    QCOMPARE(rig.Links.BaudRate(), 57600);
}

void TestFrmParamCfgSet::writeResizesTheScreen()
{
    Rig rig;
    TFIXModem *card = rig.OpenSerialCard(LinkSerial);
    // With 64 x 32 against the card's own 64 x 32 no resize is reported. A width of 128 reports
    // one resize and sets the card's screen to 128 x 32.
    FillParameters(rig.Window, 64, 32); // panel 80 x 48: unchanged
    rig.Window.btWrite();
    QVERIFY(rig.Host.Resized.isEmpty());
    FillParameters(rig.Window, 128, 32);
    rig.Window.btWrite();
    QCOMPARE(rig.Host.Resized.size(), 1);
    QCOMPARE(card->ScreenWidth, 128);
    QCOMPARE(card->ScreenHeight, 32);
}

void TestFrmParamCfgSet::emptyParametersRefused()
{
    Rig rig;
    rig.OpenSerialCard(LinkSerial);
    FillParameters(rig.Window, 64, 32);
    // An empty rate-check combo is enough to refuse the whole write: nothing is sent and no timer
    // starts.
    rig.Window.cmdCF->setCurrentIndex(-1);
    rig.Serial->Writes.clear();
    rig.Window.btWrite();
    QCOMPARE(rig.Window.StatusText(), Msg("warn_params_empty"));
    QVERIFY(rig.Serial->Writes.isEmpty());
    QVERIFY(!rig.Window.tCheckSpan.isActive());
}

void TestFrmParamCfgSet::networkReadWriteAndTemporaryIp()
{
    Rig rig;
    rig.Host.Mode = LinkNetwork;
    const QByteArray mac = QByteArray::fromHex("0a0b0c0d0e0f");
    rig.AddCard(QStringLiteral("N1"), LinkNetwork);
    // Opening a network card with a MAC sends one datagram to UDP port 8800 instead of a serial
    // frame.
    rig.OpenCardMode(QStringLiteral("N1"), mac);
    QCOMPARE(rig.Udp->Datagrams.size(), 1);
    QCOMPARE(rig.Udp->Datagrams.at(0).Bytes.toHex(' '), QByteArray::fromHex("A1 44 06 0a0b0c0d0e0f FF").toHex(' '));
    QCOMPARE(rig.Udp->Datagrams.at(0).Port, quint16(8800));

    // The read-back with the network fields.
    ParamBlock p;
    p.Width = 64;
    p.Height = 32;
    p.NetSpeed = 1;
    // A network read-back also carries the port, address and mask, which fill the IP, mask and
    // port fields.
    rig.Window.ShowReadBack(TfrmParamCfgSet::Source::Network, p, 8900, QStringLiteral("192.168.1.20"),
                            QStringLiteral("255.255.255.0"));
    QCOMPARE(rig.Window.edtIP[3]->text(), QStringLiteral("20"));
    QCOMPARE(rig.Window.edtC[0]->text(), QStringLiteral("255"));
    QCOMPARE(rig.Window.edtPort->text(), QStringLiteral("8900"));

    // The write: a UDP parameter write, confirmed after the wait.
    FillParameters(rig.Window, 64, 32);
    rig.Udp->Datagrams.clear();
    rig.Window.btWrite();
    QCOMPARE(rig.Udp->Datagrams.size(), 1);
    const QByteArray write = rig.Udp->Datagrams.at(0).Bytes;
    // The UDP write is 31 bytes: a 13-byte head, then a 17-byte block of the same layout as the
    // serial write, then one more byte.
    QCOMPARE(write.size(), 31);
    QCOMPARE(write.left(13).toHex(' '), QByteArray::fromHex("A1 30 06 0a0b0c0d0e0f FF A1 51 11").toHex(' '));
    QCOMPARE(write.mid(13, 17).toHex(' '),
             QByteArray::fromHex("15 01 0040 0020 02 02 05 00 03 00 00 22 22 20 1f").toHex(' '));
    // No check span runs for a network write; its success comes from the end of the write wait.
    // Closing afterwards starts a search again.
    QVERIFY(!rig.Window.tCheckSpan.isActive());
    QCOMPARE(rig.Window.AfterCloseAction(), TfrmParamCfgSet::AfterClose::SearchAgain);
    rig.Window.OnWriteWait();
    QCOMPARE(rig.Window.StatusText(), Msg("tip_params_written"));

    // A temporary address: echo first, then the server item, two waits.
    rig.Discovery.AddOrUpdateFound(MacAddress::FromBytes(mac).Value, Ipv4Address::FromOctets(192, 168, 1, 20));
    rig.Window.edtIP[3]->setText(QStringLiteral("21"));
    rig.Udp->Datagrams.clear();
    // A changed address is pinged before anything is sent; with no answer, one configuration
    // datagram goes out and tConfigWait starts at 1.5 s.
    rig.Window.btSet();
    QCOMPARE(rig.Pinged, QStringList{QStringLiteral("192.168.1.21")});
    QCOMPARE(rig.Window.StatusText(), Msg("tip_IP_config"));
    QCOMPARE(rig.Udp->Datagrams.size(), 1);
    QCOMPARE(rig.Udp->Datagrams.at(0).Bytes.toHex(' '),
             QByteArray::fromHex("A1 60 14 0a0b0c0d0e0f c0a80115 ffffff00 c0a80164 22c4 FF").toHex(' '));
    QCOMPARE(rig.Discovery.FoundList.at(0).Ip.Text(), QStringLiteral("192.168.1.21"));
    QVERIFY(rig.Window.tConfigWait.isActive());
    QCOMPARE(rig.Window.tConfigWait.interval(), 1500);
    // The configuration takes two ticks: after the first the timer is still running, and the
    // second reports completion.
    rig.Window.OnConfigWait();
    QVERIFY(rig.Window.tConfigWait.isActive());
    rig.Window.OnConfigWait();
    QCOMPARE(rig.Window.StatusText(), Msg("tip_config_complete"));
    // Unchanged: nothing is sent again.
    rig.Udp->Datagrams.clear();
    // Pressing again with the same address and port sends nothing and leaves the status as it was.
    rig.Window.btSet();
    QVERIFY(rig.Udp->Datagrams.isEmpty());
    QCOMPARE(rig.Window.StatusText(), Msg("tip_config_complete"));
}

void TestFrmParamCfgSet::networkCardChoiceShowsNewServerIp()
{
    Rig rig;
    rig.OpenLinkOnly();
    QCOMPARE(rig.Window.edtSerIP[2]->text(), QStringLiteral("1"));
    int asked = 0;
    // The network-card chooser returns the new server address. The window copies it into the four
    // server-address fields.
    rig.Window.ChooseNetworkCard = [&] {
        ++asked;
        rig.Host.ServerIp = QStringLiteral("10.0.7.5");
        return rig.Host.ServerIp;
    };
    QTest::mouseClick(rig.Window.findChild<QPushButton *>(QStringLiteral("btnShowNetwork")), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(rig.Window.edtSerIP[0]->text(), QStringLiteral("10"));
    QCOMPARE(rig.Window.edtSerIP[3]->text(), QStringLiteral("5"));
}

void TestFrmParamCfgSet::temporaryIpOnNewPortReopensServer()
{
    Rig rig;
    // Listening on the local host keeps this test off other interfaces.
    rig.Links.ListenAddress = QHostAddress(QHostAddress::LocalHost);
    rig.Links.OpenServer(0);
    QVERIFY(rig.Links.ServerActive());
    const int oldPort = rig.Links.ServerPort();
    // The probe binds a free port and closes at once, so the server can later be reopened on that
    // port.
    QTcpServer probe; // a port that is free now
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const int newPort = probe.serverPort();
    probe.close();
    rig.AddCard(QStringLiteral("N1"), LinkNetwork);
    rig.OpenCardMode(QStringLiteral("N1"), QByteArray::fromHex("0a0b0c0d0e0f"));
    ParamBlock p;
    rig.Window.ShowReadBack(TfrmParamCfgSet::Source::Network, p, oldPort, QStringLiteral("192.168.1.20"),
                            QStringLiteral("255.255.255.0"));
    rig.Window.edtPort->setText(QString::number(newPort));
    rig.Udp->Datagrams.clear();
    // With the address unchanged, no ping is made; only the port differs.
    rig.Window.btSet(); // same address, new port
    QVERIFY(rig.Pinged.isEmpty());
    QCOMPARE(rig.Udp->Datagrams.size(), 1);
    const QByteArray item = rig.Udp->Datagrams.at(0).Bytes;
    // Bytes 21 and 22 of the item hold the new port, high byte first.
    QCOMPARE(int((quint8(item.at(21)) << 8) | quint8(item.at(22))), newPort);
    // The first tick closes the server. The second reopens it on the new port, but not
    // synchronously, so QTRY waits up to 2 s. The host then stores the port.
    rig.Window.OnConfigWait();
    QVERIFY(!rig.Links.ServerActive());
    rig.Window.OnConfigWait();
    QTRY_VERIFY_WITH_TIMEOUT(rig.Links.ServerActive(), 2000);
    QCOMPARE(rig.Links.ServerPort(), newPort);
    QCOMPARE(rig.Host.StoredPort, newPort);
    QCOMPARE(rig.Window.AfterCloseAction(), TfrmParamCfgSet::AfterClose::SearchAgain);
    QCOMPARE(rig.Window.StatusText(), Msg("tip_config_complete"));
    // Closes the listening port so it does not outlast the test.
    rig.Links.CloseServer();
}

void TestFrmParamCfgSet::configurationRefusals_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("status");
    // Host 100 matches the server's own address 192.168.1.100. Host 1 is refused with the same
    // message.
    QTest::newRow("host 100 is the server") << "100" << "8900" << false << Msg("warn_IP_combined");
    QTest::newRow("host 1") << "1" << "8900" << false << Msg("warn_IP_combined");
    // Ports 1000 and 65536 are both outside the accepted range.
    QTest::newRow("port 1000") << "21" << "1000" << false << Msg("warn_server_port_effective_num");
    QTest::newRow("port 65536") << "21" << "65536" << false << Msg("warn_server_port_effective_num");
    // Port 9000 is in BusyPorts. Its message joins the port label, the port in brackets and the
    // "occupied" text.
    QTest::newRow("port busy") << "21" << "9000" << false
                               << LangText(TextKind::Messages, QStringLiteral("comm_param_port")) + "[9000]"
                                      + Msg("action_occupied");
    // A ping that is answered means the address is in use.
    QTest::newRow("address answers") << "21" << "8900" << true << Msg("warn_IP_occupied");
    QTest::newRow("empty field") << "" << "8900" << false << Msg("warn_IP_empty");
}

void TestFrmParamCfgSet::configurationRefusals()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, answers);
    QFETCH(QString, status);
    Rig rig;
    rig.BusyPorts = {9000};
    rig.PingAnswered = answers;
    rig.AddCard(QStringLiteral("N1"), LinkNetwork);
    rig.OpenCardMode(QStringLiteral("N1"), QByteArray::fromHex("0a0b0c0d0e0f"));
    ParamBlock p;
    rig.Window.ShowReadBack(TfrmParamCfgSet::Source::Network, p, 8900, QStringLiteral("192.168.1.20"),
                            QStringLiteral("255.255.255.0"));
    rig.Window.edtIP[3]->setText(host);
    rig.Window.edtPort->setText(port);
    rig.Udp->Datagrams.clear();
    rig.Window.btSet();
    // Each refusal shows its status before anything is sent and without starting the configuration
    // wait.
    QCOMPARE(rig.Window.StatusText(), status);
    QVERIFY(rig.Udp->Datagrams.isEmpty());
    QVERIFY(!rig.Window.tConfigWait.isActive());
}

QTEST_MAIN(TestFrmParamCfgSet)
#include "tst_paramcfgset.moc"
