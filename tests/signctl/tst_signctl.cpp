// The pieces of signctl that need no card: the command line, the link
// text, the text playbill, the program folder, progress lines and the
// serial link's early hand-on of whole frames, and what line cards say.

#include "signctl/ctlexit.h"
#include "signctl/headlesshost.h"
#include "signctl/ctloptions.h"
#include "signctl/linereplies.h"
#include "signctl/linktarget.h"
#include "signctl/progressreport.h"
#include "signctl/programdirectory.h"
#include "signctl/signctl.h"
#include "signctl/textplaybill.h"
#include "signstudio/comm/seriallink.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/model/project.h"
#include "signstudio/model/region.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Each private slot is a Qt Test function, and Qt runs them in declaration order; a slot ending in
// _data only fills rows, and the slot of the same name without the suffix then runs once per row,
// reading each column with QFETCH.
class TestSignCtl : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs initTestCase once before the first test function, so the language chosen here
    // applies to every message, help text and playbill content the later slots compare.
    void initTestCase() { SetLanguage(true, 2); }
    void hostKeepsTheLatest();
    void linkTarget_data();
    void linkTarget();
    void options_data();
    void options();
    void usageExitsTwo_data();
    void usageExitsTwo();
    void helpNamesEveryExitCode();
    void textContent_data();
    void textContent();
    void textPlaybillCoversTheScreen();
    void textPlaybillRefreshed();
    void programDirectory();
    void programDirectoryMissing();
    void wholeBurst_data();
    void wholeBurst();
    void lineIdentity_data();
    void lineIdentity();
    void lineParams();
    void plainProgressLines();
    void terminalProgressBar();
};

void TestSignCtl::linkTarget_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("baud");
    QTest::newRow("tcp port") << "tcp:8900" << true << int(LinkNetwork) << "0.0.0.0" << 8900 << "" << 9600;
    QTest::newRow("tcp address") << "tcp:127.0.0.1:9001" << true << int(LinkNetwork) << "127.0.0.1" << 9001 << "" << 9600;
    QTest::newRow("serial") << "serial:/dev/ttyUSB0" << true << int(LinkSerial) << "" << 0 << "/dev/ttyUSB0" << 9600;
    QTest::newRow("serial baud") << "serial:/dev/pts/3:115200" << true << int(LinkSerial) << "" << 0 << "/dev/pts/3" << 115200;
    QTest::newRow("rs485") << "rs485:/dev/ttyS1:19200" << true << int(LinkRs485) << "" << 0 << "/dev/ttyS1" << 19200;
    // Rows that must fail only need text and ok: linkTarget returns right after checking that an
    // error message was written, so the remaining columns are left unread. Ports 0 and 65536 both
    // fail, while 8900 and 9001 pass.
    QTest::newRow("port zero") << "tcp:0" << false << 0 << "" << 0 << "" << 0;
    QTest::newRow("port too big") << "tcp:65536" << false << 0 << "" << 0 << "" << 0;
    QTest::newRow("port not a number") << "tcp:http" << false << 0 << "" << 0 << "" << 0;
    // Only a numeric address is accepted before the port; a host name such as localhost is refused
    // rather than looked up.
    QTest::newRow("host name") << "tcp:localhost:8900" << false << 0 << "" << 0 << "" << 0;
    // A baud outside the accepted set fails, while 9600, 19200 and 115200 pass in the rows above.
    QTest::newRow("odd baud") << "serial:/dev/ttyS0:1234" << false << 0 << "" << 0 << "" << 0;
    QTest::newRow("no device") << "rs485:" << false << 0 << "" << 0 << "" << 0;
    QTest::newRow("unknown kind") << "udp:8800" << false << 0 << "" << 0 << "" << 0;
    QTest::newRow("empty") << "" << false << 0 << "" << 0 << "" << 0;
}

void TestSignCtl::linkTarget()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    LinkTarget target;
    QString error;
    // Parse must return exactly the row's ok value; on failure it also has to fill error, which is
    // checked just below.
    QCOMPARE(LinkTarget::Parse(text, &target, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QFETCH(int, kind);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, device);
    QFETCH(int, baud);
    QCOMPARE(int(target.Kind), kind);
    if (kind == LinkNetwork) {
        QCOMPARE(target.Address.toString(), address);
        QCOMPARE(target.Port, port);
    } else {
        QCOMPARE(target.Device, device);
        QCOMPARE(target.Baud, baud);
    }
    // The text form reads back as the same link.
    LinkTarget again;
    QVERIFY(LinkTarget::Parse(target.Text(), &again, &error));
    // The comparison is on Text() and not on the fields, so a link that was given without an
    // address or baud must still write out a text that parses back to the same text.
    QCOMPARE(again.Text(), target.Text());
}

void TestSignCtl::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");   // empty: accepted
    const QString link = QStringLiteral("--link=tcp:8900");
    const QString card = QStringLiteral("--card");
    const QString code = QStringLiteral("1_2_3_4_5_6_7_8");
    QTest::newRow("send file") << QStringList{"send", "a.prg", card, code, link} << "";
    QTest::newRow("send text") << QStringList{"send", "--text", "Hi", card, code, link, "--text-colour", "green"} << "";
    QTest::newRow("program dir") << QStringList{"send", "--program-dir", "/tmp", card, "Front door", link} << "";
    QTest::newRow("cards") << QStringList{"cards", link, "--wait", "5"} << "";
    QTest::newRow("play") << QStringList{"play", card, code, link, "--json"} << "";
    // Every command line carries the card and link options, so each failing row isolates one
    // fault: no command word at all, then a command word that is not known.
    QTest::newRow("no command") << QStringList{card, code, link} << "no command";
    QTest::newRow("unknown command") << QStringList{"erase", card, code, link} << "unknown command";
    QTest::newRow("unknown option") << QStringList{"play", card, code, link, "--force"} << "unknown option --force";
    QTest::newRow("no link") << QStringList{"play", card, code} << "--link is needed";
    QTest::newRow("no card") << QStringList{"stop", link} << "--card is needed";
    QTest::newRow("missing value") << QStringList{"stop", link, card} << "--card needs a value";
    QTest::newRow("nothing to send") << QStringList{"send", card, code, link} << "send needs a program file";
    QTest::newRow("file and text") << QStringList{"send", "a.prg", "--text", "x", card, code, link} << "either";
    QTest::newRow("blank text") << QStringList{"send", "--text", "  ", card, code, link} << "--text is empty";
    // --wait takes a positive count; 0 is refused, while 5 is accepted in the cards row.
    QTest::newRow("wait zero") << QStringList{"cards", link, "--wait", "0"} << "--wait takes a number from 1";
    QTest::newRow("effect too big") << QStringList{"send", "--text", "x", card, code, link, "--effect", "17"} << "--effect";
    QTest::newRow("bad colour") << QStringList{"send", "--text", "x", card, code, link, "--text-colour", "pink"} << "--text-colour";
    // The row shows that --width given on its own is refused, and the expected message names the
    // need for the options to come together.
    QTest::newRow("width alone") << QStringList{"play", card, code, "--link", "serial:/dev/x", "--width", "64"} << "go together";
    // Listing cards is accepted on a tcp link but refused on an RS-485 link, with a message naming
    // RS-485.
    QTest::newRow("bus listing") << QStringList{"cards", "--link", "rs485:/dev/x"} << "RS-485";
    QTest::newRow("second file") << QStringList{"send", "a.prg", "b.prg", card, code, link} << "unexpected argument";
}

void TestSignCtl::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    CtlOptions o;
    QString got;
    const bool ok = CtlOptions::Parse(args, &o, &got);
    // An empty error column means Parse must succeed; otherwise it must fail, and the message only
    // has to contain the expected words, so rewording the rest of a message does not break these
    // rows.
    QCOMPARE(ok, error.isEmpty());
    if (!ok)
        QVERIFY2(got.contains(error), qPrintable(got));
}

void TestSignCtl::usageExitsTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("bad link") << QStringList{"play", "--card", "1_2_3_4_5_6_7_8", "--link", "tcp:x", "--json"};
    QTest::newRow("name without folder") << QStringList{"play", "--card", "Front door", "--link", "tcp:8900", "--json"};
    QTest::newRow("missing folder") << QStringList{"send", "--program-dir", "/nonexistent/folder", "--card", "A",
                                                   "--link", "tcp:8900", "--json"};
}

void TestSignCtl::usageExitsTwo()
{
    QFETCH(QStringList, args);
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    // The SignCtl object writes results to the first stream and errors to the second, which lets
    // the test read back both streams as plain strings.
    SignCtl ctl(o, e, false);
    // Each row fails before any card is reached: a link that does not parse, a card given by name
    // without a program folder, or a folder that does not exist.
    QCOMPARE(ctl.Run(args), int(ExitUsage));
    // Besides the error line on stderr, --json makes stdout a single JSON object whose exit,
    // outcome and message fields report the same failure.
    QVERIFY(err.startsWith(QLatin1String("signctl: ")));
    const QJsonObject json = QJsonDocument::fromJson(out.toUtf8()).object();
    QCOMPARE(json.value(QStringLiteral("exit")).toInt(), 2);
    QCOMPARE(json.value(QStringLiteral("outcome")).toString(), QStringLiteral("usage"));
    QVERIFY(!json.value(QStringLiteral("message")).toString().isEmpty());
}

void TestSignCtl::helpNamesEveryExitCode()
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    SignCtl ctl(o, e, false);
    QCOMPARE(ctl.Run({QStringLiteral("--help")}), 0);
    // Each entry is a substring of the help text: the exit codes with their names, the three link
    // forms and some options, so any one of them going missing from --help fails here.
    for (const char *line : {"  0  done", "  2  usage", "  3  card not found", "  4  refused", "  5  conversion failure",
                             "  6  link failure", "tcp:[ADDR:]PORT", "serial:DEVICE[:BAUD]", "rs485:DEVICE[:BAUD]",
                             "--program-dir", "--json", "--text-colour", "--wait"})
        QVERIFY2(out.contains(QLatin1String(line)), line);
    QVERIFY(err.isEmpty());
}

void TestSignCtl::textContent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("content");
    // The colour column maps to a colour name in the content: 1 gives clRed, 2 clGreen, 3
    // clYellow, 6 clAqua and 7 clWhite; the size becomes the third field.
    QTest::newRow("plain") << "Hi" << 1 << 12 << "clRed^宋体^12^0^0^0^0^0^1^Hi";
    // Blanks, line breaks, and the characters > and ^ in the text each become ?*, and a tab
    // becomes a backquote, as the rows show; ^ also separates the fields of the content, so it
    // cannot be left in the text.
    QTest::newRow("blanks") << "Open 9 to 5" << 3 << 16 << "clYellow^宋体^16^0^0^0^0^0^1^Open?*9?*to?*5";
    QTest::newRow("tab and line break") << "a\tb\nc" << 7 << 12 << "clWhite^宋体^12^0^0^0^0^0^1^a`b?*c";
    QTest::newRow("run separators") << "1>2^3" << 2 << 12 << "clGreen^宋体^12^0^0^0^0^0^1^1?*2?*3";
    QTest::newRow("chinese") << "欢迎光临" << 6 << 24 << "clAqua^宋体^24^0^0^0^0^0^1^欢迎光临";
}

void TestSignCtl::textContent()
{
    QFETCH(QString, text);
    QFETCH(int, colour);
    QFETCH(int, size);
    QFETCH(QString, content);
    TextPlaybill t;
    t.Text = text;
    t.Colour = colour;
    t.Size = size;
    QCOMPARE(t.Content(), content);
}

namespace {

// A networked card "Door" of 96 x 32 in an empty project.
void AddDoor(TProject &project)
{
    project.Cards.Append(TFIXModem::Create(2, QStringLiteral("Door"), QString(), QString(), QStringLiteral("1_2_3_4_5_6_7_8"),
                                           QString(), QString(), 1, 96, 32, 58, 60, 5, 8));
}

} // namespace

void TestSignCtl::textPlaybillCoversTheScreen()
{
    TProject project;
    AddDoor(project);
    TextPlaybill t;
    t.Text = QStringLiteral("Hello");
    // Effect ends up in the material's DisplayMode and Stay in its StayTime, as the checks further
    // down show.
    t.Effect = 9;
    t.Stay = 4;
    QString error;
    // Twice: the second replaces the first.
    QVERIFY(t.Build(project, QStringLiteral("Door"), &error));
    QVERIFY2(t.Build(project, QStringLiteral("Door"), &error), qPrintable(error));
    // After two builds the card still has one page, and the project one region, so the second
    // build replaced the first rather than adding to it.
    QCOMPARE(project.PagesOfCard(QStringLiteral("Door")).size(), 1);
    QCOMPARE(project.Regions.size(), size_t(1));
    const TRegion *r = project.Regions.front().get();
    // The region takes the whole 96 by 32 screen of the Door card added by AddDoor.
    QCOMPARE(QRect(r->Left, r->Top, r->Width, r->Height), QRect(0, 0, 96, 32));
    const QList<TFodder *> materials = project.FoddersOfCard(QStringLiteral("Door"));
    QCOMPARE(materials.size(), 1);
    QCOMPARE(materials.first()->Kind, 0);
    // Neither Colour nor Size was set, so the content uses colour 1 (clRed) and size 12, matching
    // the plain row of textContent.
    QCOMPARE(materials.first()->Content, QStringLiteral("clRed^宋体^12^0^0^0^0^0^1^Hello"));
    QCOMPARE(materials.first()->DisplayMode, 9);
    QCOMPARE(materials.first()->StayTime, 4);
    // The page is scheduled for the whole day, from 00:00 to 24:00.
    QCOMPARE(project.Pages.front()->StartTime, QStringLiteral("00:00"));
    QCOMPARE(project.Pages.front()->EndTime, QStringLiteral("24:00"));
}

void TestSignCtl::textPlaybillRefreshed()
{
    TProject project;
    AddDoor(project);
    TextPlaybill t;
    t.Text = QStringLiteral("Hello");
    // Nothing to refresh yet.
    QVERIFY(!t.Refresh(project, QStringLiteral("Door")));
    // The failed Refresh added no material either.
    QVERIFY(project.FoddersOfCard(QStringLiteral("Door")).isEmpty());
    QString error;
    QVERIFY(t.Build(project, QStringLiteral("Door"), &error));
    const TFodder *built = project.FoddersOfCard(QStringLiteral("Door")).first();
    // The UID is kept so the test can tell that Refresh changed the existing material rather than
    // building a new one.
    const QString uid = built->FodderUID;
    // The same objects take the new text, effect and stay time, and the
    // region follows the screen.
    project.FindCard(QStringLiteral("Door"))->ScreenWidth = 128;
    TextPlaybill next;
    next.Text = QStringLiteral("Bye");
    next.Colour = 2;
    next.Effect = 14;
    next.Stay = 7;
    // The new playbill finds the one built by t and rewrites it in place, returning true.
    QVERIFY(next.Refresh(project, QStringLiteral("Door")));
    const QList<TFodder *> materials = project.FoddersOfCard(QStringLiteral("Door"));
    QCOMPARE(materials.size(), 1);
    QCOMPARE(materials.first()->FodderUID, uid);
    // next sets Colour 2, which gives clGreen, and leaves Size unset, so 12 stays.
    QCOMPARE(materials.first()->Content, QStringLiteral("clGreen^宋体^12^0^0^0^0^0^1^Bye"));
    QCOMPARE(materials.first()->DisplayMode, 14);
    QCOMPARE(materials.first()->StayTime, 7);
    // The card's screen was widened to 128 before the refresh, and the region widened with it.
    QCOMPARE(project.Regions.front()->Width, 128);
    // A playbill of another shape is left alone.
    QVERIFY(project.AddFodder(TSelection::ForRegion(project.Regions.front().get()), fkSingleText).ok());
    // Refresh now returns false, and the first material keeps the Bye content it had.
    QVERIFY(!t.Refresh(project, QStringLiteral("Door")));
    QCOMPARE(project.FoddersOfCard(QStringLiteral("Door")).at(0)->Content, QStringLiteral("clGreen^宋体^12^0^0^0^0^0^1^Bye"));
}

void TestSignCtl::programDirectory()
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("SetCfg.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The ini has CRLF line ends. Hall leaves its last fields empty and still loads, and the two
    // delay settings are read from their own sections.
    ini.write("[CardsInfo]\r\n"
              "Front door=128,64,prgFiles\\front.prg,1_2_3_4_5_6_7_8,127.0.0.1,0:1:2:3:4:5,60\r\n"
              "Hall=64,32,/srv/hall.prg,9_9_9_9_9_9_9_9,,,\r\n"
              "[NetDelayTime]\r\nNetDelayTime=40\r\n"
              "[PollTime]\r\nPollTime=45\r\n");
    ini.close();
    ProgramDirectory pd;
    QString error;
    QVERIFY2(pd.Load(dir.path(), &error), qPrintable(error));
    QCOMPARE(pd.Cards().size(), 2);
    QCOMPARE(pd.Settings().NetDelayTime, 40);
    QCOMPARE(pd.Settings().PollTime, 45);
    const StoredCard *byName = pd.Find(QStringLiteral("Front door"));
    QVERIFY(byName);
    QCOMPARE(byName->Line.InnerCode, QStringLiteral("1_2_3_4_5_6_7_8"));
    QCOMPARE(byName->Line.Width, 128);
    // A relative program path written with a backslash is resolved against the folder and comes
    // back with forward slashes.
    QCOMPARE(byName->Line.ProgramFile, dir.path() + QStringLiteral("/prgFiles/front.prg"));
    // Find accepts an inner code as well as a name: 9_9_9_9_9_9_9_9 finds Hall.
    const StoredCard *byCode = pd.Find(QStringLiteral("9_9_9_9_9_9_9_9"));
    QVERIFY(byCode);
    QCOMPARE(byCode->Name, QStringLiteral("Hall"));
    QVERIFY(!pd.Find(QStringLiteral("Back door")));
}

void TestSignCtl::programDirectoryMissing()
{
    QTemporaryDir dir;
    ProgramDirectory pd;
    QString error;
    // An existing but empty folder fails with a message naming the missing SetCfg.ini.
    QVERIFY(!pd.Load(dir.path(), &error));
    QVERIFY(error.contains(QLatin1String("SetCfg.ini")));
    // A path that does not exist fails with a different message, so the two cases can be told
    // apart.
    QVERIFY(!pd.Load(dir.filePath(QStringLiteral("none")), &error));
    QVERIFY(error.contains(QLatin1String("does not exist")));
}

namespace {

QByteArray Hex(const char *text)
{
    // Spaces are stripped first, so the frame constants can be written in groups for reading.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// An identify frame and an envelope carrying it (checksums left 00: they
// are not looked at here).
const char *const Identify = "FE5C4B89 13000000 71 01020304 00000000 FFFF";
// The 19-byte identify frame sits inside 21 bytes of envelope: 18 before it and 3 after it, 40 in
// all; the length field 0026 is 38, that is, the frame size plus 19, the same rule Enveloped uses.
const char *const Envelope = "FE98 0026 975400 0102030405060708 010101 FE5C4B89 13000000 71 01020304 00000000 FFFF 0000 00";

} // namespace

void TestSignCtl::wholeBurst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    const QByteArray frame = Hex(Identify);
    const QByteArray env = Hex(Envelope);
    QTest::newRow("frame") << frame << true;
    // Taking 17 of the 19 bytes drops the last two.
    QTest::newRow("frame missing its trailer") << frame.left(17) << false;
    // One byte more than a whole frame makes the burst not whole.
    QTest::newRow("frame and more") << frame + QByteArray(1, '\0') << false;
    QTest::newRow("envelope") << env << true;
    // Two whole envelopes in a row count as whole, but three in a row do not, as the three
    // envelopes row below shows.
    QTest::newRow("two envelopes") << env + env << true;
    QTest::newRow("envelope and a half") << env + env.left(20) << false;
    QTest::newRow("envelope cut") << env.left(39) << false;
    QTest::newRow("three envelopes") << env + env + env << false;
    // 21 bytes that do not start like a frame or an envelope are not whole.
    QTest::newRow("noise") << Hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33 44") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestSignCtl::wholeBurst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    // This guards the constant, so that cutting it to 39 bytes really loses exactly its last byte.
    QCOMPARE(Hex(Envelope).size(), 40);
    QCOMPARE(SerialLink::IsWholeBurst(bytes), whole);
}

namespace {

// An identity frame (code 71) of a 128 x 64 full-colour card, firmware 60,
// pace digit 2, inner code 1_2_3_4_5_6_7_8: 59 bytes.
QByteArray IdentityFrame(const QByteArray &version = "60")
{
    // The header takes 17 bytes; the inner code adds 8 and the text fields, marks and trailer
    // bring the total to 59, as lineIdentity checks.
    QByteArray f = Hex("FE5C4B89 3B000000 71 00000000 28000000");
    f += Hex("0102030405060708");
    // Width, height and version are written as decimal text; a version that is not a number, such
    // as 6x, makes Read drop the reply.
    f += "_0128_0064_3_" + version;
    f += QByteArray(10, '0');
    f += "58";
    f += Hex("1F1F");
    f += "00";
    f += "2";
    f += Hex("FFFF");
    return f;
}

QByteArray Enveloped(const QByteArray &frame)
{
    QByteArray e = Hex("FE98");
    // The two length bytes hold the frame size plus 19, high byte first: for the 59-byte identity
    // frame that is 78, written 00 4E.
    e += char((frame.size() + 19) >> 8);
    e += char((frame.size() + 19) & 0xFF);
    e += Hex("975400 0102030405060708 010101") + frame + Hex("0000 00");
    return e;
}

} // namespace

void TestSignCtl::lineIdentity_data()
{
    QTest::addColumn<QByteArray>("burst");
    QTest::addColumn<bool>("envelope");
    QTest::newRow("bare") << IdentityFrame() << false;
    QTest::newRow("enveloped") << Enveloped(IdentityFrame()) << true;
}

void TestSignCtl::lineIdentity()
{
    QFETCH(QByteArray, burst);
    QFETCH(bool, envelope);
    QCOMPARE(IdentityFrame().size(), 59);
    // Read returns one reply per frame it recognises, whether the frame came bare or inside an
    // envelope.
    const QList<LineReplies::Reply> replies = LineReplies::Read(burst);
    QCOMPARE(replies.size(), 1);
    const LineReplies::Reply &r = replies.first();
    // Envelope records how the reply arrived, while the identity fields come out the same either
    // way.
    QCOMPARE(r.Envelope, envelope);
    QVERIFY(r.IsIdentity);
    QCOMPARE(r.Identity.Code.Text(), QStringLiteral("1_2_3_4_5_6_7_8"));
    QCOMPARE(r.Identity.Width, 128);
    QCOMPARE(r.Identity.Height, 64);
    QCOMPARE(r.Identity.ColourCode, 58);
    QCOMPARE(r.Identity.Version, 60);
    QCOMPARE(r.Identity.PaceDigit, 2);
    // An identity whose version is no number is passed over, as is a
    // confirmation, which belongs to the send.
    QVERIFY(LineReplies::Read(IdentityFrame("6x")).isEmpty());
    // A frame with code 81 is left to the send, so Read returns nothing for it.
    QVERIFY(LineReplies::Read(Hex("FE5C4B89 14000000 81 00000000 01000000 31 FFFF")).isEmpty());
}

void TestSignCtl::lineParams()
{
    const QByteArray block = Hex("01 01 0080 0040 02 00 00 00 01 22 00 00 00 00 00");
    const QByteArray frame = Hex("FE5C4B89 24000000 F2 00000000 11000000") + block + Hex("FFFF");
    // The 17-byte header, the 17-byte block and the 2-byte trailer make 36.
    QCOMPARE(frame.size(), 36);
    QList<LineReplies::Reply> replies = LineReplies::Read(frame);
    QCOMPARE(replies.size(), 1);
    QVERIFY(!replies.first().IsIdentity);
    // Params holds exactly the block between header and trailer, and the same block is found when
    // the frame comes inside an envelope.
    QCOMPARE(replies.first().Params, block);
    replies = LineReplies::Read(Enveloped(frame));
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().Params, block);
    // A short F1 frame says the parameters were written: no block in it.
    QVERIFY(LineReplies::Read(Hex("FE5C4B89 13000000 F1 00000000 00000000 FFFF")).isEmpty());
}

void TestSignCtl::plainProgressLines()
{
    QString err;
    QTextStream e(&err);
    ProgressReport report(e, false);
    report.Tip(QStringLiteral("start"));
    report.Tip(QStringLiteral("convert"));
    // The repeated start and convert print nothing; only the first pair shows in the expected
    // lines.
    report.Tip(QStringLiteral("start"));
    report.Tip(QStringLiteral("convert"));
    // Item 0 of 20 prints nothing; the first line is progress 1/20.
    report.Progress(0, 20, true);
    for (int i = 1; i <= 20; ++i)
        report.Progress(i, 20, true);
    // The call with false as the last argument adds no line.
    report.Progress(0, 20, false);
    report.Tip(QStringLiteral("done"));
    const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first item, then every tenth.
    QStringList expected{QStringLiteral("start"), QStringLiteral("convert"), QStringLiteral("progress 1/20")};
    // With 20 items a tenth is 2, so after 1/20 only the even counts print, ending at 20/20.
    for (int i = 2; i <= 20; i += 2)
        expected << QStringLiteral("progress %1/20").arg(i);
    expected << QStringLiteral("done");
    QCOMPARE(lines, expected);
    // A report made with false as its second argument writes plain lines and never uses a carriage
    // return.
    QVERIFY(!err.contains(QLatin1Char('\r')));
}

void TestSignCtl::terminalProgressBar()
{
    QString err;
    QTextStream e(&err);
    ProgressReport report(e, true);
    report.Progress(5, 10, true);
    report.Tip(QStringLiteral("sent"));
    // The bar is 30 cells wide, so 5 of 10 fills 15 with # and leaves 15 dots; it starts with \r
    // so it can be redrawn in place, and the tip first ends the bar's line.
    QCOMPARE(err, QStringLiteral("\r[###############...............] 5/10\nsent\n"));
}

// The test main only needs the class declaration above; member functions defined after it are
// still found by the linker.
QTEST_GUILESS_MAIN(TestSignCtl)
// A long-running service keeps only the latest link events and messages.
void TestSignCtl::hostKeepsTheLatest()
{
    HeadlessHost host;
    // The loop adds 50 events and 50 messages more than MaxKept can hold.
    for (int i = 0; i < HeadlessHost::MaxKept + 50; ++i) {
        host.LinkChanged({LinkEvent::Kind::ServerListening, QString(), i});
        host.ShowMessageBox(QString::number(i));
    }
    QCOMPARE(host.Events.size(), HeadlessHost::MaxKept);
    // The 50 oldest entries, numbers 0 to 49, were dropped, so the first one kept is 50 and the
    // last is MaxKept + 49.
    QCOMPARE(host.Events.first().Number, 50);
    QCOMPARE(host.Events.last().Number, HeadlessHost::MaxKept + 49);
    QCOMPARE(host.Messages.size(), HeadlessHost::MaxKept);
    QCOMPARE(host.Messages.last(), QString::number(HeadlessHost::MaxKept + 49));
}

#include "tst_signctl.moc"
