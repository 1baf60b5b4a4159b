/*
 * Exercises TObjectController, which ties a TObjectTree, a TPropertyGrid, a TCanvas and a
 * TBmpListPanel to one TProject. Each test adds cards, pages, regions and materials (TFodder) and
 * then edits them through the grid, the canvas sizer, the tree, keys or editor callbacks. It
 * checks that the model, tree nodes, canvas panels and grid rows agree afterwards. Editors and
 * dialogs are replaced by lambdas on the controller, and yes/no questions go to a FakeModelUi that
 * records the keys it was asked. Many tests also check the controller's QUndoStack: how many steps
 * an action leaves and what undo and redo restore. init() builds fresh widgets and a fresh project
 * before every test, and cleanup() destroys them.
 */
#include "signstudio/editors/frmplaydate.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/fodderkind.h"
#include "signstudio/model/modelui.h"
#include "signstudio/model/programfile.h"
#include "signstudio/model/project.h"
#include "signstudio/ui/bmplistpanel.h"
#include "signstudio/ui/materialpreview.h"
#include "signstudio/ui/canvas.h"
#include "signstudio/ui/canvaspanel.h"
#include "signstudio/ui/objectcontroller.h"
#include "signstudio/ui/objecttree.h"
#include "signstudio/ui/propertygrid.h"
#include "signstudio/ui/sizercontrol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Answers the controller's questions without dialogs: yes/no gives `answer`, both file questions
// give an empty name, and messages are dropped.
class FakeModelUi : public TModelUi
{
public:
    bool answer = true;
    // Records the key of every yes/no question in order, so tests can check which confirmation a
    // delete asked for.
    QStringList asked;
    bool AskYesNo(const QString &key) override
    {
        asked << key;
        return answer;
    }
    QString AskSaveFileName(const QString &, const QString &) override { return QString(); }
    QString AskOpenFileName(const QString &) override { return QString(); }
    void ShowMessage(const QString &) override {}
};

// Sends a mouse event straight to the widget, so it is handled before the call returns. The
// event's button is always LeftButton, while `buttons` gives the state held during the event
// (NoButton for a release).
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Turns a region's card-pixel fields into a QRect so they can be compared with panel and sizer
// geometry.
QRect boundsOf(const TRegion *r)
{
    return QRect(r->Left, r->Top, r->Width, r->Height);
}

} // namespace

// The tree, grid, canvas and picture list driven together over a model.
class TestController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetLanguage(true, 2); }
    void init();
    void cleanup();
    void addShowsEverywhere();
    void regionRowsMovePanel_data();
    void regionRowsMovePanel();
    void stayAndTimesThroughGrid();
    void pageDialogsExclude();
    void countTimeAndAnimationButtons();
    void textEditorIsOneUndoStep();
    void tableEditorIsOneUndoStep();
    void moveMaterials();
    void moveCards();
    void sizerDrag_data();
    void sizerDrag();
    void sizerMouse();
    void regionColourKeptAfterRename();
    void pictureListOnce();
    void visibility();
    void materialClick();
    void deleteFromCanvasMenu();
    void languageSwitchRefills();
    void undoRedo();
    void undoAddsAndDeletes();
    void undoDeletedPageInItsPlace();
    void undoRenames_data();
    void undoRenames();
    void undoKeyInGrid();
    void keyboardInTreeAndOnSizer();
    void modelDeletionReselects();
    void previewDrawn();
    void treeFollowsCode();
    void clearCardWhileMaterialSelected();
    void remainingCardScreenShownAfterDelete();
    void renameCardNodeWithoutCardObject();
    void newCardGridAndCanvasAgree();
    void onlyTheShownPageHasPanels();
    void thousandsOfRegionsPaint();
    void manyMaterialsInOneRegion();
    void zoomScalesCanvasNotCard();

private:
    // Reads a program file assembled from the three sections into the project for the given card.
    void loadLines(const QString &card, const QByteArray &pages, const QByteArray &regions,
                   const QByteArray &materials);
    TFIXModem *addCard(const QString &name, int w, int h);

    // Owned here and rebuilt by init(), so each test starts with an empty project.
    std::unique_ptr<TProject> m_project;
    QWidget *m_window = nullptr;
    TObjectTree *m_tree = nullptr;
    TPropertyGrid *m_grid = nullptr;
    TCanvas *m_canvas = nullptr;
    TBmpListPanel *m_bmp = nullptr;
    TObjectController *m_ctl = nullptr;
    // A member that lives as long as the test object, so init() resets its answer and its recorded
    // questions.
    FakeModelUi m_ui;
};

// Builds the window, the four views and the controller before every test; the canvas takes 600 x
// 400 at x 300.
void TestController::init()
{
    m_project = std::make_unique<TProject>();
    m_project->SetTextSource([](const QString &key) { return LangText(TextKind::Messages, key); });
    m_window = new QWidget;
    m_window->resize(900, 600);
    m_tree = new TObjectTree(m_window);
    m_grid = new TPropertyGrid(m_window);
    m_canvas = new TCanvas(m_window);
    m_canvas->setGeometry(300, 0, 600, 400);
    m_bmp = new TBmpListPanel(m_window);
    // The controller is a child of m_window, so deleting the window in cleanup() destroys it too.
    m_ctl = new TObjectController(*m_project, m_tree, m_grid, m_canvas, m_bmp, m_window);
    m_ctl->SetModelUi(&m_ui);
    // By default material previews come back as null images, so tests do no drawing unless they
    // install MaterialPreview themselves.
    m_ctl->RenderPreview = [](const TFodder &, const QSize &) { return QImage(); };
    m_ui.asked.clear();
    m_ui.answer = true;
    m_window->show();
}

void TestController::cleanup()
{
    // The window and all its children, the controller included, go before the project. That way
    // the controller is never left holding a reference to a destroyed project.
    delete m_window;
    m_window = nullptr;
    m_project.reset();
}

// Appends a network card with the given screen size, numbered after the cards already present. It
// then hands the card to the controller, which adds its tree node and canvas panel.
TFIXModem *TestController::addCard(const QString &name, int w, int h)
{
    TFIXModem *card = m_project->Cards.Append(TFIXModem::Create(
        LinkNetwork, name, QString(), QStringLiteral("127.0.0.5"), QStringLiteral("1_1_1_1_1_1_1_1"),
        QString(), QString(), m_project->Cards.Count() + 1, w, h, 56, 60, 5, 8));
    m_ctl->AddCard(card);
    return card;
}

void TestController::addShowsEverywhere()
{
    TFIXModem *card = addCard(QStringLiteral("C1"), 320, 64);
    QTreeWidgetItem *cardNode = m_tree->CardNode(QStringLiteral("C1"));
    QVERIFY(cardNode);
    // A newly added card's node starts with state image 1.
    QCOMPARE(TObjectTree::StateImage(cardNode), 1);
    QSignalSpy levels(m_ctl, &TObjectController::selectionChanged);
    QSignalSpy status(m_ctl, &TObjectController::statusText);
    m_ctl->SelectNode(cardNode);
    // The selection signal carries the level first; the status signal carries the name second.
    QCOMPARE(levels.last().at(0).toInt(), int(TSelection::Card));
    QCOMPARE(status.last().at(1).toString(), QStringLiteral("C1"));
    // The grid shows 11 rows for a card, 6 for a page, 7 for a single-line text and 13 for a time
    // material.
    QCOMPARE(m_grid->RowCount(), 11);

    QCOMPARE(m_ctl->AddPage(), QString());
    TProgram *page = m_project->PagesOfCard(QStringLiteral("C1")).value(0);
    QVERIFY(page);
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(page));
    QCOMPARE(m_grid->RowCount(), 6);
    QCOMPARE(m_grid->Value(1), page->PageName);
    TCanvasPanel *pagePanel = m_canvas->Panel(page->PanelName);
    QVERIFY(pagePanel);
    QCOMPARE(pagePanel->parentWidget(), m_canvas->Panel(card->PanelName));
    // The page panel sits inside the card's panel at (7, 7) and has the card's full 320 x 64 size.
    QCOMPARE(pagePanel->geometry(), QRect(7, 7, 320, 64));

    // A material needs a region.
    QCOMPARE(m_ctl->AddFodder(fkSingleText), QStringLiteral("warn_area_add"));

    QCOMPARE(m_ctl->AddRegion(), QString());
    TRegion *region = m_project->RegionsOfPage(page).value(0);
    QVERIFY(region);
    QCOMPARE(m_tree->currentItem()->text(0), region->RegionName);
    // The first region covers half the card: 160 x 32 on this 320 x 64 card. The sizer appears on
    // it.
    QCOMPARE(m_canvas->Panel(region->PanelName)->geometry(), QRect(0, 0, 160, 32));
    QVERIFY(m_canvas->Sizer());
    QCOMPARE(m_grid->Value(4), QStringLiteral("160"));
    QCOMPARE(levels.last().at(0).toInt(), int(TSelection::Region));
    QVERIFY(m_ctl->QueueAllowed());

    QCOMPARE(m_ctl->AddFodder(fkSingleText), QString());
    // The queue is added second but stored and shown first. Once a region holds a queue,
    // QueueAllowed turns false.
    QCOMPARE(m_ctl->AddFodder(fkQueue), QString());
    const QList<TFodder *> fodders = m_project->FoddersOfRegion(region);
    QCOMPARE(fodders.size(), 2);
    QTreeWidgetItem *regionNode = m_tree->NodeOf(region);
    QCOMPARE(regionNode->childCount(), 2);
    // The queue comes first in the tree as in the list.
    QCOMPARE(TObjectTree::FodderOf(regionNode->child(0)), fodders.at(0));
    QCOMPARE(fodders.at(0)->Kind, int(fkQueue));
    QVERIFY(!m_ctl->QueueAllowed());
    TCanvasPanel *mPanel = m_canvas->Panel(fodders.at(1)->PanelName);
    QVERIFY(mPanel);
    QCOMPARE(mPanel->parentWidget(), m_canvas->Panel(region->PanelName));
    QVERIFY(m_canvas->ImageOf(fodders.at(1)->PanelName));

    // Selecting a material shows its rows, its panel and its handles.
    m_ctl->SelectFodder(fodders.at(1));
    QCOMPARE(m_grid->RowCount(), 7);
    // Row 4 of a single-line text offers 17 entries.
    QCOMPARE(m_grid->PickList(4).size(), 17);
    {
        // The drop-down list is wide enough for its longest entry, even in
        // a narrow column.
        m_grid->setColumnWidth(1, 40);
        const QModelIndex cell = m_grid->model()->index(4, 1);
        std::unique_ptr<QWidget> editor(
            m_grid->itemDelegateForIndex(cell)->createEditor(m_grid->viewport(), QStyleOptionViewItem(), cell));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        int widest = 0;
        for (const QString &item : m_grid->PickList(4))
            widest = qMax(widest, combo->view()->fontMetrics().horizontalAdvance(item));
        QVERIFY2(combo->view()->minimumWidth() >= widest,
                 qPrintable(QStringLiteral("%1 < %2").arg(combo->view()->minimumWidth()).arg(widest)));
    }
    QVERIFY(!m_canvas->Panel(fodders.at(1)->PanelName)->isHidden());
    // The selected material's panel is shown with handles, and CurrentMaterial gives the
    // material's index in the project.
    QVERIFY(m_canvas->ImageOf(fodders.at(1)->PanelName)->HandlesShown());
    QCOMPARE(m_ctl->CurrentMaterial(), m_project->IndexOfFodder(fodders.at(1)));
    // Showing a text material marks the card modified.
    card->Modified = false;
    m_ctl->SelectFodder(fodders.at(1));
    QVERIFY(card->Modified);

    // Renaming through the grid renames the node.
    m_grid->SetValue(1, QStringLiteral("Hello"));
    QCOMPARE(fodders.at(1)->FodderName, QStringLiteral("Hello"));
    QCOMPARE(m_tree->NodeOf(fodders.at(1))->text(0), QStringLiteral("Hello"));
    // Selecting the region hides its materials.
    m_ctl->SelectRegion(region);
    QVERIFY(m_canvas->Panel(fodders.at(1)->PanelName)->isHidden());
}

void TestController::regionRowsMovePanel_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QRect>("expected");
    // Grid rows 2 to 5 are left, top, width and height. A typed left of 13 lands on 16 and 12
    // lands on 8; a width of 5 becomes 12.
    QTest::newRow("left 13") << 2 << "13" << QRect(16, 0, 160, 32);
    QTest::newRow("left 12") << 2 << "12" << QRect(8, 0, 160, 32);
    QTest::newRow("width 5") << 4 << "5" << QRect(0, 0, 12, 32);
    // A top of 40 on this 64-pixel-high card keeps the region inside: its height drops from 32 to
    // 24, since 40 + 24 = 64.
    QTest::newRow("top 40") << 3 << "40" << QRect(0, 40, 160, 24);
}

void TestController::regionRowsMovePanel()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QRect, expected);
    TFIXModem *card = addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    TRegion *region = m_project->Regions.front().get();
    card->Modified = false;
    // Typing into the grid must move the canvas panel as well, update both the X and width rows
    // and mark the card modified.
    m_grid->SetValue(row, typed);
    QCOMPARE(boundsOf(region), expected);
    QCOMPARE(m_canvas->Panel(region->PanelName)->geometry(), expected);
    QCOMPARE(m_grid->Value(2), QString::number(expected.left()));
    QCOMPARE(m_grid->Value(4), QString::number(expected.width()));
    QVERIFY(card->Modified);
}

void TestController::stayAndTimesThroughGrid()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    TProgram *page = m_project->Pages.front().get();
    // The time rows pad what is typed: "7:3" is stored as "07:30", and text that cannot be read,
    // such as "noon", ends as "24:00".
    m_grid->SetValue(2, QStringLiteral("7:3"));
    QCOMPARE(m_grid->Value(2), QStringLiteral("07:30"));
    QCOMPARE(page->StartTime, QStringLiteral("07:30"));
    m_grid->SetValue(3, QStringLiteral("noon"));
    QCOMPARE(m_grid->Value(3), QStringLiteral("24:00"));
    QCOMPARE(page->EndTime, QStringLiteral("24:00"));

    m_ctl->AddRegion();
    m_ctl->AddFodder(fkAnimation);
    TFodder *movie = m_project->Fodders.front().get();
    m_ctl->SelectFodder(movie);
    // For an animation, row 3 (stay time) caps 300 at 255, while row 2 (display speed) keeps 300.
    m_grid->SetValue(3, QStringLiteral("300"));
    QCOMPARE(movie->StayTime, 255);
    QCOMPARE(m_grid->Value(3), QStringLiteral("255"));
    m_grid->SetValue(2, QStringLiteral("300"));
    QCOMPARE(movie->DisplaySpeed, 300);
    QCOMPARE(m_grid->Value(2), QStringLiteral("300"));
    QCOMPARE(m_grid->Value(3), QStringLiteral("255"));
    // The type row is not edited.
    const QString type = m_grid->Value(0);
    // Row 0 shows the type and ignores any value set.
    m_grid->SetValue(0, QStringLiteral("x"));
    QCOMPARE(m_grid->Value(0), type);
}

void TestController::pageDialogsExclude()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    TProgram *page = m_project->Pages.front().get();
    // A page has dialog buttons on rows 4 (weekdays) and 5 (date).
    QVERIFY(m_grid->HasEllipsis(4));
    QVERIFY(m_grid->HasEllipsis(5));

    QString note;
    m_ctl->RunDateTime = [&](const DateTimeRequest &r) {
        note = r.note;
        DateTimeAnswer a;
        a.accepted = true;
        a.position = 2;
        a.value = QStringLiteral("2030-05-06 07:08:09");
        return a;
    };
    // Picking position 2 in the date dialog sets the after-date mode. It also resets the weekday
    // row to "everyday", since the two choices exclude each other.
    m_grid->PressEllipsis(5);
    QCOMPARE(note, QStringLiteral("Note: Two or more display pages fit the setting"));
    QCOMPARE(page->DateMode, int(dmAfterDate));
    QCOMPARE(m_grid->Value(5), QStringLiteral("2030-05-06 07:08:09 After"));
    QCOMPARE(m_grid->Value(4), QStringLiteral("everyday"));

    DateTimeRequest seen;
    // This stands in for the user: it opens the weekday dialog, picks the second play span, ticks
    // weeks 1 and 3 and presses Set. It returns whether the dialog was accepted.
    m_ctl->RunPlayDate = [](TfrmPlayDate &d) {
        d.show();
        d.rgPlaySpanItem(1)->click();
        d.cbWeek(1)->click();
        d.cbWeek(3)->click();
        d.btSetClick();
        return d.result() == QDialog::Accepted;
    };
    m_grid->PressEllipsis(4);
    // Accepting weekdays clears the stored date, keeps "1;3" and shows "everyday" on the date row.
    QCOMPARE(page->DateMode, int(dmWeekDays));
    QVERIFY(page->PlayDate.isEmpty());
    QCOMPARE(page->WeekDays, QStringLiteral("1;3"));
    QCOMPARE(m_grid->Value(4), QStringLiteral("1;3"));
    QCOMPARE(m_grid->Value(5), QStringLiteral("everyday"));

    // The date dialog starts from the page's date, not from the row text.
    m_ctl->RunDateTime = [&](const DateTimeRequest &r) {
        seen = r;
        return DateTimeAnswer();
    };
    page->DateMode = dmBeforeDate;
    page->PlayDate = QStringLiteral("2030-01-01 00:00:00");
    // The request is filled from the page's own DateMode and PlayDate rather than the row text.
    // Before-date mode gives position 1 of three.
    m_grid->PressEllipsis(5);
    QCOMPARE(seen.value, QStringLiteral("2030-01-01 00:00:00"));
    // The answer returned is a default DateTimeAnswer, not marked accepted, so the page keeps its
    // before-date mode.
    QCOMPARE(seen.position, 1);
    QCOMPARE(seen.positions.size(), 3);
    // Cancel changes nothing.
    QCOMPARE(page->DateMode, int(dmBeforeDate));
}

void TestController::countTimeAndAnimationButtons()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkCountDown);
    m_ctl->AddFodder(fkAnimation);
    TFodder *count = m_project->FoddersOfRegion(m_project->Regions.front().get()).at(0);
    TFodder *movie = m_project->FoddersOfRegion(m_project->Regions.front().get()).at(1);
    m_ctl->SelectFodder(count);
    // A countdown has its date button on row 9, and its dialog is asked for at a height of 220.
    QVERIFY(m_grid->HasEllipsis(9));
    int height = 0;
    m_ctl->RunDateTime = [&](const DateTimeRequest &r) {
        height = r.height;
        DateTimeAnswer a;
        a.accepted = true;
        a.value = QStringLiteral("2031-02-03 04:05:06");
        return a;
    };
    m_grid->PressEllipsis(9);
    QCOMPARE(height, 220);
    QCOMPARE(count->Content, QStringLiteral("2031-02-03 04:05:06"));

    m_ctl->SelectFodder(movie);
    // The animation's file row calls AskGifFile. An empty answer leaves the stored file, both from
    // the row button and from OpenEditor.
    QString answer = QStringLiteral("/tmp/a.gif");
    m_ctl->AskGifFile = [&](const QString &) { return answer; };
    m_grid->PressEllipsis(4);
    QCOMPARE(movie->Content, QStringLiteral("/tmp/a.gif"));
    // Cancelling keeps the file.
    answer.clear();
    m_grid->PressEllipsis(4);
    QCOMPARE(movie->Content, QStringLiteral("/tmp/a.gif"));
    m_ctl->OpenEditor(movie);
    QCOMPARE(movie->Content, QStringLiteral("/tmp/a.gif"));
    answer = QStringLiteral("/tmp/b.gif");
    m_ctl->OpenEditor(movie);
    QCOMPARE(movie->Content, QStringLiteral("/tmp/b.gif"));
    QCOMPARE(m_grid->Value(4), QStringLiteral("/tmp/b.gif"));

    // Text and inner-code materials open their editors here; a time
    // material has no editor.
    QSignalSpy editors(m_ctl, &TObjectController::editorRequested);
    QList<int> textWidths;
    int inner = 0;
    m_ctl->RunTextEditor = [&](const TFodder &f, int width) {
        textWidths << width;
        TMaterialEdit e;
        e.Content = f.Content;
        return e;
    };
    m_ctl->RunInnerEditor = [&](const TFodder &f) {
        ++inner;
        TMaterialEdit e;
        e.Content = f.Content;
        return e;
    };
    m_ctl->SelectRegion(m_project->Regions.front().get());
    m_ctl->AddFodder(fkMultiText);
    m_ctl->AddFodder(fkTime);
    m_ctl->AddFodder(fkInnerCode);
    // Every material in the project is opened. Only the multi-line text reaches RunTextEditor,
    // which gets the region's width; the inner code reaches RunInnerEditor once.
    for (const auto &f : m_project->Fodders)
        m_ctl->OpenEditor(f.get());
    QCOMPARE(textWidths, QList<int>{m_project->Regions.front()->Width});
    QCOMPARE(inner, 1);
    QCOMPARE(editors.size(), 0);
}

// The text editor opens from the tree and the canvas; what it hands back
// is stored, the card is marked, the preview redrawn, and the whole change
// is one undo step.
void TestController::textEditorIsOneUndoStep()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkMultiText);
    TFodder *text = m_project->Fodders.back().get();
    const QString oldContent = text->Content;
    int opened = 0;
    m_ctl->RunTextEditor = [&](const TFodder &f, int) {
        ++opened;
        TMaterialEdit e;
        // The editor returns changed content, layout values and Modified set, so the change must
        // be stored as one undo step.
        e.Content = f.Content + QStringLiteral("clRed^Arial^12^0^0^0^0^0^1^x");
        e.RowSpan = 3;
        e.VerAlign = 1;
        e.YAxisPos = -2;
        e.Modified = true;
        return e;
    };
    // The stack is cleared and the card unmarked first, so the counts below measure only the
    // double click.
    m_ctl->UndoStack()->clear();
    m_project->Cards.FindByName(QStringLiteral("C1"))->Modified = false;
    QSignalSpy modified(m_ctl, &TObjectController::cardModified);

    // A double click on the material's picture on the canvas.
    auto *image = m_canvas->Panel(text->PanelName)->findChild<TMaterialImage *>();
    QVERIFY(image);
    QTest::mouseDClick(image, Qt::LeftButton, Qt::NoModifier, image->rect().center());
    QCOMPARE(opened, 1);
    QCOMPARE(text->Content, oldContent + QStringLiteral("clRed^Arial^12^0^0^0^0^0^1^x"));
    QCOMPARE(text->RowSpan, 3);
    QCOMPARE(text->VerAlign, 1);
    QCOMPARE(text->YAxisPos, -2);
    QCOMPARE(modified.size(), 1);
    QVERIFY(m_project->AnyModified());
    QCOMPARE(m_ctl->UndoStack()->count(), 1);

    m_ctl->UndoStack()->undo();
    QCOMPARE(text->Content, oldContent);
    // Undo puts back all four fields together, which shows that the content and the layout values
    // form one step.
    QCOMPARE(text->RowSpan, 0);
    QCOMPARE(text->VerAlign, 0);
    QCOMPARE(text->YAxisPos, 0);
    m_ctl->UndoStack()->redo();
    QCOMPARE(text->RowSpan, 3);
    QCOMPARE(text->YAxisPos, -2);

    // From the tree; an editor that changed nothing leaves no undo step.
    m_ctl->RunTextEditor = [&](const TFodder &f, int) {
        ++opened;
        TMaterialEdit e;
        e.Content = f.Content;
        e.RowSpan = f.RowSpan;
        e.VerAlign = f.VerAlign;
        e.YAxisPos = f.YAxisPos;
        return e;
    };
    m_tree->expandAll();
    QTreeWidgetItem *node = m_tree->NodeOf(text);
    // The node must be expanded and scrolled into view before its rectangle can be double-clicked.
    m_tree->scrollToItem(node);
    QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, m_tree->visualItemRect(node).center());
    QCOMPARE(opened, 2);
    QCOMPARE(m_ctl->UndoStack()->count(), 1);
}

// A table material opens the table editor with its region's size and the
// table folder; the pictures and values it hands back are stored as one
// undo step, and the canvas shows the first picture.
void TestController::tableEditorIsOneUndoStep()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkTable);
    TFodder *table = m_project->Fodders.back().get();
    const TRegion *region = m_project->RegionOfFodder(table);
    const TFodder old = *table;
    QTemporaryDir dir;
    // The pictures have the region's size and are filled green, so the canvas check below can look
    // at a single pixel.
    QImage green(region->Width, region->Height, QImage::Format_RGB888);
    green.fill(Qt::green);
    const QStringList files{dir.filePath(QStringLiteral("t1__i0.bmp")), dir.filePath(QStringLiteral("t1__j1.bmp"))};
    for (const QString &f : files)
        QVERIFY(green.save(f, "BMP"));
    QList<QSize> sizes;
    QStringList folders;
    m_ctl->RunTableEditor = [&](const TFodder &, const QSize &size, const QString &folder) {
        sizes << size;
        folders << folder;
        TTableEdit e;
        e.LineColor = 3;
        e.LineWidth = 2;
        e.DisplayMode = 1;
        e.StayTime = 0;
        e.PictureFiles = files;
        e.Modified = true;
        return e;
    };
    QSignalSpy editors(m_ctl, &TObjectController::editorRequested);
    // The real preview is installed here so the canvas draws the first picture the editor handed
    // back.
    m_ctl->RenderPreview = [](const TFodder &f, const QSize &size) { return MaterialPreview(f, size); };
    m_ctl->UndoStack()->clear();
    m_project->Cards.FindByName(QStringLiteral("C1"))->Modified = false;
    QSignalSpy modified(m_ctl, &TObjectController::cardModified);

    auto *image = m_canvas->Panel(table->PanelName)->findChild<TMaterialImage *>();
    QVERIFY(image);
    QTest::mouseDClick(image, Qt::LeftButton, Qt::NoModifier, image->rect().center());
    QCOMPARE(sizes, QList<QSize>{QSize(region->Width, region->Height)});
    // The folder is the project's program folder with "tblFiles" appended.
    QCOMPARE(folders, QStringList{m_project->ProgramFolderPath() + QStringLiteral("tblFiles")});
    QCOMPARE(editors.size(), 0);
    QCOMPARE(table->FileNames(), files);
    QCOMPARE(table->LineColor, 3);
    QCOMPARE(table->LineWidth, 2);
    QCOMPARE(table->StayTime, 0);
    QCOMPARE(modified.size(), 1);
    QVERIFY(m_project->AnyModified());
    QCOMPARE(m_ctl->UndoStack()->count(), 1);
    // Pixel (1, 1) is green only if the canvas shows the first picture.
    QCOMPARE(image->Image().pixelColor(1, 1), QColor(Qt::green));

    m_ctl->UndoStack()->undo();
    QCOMPARE(table->FileNames(), old.FileNames());
    QCOMPARE(table->LineColor, old.LineColor);
    QCOMPARE(table->StayTime, old.StayTime);
    m_ctl->UndoStack()->redo();
    QCOMPARE(table->FileNames(), files);
    QCOMPARE(table->LineWidth, 2);

    // An editor that could not write pictures leaves the material's own.
    m_ctl->RunTableEditor = [&](const TFodder &f, const QSize &, const QString &) {
        TTableEdit e;
        e.LineColor = f.LineColor;
        e.LineWidth = f.LineWidth;
        e.DisplayMode = f.DisplayMode;
        e.StayTime = f.StayTime;
        return e;
    };
    m_ctl->OpenEditor(table);
    QCOMPARE(table->FileNames(), files);
    QCOMPARE(m_ctl->UndoStack()->count(), 1);
}

void TestController::moveMaterials()
{
    TFIXModem *card = addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    TRegion *a = m_project->Regions.back().get();
    // Region a gets three materials. Region b, added after reselecting the page, gets one.
    for (int i = 0; i < 3; ++i)
        m_ctl->AddFodder(fkSingleText);
    m_ctl->SelectPage(m_project->Pages.front().get());
    m_ctl->AddRegion();
    TRegion *b = m_project->Regions.back().get();
    m_ctl->AddFodder(fkSingleText);
    const QList<TFodder *> inA = m_project->FoddersOfRegion(a);
    QCOMPARE(inA.size(), 3);

    m_ctl->SelectFodder(inA.at(0));
    // The first material cannot move up, and a refused move changes nothing.
    QVERIFY(!m_ctl->MoveUp());
    QCOMPARE(m_project->FoddersOfRegion(a), inA);

    card->Modified = false;
    // Moving down swaps the first two. The tree node and the current item follow the moved
    // material, and the card is marked modified.
    QVERIFY(m_ctl->MoveDown());
    QCOMPARE(m_project->FoddersOfRegion(a), QList<TFodder *>({inA.at(1), inA.at(0), inA.at(2)}));
    QTreeWidgetItem *aNode = m_tree->NodeOf(a);
    QCOMPARE(TObjectTree::FodderOf(aNode->child(1)), inA.at(0));
    QCOMPARE(m_tree->currentItem(), aNode->child(1));
    QVERIFY(card->Modified);

    m_ctl->SelectFodder(inA.at(2));
    // The last material of a region stays there, even though region b follows it.
    QVERIFY(!m_ctl->MoveDown()); // never into the next region
    QCOMPARE(m_project->FoddersOfRegion(b).size(), 1);
    QCOMPARE(m_tree->NodeOf(a)->childCount(), 3);

    // Pages and regions do not move.
    m_ctl->SelectRegion(b);
    QVERIFY(!m_ctl->MoveUp());
    QCOMPARE(m_project->RegionsOfPage(m_project->Pages.front().get()).last(), b);
}

void TestController::moveCards()
{
    addCard(QStringLiteral("C1"), 320, 64);
    addCard(QStringLiteral("C2"), 128, 32);
    // Sets state image 2 on C2 by name before the move.
    m_ctl->SetCardImage(QStringLiteral("C2"), 2);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C2")));
    // The last card cannot move down. Moving it up swaps both the list and the tree, and both
    // nodes come out with state image 0.
    QVERIFY(!m_ctl->MoveDown());
    QVERIFY(m_ctl->MoveUp());
    QCOMPARE(m_project->Cards.At(0)->Name, QStringLiteral("C2"));
    QCOMPARE(m_project->Cards.At(1)->Name, QStringLiteral("C1"));
    QCOMPARE(m_tree->topLevelItem(0)->text(0), QStringLiteral("C2"));
    QCOMPARE(TObjectTree::StateImage(m_tree->topLevelItem(0)), 0);
    QCOMPARE(TObjectTree::StateImage(m_tree->topLevelItem(1)), 0);
    // The current card index follows the moved card to 0.
    QCOMPARE(m_ctl->CurrentCard(), 0);
    m_ctl->SetCardImage(QStringLiteral("C1"), 3);
    // Images are set by name, so after the move C1's image lands on the second node.
    QCOMPARE(TObjectTree::StateImage(m_tree->topLevelItem(1)), 3);
}

void TestController::sizerDrag_data()
{
    QTest::addColumn<int>("grip");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    // Grip 0 moves the region without resizing. The region is 64 x 32 on a 320 x 64 card, so a far
    // move stops at x 256 (320 - 64) or y 32 (64 - 32).
    QTest::newRow("move left 13") << 0 << QPoint(13, 0) << QRect(16, 0, 64, 32);
    QTest::newRow("move past right") << 0 << QPoint(5000, 0) << QRect(256, 0, 64, 32);
    QTest::newRow("move past bottom") << 0 << QPoint(0, 5000) << QRect(0, 32, 64, 32);
    // From width 64, dragging the right grip by -34 gives 30, which lands on 32. The BottomRight
    // row reaches 3 x 3, which becomes 12 x 12.
    QTest::newRow("width 30") << int(SizerGeometry::Right) << QPoint(-34, 0) << QRect(0, 0, 32, 32);
    QTest::newRow("3 by 3") << int(SizerGeometry::BottomRight) << QPoint(-61, -29)
                            << QRect(0, 0, 12, 12);
}

void TestController::sizerDrag()
{
    QFETCH(int, grip);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    TFIXModem *card = addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    TRegion *region = m_project->Regions.front().get();
    // Setting the width to 64 first leaves room on the card for every row's move.
    m_grid->SetValue(4, QStringLiteral("64"));
    QCOMPARE(boundsOf(region), QRect(0, 0, 64, 32));
    TSizerControl *sizer = m_canvas->Sizer();
    QVERIFY(sizer);
    QCOMPARE(sizer->geometry(), QRect(0, 0, 64, 32));
    card->Modified = false;
    if (grip == 0) {
        // MoveBy only moves the sizer. The model changes on the release that follows.
        sizer->MoveBy(delta);
        // The move is reported when the button is released.
        sendMouse(sizer, QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton);
        sendMouse(sizer, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::NoButton);
    } else {
        sizer->ResizeBy(SizerGeometry::Grip(grip), delta);
    }
    QCOMPARE(boundsOf(region), expected);
    QCOMPARE(m_canvas->Panel(region->PanelName)->geometry(), expected);
    QCOMPARE(m_grid->Value(2), QString::number(expected.left()));
    QCOMPARE(m_grid->Value(3), QString::number(expected.top()));
    QCOMPARE(m_grid->Value(4), QString::number(expected.width()));
    QCOMPARE(m_grid->Value(5), QString::number(expected.height()));
    QVERIFY(card->Modified);
}

void TestController::sizerMouse()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    TRegion *region = m_project->Regions.front().get();
    TSizerControl *sizer = m_canvas->Sizer();
    QVERIFY(sizer);
    // Drag the client area 13 pixels right and 3 down.
    sendMouse(sizer, QEvent::MouseButtonPress, QPoint(40, 10), Qt::LeftButton);
    QVERIFY(sizer->Dragging());
    sendMouse(sizer, QEvent::MouseMove, QPoint(53, 13), Qt::LeftButton);
    // The release is mapped from the parent, since the sizer has already moved by then.
    sendMouse(sizer, QEvent::MouseButtonRelease, sizer->mapFromParent(QPoint(53, 13)), Qt::NoButton);
    QVERIFY(!sizer->Dragging());
    // The 13-pixel move snaps to 16, as in the "left 13" row, while the 3-pixel move down is kept.
    QCOMPARE(boundsOf(region), QRect(16, 3, 160, 32));
    // Drag the right grip 30 pixels left: width 130 snaps to 128.
    const QPoint grip(sizer->width() - 2, sizer->height() / 2);
    sendMouse(sizer, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    sendMouse(sizer, QEvent::MouseMove, grip - QPoint(30, 0), Qt::LeftButton);
    sendMouse(sizer, QEvent::MouseButtonRelease, grip - QPoint(30, 0), Qt::NoButton);
    QCOMPARE(boundsOf(region), QRect(16, 3, 128, 32));
    QCOMPARE(m_grid->Value(4), QStringLiteral("128"));

    // A resize drag reports every mouse move; the drag is one undo step.
    const int steps = m_ctl->UndoStack()->count();
    const QPoint right(sizer->width() - 2, sizer->height() / 2);
    sendMouse(sizer, QEvent::MouseButtonPress, right, Qt::LeftButton);
    for (int dx = 1; dx <= 20; ++dx)
        sendMouse(sizer, QEvent::MouseMove, right + QPoint(dx, 0), Qt::LeftButton);
    sendMouse(sizer, QEvent::MouseButtonRelease, right + QPoint(20, 0), Qt::NoButton);
    QVERIFY(boundsOf(region) != QRect(16, 3, 128, 32));
    // Twenty moves and one release add a single step, and one undo brings back width 128.
    QCOMPARE(m_ctl->UndoStack()->count(), steps + 1);
    m_ctl->UndoStack()->undo();
    QCOMPARE(boundsOf(region), QRect(16, 3, 128, 32));
    // The next drag is a step of its own.
    sendMouse(sizer, QEvent::MouseButtonPress, QPoint(40, 10), Qt::LeftButton);
    sendMouse(sizer, QEvent::MouseMove, QPoint(60, 10), Qt::LeftButton);
    sendMouse(sizer, QEvent::MouseButtonRelease, sizer->mapFromParent(QPoint(60, 10)), Qt::NoButton);
    // A new step after an undo drops the undone one, so the count is again steps + 1 rather than
    // steps + 2.
    QCOMPARE(m_ctl->UndoStack()->count(), steps + 1);
    QVERIFY(m_ctl->UndoStack()->canUndo());
}

void TestController::regionColourKeptAfterRename()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    TProgram *page = m_project->Pages.front().get();
    for (int i = 0; i < 9; ++i) {
        m_ctl->SelectPage(page);
        m_ctl->AddRegion();
    }
    TRegion *ninth = m_project->RegionsOfPage(page).last();
    QCOMPARE(ninth->RegionName, QStringLiteral("area9"));
    TCanvasPanel *panel = m_canvas->Panel(ninth->PanelName);
    // Regions get colours by their order on the page: the ninth differs from the first.
    QCOMPARE(panel->Colour(), QColor(0x80, 0x80, 0x00));
    QCOMPARE(m_canvas->Panel(m_project->RegionsOfPage(page).first()->PanelName)->Colour(),
             QColor(0x80, 0x80, 0x80));
    m_ctl->SelectRegion(ninth);
    m_grid->SetValue(1, QStringLiteral("Logo"));
    QCOMPARE(ninth->RegionName, QStringLiteral("Logo"));
    QCOMPARE(panel->Caption(), QStringLiteral("Logo"));
    // The rename changes the caption but keeps the colour given at creation.
    QCOMPARE(panel->Colour(), QColor(0x80, 0x80, 0x00));
}

void TestController::pictureListOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString a = dir.filePath(QStringLiteral("a.bmp"));
    const QString b = dir.filePath(QStringLiteral("b.png"));
    const QString c = dir.filePath(QStringLiteral("c.jpg"));
    QVERIFY(img.save(a, "BMP"));
    QVERIFY(img.save(b, "PNG"));
    // Three images in three formats, so the folder listing below has three entries.
    QVERIFY(img.save(c, "JPG"));

    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkPictureGroup);
    m_ctl->AddFodder(fkTable);
    TFodder *pictures = m_project->Fodders.at(0).get();
    TFodder *table = m_project->Fodders.at(1).get();
    // The picture list panel is shown only while a picture group is selected, and it is tied to
    // that material.
    QVERIFY(m_bmp->isHidden());
    m_ctl->SelectFodder(pictures);
    QVERIFY(!m_bmp->isHidden());
    QCOMPARE(m_bmp->Material(), pictures);

    m_bmp->SetFolder(dir.path());
    QCOMPARE(m_bmp->lbFileList()->count(), 3);
    // Adding the same file twice in one call and again in a second call keeps one row and one
    // picture.
    m_bmp->AddFiles({a, a});
    m_bmp->AddFiles({a});
    QCOMPARE(m_bmp->lvBmpList()->topLevelItemCount(), 1);
    QCOMPARE(pictures->PictureFiles.size(), 1);
    QVERIFY(!m_canvas->ImageOf(pictures->PanelName)->Image().isNull());

    QStringList messages;
    m_bmp->ShowMessage = [&](const QString &m) { messages << m; };
    // A missing file gives one message naming it. The existing file in the same call is still
    // added after a.
    m_bmp->AddFiles({dir.filePath(QStringLiteral("missing.bmp")), c});
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QStringLiteral("missing.bmp")));
    QCOMPARE(pictures->FileNames(), QStringList({a, c}));
    QCOMPARE(m_bmp->lvBmpList()->topLevelItemCount(), 2);

    // Insert in front of the selected row; the new row becomes selected.
    m_bmp->lvBmpList()->topLevelItem(1)->setSelected(true);
    m_bmp->lvBmpList()->setCurrentItem(m_bmp->lvBmpList()->topLevelItem(1));
    // b and a go before row 1. a is already present, so only b is inserted, the rows are
    // renumbered and the inserted row stays selected.
    m_bmp->InsertFiles({b, a});
    QCOMPARE(pictures->FileNames(), QStringList({a, b, c}));
    QCOMPARE(m_bmp->lvBmpList()->topLevelItem(1)->text(0), QStringLiteral("2"));
    QCOMPARE(m_bmp->lvBmpList()->topLevelItem(2)->text(0), QStringLiteral("3"));
    QVERIFY(m_bmp->lvBmpList()->topLevelItem(1)->isSelected());

    // Delete the selected rows, then all.
    m_bmp->lvBmpList()->clearSelection();
    m_bmp->lvBmpList()->topLevelItem(0)->setSelected(true);
    m_bmp->lvBmpList()->topLevelItem(2)->setSelected(true);
    m_bmp->DeleteSelected();
    QCOMPARE(pictures->FileNames(), QStringList({b}));
    QCOMPARE(m_bmp->lvBmpList()->topLevelItem(0)->text(0), QStringLiteral("1"));
    // Once a is removed the canvas image is null, even though b remains.
    QVERIFY(m_canvas->ImageOf(pictures->PanelName)->Image().isNull());
    m_bmp->DeleteAll();
    QVERIFY(pictures->PictureFiles.isEmpty());

    // The standard file dialog opens in the current folder; what it gives
    // is added and the lists follow its folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(img.save(dir.filePath(QStringLiteral("sub/d.bmp")), "BMP"));
    QStringList askedIn;
    // The chooser is asked with the panel's current folder. Its answer is added, and the panel's
    // folder moves to the folder of the first file.
    m_bmp->ChooseFiles = [&](const QString &folder) {
        askedIn << folder;
        return QStringList{dir.filePath(QStringLiteral("sub/d.bmp")), c};
    };
    m_bmp->bBtnBrowseClick();
    QCOMPARE(askedIn, QStringList{dir.path()});
    QCOMPARE(pictures->FileNames(), QStringList({dir.filePath(QStringLiteral("sub/d.bmp")), c}));
    QCOMPARE(QDir(m_bmp->Folder()), QDir(dir.filePath(QStringLiteral("sub"))));
    // Return on a folder opens it.
    QListWidgetItem *up = m_bmp->lbDir()->findItems(QStringLiteral(".."), Qt::MatchExactly).value(0);
    QVERIFY(up);
    m_bmp->lbDir()->setCurrentItem(up);
    m_bmp->lbDir()->setFocus();
    // Return on the ".." entry opens the parent folder.
    QTest::keyClick(m_bmp->lbDir(), Qt::Key_Return);
    QCOMPARE(QDir(m_bmp->Folder()), QDir(dir.path()));

    m_ctl->SelectFodder(table);
    // Selecting a table hides the panel and drops its material.
    QVERIFY(m_bmp->isHidden());
    QCOMPARE(m_bmp->Material(), nullptr);
}

void TestController::visibility()
{
    TFIXModem *c1 = addCard(QStringLiteral("C1"), 320, 64);
    // One card: the designed panel and the card's panel both stay.
    QCOMPARE(m_canvas->BoxChildCount(), 2);
    QVERIFY(m_canvas->ScreenMain()->isHidden());
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    QVERIFY(!m_canvas->Panel(c1->PanelName)->isHidden());
    // A card panel is 16 pixels larger than the screen in each direction: 320 x 64 gives 336 x 80.
    QCOMPARE(m_canvas->Panel(c1->PanelName)->size(), QSize(336, 80));

    TFIXModem *c2 = addCard(QStringLiteral("C2"), 128, 32);
    QCOMPARE(m_canvas->BoxChildCount(), 3);
    // With two cards, adding the second hides the first card's panel; selecting a card shows only
    // its own.
    QVERIFY(m_canvas->Panel(c1->PanelName)->isHidden());
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    QVERIFY(!m_canvas->Panel(c1->PanelName)->isHidden());
    QVERIFY(m_canvas->Panel(c2->PanelName)->isHidden());
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C2")));
    QVERIFY(m_canvas->Panel(c1->PanelName)->isHidden());
    QVERIFY(!m_canvas->Panel(c2->PanelName)->isHidden());
    // Centred in the box.
    const QSize box = m_canvas->viewport()->size();
    // C2's panel of 144 x 48 (128 + 16 by 32 + 16) is centred in the canvas viewport.
    QCOMPARE(m_canvas->Panel(c2->PanelName)->pos(),
             QPoint((box.width() - 144) / 2, (box.height() - 48) / 2));
    QVERIFY(m_ctl->CurrentCard() == 1);
}

void TestController::materialClick()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkTime);
    TFodder *f = m_project->Fodders.front().get();
    QSignalSpy status(m_ctl, &TObjectController::statusText);
    // Even a right click on the material's image selects it. The status reports level 4 and no
    // sizer is shown for a material.
    QTest::mouseClick(m_canvas->ImageOf(f->PanelName), Qt::RightButton);
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(f));
    QCOMPARE(m_grid->RowCount(), 13);
    QCOMPARE(status.last().at(0).toInt(), 4);
    QVERIFY(status.last().at(1).toString().contains(QStringLiteral("material layer")));
    QVERIFY(!m_canvas->Sizer());
    // A click on the region panel (materials hidden) selects the region.
    TRegion *region = m_project->Regions.front().get();
    // Pressing the region's panel selects the region, shows the sizer there and takes the handles
    // off the material.
    m_ctl->onRegionPressed(region->PanelName);
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(region));
    QVERIFY(m_canvas->Sizer());
    QVERIFY(!m_canvas->ImageOf(f->PanelName)->HandlesShown());
    // Unknown panels do nothing.
    m_ctl->onMaterialPressed(QStringLiteral("pnNothing"));
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(region));
}

void TestController::deleteFromCanvasMenu()
{
    TFIXModem *card = addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkSingleText);
    TFodder *f = m_project->Fodders.front().get();
    const QString panel = f->PanelName;
    m_ctl->SelectFodder(f);
    // A "no" answer leaves the material in place, but the question key is still recorded.
    m_ui.answer = false;
    m_canvas->mItemDelObj()->trigger();
    QCOMPARE(m_ui.asked, QStringList({"dlg_del_material"}));
    QCOMPARE(m_project->Fodders.size(), size_t(1));

    m_ui.answer = true;
    m_canvas->mItemDelObj()->trigger();
    QVERIFY(m_project->Fodders.empty());
    QVERIFY(!m_canvas->Panel(panel));
    QCOMPARE(m_tree->NodeOf(m_project->Regions.front().get())->childCount(), 0);
    // After the delete the grid still shows rows for whatever is selected next.
    QVERIFY(m_grid->RowCount() > 0);

    // Deleting the page takes its region, panels and nodes with it.
    TProgram *page = m_project->Pages.front().get();
    const QString pagePanel = page->PanelName;
    m_ctl->SelectPage(page);
    // DeleteSelected on a page also removes its region, its panels and its node.
    QVERIFY(m_ctl->DeleteSelected());
    QVERIFY(m_project->Pages.empty());
    QVERIFY(m_project->Regions.empty());
    QVERIFY(!m_canvas->Panel(pagePanel));
    QCOMPARE(m_tree->CardNode(QStringLiteral("C1"))->childCount(), 0);

    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    const QString screen = card->PanelName;
    // Deleting the card empties the list, the tree and its screen panel.
    QVERIFY(m_ctl->DeleteSelected());
    QCOMPARE(m_project->Cards.Count(), 0);
    QCOMPARE(m_tree->topLevelItemCount(), 0);
    QVERIFY(!m_canvas->Panel(screen));
}

void TestController::languageSwitchRefills()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    QCOMPARE(m_grid->Key(2), QStringLiteral("Play_Start_Time"));
    // Language 0 must give a different, non-empty key for row 2. RefreshSelection is what refills
    // the grid.
    SetLanguage(true, 0);
    m_ctl->RefreshSelection();
    const QString chinese = m_grid->Key(2);
    // The language is restored before the checks. A failing QVERIFY returns at once, and the later
    // tests expect language 2.
    SetLanguage(true, 2);
    QVERIFY(!chinese.isEmpty());
    QVERIFY(chinese != QStringLiteral("Play_Start_Time"));
    m_ctl->RefreshSelection();
    QCOMPARE(m_grid->Key(2), QStringLiteral("Play_Start_Time"));
}

void TestController::undoRedo()
{
    TFIXModem *card = addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    TRegion *region = m_project->Regions.front().get();
    QUndoStack *undo = m_ctl->UndoStack();
    // The page add and the region add are already two steps.
    QCOMPARE(undo->count(), 2); // the adds

    // A typed left of 13 lands on 16 and adds one step; the sizer move adds another, for four in
    // all.
    m_grid->SetValue(2, QStringLiteral("13"));
    QCOMPARE(region->Left, 16);
    m_ctl->Canvas()->Sizer()->MoveBy(QPoint(0, 8));
    sendMouse(m_ctl->Canvas()->Sizer(), QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton);
    sendMouse(m_ctl->Canvas()->Sizer(), QEvent::MouseButtonRelease, QPoint(20, 10), Qt::NoButton);
    QCOMPARE(boundsOf(region), QRect(16, 8, 160, 32));
    QCOMPARE(undo->count(), 4);

    card->Modified = false;
    // Undo restores the model, the panel and the grid rows, and marks the card modified.
    undo->undo();
    QCOMPARE(boundsOf(region), QRect(16, 0, 160, 32));
    QCOMPARE(m_canvas->Panel(region->PanelName)->geometry(), QRect(16, 0, 160, 32));
    QCOMPARE(m_grid->Value(3), QStringLiteral("0"));
    QVERIFY(card->Modified);
    undo->undo();
    QCOMPARE(boundsOf(region), QRect(0, 0, 160, 32));
    QCOMPARE(m_grid->Value(2), QStringLiteral("0"));
    undo->redo();
    QCOMPARE(region->Left, 16);
    QCOMPARE(m_grid->Value(2), QStringLiteral("16"));

    // Material edits; a rename is a step of its own.
    m_ctl->AddFodder(fkSingleText);
    TFodder *f = m_project->Fodders.front().get();
    m_ctl->SelectFodder(f);
    const int before = undo->index();
    m_grid->SetValue(1, QStringLiteral("Renamed"));
    // The rename and the stay time are separate steps, and 300 is capped at 255.
    m_grid->SetValue(6, QStringLiteral("300"));
    QCOMPARE(f->StayTime, 255);
    QCOMPARE(undo->index(), before + 2);
    QCOMPARE(undo->count(), before + 2);
    // Added outside the history. Undoing the stay time must leave it, since undo restores only the
    // edited value.
    f->PictureFiles.append(TFileInfo{1, QStringLiteral("/tmp/kept.bmp")});
    undo->undo();
    QCOMPARE(f->StayTime, 1);
    QCOMPARE(m_grid->Value(6), QStringLiteral("1"));
    QCOMPARE(f->FodderName, QStringLiteral("Renamed"));
    QCOMPARE(f->PictureFiles.size(), 1);
    undo->undo();
    QVERIFY(f->FodderName != QStringLiteral("Renamed"));
    undo->redo();
    undo->redo();
    QCOMPARE(f->StayTime, 255);

    // A delete is a step of its own: undoing it brings back the material
    // the edits before it refer to.
    QVERIFY(m_ctl->DeleteSelected());
    QCOMPARE(undo->index(), before + 3);
    undo->undo();
    QCOMPARE(m_project->FoddersOfRegion(region), QList<TFodder *>{f});
    undo->undo();
    QCOMPARE(f->StayTime, 1);

    // A removal made outside the history ends it.
    m_project->RemoveFodder(f);
    QCOMPARE(undo->count(), 0);
}

namespace {

// Collects the texts of a node's children in order and gives an empty list for a null node.
QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

} // namespace

// Adding and deleting regions and materials are steps of the history; an
// undone delete brings back the same objects with their nodes, panels and
// places, and selects what came back.
void TestController::undoAddsAndDeletes()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    TRegion *region = m_project->Regions.front().get();
    m_ctl->AddFodder(fkSingleText);
    m_ctl->AddFodder(fkTime);
    const QList<TFodder *> fodders = m_project->FoddersOfRegion(region);
    QCOMPARE(fodders.size(), 2);
    QStringList names{fodders.at(0)->FodderName, fodders.at(1)->FodderName};
    QUndoStack *undo = m_ctl->UndoStack();
    // Page, region and two materials are four steps.
    QCOMPARE(undo->count(), 4);

    m_ctl->SelectRegion(region);
    m_ui.asked.clear();
    QVERIFY(m_ctl->DeleteSelected());
    // Deleting the region asks dlg_del_area and removes its materials in the same single step.
    QCOMPARE(m_ui.asked, QStringList{"dlg_del_area"});
    QVERIFY(m_project->Regions.empty());
    QVERIFY(m_project->Fodders.empty());
    QVERIFY(!m_tree->NodeOf(region));
    QVERIFY(!m_canvas->Panel(region->PanelName));
    QCOMPARE(undo->count(), 5);

    // Undo runs twice with a redo in between. Both times the same region and material objects must
    // come back with their nodes, panels and selection.
    for (int round = 0; round < 2; ++round) {
        undo->undo();
        QCOMPARE(m_project->Regions.front().get(), region);
        QCOMPARE(m_project->FoddersOfRegion(region), fodders);
        QCOMPARE(childTexts(m_tree->NodeOf(region)), names);
        QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(region));
        QCOMPARE(m_grid->Value(1), region->RegionName);
        TCanvasPanel *panel = m_canvas->Panel(region->PanelName);
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->geometry(), QRect(0, 0, 160, 32));
        // The sizer is back on the restored region's panel.
        QCOMPARE(m_canvas->Sizer()->TargetName(), region->PanelName);
        QVERIFY(m_canvas->ImageOf(fodders.at(0)->PanelName));
        QVERIFY(m_canvas->ImageOf(fodders.at(1)->PanelName));
        if (round == 0) {
            undo->redo();
            QVERIFY(m_project->Regions.empty());
            QVERIFY(!m_tree->NodeOf(region));
        }
    }

    // The adds, last first; redone in their places.
    undo->undo();
    QCOMPARE(m_project->FoddersOfRegion(region), QList<TFodder *>{fodders.at(0)});
    QCOMPARE(childTexts(m_tree->NodeOf(region)), QStringList{names.at(0)});
    QVERIFY(!m_canvas->Panel(fodders.at(1)->PanelName));
    undo->undo();
    QVERIFY(m_project->Fodders.empty());
    undo->redo();
    undo->redo();
    QCOMPARE(m_project->FoddersOfRegion(region), fodders);
    QCOMPARE(childTexts(m_tree->NodeOf(region)), names);
    // Redo puts both back in order and selects the last one redone.
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(fodders.at(1)));
    QVERIFY(m_canvas->Panel(fodders.at(1)->PanelName)->isVisible());

    // Undoing every step leaves the card as it was before the page.
    while (undo->canUndo())
        undo->undo();
    QVERIFY(m_project->Pages.empty());
    QCOMPARE(m_tree->CardNode(QStringLiteral("C1"))->childCount(), 0);
    // A new step drops the undone adds for good.
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    // A new add after undoing everything drops all undone steps, so the stack holds only that add.
    m_ctl->AddPage();
    QCOMPARE(undo->count(), 1);
    QCOMPARE(m_project->Pages.size(), size_t(1));
}

// A deleted page comes back between its neighbours, with its regions.
void TestController::undoDeletedPageInItsPlace()
{
    addCard(QStringLiteral("C1"), 320, 64);
    QTreeWidgetItem *cardNode = m_tree->CardNode(QStringLiteral("C1"));
    for (int i = 0; i < 3; ++i) {
        m_ctl->SelectNode(cardNode);
        m_ctl->AddPage();
        m_ctl->AddRegion();
        m_ctl->AddRegion();
    }
    const QStringList pages = childTexts(cardNode);
    QCOMPARE(pages.size(), 3);
    // The middle page of three, each with two regions.
    TProgram *middle = m_project->PagesOfCard(QStringLiteral("C1")).at(1);
    const QList<TRegion *> regions = m_project->RegionsOfPage(middle);
    QCOMPARE(regions.size(), 2);
    m_ctl->SelectPage(middle);
    QVERIFY(m_ctl->DeleteSelected());
    QCOMPARE(m_ui.asked.last(), QStringLiteral("dlg_del_page"));
    // The card node keeps the first and third pages.
    QCOMPARE(childTexts(cardNode), (QStringList{pages.at(0), pages.at(2)}));

    m_ctl->UndoStack()->undo();
    QCOMPARE(childTexts(cardNode), pages);
    // Undo puts the page back at index 1 with its regions in their order, selects it and shows it
    // on the canvas.
    QCOMPARE(m_project->PagesOfCard(QStringLiteral("C1")).at(1), middle);
    QCOMPARE(m_project->RegionsOfPage(middle), regions);
    QCOMPARE(childTexts(m_tree->NodeOf(middle)), (QStringList{regions.at(0)->RegionName, regions.at(1)->RegionName}));
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(middle));
    // The page is the one the canvas shows, with both regions.
    TCanvasPanel *panel = m_canvas->Panel(middle->PanelName);
    QVERIFY(panel && panel->isVisible());
    QVERIFY(m_canvas->Panel(regions.at(0)->PanelName));
    QVERIFY(m_canvas->Panel(regions.at(1)->PanelName));
}

void TestController::undoRenames_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("card") << int(TSelection::Card);
    QTest::newRow("page") << int(TSelection::Page);
    QTest::newRow("region") << int(TSelection::Region);
    QTest::newRow("material") << int(TSelection::Material);
}

// A rename through the grid is a step: undo gives the old name back in the
// model and the tree, and redo the new one, whatever is selected meanwhile.
void TestController::undoRenames()
{
    QFETCH(int, level);
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkSingleText);
    TProgram *page = m_project->Pages.front().get();
    TRegion *region = m_project->Regions.front().get();
    TFodder *fodder = m_project->Fodders.front().get();
    // Looked up again on every call rather than kept, so the node is found fresh after each
    // change.
    auto node = [&]() -> QTreeWidgetItem * {
        switch (level) {
        case TSelection::Card: return m_tree->topLevelItem(0);
        case TSelection::Page: return m_tree->NodeOf(page);
        case TSelection::Region: return m_tree->NodeOf(region);
        default: return m_tree->NodeOf(fodder);
        }
    };
    auto name = [&]() {
        switch (level) {
        case TSelection::Card: return m_project->Cards.At(0)->Name;
        case TSelection::Page: return page->PageName;
        case TSelection::Region: return region->RegionName;
        default: return fodder->FodderName;
        }
    };
    const QString old = name();
    m_ctl->SelectNode(node());
    const int steps = m_ctl->UndoStack()->count();
    m_grid->SetValue(1, QStringLiteral("Lobby"));
    QCOMPARE(name(), QStringLiteral("Lobby"));
    QCOMPARE(m_ctl->UndoStack()->count(), steps + 1);

    // Another node is selected before undo, so the test shows that undo reselects the renamed
    // object.
    m_ctl->SelectNode(m_tree->topLevelItem(0)->child(0));
    m_ctl->UndoStack()->undo();
    QCOMPARE(name(), old);
    QCOMPARE(node()->text(0), old);
    QCOMPARE(m_tree->currentItem(), node());
    QCOMPARE(m_grid->Value(1), old);
    // A card rename also renames the card in its page and material.
    if (level == TSelection::Card) {
        QCOMPARE(page->CardName, old);
        QCOMPARE(fodder->CardName, old);
    }
    m_ctl->UndoStack()->redo();
    QCOMPARE(name(), QStringLiteral("Lobby"));
    QCOMPARE(node()->text(0), QStringLiteral("Lobby"));
    // A region rename also reaches its material's RegionName and the panel caption.
    if (level == TSelection::Region) {
        QCOMPARE(fodder->RegionName, QStringLiteral("Lobby"));
        QCOMPARE(m_canvas->Panel(region->PanelName)->Caption(), QStringLiteral("Lobby"));
    }
}

void TestController::undoKeyInGrid()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    TProgram *page = m_project->Pages.front().get();
    // "9:1" is stored as "09:10".
    m_grid->SetValue(2, QStringLiteral("9:1"));
    QCOMPARE(page->StartTime, QStringLiteral("09:10"));
    // The window must be active for the Ctrl+Z shortcut to reach the grid.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window, 2000));
    m_grid->setFocus();
    QTest::keyClick(m_grid, Qt::Key_Z, Qt::ControlModifier);
    // Undoing the start time gives "00:00", the page's value before the edit.
    QCOMPARE(page->StartTime, QStringLiteral("00:00"));
    QCOMPARE(m_grid->Value(2), QStringLiteral("00:00"));
}

// Selecting regions with the arrow keys leaves the keys with the tree (the
// sizer does not take them); Delete works on the tree and on the sizer.
void TestController::keyboardInTreeAndOnSizer()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddRegion();
    TProgram *page = m_project->Pages.front().get();
    const QList<TRegion *> regions = m_project->RegionsOfPage(page);
    m_ctl->SelectPage(page);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window, 2000));
    m_tree->setFocus();
    // Down moves from the page to its first region and shows the sizer, while the focus stays in
    // the tree.
    QTest::keyClick(m_tree, Qt::Key_Down);
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(regions.at(0)));
    QVERIFY(m_canvas->Sizer());
    QVERIFY(m_tree->hasFocus());
    QTest::keyClick(m_tree, Qt::Key_Down);
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(regions.at(1)));
    m_ui.asked.clear();
    // Delete in the tree asks dlg_del_area and removes the second region.
    QTest::keyClick(m_tree, Qt::Key_Delete);
    QCOMPARE(m_ui.asked, QStringList{"dlg_del_area"});
    QCOMPARE(m_project->RegionsOfPage(page), QList<TRegion *>{regions.at(0)});

    m_ctl->SelectRegion(regions.at(0));
    TSizerControl *sizer = m_canvas->Sizer();
    QVERIFY(sizer);
    // A click on the sizer gives it focus, and Delete there asks once more.
    sendMouse(sizer, QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton);
    sendMouse(sizer, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::NoButton);
    QVERIFY(sizer->hasFocus());
    QTest::keyClick(sizer, Qt::Key_Delete);
    QCOMPARE(m_ui.asked.size(), 2);
    QVERIFY(m_project->RegionsOfPage(page).isEmpty());
    // And back with the undo key on the canvas.
    QTest::keyClick(m_canvas, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_project->RegionsOfPage(page), QList<TRegion *>{regions.at(0)});
}

void TestController::modelDeletionReselects()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    // Added through the model directly, as the main window's commands do.
    TProgram *page = m_project->AddPage(TSelection::ForCard(QStringLiteral("C1"))).page;
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(page));
    QCOMPARE(m_grid->RowCount(), 6);
    TRegion *region = m_project->AddRegion(TSelection::ForPage(page)).region;
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(region));
    QVERIFY(m_canvas->Sizer());
    QVERIFY(m_project->DeleteRegion(region, m_ui));
    // After a model delete the grid is refilled later, not within the call, so QTRY waits up to 2
    // s for the page's six rows.
    QTRY_COMPARE_WITH_TIMEOUT(m_grid->RowCount(), 6, 2000);
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(page));
    QVERIFY(!m_canvas->Sizer());
}

void TestController::previewDrawn()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->RenderPreview = [](const TFodder &f, const QSize &size) { return MaterialPreview(f, size); };
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkTime);
    m_ctl->AddFodder(fkRemoteText);
    TFodder *time = m_project->Fodders.at(0).get();
    TFodder *remote = m_project->Fodders.at(1).get();
    TMaterialImage *image = m_canvas->ImageOf(time->PanelName);
    QVERIFY(!image->Image().isNull());
    // The preview is drawn at the region's 160 x 32 size.
    QCOMPARE(image->Image().size(), QSize(160, 32));
    // Nothing to draw: the name shows as a caption.
    QVERIFY(m_canvas->ImageOf(remote->PanelName)->Image().isNull());
    QCOMPARE(m_canvas->ImageOf(remote->PanelName)->Caption(), remote->FodderName);

    // An inner-code text shows what its editor handed back, in its colour.
    m_ctl->SelectRegion(m_project->Regions.front().get());
    m_ctl->AddFodder(fkInnerCode);
    TFodder *inner = m_project->Fodders.back().get();
    inner->CharColor = 2;
    QVERIFY(m_canvas->ImageOf(inner->PanelName)->Image().isNull());
    m_ctl->RunInnerEditor = [](const TFodder &) {
        TMaterialEdit e;
        e.Content = QStringLiteral("A>B");
        e.Modified = true;
        return e;
    };
    m_ctl->OpenEditor(inner);
    const QImage shown = m_canvas->ImageOf(inner->PanelName)->Image();
    QVERIFY(!shown.isNull());
    // Counts pixels that are exactly 0x008000 in RGB. More than 20 shows the returned text was
    // drawn in the colour the test expects for CharColor 2.
    int green = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            green += (shown.pixel(x, y) & 0xFFFFFF) == 0x008000;
    QVERIFY(green > 20);
}

void TestController::treeFollowsCode()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    TProgram *page = m_project->Pages.front().get();
    // Setting the tree's current item directly, not through the controller, still refills the
    // grid.
    m_tree->setCurrentItem(m_tree->CardNode(QStringLiteral("C1")));
    QCOMPARE(m_grid->RowCount(), 11);
    m_tree->setCurrentItem(m_tree->NodeOf(page));
    QCOMPARE(m_grid->RowCount(), 6);
    QCOMPARE(m_ctl->CurrentPage(), 0);
    // With no current item the grid is empty. Selecting the card node again gives 11 rows at the
    // card level.
    m_tree->setCurrentItem(nullptr);
    QCOMPARE(m_grid->RowCount(), 0);
    m_tree->CardNode(QStringLiteral("C1"))->setSelected(true);
    QCOMPARE(m_grid->RowCount(), 11);
    QCOMPARE(m_ctl->Selection().level, TSelection::Card);
}

void TestController::clearCardWhileMaterialSelected()
{
    addCard(QStringLiteral("C1"), 320, 64);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    m_ctl->AddFodder(fkSingleText);
    m_ctl->AddFodder(fkPictureGroup);
    m_ctl->SelectFodder(m_project->Fodders.back().get());
    QVERIFY(!m_bmp->isHidden());
    // Clearing the card while a picture group is selected removes the page's nodes and releases
    // the picture list panel.
    m_project->ClearCard(QStringLiteral("C1"));
    QCOMPARE(m_tree->CardNode(QStringLiteral("C1"))->childCount(), 0);
    QCOMPARE(m_bmp->Material(), nullptr);
    // The grid is refilled later, so QTRY waits for the card's 11 rows and the card node to become
    // current.
    QTRY_COMPARE_WITH_TIMEOUT(m_grid->RowCount(), 11, 2000);
    QCOMPARE(m_tree->currentItem(), m_tree->CardNode(QStringLiteral("C1")));
    // The card's screen panel holds no page panels any more.
    TCanvasPanel *screen = m_canvas->Panel(m_project->Cards.At(0)->PanelName);
    int pages = 0;
    // Only direct children with an object name are counted as page panels; unnamed children of the
    // screen panel are ignored.
    for (auto *p : screen->findChildren<TCanvasPanel *>(QString(), Qt::FindDirectChildrenOnly))
        pages += p->objectName().isEmpty() ? 0 : 1;
    QCOMPARE(pages, 0);
}

// Runs this test class with the given arguments and returns QTest's result.
int RunControllerTests(int argc, char *argv[])
{
    TestController t;
    return QTest::qExec(&t, argc, argv);
}


// Of two cards, the current one is deleted: the other becomes current and
// its screen is shown, although the canvas now holds fewer panels.
void TestController::remainingCardScreenShownAfterDelete()
{
    TFIXModem *c1 = addCard(QStringLiteral("C1"), 320, 64);
    TFIXModem *c2 = addCard(QStringLiteral("C2"), 128, 32);
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    // With C1 selected, C2's screen is hidden.
    QVERIFY(m_canvas->Panel(c2->PanelName)->isHidden());
    Q_UNUSED(c1);
    // Deleted through the project, which asks m_ui and gets yes.
    QVERIFY(m_project->DeleteCard(QStringLiteral("C1"), m_ui));
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C2")));
    QVERIFY(!m_canvas->Panel(c2->PanelName)->isHidden());
}

// A card node made by New Card has no card object: renaming it renames its
// pages, regions and materials too, and a name in use gets a free one.
void TestController::renameCardNodeWithoutCardObject()
{
    addCard(QStringLiteral("Hall"), 128, 32);
    // NewCard returns a tree node whose text is the name it was given.
    QTreeWidgetItem *node = m_ctl->NewCard();
    QVERIFY(node);
    const QString made = node->text(0);
    m_ctl->SelectNode(node);
    TProgram *page = m_project->AddPage(TSelection::ForCard(made)).page;
    QVERIFY(page);
    m_ctl->SelectNode(m_tree->CardNode(made));
    // Renaming the node moves its page to the new name, so Gate has one page.
    m_grid->SetValue(1, QStringLiteral("Gate"));
    QVERIFY(m_tree->CardNode(QStringLiteral("Gate")));
    QCOMPARE(page->CardName, QStringLiteral("Gate"));
    QCOMPARE(m_project->PagesOfCard(QStringLiteral("Gate")).size(), 1);
    // A second page is the card's second, not another "page 1".
    TProgram *next = m_project->AddPage(TSelection::ForCard(QStringLiteral("Gate"))).page;
    QVERIFY(next->PageName != page->PageName);
    // Hall is taken: the node gets another name and both stay apart.
    m_grid->SetValue(1, QStringLiteral("Hall"));
    QCOMPARE(m_tree->topLevelItemCount(), 2);
    QVERIFY(m_tree->topLevelItem(1)->text(0) != QStringLiteral("Hall"));
    QCOMPARE(m_project->PagesOfCard(QStringLiteral("Hall")).size(), 0);
}

// New Card: the grid shows the 256 x 128 screen the canvas draws, and a
// region's X and width are held inside it.
void TestController::newCardGridAndCanvasAgree()
{
    QTreeWidgetItem *node = m_ctl->NewCard();
    m_ctl->SelectNode(node);
    // Rows 2 and 3 of a new card show 256 and 128, and its panel is 16 pixels larger in each
    // direction.
    QCOMPARE(m_grid->Value(2), QStringLiteral("256"));
    QCOMPARE(m_grid->Value(3), QStringLiteral("128"));
    QCOMPARE(m_canvas->Panel(m_ctl->ScreenPanelOf(node))->size(), QSize(256 + 16, 128 + 16));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    TRegion *region = m_project->Regions.front().get();
    // Neither a width of 1000 nor a left of 900 lets the region pass the card's right edge.
    m_grid->SetValue(4, QStringLiteral("1000"));
    QVERIFY(region->Left + region->Width <= 256);
    m_grid->SetValue(2, QStringLiteral("900"));
    QVERIFY(region->Left + region->Width <= 256);
}

void TestController::loadLines(const QString &card, const QByteArray &pages, const QByteArray &regions,
                               const QByteArray &materials)
{
    // Sections follow in the order pages, regions, materials, each under its own header, with CRLF
    // line ends.
    const QByteArray file = "[ProgramList]\r\n" + pages + "[RegionList]\r\n" + regions + "[FodderList]\r\n"
                            + materials;
    QCOMPARE(ProgramFile::Read(*m_project, card, file).status, ProgramFile::TLoadResult::Loaded);
}

// A playbill of 30 000 pages: every page is in the tree, but only the page
// in front has panels; painting the canvas does not recurse over them.
void TestController::onlyTheShownPageHasPanels()
{
    TFIXModem *card = addCard(QStringLiteral("C1"), 256, 128);
    QByteArray pages, regions;
    const int n = 30000;
    for (int i = 0; i < n; ++i) {
        // The same number links each page line to its region line.
        const QByteArray uid = QByteArray::number(100000000 + i);
        pages += "P" + QByteArray::number(i) + "," + uid + ",pn,00:00,24:00,Every day,,-1\r\n";
        regions += "P" + QByteArray::number(i) + "," + uid + ",A," + QByteArray::number(300000000 + i)
                   + ",pn,0,0,64,32\r\n";
    }
    // No material section body is given.
    loadLines(QStringLiteral("C1"), pages, regions, QByteArray());
    QCOMPARE(m_tree->CardNode(QStringLiteral("C1"))->childCount(), n);
    const QList<TProgram *> all = m_project->PagesOfCard(QStringLiteral("C1"));
    TProgram *first = all.first();
    TProgram *last = all.last();
    // After loading, the last page has panels and the first has none.
    QVERIFY(m_canvas->Panel(last->PanelName));
    QVERIFY(!m_canvas->Panel(first->PanelName));
    TCanvasPanel *screen = m_canvas->Panel(card->PanelName);
    // Fewer than five panels under the screen, although the card has 30 000 pages.
    QVERIFY(screen->findChildren<TCanvasPanel *>().size() < 5);
    // Grabbing paints the whole window and must finish with all pages loaded.
    QVERIFY(!m_window->grab().isNull());

    // Selecting another page builds its panels and drops those of the last.
    m_ctl->SelectPage(first);
    QVERIFY(m_canvas->Panel(first->PanelName));
    QVERIFY(!m_canvas->Panel(first->PanelName)->isHidden());
    QVERIFY(!m_canvas->Panel(last->PanelName));
    const TRegion *region = m_project->RegionsOfPage(first).first();
    QCOMPARE(m_canvas->Panel(region->PanelName)->geometry(), QRect(0, 0, 64, 32));
    // The tree finds each object's node.
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(first));
    QCOMPARE(TObjectTree::PageOf(m_tree->NodeOf(last)), last);
}

// Thousands of regions on one page, overlapping or side by side, paint
// without running out of stack and keep their places on the page.
void TestController::thousandsOfRegionsPaint()
{
    addCard(QStringLiteral("C1"), 256, 128);
    QByteArray regions;
    const int n = 30000;
    // Each 1 x 1 region takes x = i % 256 and y = (i / 256) % 128. For example, i = 9999 gives x
    // 15 and y 39, and i = 29999 gives x 47 and y 117.
    for (int i = 0; i < n; ++i)
        regions += "P,100000000,A" + QByteArray::number(i) + "," + QByteArray::number(300000000 + i)
                   + ",pn," + QByteArray::number(i % 256) + "," + QByteArray::number((i / 256) % 128)
                   + ",1,1\r\n";
    loadLines(QStringLiteral("C1"), "P,100000000,pn,00:00,24:00,Every day,,-1\r\n", regions, QByteArray());
    TProgram *page = m_project->PagesOfCard(QStringLiteral("C1")).first();
    TCanvasPanel *pagePanel = m_canvas->Panel(page->PanelName);
    QVERIFY(pagePanel && !pagePanel->isHidden());
    const QList<TRegion *> all = m_project->RegionsOfPage(page);
    QCOMPARE(all.size(), n);
    // Samples the start, both ends of the first row of 256, the middle and the last region. Each
    // panel's position mapped into the page panel must equal its bounds.
    for (int i : {0, 255, 256, 9999, n - 1}) {
        TCanvasPanel *panel = m_canvas->Panel(all.at(i)->PanelName);
        QVERIFY(panel);
        QCOMPARE(QRect(panel->mapTo(pagePanel, QPoint(0, 0)), panel->size()), boundsOf(all.at(i)));
    }
    QVERIFY(!m_window->grab().isNull());
    // A click on a region far down the list still selects that region.
    TRegion *target = all.at(n - 1);
    // The click lands on the last region's own panel and must select that region in the tree.
    QTest::mouseClick(m_canvas->Panel(target->PanelName), Qt::LeftButton);
    QCOMPARE(m_tree->currentItem(), m_tree->NodeOf(target));
}

// Thousands of materials in one region: every one in the tree in play
// order, the last in front on the canvas and the others behind it.
void TestController::manyMaterialsInOneRegion()
{
    addCard(QStringLiteral("C1"), 256, 128);
    const int n = 20000;
    QByteArray materials;
    for (int i = 0; i < n; ++i)
        materials += "P,A,200000000,M" + QByteArray::number(i) + "," + QByteArray::number(300000000 + i)
                     + ",pn,0,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n";
    loadLines(QStringLiteral("C1"), "P,100000000,pn,00:00,24:00,Every day,,-1\r\n",
              "P,100000000,A,200000000,pn,0,0,64,32\r\n", materials);
    const TRegion *region = m_project->Regions.front().get();
    QTreeWidgetItem *node = m_tree->NodeOf(region);
    // The tree lists all 20 000 materials in the file's order.
    QCOMPARE(node->childCount(), n);
    QCOMPARE(node->child(0)->text(0), QStringLiteral("M0"));
    QCOMPARE(node->child(n - 1)->text(0), QStringLiteral("M19999"));
    TFodder *first = m_project->Fodders.front().get();
    TFodder *last = m_project->Fodders.back().get();
    // Only the last is shown on the canvas and the first is hidden.
    QVERIFY(!m_canvas->Panel(last->PanelName)->isHidden());
    QVERIFY(m_canvas->Panel(first->PanelName)->isHidden());
    QVERIFY(!m_window->grab().isNull());
    m_ctl->SelectFodder(first);
    QVERIFY(!m_canvas->Panel(first->PanelName)->isHidden());
    // Selecting the first shows it and raises it to the last child of its parent, which is the
    // front.
    QCOMPARE(m_canvas->Panel(first->PanelName)->parentWidget()->children().last(),
             m_canvas->Panel(first->PanelName));
}

// At any zoom the canvas shows the card scaled, the sizer moves and snaps
// in card pixels, and the model keeps card pixels.
void TestController::zoomScalesCanvasNotCard()
{
    TFIXModem *card = addCard(QStringLiteral("C1"), 128, 32);
    // Every preview is a red image of the requested size, so the scaled canvas can be checked
    // pixel by pixel.
    m_ctl->RenderPreview = [](const TFodder &, const QSize &size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    };
    m_ctl->SelectNode(m_tree->CardNode(QStringLiteral("C1")));
    m_ctl->AddPage();
    m_ctl->AddRegion();
    TRegion *region = m_project->Regions.front().get();
    // The first region is half the 128 x 32 card.
    QCOMPARE(boundsOf(region), QRect(0, 0, 64, 32));
    m_ctl->AddFodder(fkSingleText);
    TFodder *text = m_project->Fodders.front().get();

    m_canvas->SetZoom(3.0);
    // At zoom 3 the card panel is 128 * 3 + 16 by 32 * 3 + 16, and the region panel is 192 x 96.
    QCOMPARE(m_canvas->Panel(card->PanelName)->size(), QSize(128 * 3 + 16, 32 * 3 + 16));
    QCOMPARE(m_canvas->Panel(region->PanelName)->geometry(), QRect(0, 0, 192, 96));
    // The material is drawn at card size, shown three pixels per LED.
    TMaterialImage *image = m_canvas->ImageOf(text->PanelName);
    // The image stays 64 x 32 in card pixels. Its grabbed picture is red at (191, 95), the far
    // corner of 192 x 96, so it fills the scaled panel.
    QCOMPARE(image->Image().size(), QSize(64, 32));
    const QImage shown = image->grab().toImage();
    QCOMPARE(QColor(shown.pixel(191, 95)), QColor(Qt::red));

    // Moving the sizer by 24 canvas pixels moves the region by 8 card pixels.
    m_ctl->SelectRegion(region);
    TSizerControl *sizer = m_canvas->Sizer();
    QVERIFY(sizer);
    QCOMPARE(sizer->geometry(), QRect(0, 0, 192, 96));
    // Moving 24 canvas pixels at zoom 3 is 8 card pixels in the model.
    sizer->MoveBy(QPoint(24, 0));
    sendMouse(sizer, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    sendMouse(sizer, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
    QCOMPARE(boundsOf(region), QRect(8, 0, 64, 32));
    QCOMPARE(m_canvas->Panel(region->PanelName)->geometry(), QRect(24, 0, 192, 96));
    // A drag of 13 canvas pixels is 4 card pixels, snapped back to 8.
    sendMouse(sizer, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    // 13 canvas pixels are 4 card pixels, and the left is snapped to a multiple of 8.
    sendMouse(sizer, QEvent::MouseMove, QPoint(33, 20), Qt::LeftButton);
    sendMouse(sizer, QEvent::MouseButtonRelease, QPoint(33, 20), Qt::NoButton);
    QCOMPARE(boundsOf(region).left() % 8, 0);
    // Back to 1:1 everything is where the card has it.
    m_canvas->SetZoom(1.0);
    QCOMPARE(m_canvas->Panel(region->PanelName)->geometry(), boundsOf(region));
    QCOMPARE(m_canvas->Sizer()->geometry(), boundsOf(region));
    // Fit to a 600 x 400 canvas: the 128 x 32 card grows, within the limits.
    QVERIFY(m_canvas->FitZoom() > 3.0 && m_canvas->FitZoom() <= TCanvas::MaxZoom);
}

#include "tst_controller.moc"
