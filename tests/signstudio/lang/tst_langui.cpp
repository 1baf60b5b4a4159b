/*
 * Checks how ApplyFormTexts, FillCombo, FillComboEx and SetColumnCaptions put the current
 * language's texts onto Qt widgets. Every test starts from language 2, set in init, and builds its
 * widgets on the stack. SearchDialog gives a form whose controls share object names across widget
 * types, so each assertion shows which widget classes take a text looked up by object name and
 * which keep their design text. The combo and column tests feed lists from LangList and check what
 * happens when a list is longer or shorter than the items or columns, and on empty lists and null
 * widgets.
 */
#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Creates a T owned by parent through Qt's parent–child ownership, so the caller never deletes it.
// It also gives the widget the object name that ApplyFormTexts matches against row keys. The name
// is read as Latin-1, which covers the plain ASCII keys used here.
template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A small dialog shaped like the card search window (kind 13) plus a few
// controls that must stay untouched.
struct SearchDialog
{
    // Every widget below is a descendant of this dialog, so destroying the struct deletes them all
    // and the raw pointers need no cleanup of their own.
    QDialog dialog;
    QLabel *surplus;
    QLabel *second;
    QPushButton *stop;
    QToolButton *tool;
    QGroupBox *group;
    QCheckBox *inGroup;
    QLineEdit *edit;
    QRadioButton *radio;
    QComboBox *combo;
    QLabel *unnamed;
    QLabel *unknown;

    // Names are chosen against the keys of kind 13: lbSurplus, lbSecond and btStop are its rows,
    // search_cards is its caption key, and lbNoSuchRow is not a row. Reusing btStop on a push
    // button, a tool button, a radio button and a combo box lets one call show which widget
    // classes take a caption by name.
    SearchDialog()
    {
        dialog.setWindowTitle(QStringLiteral("design caption"));
        auto *layout = new QVBoxLayout(&dialog);
        surplus = named<QLabel>(&dialog, "lbSurplus");
        second = named<QLabel>(&dialog, "lbSecond");
        stop = named<QPushButton>(&dialog, "btStop");
        tool = named<QToolButton>(&dialog, "btStop");
        group = named<QGroupBox>(&dialog, "search_cards");
        // Parented to the group box rather than to the dialog, so its caption shows that
        // ApplyFormTexts walks grandchildren as well as direct children.
        inGroup = named<QCheckBox>(group, "lbSurplus");
        edit = named<QLineEdit>(&dialog, "lbSecond");
        radio = named<QRadioButton>(&dialog, "btStop");
        combo = named<QComboBox>(&dialog, "btStop");
        // Has no object name at all, giving the case where there is no key to look up.
        unnamed = new QLabel(QStringLiteral("keep"), &dialog);
        unknown = named<QLabel>(&dialog, "lbNoSuchRow");
        unknown->setText(QStringLiteral("design"));
        // Design texts are set before any call so that each later comparison can tell a kept text
        // from a replaced one.
        edit->setText(QStringLiteral("typed"));
        radio->setText(QStringLiteral("radio"));
        tool->setText(QStringLiteral("tool"));
        tool->setToolTip(QStringLiteral("tip"));
        // inGroup is left out of this list because the group box already holds it; addWidget would
        // reparent it to the dialog and lose the nested case.
        for (QWidget *w : std::initializer_list<QWidget *>{surplus, second, stop, tool, group,
                                                           edit, radio, combo, unnamed, unknown})
            layout->addWidget(w);
    }
};

} // namespace

class TestLangUi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void captionsByName();
    void toolButtonFlags_data();
    void toolButtonFlags();
    void namedActionsFollowToolButtonFlags();
    void followsLanguageSwitch();
    void missingCaptionKeyEmptiesTitle();
    void fillCombo();
    void fillComboEx_data();
    void fillComboEx();
    void columnCaptions();
};

// Every test starts in language 2, whose texts are the English strings asserted below, so a
// language switch in one test cannot leak into the next.
void TestLangUi::init()
{
    SetLanguage(true, 2);
}

void TestLangUi::captionsByName()
{
    SearchDialog d;
    // Both flags are on, with kind 13 and search_cards as the caption key. The window title and
    // the group box named search_cards both take that key's text, "Search Card...".
    ApplyFormTexts(&d.dialog, true, true, 13, QStringLiteral("search_cards"));
    QCOMPARE(d.dialog.windowTitle(), QStringLiteral("Search Card..."));
    QCOMPARE(d.surplus->text(), QStringLiteral("Surplus"));
    QCOMPARE(d.second->text(), QStringLiteral("seconds"));
    QCOMPARE(d.stop->text(), QStringLiteral("Stop"));
    QCOMPARE(d.group->title(), QStringLiteral("Search Card..."));
    // Children of children are reached too.
    QCOMPARE(d.inGroup->text(), QStringLiteral("Surplus"));
    // Edits, radio buttons and combo boxes are the dialog's own business.
    QCOMPARE(d.edit->text(), QStringLiteral("typed"));
    QCOMPARE(d.radio->text(), QStringLiteral("radio"));
    QCOMPARE(d.combo->count(), 0);
    // Without a name or without a row the design text stays.
    QCOMPARE(d.unnamed->text(), QStringLiteral("keep"));
    QCOMPARE(d.unknown->text(), QStringLiteral("design"));
}

// The captions flag alone decides the tool button's text (Stop or the design "tool"). The hints
// flag alone decides its tooltip (Stop or the design "tip").
void TestLangUi::toolButtonFlags_data()
{
    QTest::addColumn<bool>("captions");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::newRow("both") << true << true << "Stop" << "Stop";
    QTest::newRow("captions only") << true << false << "Stop" << "tip";
    QTest::newRow("hints only") << false << true << "tool" << "Stop";
    QTest::newRow("neither") << false << false << "tool" << "tip";
}

void TestLangUi::toolButtonFlags()
{
    QFETCH(bool, captions);
    QFETCH(bool, hints);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    SearchDialog d;
    // The same form and kind as in captionsByName; only the two flags vary from row to row.
    ApplyFormTexts(&d.dialog, captions, hints, 13, QStringLiteral("search_cards"));
    QCOMPARE(d.tool->text(), text);
    QCOMPARE(d.tool->toolTip(), tip);
    // Plain buttons take their caption whatever the flags.
    QCOMPARE(d.stop->text(), QStringLiteral("Stop"));
}

// A QAction is not a widget. This test checks that a named action inside a toolbar is still
// reached and follows the same two flags as a tool button.
void TestLangUi::namedActionsFollowToolButtonFlags()
{
    QDialog dialog;
    auto *bar = new QToolBar(&dialog);
    auto *play = new QAction(QStringLiteral("design"), &dialog);
    play->setObjectName(QStringLiteral("tBtnPlay"));
    bar->addAction(play);
    // Hints only: the window title is still set from perview_caption in kind 9, the action keeps
    // its design text and gains the Play tooltip.
    ApplyFormTexts(&dialog, false, true, 9, QStringLiteral("perview_caption"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Program Preview"));
    QCOMPARE(play->text(), QStringLiteral("design"));
    QCOMPARE(play->toolTip(), QStringLiteral("Play"));
    // Captions only, on the same dialog: the action's text now becomes Play.
    ApplyFormTexts(&dialog, true, false, 9, QStringLiteral("perview_caption"));
    QCOMPARE(play->text(), QStringLiteral("Play"));
}

void TestLangUi::followsLanguageSwitch()
{
    SearchDialog d;
    // Applying the texts again after each switch overwrites those of the previous language, so a
    // form can be retranslated in place.
    SetLanguage(true, 0);
    ApplyFormTexts(&d.dialog, true, true, 13, QStringLiteral("search_cards"));
    QCOMPARE(d.second->text(), QStringLiteral("秒"));
    QCOMPARE(d.surplus->text(), QStringLiteral("剩余"));
    SetLanguage(true, 1);
    ApplyFormTexts(&d.dialog, true, true, 13, QStringLiteral("search_cards"));
    QCOMPARE(d.surplus->text(), QStringLiteral("剩餘"));
    QCOMPARE(d.stop->text(), QStringLiteral("停止"));
    // Returning to language 2 brings back Stop, which confirms that the last call wins.
    SetLanguage(true, 2);
    ApplyFormTexts(&d.dialog, true, true, 13, QStringLiteral("search_cards"));
    QCOMPARE(d.stop->text(), QStringLiteral("Stop"));
}

void TestLangUi::missingCaptionKeyEmptiesTitle()
{
    SearchDialog d;
    // An unknown caption key clears the title instead of keeping "design caption", while the named
    // controls are still translated.
    ApplyFormTexts(&d.dialog, true, true, 13, QStringLiteral("no_such_caption"));
    QCOMPARE(d.dialog.windowTitle(), QString());
    QCOMPARE(d.stop->text(), QStringLiteral("Stop"));
    // A null form must be accepted; the test passes only if this call returns.
    ApplyFormTexts(nullptr, true, true, 13, QStringLiteral("search_cards"));
}

void TestLangUi::fillCombo()
{
    QComboBox combo;
    // Three old items and a selection at index 2 show that filling replaces the contents rather
    // than appending to them.
    combo.addItems({QStringLiteral("old 1"), QStringLiteral("old 2"), QStringLiteral("old 3")});
    combo.setCurrentIndex(2);
    FillCombo(&combo, LangList(TextKind::OptionLists, 9));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("No"));
    QCOMPARE(combo.itemText(1), QStringLiteral("Yes"));
    // An empty list leaves the combo empty instead of keeping the No/Yes items from the previous
    // call.
    FillCombo(&combo, QStringList());
    QCOMPARE(combo.count(), 0);
    // A null combo must be tolerated.
    FillCombo(nullptr, LangList(TextKind::OptionLists, 9));
}

void TestLangUi::fillComboEx_data()
{
    QTest::addColumn<bool>("skipFirst");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::newRow("all eight") << false << 8 << "Black";
    // skipFirst drops the list's first entry: eight colours give seven items that start at Red
    // instead of Black.
    QTest::newRow("without black") << true << 7 << "Red";
}

void TestLangUi::fillComboEx()
{
    QFETCH(bool, skipFirst);
    QFETCH(int, count);
    QFETCH(QString, first);
    QList<QIcon> images;
    for (int i = 0; i < 8; ++i) {
        QPixmap p(4, 4);
        // Hues 0, 40, …, 280 give each of the eight pixmaps its own colour, so one pixel is enough
        // to tell which image an item received.
        p.fill(QColor::fromHsv(i * 40, 255, 255));
        images << QIcon(p);
    }
    QComboBox combo;
    // This stale item shows that FillComboEx clears the combo before filling it.
    combo.addItem(QStringLiteral("old"));
    FillComboEx(&combo, skipFirst, LangList(TextKind::TableDialogs, 1), images);
    QCOMPARE(combo.count(), count);
    QCOMPARE(combo.itemText(0), first);
    // In both cases the first item ends up selected.
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(combo.itemText(count - 1), QStringLiteral("White"));
    // Each item shows the image of its position in the list.
    const int offset = skipFirst ? 1 : 0;
    // With skipFirst, item i shows images[i + 1]. For example, item 0 (Red) gets the hue-40 image,
    // so each image follows its entry's position in the list.
    for (int i = 0; i < count; ++i) {
        const QImage got = combo.itemIcon(i).pixmap(4, 4).toImage();
        const QImage want = images.at(i + offset).pixmap(4, 4).toImage();
        QCOMPARE(got.pixel(1, 1), want.pixel(1, 1));
    }
    // Fewer images than entries: the rest have none; an empty list selects nothing.
    FillComboEx(&combo, false, LangList(TextKind::TableDialogs, 1), images.mid(0, 2));
    QCOMPARE(combo.count(), 8);
    QVERIFY(combo.itemIcon(5).isNull());
    // Skipping the only entry of a one-item list leaves nothing to add, so no item is selected and
    // currentIndex is -1.
    FillComboEx(&combo, true, QStringList{QStringLiteral("only")}, images);
    QCOMPARE(combo.count(), 0);
    QCOMPARE(combo.currentIndex(), -1);
}

void TestLangUi::columnCaptions()
{
    QTreeWidget tree;
    tree.setColumnCount(5);
    // The five columns take all five entries of the list as header texts; the first and the last
    // are checked.
    SetColumnCaptions(&tree, LangList(TextKind::RemoteTextSender, 1));
    QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Order Num"));
    QCOMPARE(tree.headerItem()->text(4), QStringLiteral("End Time"));

    // More columns than entries: the others keep their captions.
    QTableWidget table(0, 3);
    table.setHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // This list has two entries for three columns, so only columns 0 and 1 are renamed.
    SetColumnCaptions(&table, LangList(TextKind::ParameterWindow, 2));
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("Order Num"));
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Internal Code"));
    QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("c"));

    // More entries than columns: no column is added.
    QTableWidget narrow(0, 2);
    SetColumnCaptions(&narrow, LangList(TextKind::NetworkCardChoice, 1));
    QCOMPARE(narrow.columnCount(), 2);
    QCOMPARE(narrow.horizontalHeaderItem(0)->text(), QStringLiteral("ID"));
    QCOMPARE(narrow.horizontalHeaderItem(1)->text(), QStringLiteral("Network Adapter"));
}

// QTEST_MAIN creates the QApplication that widgets need and runs the private slots in order,
// calling init before each one.
QTEST_MAIN(TestLangUi)
#include "tst_langui.moc"
