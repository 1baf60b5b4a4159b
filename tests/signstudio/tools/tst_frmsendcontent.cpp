/*
 * Tests the remote text sending window: pages with start and end times, text items built from a
 * formatted editor, saving and opening .tprg files, and sending a plan to a card. Rig swaps each
 * message box, yes/no question, file chooser, RS485 query, card-name query and send call on the
 * window for lambdas that record the call or return a preset field, so no dialog opens. Tests
 * click and type into the widgets, then compare StatusText with message texts from LangText and
 * check the project's remote pages and items. Adding an item finishes after the click returns, so
 * tests wait for the new row before going on.
 */
#include "common/base/codepage.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/project.h"
#include "signstudio/model/remoteprogramplan.h"
#include "signstudio/tools/frmsendcontent.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Messages are looked up by key in the current language, so tests compare status text with these
// rather than with fixed English strings.
QString Msg(const char *key)
{
    return LangText(TextKind::Messages, QLatin1String(key));
}

// Project is declared before Window, so it exists when the window is built with it.
struct Rig
{
    TProject Project;
    TfrmSendContent Window{Project};
    QStringList Messages;
    QStringList Questions;
    // Answer is what every yes/no question gets; it stays true until a test sets it to false.
    bool Answer = true;
    bool Rs485 = false;
    QString OpenName;
    QString SaveName;
    // Each SendProgram call is kept as a pair of card name and plan.
    QList<QPair<QString, RemoteProgramPlan>> Sent;

    Rig()
    {
        Window.ShowMessage = [this](const QString &t) { Messages << t; };
        Window.AskYesNo = [this](const QString &t) {
            Questions << t;
            return Answer;
        };
        Window.AskOpenFile = [this](const QString &) { return OpenName; };
        Window.AskSaveFile = [this](const QString &) { return SaveName; };
        Window.Rs485Mode = [this] { return Rs485; };
        Window.CurrentCardName = [] { return QStringLiteral("Card1"); };
        Window.SendProgram = [this](const QString &card, const RemoteProgramPlan &plan) { Sent.append({card, plan}); };
        // The card is named Card1, which is what CurrentCardName returns, so sending finds a card.
        auto card = TFIXModem::Create(LinkNetwork, QStringLiteral("Card1"), QStringLiteral("pnCard1"), QString(),
                                      QStringLiteral("1_2_3_4_5_6_7_8"), QString(), QString(), 1, 128, 64, 58, 60, 5, 8);
        Project.Cards.Append(std::move(card));
        Window.show();
        // QVERIFY returns from the constructor on failure; waiting for exposure makes sure clicks
        // and keys reach a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
    }

    // The times are set before the click because the new page takes them from the time editors;
    // the default span is 08:00 to 12:00.
    void NewPage(const QString &name, QTime from = QTime(8, 0), QTime to = QTime(12, 0))
    {
        Window.dtpPFTime->setTime(from);
        Window.dtpPTTime->setTime(to);
        Window.edtProgramName->setText(name);
        QTest::mouseClick(Window.btNewProgram, Qt::LeftButton);
    }

    // Selecting a page row fills the item list and enables the item buttons.
    void SelectPage(int row) { Window.lvProgram->selectRow(row); }

    // Types into the editor and adds the item; waits for it to be built.
    bool AddItem(const QString &name, const QString &text)
    {
        Window.edtFodderName->setText(name);
        Window.rEditMedia->setFocus();
        QTest::keyClicks(Window.rEditMedia, text);
        // The row count is read before the click so that the wait can look for exactly one new
        // row.
        const int before = Window.lvFodder->rowCount();
        QTest::mouseClick(Window.btNewFodder, Qt::LeftButton);
        // Gives false if the new row and the re-enabled window do not both arrive within 3000 ms,
        // so callers wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return Window.lvFodder->rowCount() == before + 1 && Window.isEnabled(); }, 3000);
    }
};

} // namespace

class TestFrmSendContent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SetLanguage(true, 2);
        // GBK is set once for the whole run, before any window exists; the byte counts in
        // longItemSplits assume one byte per ASCII letter.
        CodePage::SetOverride("GBK");
    }
    void captionsAndLists();
    void newPageChecks();
    void addItemIsBuiltAfterTheClick();
    void itemChecksInOrder();
    void recolouredCharacterGivesThreeRuns();
    void sixtyPointsShowsEightyMatrix();
    void longItemSplits_data();
    void longItemSplits();
    void rs485LimitInMessageBox();
    void pasteGoesToNewLastLine();
    void rowClicksEditAndDelete();
    void deletePageTakesItsItems();
    void saveAndReopen();
    void saveFailureIsReported();
    void openRefusesBadNumber();
    void sendChecks();
};

void TestFrmSendContent::captionsAndLists()
{
    Rig r;
    QCOMPARE(r.Window.windowTitle(), LangText(TextKind::RemoteTextSender, QStringLiteral("remote_text_send")));
    QCOMPARE(r.Window.lvProgram->horizontalHeaderItem(4)->text(), QStringLiteral("End Time"));
    QCOMPARE(r.Window.lvFodder->horizontalHeaderItem(3)->text(), QStringLiteral("Material Content"));
    QCOMPARE(r.Window.cbContentAttr->count(), 6);
    QCOMPARE(r.Window.cbShowMode->count(), 17);
    QCOMPARE(r.Window.cbFontColor->count(), 7);
    QCOMPARE(r.Window.cbFontColor->itemText(6), QStringLiteral("White"));
    QCOMPARE(r.Window.cbFontSize->itemText(6), QStringLiteral("80×80"));
    QCOMPARE(r.Window.cbPSpeed->count(), 9);
    // The end time starts at 23:59.
    QCOMPARE(r.Window.dtpPTTime->time(), QTime(23, 59));
    QCOMPARE(r.Window.ResultPath(), QString());
    // Every edit, delete and add-item button stays disabled until a row is selected.
    for (QPushButton *b : {r.Window.btEditProgram, r.Window.btDelProgram, r.Window.btNewFodder, r.Window.btEditFodder,
                           r.Window.btDelFodder})
        QVERIFY(!b->isEnabled());
}

void TestFrmSendContent::newPageChecks()
{
    Rig r;
    // 10:00 to 9:00 fails on the times before the empty name is looked at.
    r.NewPage(QString(), QTime(10, 0), QTime(9, 0));
    QCOMPARE(r.Window.StatusText(), Msg("warn_start_time_exceed"));
    // Equal start and end times pass, so the empty name is the next check to fail.
    r.NewPage(QString(), QTime(9, 0), QTime(9, 0));
    QCOMPARE(r.Window.StatusText(), Msg("warn_enter_page_name"));
    QCOMPARE(r.Window.lvProgram->rowCount(), 0);
    // The name is trimmed and its comma turns into a period, giving "Morning. early".
    r.NewPage(QStringLiteral(" Morning, early "), QTime(9, 0), QTime(9, 0));
    QCOMPARE(r.Window.lvProgram->rowCount(), 1);
    const QList<TProgram *> pages = r.Project.RemotePages();
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first()->PageName, QStringLiteral("Morning. early"));
    QCOMPARE(pages.first()->StartTime, QStringLiteral("09:00"));
    // Pages made here carry no card name.
    QCOMPARE(pages.first()->CardName, QString());
    // Column 0 numbers rows from 1, column 1 shows the PageUID and column 4 the end time.
    QCOMPARE(r.Window.lvProgram->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(r.Window.lvProgram->item(0, 1)->text(), pages.first()->PageUID);
    QCOMPARE(r.Window.lvProgram->item(0, 4)->text(), QStringLiteral("09:00"));
}

void TestFrmSendContent::addItemIsBuiltAfterTheClick()
{
    Rig r;
    r.NewPage(QStringLiteral("P"));
    r.SelectPage(0);
    QVERIFY(r.Window.btNewFodder->isEnabled());
    r.Window.edtFodderName->setText(QStringLiteral("first"));
    r.Window.rEditMedia->setFocus();
    QTest::keyClicks(r.Window.rEditMedia, QStringLiteral("Hi, there"));
    QTest::mouseClick(r.Window.btNewFodder, Qt::LeftButton);
    // The click returned: the item is not built yet, the window waits.
    QCOMPARE(r.Window.StatusText(), Msg("tip_wait"));
    QVERIFY(!r.Window.isEnabled());
    QCOMPARE(r.Window.lvFodder->rowCount(), 0);
    // QTRY_COMPARE keeps the event loop running until the row appears.
    QTRY_COMPARE(r.Window.lvFodder->rowCount(), 1);
    QVERIFY(r.Window.isEnabled());
    QCOMPARE(r.Window.StatusText(), Msg("tip_done"));
    const QList<TFodder *> items = r.Project.RemoteItems();
    QCOMPARE(items.size(), 1);
    // Content is colour^font^size^text with the editor's default Red, Arial and 10, and the comma
    // in the typed text becomes a period.
    QCOMPARE(items.first()->Content, QStringLiteral("Red^Arial^10^Hi. there"));
    // The item belongs to the selected page through TextPageUID.
    QCOMPARE(items.first()->TextPageUID, r.Window.CurrentPage());
    QCOMPARE(items.first()->TypeCode, 6);
    QCOMPARE(items.first()->Kind, -1);
    QCOMPARE(items.first()->PlayTimes, 1);
    QCOMPARE(items.first()->DisplayMode, 1);
    QCOMPARE(items.first()->DisplaySpeed, 1);
    QCOMPARE(items.first()->StayTime, 0);
    QCOMPARE(items.first()->FixedText, QStringLiteral("071210141512"));
    QCOMPARE(r.Window.lvFodder->item(0, 3)->text(), items.first()->Content);
    // The name and the editor are emptied once the item is added.
    QVERIFY(r.Window.edtFodderName->text().isEmpty());
    QVERIFY(r.Window.rEditMedia->toPlainText().isEmpty());
}

void TestFrmSendContent::itemChecksInOrder()
{
    Rig r;
    r.NewPage(QStringLiteral("P"));
    r.SelectPage(0);
    // With play times also cleared, three checks fail in turn (name, then play times, then empty
    // content), and each click shows only the first failure.
    r.Window.edtPCount->clear();
    QTest::mouseClick(r.Window.btNewFodder, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("warn_material_enter_name"));
    r.Window.edtFodderName->setText(QStringLiteral("n"));
    QTest::mouseClick(r.Window.btNewFodder, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("warn_play_times_empty"));
    r.Window.edtPCount->setText(QStringLiteral("2"));
    QTest::mouseClick(r.Window.btNewFodder, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("warn_material_empty"));
    // Play times and stay time take digits only.
    r.Window.edtSTime->clear();
    // The letter is refused and only the digit stays.
    QTest::keyClicks(r.Window.edtSTime, QStringLiteral("x7"));
    QCOMPARE(r.Window.edtSTime->text(), QStringLiteral("7"));
    QCOMPARE(r.Project.RemoteItems().size(), 0);
}

void TestFrmSendContent::recolouredCharacterGivesThreeRuns()
{
    Rig r;
    r.Window.rEditMedia->setFocus();
    QTest::keyClicks(r.Window.rEditMedia, QStringLiteral("abcde"));
    QTextCursor cursor = r.Window.rEditMedia->textCursor();
    // Selects only "c", the character between positions 2 and 3.
    cursor.setPosition(2);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    r.Window.rEditMedia->setTextCursor(cursor);
    // Index 1 is Green, and cbFontColorChange is called directly to apply it to the selection.
    r.Window.cbFontColor->setCurrentIndex(1);
    r.Window.cbFontColorChange();
    // The colour change splits the text into three runs joined by '>', each with its own full
    // colour^font^size^ prefix.
    QCOMPARE(r.Window.EncodeEditor(), QStringLiteral("Red^Arial^10^ab>Green^Arial^10^c>Red^Arial^10^de"));
    // The selection shows the colour of its text.
    cursor.setPosition(3);
    r.Window.rEditMedia->setTextCursor(cursor);
    QCOMPARE(r.Window.cbFontColor->currentText(), QStringLiteral("Green"));
    // Two lines come back as one.
    r.Window.rEditMedia->clear();
    // The decoded text is shown in Blue at 24 points and encodes back to the same string.
    r.Window.DecodeIntoEditor(QStringLiteral("Blue^Arial^24^x y"));
    QCOMPARE(r.Window.rEditMedia->toPlainText(), QStringLiteral("x y"));
    QCOMPARE(r.Window.EncodeEditor(), QStringLiteral("Blue^Arial^24^x y"));
}

void TestFrmSendContent::sixtyPointsShowsEightyMatrix()
{
    Rig r;
    r.Window.rEditMedia->setFocus();
    QTest::keyClicks(r.Window.rEditMedia, QStringLiteral("big"));
    r.Window.rEditMedia->selectAll();
    // Index 6 is the 80×80 entry, applied to all of "big".
    r.Window.cbFontSize->setCurrentIndex(6);
    r.Window.cbFontSizeChange();
    QTextCursor cursor = r.Window.rEditMedia->textCursor();
    cursor.setPosition(1);
    r.Window.rEditMedia->setTextCursor(cursor);
    // The combo is set to index 0 so that the next call has to move it back.
    r.Window.cbFontSize->setCurrentIndex(0);
    // With the cursor in the text, the selection slot sets the combo from the text's size: 60
    // points shows as 80×80 but is encoded as 60.
    r.Window.rEditMediaSelectionChange();
    QCOMPARE(r.Window.cbFontSize->currentText(), QStringLiteral("80×80"));
    QCOMPARE(r.Window.EncodeEditor(), QStringLiteral("Red^Arial^60^big"));
}

void TestFrmSendContent::longItemSplits_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("left");
    // "Red^Arial^10^" is 13 bytes.
    QTest::newRow("3500 bytes, one item") << 3487 << Msg("tip_done") << QString();
    // 13 + 3488 = 3501 bytes: the item takes the first 3487 letters, and the last 'a' stays in the
    // editor with the same prefix.
    QTest::newRow("3501 bytes split") << 3488 << Msg("warn_material_generate") << QStringLiteral("Red^Arial^10^a");
}

void TestFrmSendContent::longItemSplits()
{
    QFETCH(int, letters);
    QFETCH(QString, status);
    QFETCH(QString, left);
    Rig r;
    r.NewPage(QStringLiteral("P"));
    r.SelectPage(0);
    r.Window.edtFodderName->setText(QStringLiteral("long"));
    // setPlainText fills the editor at once instead of typing thousands of keys.
    r.Window.rEditMedia->setPlainText(QString(letters, u'a'));
    QTest::mouseClick(r.Window.btNewFodder, Qt::LeftButton);
    QTRY_COMPARE(r.Window.lvFodder->rowCount(), 1);
    QCOMPARE(r.Window.StatusText(), status);
    // Both rows give an item of exactly 3500 bytes.
    QCOMPARE(r.Project.RemoteItems().first()->Content, QStringLiteral("Red^Arial^10^") + QString(3487, u'a'));
    // An empty editor is compared as an empty string rather than encoded.
    QCOMPARE(r.Window.rEditMedia->toPlainText().isEmpty() ? QString() : r.Window.EncodeEditor(), left);
}

void TestFrmSendContent::rs485LimitInMessageBox()
{
    Rig r;
    r.NewPage(QStringLiteral("P"));
    r.SelectPage(0);
    r.Rs485 = true;
    r.Window.edtFodderName->setText(QStringLiteral("bus"));
    r.Window.rEditMedia->setPlainText(QString(257, u'a'));
    // In RS485 mode 257 letters are refused before building starts: the window stays enabled and a
    // message box is shown.
    QTest::mouseClick(r.Window.btNewFodder, Qt::LeftButton);
    QCOMPARE(r.Messages, QStringList{Msg("warn_material_485_maximum")});
    QVERIFY(r.Window.isEnabled());
    // The short wait lets any late build show up before the check that none came.
    QTest::qWait(20);
    QCOMPARE(r.Project.RemoteItems().size(), 0);
    r.Rs485 = false;
    // The editor kept its text, so the same click without RS485 builds the item.
    QTest::mouseClick(r.Window.btNewFodder, Qt::LeftButton);
    QTRY_COMPARE(r.Project.RemoteItems().size(), 1);
}

void TestFrmSendContent::pasteGoesToNewLastLine()
{
    Rig r;
    r.Window.rEditMedia->setFocus();
    QTest::keyClicks(r.Window.rEditMedia, QStringLiteral("typed"));
    QTextCursor cursor = r.Window.rEditMedia->textCursor();
    // The cursor in the middle of "typed" makes no difference, because pasted text goes on a new
    // last line.
    cursor.setPosition(2);
    r.Window.rEditMedia->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(r.Window.rEditMedia, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(r.Window.rEditMedia->toPlainText(), QStringLiteral("typed\npasted"));
    // Shift+Insert pastes the same way as Ctrl+V.
    QTest::keyClick(r.Window.rEditMedia, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(r.Window.rEditMedia->toPlainText(), QStringLiteral("typed\npasted\npasted"));
    QApplication::clipboard()->clear();
    // An empty clipboard adds no line.
    QTest::keyClick(r.Window.rEditMedia, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(r.Window.rEditMedia->toPlainText(), QStringLiteral("typed\npasted\npasted"));
    // The lines are joined with spaces in the encoded text.
    QCOMPARE(r.Window.EncodeEditor(), QStringLiteral("Red^Arial^10^typed pasted pasted"));
}

void TestFrmSendContent::rowClicksEditAndDelete()
{
    Rig r;
    r.NewPage(QStringLiteral("P"));
    r.SelectPage(0);
    QVERIFY(r.AddItem(QStringLiteral("one"), QStringLiteral("first")));
    // Play times 3 and the first content attribute are set before the second item, so reading them
    // back after selection shows they came from that item.
    r.Window.edtPCount->setText(QStringLiteral("3"));
    r.Window.cbContentAttr->setCurrentIndex(0);
    QVERIFY(r.AddItem(QStringLiteral("two"), QStringLiteral("second")));
    // Selecting an item row loads its name, play times, attribute and text into the editors.
    r.Window.lvFodder->selectRow(1);
    QVERIFY(r.Window.btEditFodder->isEnabled());
    QCOMPARE(r.Window.edtFodderName->text(), QStringLiteral("two"));
    QCOMPARE(r.Window.edtPCount->text(), QStringLiteral("3"));
    QCOMPARE(r.Window.cbContentAttr->currentIndex(), 0);
    QCOMPARE(r.Window.rEditMedia->toPlainText(), QStringLiteral("second"));
    r.Window.edtFodderName->setText(QStringLiteral("renamed"));
    // An empty play-times field is saved as 1.
    r.Window.edtPCount->setText(QString());
    QTest::mouseClick(r.Window.btEditFodder, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("tip_material_edit"));
    TFodder *two = r.Project.RemoteItems().at(1);
    QCOMPARE(two->FodderName, QStringLiteral("renamed"));
    QCOMPARE(two->PlayTimes, 1);
    QCOMPARE(r.Window.lvFodder->item(1, 2)->text(), QStringLiteral("renamed"));
    r.Window.lvFodder->selectRow(0);
    QTest::mouseClick(r.Window.btDelFodder, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("tip_material_del"));
    QCOMPARE(r.Project.RemoteItems().size(), 1);
    QCOMPARE(r.Window.lvFodder->rowCount(), 1);
    // After row 0 is deleted, the remaining row is renumbered from 1.
    QCOMPARE(r.Window.lvFodder->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(r.Window.lvFodder->item(0, 2)->text(), QStringLiteral("renamed"));
    // Editing the page needs no check.
    r.SelectPage(0);
    r.Window.edtProgramName->setText(QStringLiteral("Q"));
    // 07:00 is stored even though the page starts at 08:00.
    r.Window.dtpPTTime->setTime(QTime(7, 0));
    QTest::mouseClick(r.Window.btEditProgram, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("tip_page_edit"));
    QCOMPARE(r.Project.RemotePages().first()->EndTime, QStringLiteral("07:00"));
    QCOMPARE(r.Window.lvProgram->item(0, 2)->text(), QStringLiteral("Q"));
}

void TestFrmSendContent::deletePageTakesItsItems()
{
    Rig r;
    r.NewPage(QStringLiteral("A"));
    r.NewPage(QStringLiteral("B"));
    r.SelectPage(0);
    QVERIFY(r.AddItem(QStringLiteral("a1"), QStringLiteral("x")));
    r.SelectPage(1);
    QVERIFY(r.AddItem(QStringLiteral("b1"), QStringLiteral("y")));
    r.SelectPage(0);
    QCOMPARE(r.Window.lvFodder->rowCount(), 1);
    // Deleting page A also removes its item a1, while B's item stays.
    QTest::mouseClick(r.Window.btDelProgram, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("tip_page_del"));
    QCOMPARE(r.Window.lvProgram->rowCount(), 1);
    QCOMPARE(r.Window.lvProgram->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(r.Window.lvProgram->item(0, 2)->text(), QStringLiteral("B"));
    QCOMPARE(r.Project.RemoteItems().size(), 1);
    QCOMPARE(r.Project.RemoteItems().first()->FodderName, QStringLiteral("b1"));
    // The page name field is cleared after the delete.
    QVERIFY(r.Window.edtProgramName->text().isEmpty());
}

void TestFrmSendContent::saveAndReopen()
{
    QTemporaryDir dir;
    QString path;
    {
        Rig r;
        r.NewPage(QStringLiteral("A"));
        // Nothing is written while the program is empty.
        r.SaveName = dir.filePath(QStringLiteral("show"));
        QTest::mouseClick(r.Window.tBtnSavePrg, Qt::LeftButton);
        QVERIFY(!QFile::exists(r.SaveName + QStringLiteral(".tprg")));
        r.SelectPage(0);
        QVERIFY(r.AddItem(QStringLiteral("hello"), QStringLiteral("Hello")));
        QTest::mouseClick(r.Window.tBtnSavePrg, Qt::LeftButton);
        path = dir.filePath(QStringLiteral("show.tprg"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(r.Window.StatusText(), Msg("tip_program_file_saved"));
        QCOMPARE(r.Window.ResultPath(), path);
        // A new file is written without any question.
        QVERIFY(r.Questions.isEmpty());
        // Saving over it asks; No changes nothing.
        r.SelectPage(0);
        QVERIFY(r.AddItem(QStringLiteral("more"), QStringLiteral("More")));
        // The overwrite question is answered No, so the file keeps only the first item.
        r.Answer = false;
        r.SaveName = path;
        QTest::mouseClick(r.Window.tBtnSavePrg, Qt::LeftButton);
        QCOMPARE(r.Questions, QStringList{Msg("dlg_overwrite_exist_program_file")});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("More"));
    }
    // The first Rig was destroyed at the end of the block, before this one opens the file.
    Rig r;
    // This "stale" page is replaced by the opened file's single page A.
    r.NewPage(QStringLiteral("stale"));
    r.OpenName = path;
    QTest::mouseClick(r.Window.tBtnOpenPrg, Qt::LeftButton);
    QCOMPARE(r.Window.ResultPath(), path);
    QCOMPARE(r.Window.lvProgram->rowCount(), 1);
    QCOMPARE(r.Window.lvProgram->item(0, 2)->text(), QStringLiteral("A"));
    QCOMPARE(r.Project.RemotePages().size(), 1);
    r.SelectPage(0);
    QCOMPARE(r.Window.lvFodder->rowCount(), 1);
    QCOMPARE(r.Window.lvFodder->item(0, 3)->text(), QStringLiteral("Red^Arial^10^Hello"));
    // A new showing starts with an empty result path.
    r.Window.hide();
    r.Window.show();
    QCOMPARE(r.Window.ResultPath(), QString());
    QCOMPARE(r.Window.lvProgram->rowCount(), 1);
}

void TestFrmSendContent::saveFailureIsReported()
{
    QTemporaryDir dir;
    // A plain file named "file" is made so that "file/show.tprg" cannot be created.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Rig r;
    r.NewPage(QStringLiteral("A"));
    r.SelectPage(0);
    QVERIFY(r.AddItem(QStringLiteral("i"), QStringLiteral("x")));
    // A folder that is a file: the write fails.
    r.SaveName = dir.filePath(QStringLiteral("file/show.tprg"));
    QTest::mouseClick(r.Window.tBtnSavePrg, Qt::LeftButton);
    QCOMPARE(r.Messages.size(), 1);
    QVERIFY(r.Messages.first().contains(QStringLiteral("could not be written")));
    // ResultPath stays empty when the write fails.
    QVERIFY(r.Window.ResultPath().isEmpty());
}

void TestFrmSendContent::openRefusesBadNumber()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.tprg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[ProgramList]\r\nP,1,08:00,09:00\r\n[FodderList]\r\nx,071210141512,1,2,-1,two,1,1,0,6,Red^A^12^a\r\n");
    f.close();
    Rig r;
    r.NewPage(QStringLiteral("kept"));
    r.OpenName = path;
    QTest::mouseClick(r.Window.tBtnOpenPrg, Qt::LeftButton);
    QCOMPARE(r.Messages.size(), 1);
    QVERIFY(r.Messages.first().contains(QStringLiteral("\"two\"")));
    QVERIFY(r.Messages.first().contains(QStringLiteral("Line 4")));
    // The refused file leaves the page made before opening in place.
    QCOMPARE(r.Project.RemotePages().size(), 1);
    QCOMPARE(r.Project.RemotePages().first()->PageName, QStringLiteral("kept"));
    QCOMPARE(r.Window.lvProgram->rowCount(), 1);
    QVERIFY(r.Window.ResultPath().isEmpty());
}

void TestFrmSendContent::sendChecks()
{
    Rig r;
    // An empty project sends nothing and warns.
    QTest::mouseClick(r.Window.tBtnSendPrg, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("warn_contents_empty"));
    r.NewPage(QStringLiteral("A"));
    r.NewPage(QStringLiteral("B"), QTime(12, 0), QTime(18, 0));
    r.SelectPage(0);
    QVERIFY(r.AddItem(QStringLiteral("a1"), QStringLiteral("x")));
    // Page B has no items: nothing goes out.
    QTest::mouseClick(r.Window.tBtnSendPrg, Qt::LeftButton);
    QCOMPARE(r.Window.StatusText(), Msg("warn_contents_empty"));
    QVERIFY(r.Sent.isEmpty());
    r.SelectPage(1);
    QVERIFY(r.AddItem(QStringLiteral("b1"), QStringLiteral("y")));
    QTest::mouseClick(r.Window.tBtnSendPrg, Qt::LeftButton);
    // With both pages holding an item, one send goes to Card1.
    QCOMPARE(r.Sent.size(), 1);
    QCOMPARE(r.Sent.first().first, QStringLiteral("Card1"));
    const RemoteProgramPlan &plan = r.Sent.first().second;
    QCOMPARE(plan.Items.size(), 2);
    const QList<TProgram *> pages = r.Project.RemotePages();
    const QList<TFodder *> items = r.Project.RemoteItems();
    // The plan text starts with the first page's UID; each page then adds a comma, its start-end
    // span and a period, and each item adds its FodderUID, #1# and the fixed text, ending in a
    // semicolon.
    QCOMPARE(plan.Text, pages.at(0)->PageUID + QStringLiteral(",08:00-12:00.") + items.at(0)->FodderUID
                            + QStringLiteral("#1#071210141512;,12:00-18:00.") + items.at(1)->FodderUID
                            + QStringLiteral("#1#071210141512;"));
    // No such card: nothing happens.
    r.Window.CurrentCardName = [] { return QStringLiteral("Nobody"); };
    QTest::mouseClick(r.Window.tBtnSendPrg, Qt::LeftButton);
    // The count is still 1, so nothing was sent for the unknown card.
    QCOMPARE(r.Sent.size(), 1);
}

QTEST_MAIN(TestFrmSendContent)
#include "tst_frmsendcontent.moc"
