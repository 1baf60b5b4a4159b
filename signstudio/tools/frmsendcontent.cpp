/*
 * Edits a remote text program made of pages, each with a name and start and end times, and the
 * text items of the selected page. Items are written in a rich-text editor whose runs of font,
 * size and colour are encoded into each item's content string. All data lives in TProject, and the
 * two lists mirror it by UID in column 1, with a 1-based row number in column 0. Selecting a page
 * row sets m_currentPage and loads its items, and selecting an item row loads its fields and
 * decodes its content into the editor. Programs are read from and written to .tprg files, and
 * sending plans the program in page-list order and hands it to the SendProgram callback.
 */
#include "signstudio/tools/frmsendcontent.h"

#include "common/base/codepage.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"
#include "signstudio/model/project.h"
#include "signstudio/model/remoteitemrules.h"
#include "signstudio/model/remoteprogramfile.h"
#include "signstudio/model/remoteprogramplan.h"
#include "signstudio/model/remotetext.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

namespace {

// Looks up a message text. An empty lookup falls back to the key itself, so a missing translation
// shows the key rather than a blank.
QString Msg(const QString &key)
{
    const QString text = LangText(TextKind::Messages, key);
    return text.isEmpty() ? key : text;
}

// Formats the time as 24-hour "HH:mm", the form stored in pages and parsed back in lvProgramClick.
QString TimeText(const QTimeEdit *edit)
{
    return edit->time().toString(QStringLiteral("HH:mm"));
}

// Gives minutes since midnight, used for page validation. For example, 08:30 gives 8*60+30 = 510.
int Minutes(const QTimeEdit *edit)
{
    return edit->time().hour() * 60 + edit->time().minute();
}

// Builds a read-only table that selects one whole row at a time. RowUid relies on this single
// current row.
QTableWidget *MakeList(QWidget *parent, const char *name, int columns)
{
    auto *view = new QTableWidget(0, columns, parent);
    view->setObjectName(QLatin1String(name));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The same name serves as the label's object name and its initial text.
QLabel *Caption(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QLatin1String(name), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// File-dialog filter that limits open and save to *.tprg files.
const QString ProgramFilter = QStringLiteral("节目单文件(*.tprg)");

} // namespace

TfrmSendContent::TfrmSendContent(TProject &project, QWidget *parent) : QDialog(parent), m_project(project)
{
    setObjectName(QStringLiteral("frmSendContent"));
    setModal(true);
    auto *top = new QVBoxLayout(this);

    auto *tools = new QHBoxLayout;
    // Adds a text-only tool button to the toolbar row. An empty key sequence means the button gets
    // no shortcut.
    auto tool = [&](QToolButton *&button, const char *name, QKeySequence key) {
        button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(QLatin1String(name));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (!key.isEmpty())
            button->setShortcut(key);
        tools->addWidget(button);
    };
    tool(tBtnOpenPrg, "tBtnOpenPrg", QKeySequence::Open);
    tool(tBtnSavePrg, "tBtnSavePrg", QKeySequence::Save);
    tool(tBtnSendPrg, "tBtnSendPrg", QKeySequence());
    tool(tBtnExit, "tBtnExit", QKeySequence());
    tools->addStretch();
    top->addLayout(tools);

    auto *body = new QHBoxLayout;
    top->addLayout(body, 1);

    // Pages.
    auto *gbPage = new QGroupBox(QStringLiteral("gbPage"), this);
    gbPage->setObjectName(QStringLiteral("gbPage"));
    auto *pageGrid = new QGridLayout(gbPage);
    dtpPFTime = new QTimeEdit(QTime(0, 0), gbPage);
    dtpPFTime->setObjectName(QStringLiteral("dtpPFTime"));
    dtpPFTime->setDisplayFormat(QStringLiteral("HH:mm"));
    dtpPTTime = new QTimeEdit(QTime(23, 59), gbPage);
    dtpPTTime->setObjectName(QStringLiteral("dtpPTTime"));
    dtpPTTime->setDisplayFormat(QStringLiteral("HH:mm"));
    edtProgramName = new QLineEdit(gbPage);
    edtProgramName->setObjectName(QStringLiteral("edtProgramName"));
    pageGrid->addWidget(Caption(gbPage, "gbStartTime"), 0, 0);
    pageGrid->addWidget(dtpPFTime, 0, 1);
    pageGrid->addWidget(Caption(gbPage, "gbEndTime"), 0, 2);
    pageGrid->addWidget(dtpPTTime, 0, 3);
    pageGrid->addWidget(Caption(gbPage, "gbPageName"), 1, 0);
    pageGrid->addWidget(edtProgramName, 1, 1, 1, 3);
    auto *pageButtons = new QHBoxLayout;
    // Creates a push button owned by the given group box and appends it to the given button row.
    auto button = [&](QPushButton *&b, QWidget *owner, const char *name, QHBoxLayout *row) {
        b = new QPushButton(QLatin1String(name), owner);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
    };
    button(btNewProgram, gbPage, "btNewProgram", pageButtons);
    button(btEditProgram, gbPage, "btEditProgram", pageButtons);
    button(btDelProgram, gbPage, "btDelProgram", pageButtons);
    pageGrid->addLayout(pageButtons, 2, 0, 1, 4);
    lvProgram = MakeList(gbPage, "lvProgram", 5);
    pageGrid->addWidget(lvProgram, 3, 0, 1, 4);
    body->addWidget(gbPage, 2);

    // Items.
    auto *gbMaterial = new QGroupBox(QStringLiteral("gbMaterial"), this);
    gbMaterial->setObjectName(QStringLiteral("gbMaterial"));
    auto *itemGrid = new QGridLayout(gbMaterial);
    // A single validator shared by play count and stay time. It accepts only ASCII digits, and
    // also an empty field.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto edit = [&](QLineEdit *&e, const char *name) {
        e = new QLineEdit(gbMaterial);
        e->setObjectName(QLatin1String(name));
    };
    edit(edtFodderName, "edtFodderName");
    edit(edtPCount, "edtPCount");
    edit(edtSTime, "edtSTime");
    edtPCount->setValidator(digits);
    edtSTime->setValidator(digits);
    auto combo = [&](QComboBox *&c, const char *name) {
        c = new QComboBox(gbMaterial);
        c->setObjectName(QLatin1String(name));
    };
    combo(cbShowMode, "cbShowMode");
    combo(cbPSpeed, "cbPSpeed");
    combo(cbContentAttr, "cbContentAttr");
    combo(cbFontStyle, "cbFontStyle");
    combo(cbFontSize, "cbFontSize");
    combo(cbFontColor, "cbFontColor");
    // The font combo is editable so that rEditMediaSelectionChange can show a family that is not
    // in the list. NoInsert keeps such names out of the list itself.
    cbFontStyle->setEditable(true);
    cbFontStyle->setInsertPolicy(QComboBox::NoInsert);
    // Caption and field pairs, two pairs a row.
    const std::pair<const char *, QWidget *> fields[] = {
        {"gbMaterialName", edtFodderName}, {"gbPlayTimes", edtPCount}, {"gbShowMode", cbShowMode},
        {"gbShowSpeed", cbPSpeed},         {"gbStopTime", edtSTime},   {"gbAttr", cbContentAttr},
        {"gbFont", cbFontStyle},           {"gbFontSize", cbFontSize}, {"gbFontColor", cbFontColor}};
    // Entry i goes to row i/2, with its caption in column (i%2)*2 and its field in the next
    // column. For example, i=5 (gbAttr) lands in row 2 at columns 2 and 3. The nine pairs fill
    // rows 0 to 4, so the editor starts at row 5.
    for (int i = 0; i < int(std::size(fields)); ++i) {
        itemGrid->addWidget(Caption(gbMaterial, fields[i].first), i / 2, (i % 2) * 2);
        itemGrid->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    rEditMedia = new QTextEdit(gbMaterial);
    rEditMedia->setObjectName(QStringLiteral("rEditMedia"));
    rEditMedia->setStyleSheet(QStringLiteral("QTextEdit { background: black; }"));
    // The filter lets eventFilter intercept paste keys before the editor handles them.
    rEditMedia->installEventFilter(this);
    itemGrid->addWidget(rEditMedia, 5, 0, 1, 4);
    auto *itemButtons = new QHBoxLayout;
    button(btNewFodder, gbMaterial, "btNewFodder", itemButtons);
    button(btEditFodder, gbMaterial, "btEditFodder", itemButtons);
    button(btDelFodder, gbMaterial, "btDelFodder", itemButtons);
    itemGrid->addLayout(itemButtons, 6, 0, 1, 4);
    lvFodder = MakeList(gbMaterial, "lvFodder", 4);
    itemGrid->addWidget(lvFodder, 7, 0, 1, 4);
    body->addWidget(gbMaterial, 3);

    sBarStatus = new QStatusBar(this);
    sBarStatus->setObjectName(QStringLiteral("sBarStatus"));
    sBarStatus->setSizeGripEnabled(false);
    m_panel0 = new QLabel(sBarStatus);
    sBarStatus->addWidget(m_panel0, 1);
    top->addWidget(sBarStatus);

    // No page or item is selected at start, so of the list buttons only New page starts enabled.
    for (QPushButton *b : {btEditProgram, btDelProgram, btNewFodder, btEditFodder, btDelFodder})
        b->setEnabled(false);
    // Speed positions 0 to 8. The combo index is the stored speed, as ItemFields reads it and
    // lvFodderClick sets it directly.
    cbPSpeed->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                        QStringLiteral("8")});
    cbFontSize->addItems(RemoteSizeItems());

    connect(btNewProgram, &QPushButton::clicked, this, &TfrmSendContent::btNewProgramClick);
    connect(btEditProgram, &QPushButton::clicked, this, &TfrmSendContent::btEditProgramClick);
    connect(btDelProgram, &QPushButton::clicked, this, &TfrmSendContent::btDelProgramClick);
    connect(btNewFodder, &QPushButton::clicked, this, &TfrmSendContent::btNewFodderClick);
    connect(btEditFodder, &QPushButton::clicked, this, &TfrmSendContent::btEditFodderClick);
    connect(btDelFodder, &QPushButton::clicked, this, &TfrmSendContent::btDelFodderClick);
    connect(tBtnOpenPrg, &QToolButton::clicked, this, &TfrmSendContent::tBtnOpenPrgClick);
    connect(tBtnSavePrg, &QToolButton::clicked, this, &TfrmSendContent::tBtnSavePrgClick);
    connect(tBtnSendPrg, &QToolButton::clicked, this, &TfrmSendContent::tBtnSendPrgClick);
    connect(tBtnExit, &QToolButton::clicked, this, &QDialog::accept);
    connect(lvProgram, &QTableWidget::itemSelectionChanged, this, &TfrmSendContent::lvProgramClick);
    connect(lvFodder, &QTableWidget::itemSelectionChanged, this, &TfrmSendContent::lvFodderClick);
    // activated fires only on a user's choice, not on setCurrentIndex from code, so syncing these
    // combos from the editor does not call these handlers.
    connect(cbFontStyle, &QComboBox::activated, this, &TfrmSendContent::cbFontStyleChange);
    connect(cbFontSize, &QComboBox::activated, this, &TfrmSendContent::cbFontSizeChange);
    connect(cbFontColor, &QComboBox::activated, this, &TfrmSendContent::cbFontColorChange);
    // Both cursor moves and selection changes refresh the font, size and colour combos from the
    // format at the cursor.
    connect(rEditMedia, &QTextEdit::cursorPositionChanged, this, &TfrmSendContent::rEditMediaSelectionChange);
    connect(rEditMedia, &QTextEdit::selectionChanged, this, &TfrmSendContent::rEditMediaSelectionChange);

    // Default callbacks: RS485 mode is off, and questions, messages and file dialogs use standard
    // Qt dialogs. Callers may replace any of these members.
    Rs485Mode = [] { return false; };
    AskOpenFile = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder, ProgramFilter);
    };
    AskSaveFile = [this](const QString &folder) {
        // The overwrite question is asked by the window itself.
        return QFileDialog::getSaveFileName(this, QString(), folder, ProgramFilter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    AskYesNo = [this](const QString &text) {
        return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    ShowMessage = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    // Fills the option combos before ResetItemFields, whose default positions (such as attribute
    // 5) need items to exist. Passing false leaves the item list alone.
    FillLists();
    ResetItemFields(false);
    resize(980, 560);
}

QString TfrmSendContent::StatusText() const
{
    // Returns the resolved message text that Status wrote, not its key.
    return m_panel0->text();
}

// Shows the message text for a key in the status bar, or the key itself when it has no text.
void TfrmSendContent::Status(const QString &key)
{
    m_panel0->setText(Msg(key));
}

void TfrmSendContent::showEvent(QShowEvent *event)
{
    // Runs PrepareShow before the base handler, so each showing resets the editor's base format,
    // clears m_resultPath and reloads language texts.
    PrepareShow();
    QDialog::showEvent(event);
}

void TfrmSendContent::PrepareShow()
{
    // Language 0 uses the first family name and every other language uses Arial, both at 10
    // points.
    const QFont font(CurLanguage() == 0 ? QStringLiteral("宋体") : QStringLiteral("Arial"), 10);
    rEditMedia->document()->setDefaultFont(font);
    QTextCharFormat format;
    // New text starts red (0xFF0000) in the same family at 10 points, set as the editor's current
    // format.
    format.setForeground(QColor(0xFF0000));
    format.setFontFamilies({font.family()});
    format.setFontPointSize(10);
    rEditMedia->setCurrentCharFormat(format);
    // m_resultPath records a file opened or saved during this showing, so it is cleared on every
    // show.
    m_resultPath.clear();
    FillLists();
}

void TfrmSendContent::FillLists()
{
    // Re-applies language texts, then refills the option combos while keeping their selected
    // positions.
    ApplyFormTexts(this, true, false, int(TextKind::RemoteTextSender), QStringLiteral("remote_text_send"));
    SetColumnCaptions(lvProgram, LangList(TextKind::RemoteTextSender, 1));
    SetColumnCaptions(lvFodder, LangList(TextKind::RemoteTextSender, 2));
    // The blockers keep these refills from emitting index-change signals.
    const QSignalBlocker b1(cbContentAttr), b2(cbShowMode), b3(cbFontColor), b4(cbFontStyle);
    // Keeps the old position when the new list is long enough, otherwise selects nothing. For
    // example, index 5 with a four-item list becomes -1.
    auto refill = [](QComboBox *combo, const QStringList &items) {
        const int at = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(at < combo->count() ? at : -1);
    };
    refill(cbContentAttr, LangList(TextKind::RemoteTextSender, 3));
    refill(cbShowMode, LangList(TextKind::OptionLists, 2));
    QStringList colours;
    // Colour names are listed in RemoteColours order, so a combo index is also a colour index for
    // cbFontColorChange and RemoteColourOfRgb.
    for (const RemoteColour &c : RemoteColours())
        colours << LangText(TextKind::OptionLists, QLatin1String(c.LangKey));
    refill(cbFontColor, colours);
    {
        // The font list shows any font name the editor's text has.
        const QString text = cbFontStyle->currentText();
        cbFontStyle->clear();
        cbFontStyle->addItems(LangList(TextKind::OptionLists, 0));
        // The font is restored by its text rather than its index, so a family not in the list
        // survives the refill.
        cbFontStyle->setCurrentText(text);
    }
}

// ---------------------------------------------------------------- rows

QString TfrmSendContent::RowUid(QTableWidget *view) const
{
    // Returns column 1 of the current row only while a selection exists. A current row whose
    // selection was cleared gives an empty UID, which callers test or pass to a Find call.
    const int row = view->currentRow();
    if (row < 0 || !view->item(row, 1) || view->selectedItems().isEmpty())
        return QString();
    return view->item(row, 1)->text();
}

void TfrmSendContent::Renumber(QTableWidget *view)
{
    // Rewrites column 0 as 1 to n after a removal. For example, deleting row 2 of 4 leaves the
    // rows numbered 1, 2, 3.
    for (int r = 0; r < view->rowCount(); ++r)
        view->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
}

void TfrmSendContent::AddPageRow(const QString &uid, const QString &name, const QString &start, const QString &end)
{
    // Blocked so that inserting a row does not emit itemSelectionChanged and run lvProgramClick.
    const QSignalBlocker block(lvProgram);
    const int row = lvProgram->rowCount();
    lvProgram->insertRow(row);
    // Columns are number, UID, name, start and end. RowUid reads column 1 and btEditProgramClick
    // rewrites columns 2 to 4.
    const QStringList cells{QString::number(row + 1), uid, name, start, end};
    for (int c = 0; c < cells.size(); ++c)
        lvProgram->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

void TfrmSendContent::AddItemRow(const QString &uid, const QString &name, const QString &content)
{
    const QSignalBlocker block(lvFodder);
    const int row = lvFodder->rowCount();
    lvFodder->insertRow(row);
    const QStringList cells{QString::number(row + 1), uid, name, content};
    for (int c = 0; c < cells.size(); ++c)
        lvFodder->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

void TfrmSendContent::FillPageRows()
{
    const QSignalBlocker block(lvProgram);
    lvProgram->setRowCount(0);
    for (const TProgram *p : m_project.RemotePages())
        AddPageRow(p->PageUID, p->PageName, p->StartTime, p->EndTime);
}

void TfrmSendContent::FillItemRows()
{
    const QSignalBlocker block(lvFodder);
    lvFodder->setRowCount(0);
    // Lists only the items of m_currentPage, in the order the project returns them.
    for (const TFodder *f : m_project.RemoteItemsOfPage(m_currentPage))
        AddItemRow(f->FodderUID, f->FodderName, f->Content);
}

// Puts the item fields back to defaults. With clearList it also empties the item list, and it
// always disables item edit and delete because no item is then selected.
void TfrmSendContent::ResetItemFields(bool clearList)
{
    edtFodderName->clear();
    {
        // Selecting the default positions leaves the editor's attributes alone.
        const bool guard = m_guard;
        // The previous guard value is saved and restored rather than reset to false, so a caller
        // that is already guarded stays guarded.
        m_guard = true;
        rEditMedia->clear();
        // Defaults: play count 1, stay time 0, speed 1, show mode 1, attribute 5, and position 1
        // for size, font and colour.
        edtPCount->setText(QStringLiteral("1"));
        cbPSpeed->setCurrentIndex(1);
        cbShowMode->setCurrentIndex(1);
        edtSTime->setText(QStringLiteral("0"));
        cbContentAttr->setCurrentIndex(5);
        cbFontSize->setCurrentIndex(1);
        cbFontStyle->setCurrentIndex(1);
        cbFontColor->setCurrentIndex(1);
        m_guard = guard;
    }
    if (clearList) {
        const QSignalBlocker block(lvFodder);
        lvFodder->setRowCount(0);
    }
    btEditFodder->setEnabled(false);
    btDelFodder->setEnabled(false);
}

// ---------------------------------------------------------------- pages

void TfrmSendContent::btNewProgramClick()
{
    // PageFailure returns a message key, or an empty string when the name and times pass.
    const QString failure = RemoteItemRules::PageFailure(edtProgramName->text(), Minutes(dtpPFTime), Minutes(dtpPTTime));
    if (!failure.isEmpty()) {
        Status(failure);
        return;
    }
    // The cleaned name is stored. The new row is appended without being selected, and the item
    // list is cleared.
    TProgram *page = m_project.AddRemotePage(RemoteItemRules::CleanName(edtProgramName->text()), TimeText(dtpPFTime),
                                             TimeText(dtpPTTime));
    AddPageRow(page->PageUID, page->PageName, page->StartTime, page->EndTime);
    ResetItemFields(true);
}

void TfrmSendContent::btEditProgramClick()
{
    const QString uid = RowUid(lvProgram);
    TProgram *page = m_project.FindRemotePage(uid);
    if (!page)
        return;
    // Updates the project's page first, then rewrites the name and time cells of the current row.
    page->PageName = RemoteItemRules::CleanName(edtProgramName->text());
    page->StartTime = TimeText(dtpPFTime);
    page->EndTime = TimeText(dtpPTTime);
    const int row = lvProgram->currentRow();
    lvProgram->item(row, 2)->setText(page->PageName);
    lvProgram->item(row, 3)->setText(page->StartTime);
    lvProgram->item(row, 4)->setText(page->EndTime);
    Status(QStringLiteral("tip_page_edit"));
}

void TfrmSendContent::btDelProgramClick()
{
    const QString uid = RowUid(lvProgram);
    if (uid.isEmpty())
        return;
    edtProgramName->clear();
    // The page's items go with it: no page row could show them any more.
    m_project.RemoveRemotePage(m_project.FindRemotePage(uid));
    {
        const QSignalBlocker block(lvProgram);
        // The row is removed under a blocker so that lvProgramClick does not run for whichever row
        // becomes current. The state it would set is reset explicitly below.
        lvProgram->removeRow(lvProgram->currentRow());
        lvProgram->clearSelection();
        Renumber(lvProgram);
    }
    m_currentPage.clear();
    ResetItemFields(true);
    // With no page selected, New item is disabled along with page edit and delete.
    for (QPushButton *b : {btEditProgram, btDelProgram, btNewFodder})
        b->setEnabled(false);
    Status(QStringLiteral("tip_page_del"));
}

void TfrmSendContent::lvProgramClick()
{
    // Every selection change first clears the item fields and list. When no page is found, the
    // page buttons are disabled and the fields stay empty.
    ResetItemFields(true);
    const QString uid = RowUid(lvProgram);
    const TProgram *page = m_project.FindRemotePage(uid);
    const bool selected = page != nullptr;
    for (QPushButton *b : {btEditProgram, btDelProgram, btNewFodder})
        b->setEnabled(selected);
    if (!selected)
        return;
    m_currentPage = uid;
    edtProgramName->setText(page->PageName);
    // Parses the "HH:mm" strings that TimeText wrote.
    dtpPFTime->setTime(QTime::fromString(page->StartTime, QStringLiteral("HH:mm")));
    dtpPTTime->setTime(QTime::fromString(page->EndTime, QStringLiteral("HH:mm")));
    FillItemRows();
}

// ---------------------------------------------------------------- items

RemoteItemFields TfrmSendContent::ItemFields() const
{
    // Snapshots the item widgets. Show mode, speed and attribute are taken as combo indexes, while
    // colour, font and size are taken as displayed text. The editor is read as plain text here.
    RemoteItemFields f;
    f.Name = edtFodderName->text();
    f.PlayTimes = edtPCount->text();
    f.ShowMode = cbShowMode->currentIndex();
    f.Speed = cbPSpeed->currentIndex();
    f.StayTime = edtSTime->text();
    f.EditorText = rEditMedia->toPlainText();
    f.ContentAttr = cbContentAttr->currentIndex();
    f.ColourText = cbFontColor->currentText();
    f.FontText = cbFontStyle->currentText();
    f.SizeText = cbFontSize->currentText();
    // RS485 counts as off when no callback is set.
    f.Rs485 = Rs485Mode && Rs485Mode();
    return f;
}

void TfrmSendContent::btNewFodderClick()
{
    // m_building blocks a second build while one is already queued.
    if (m_building)
        return;
    const RemoteItemRules::Failure failure = RemoteItemRules::FirstFailure(ItemFields());
    // A failure with MessageBox set goes to a message box, and one with only a key goes to the
    // status bar. An empty key without MessageBox means the fields pass.
    if (failure.MessageBox) {
        if (ShowMessage)
            ShowMessage(Msg(failure.Key));
        return;
    }
    if (!failure.Key.isEmpty()) {
        Status(failure.Key);
        return;
    }
    Status(QStringLiteral("tip_wait"));
    m_building = true;
    // Disables the dialog and defers BuildItem to the next event-loop pass through singleShot(0).
    // BuildItem enables it again when done.
    setEnabled(false);
    btNewFodder->setEnabled(false);
    QTimer::singleShot(0, this, &TfrmSendContent::BuildItem);
}

void TfrmSendContent::BuildItem()
{
    // Ignores the call when no build is pending.
    if (!m_building)
        return;
    TFodder item;
    item.FodderUID = m_project.NewObjectUID();
    QString content = EncodeEditor();
    QString remainder;
    // Content within RemoteItemMaxBytes, counted in code-page bytes, is stored whole. Longer
    // content is split: the first part becomes this item and the remainder goes back into the
    // editor.
    if (CodePage::ByteLength(content) <= RemoteItemMaxBytes) {
        Status(QStringLiteral("tip_done"));
    } else {
        const SplitItem split = SplitLongItem(content);
        content = split.Content;
        remainder = split.Remainder;
        Status(QStringLiteral("warn_material_generate"));
    }
    // Fields come from the widgets as they are now. Page, kind, content and fixed text are then
    // set over whatever Apply wrote.
    RemoteItemRules::Apply(ItemFields(), item);
    item.TextPageUID = m_currentPage;
    item.Kind = -1;
    item.Content = content;
    item.FixedText = RemoteFixedText;
    m_project.AddRemoteItem(item);
    AddItemRow(item.FodderUID, item.FodderName, item.Content);
    edtFodderName->clear();
    rEditMedia->clear();
    // The remainder of a split is decoded back into the now-empty editor, so it can be added as
    // the next item.
    if (!remainder.isEmpty())
        DecodeIntoEditor(remainder);
    m_building = false;
    btNewFodder->setEnabled(true);
    setEnabled(true);
}

void TfrmSendContent::btEditFodderClick()
{
    // An empty UID from RowUid finds no item and nothing changes.
    TFodder *item = m_project.FindRemoteItem(RowUid(lvFodder));
    if (!item)
        return;
    RemoteItemRules::Apply(ItemFields(), *item);
    // The content is re-encoded from the editor, and the name and content cells of the current row
    // are refreshed.
    item->Content = EncodeEditor();
    const int row = lvFodder->currentRow();
    lvFodder->item(row, 2)->setText(item->FodderName);
    lvFodder->item(row, 3)->setText(item->Content);
    Status(QStringLiteral("tip_material_edit"));
}

void TfrmSendContent::btDelFodderClick()
{
    const QString uid = RowUid(lvFodder);
    if (uid.isEmpty())
        return;
    // Removes the item from the project first, then its row under a blocker, then renumbers the
    // rows that remain.
    m_project.RemoveRemoteItem(m_project.FindRemoteItem(uid));
    {
        const QSignalBlocker block(lvFodder);
        lvFodder->removeRow(lvFodder->currentRow());
        lvFodder->clearSelection();
        Renumber(lvFodder);
    }
    // Passing false keeps the remaining item rows listed.
    ResetItemFields(false);
    Status(QStringLiteral("tip_material_del"));
}

void TfrmSendContent::lvFodderClick()
{
    // Resets first so the previous item's values do not carry over. Font, size and colour combos
    // are not set here; the cursor change from DecodeIntoEditor syncs them.
    ResetItemFields(false);
    const TFodder *item = m_project.FindRemoteItem(RowUid(lvFodder));
    if (!item)
        return;
    edtFodderName->setText(item->FodderName);
    edtPCount->setText(QString::number(item->PlayTimes));
    cbShowMode->setCurrentIndex(item->DisplayMode);
    cbPSpeed->setCurrentIndex(item->DisplaySpeed);
    edtSTime->setText(QString::number(item->StayTime));
    // TypeCode is 1-based and the combo 0-based, so TypeCode 3 selects index 2.
    cbContentAttr->setCurrentIndex(item->TypeCode - 1);
    DecodeIntoEditor(item->Content);
    btEditFodder->setEnabled(true);
    btDelFodder->setEnabled(true);
}

// ---------------------------------------------------------------- editor

void TfrmSendContent::ApplyToEditor(const std::function<void(QTextCharFormat &)> &change)
{
    // Focus returns to the editor even when guarded.
    rEditMedia->setFocus();
    // m_guard is set while combos are being changed from code, so such changes are not written
    // back into the editor.
    if (m_guard)
        return;
    QTextCharFormat format;
    change(format);
    // A selection takes the attribute; the insertion point always does, so
    // that text typed next has it.
    QTextCursor cursor = rEditMedia->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    rEditMedia->mergeCurrentCharFormat(format);
}

void TfrmSendContent::cbFontStyleChange()
{
    const QString family = cbFontStyle->currentText();
    ApplyToEditor([&](QTextCharFormat &f) { f.setFontFamilies({family}); });
}

void TfrmSendContent::cbFontSizeChange()
{
    // RemotePointSize maps the combo position to a point size.
    const int points = RemotePointSize(cbFontSize->currentIndex());
    ApplyToEditor([&](QTextCharFormat &f) { f.setFontPointSize(points); });
}

void TfrmSendContent::cbFontColorChange()
{
    const int at = cbFontColor->currentIndex();
    // An index of -1 (nothing chosen) or one past the colour table is ignored.
    if (at < 0 || at >= RemoteColours().size())
        return;
    const QColor colour(QRgb(RemoteColours().at(at).Rgb));
    ApplyToEditor([&](QTextCharFormat &f) { f.setForeground(colour); });
}

void TfrmSendContent::rEditMediaSelectionChange()
{
    // Guarded while the combos follow the editor, so the combo change handlers return without
    // touching the text.
    m_guard = true;
    const QTextCharFormat format = rEditMedia->currentCharFormat();
    const QStringList families = format.fontFamilies().toStringList();
    // Text without an explicit family takes the document's default font family.
    const QString family = families.isEmpty() ? rEditMedia->document()->defaultFont().family() : families.first();
    // A known family selects its list entry; any other family is shown as text in the editable
    // combo.
    const int style = cbFontStyle->findText(family);
    if (style >= 0)
        cbFontStyle->setCurrentIndex(style);
    else
        cbFontStyle->setCurrentText(family);
    // A point size of 0 means none is set, so the default font's size is used.
    const qreal points = format.fontPointSize() > 0 ? format.fontPointSize()
                                                    : rEditMedia->document()->defaultFont().pointSizeF();
    cbFontSize->setCurrentIndex(RemoteSizePosition(qRound(points)));
    // Alpha is masked off so only RGB is compared against the colour table.
    const int colour = RemoteColourOfRgb(format.foreground().color().rgb() & 0xFFFFFF);
    cbFontColor->setCurrentIndex(colour);
    m_guard = false;
}

bool TfrmSendContent::eventFilter(QObject *watched, QEvent *event)
{
    // Platform paste keys and Shift+Insert are consumed and replaced by PasteAsLastLine. All other
    // events follow normal handling.
    if (watched == rEditMedia && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)
            || (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier)) {
            PasteAsLastLine();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSendContent::PasteAsLastLine()
{
    // Takes only the clipboard's plain text, so any rich formatting is dropped. An empty clipboard
    // changes nothing.
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QTextCursor cursor(rEditMedia->document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat format = rEditMedia->currentCharFormat();
    // A non-empty document first gets a new paragraph, so pasted text always lands as the last
    // line in the current format, wherever the cursor was.
    if (!rEditMedia->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text, format);
    rEditMedia->setTextCursor(cursor);
}

QString TfrmSendContent::EncodeEditor() const
{
    // Walks every block and fragment, turning each fragment into a run of colour name, font, size
    // and text, then encodes the runs.
    QList<RemoteRun> styled;
    const QTextDocument *doc = rEditMedia->document();
    const QFont base = doc->defaultFont();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // A break is only recorded when a run already exists, so breaks before the first text are
        // not kept.
        if (block != doc->begin() && !styled.isEmpty())
            styled.last().Text += u'\n'; // the line break keeps the style before it
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            RemoteRun run;
            const int colour = RemoteColourOfRgb(f.foreground().color().rgb() & 0xFFFFFF);
            // A colour not in the table gives an empty colour name.
            run.Colour = colour >= 0 ? QLatin1String(RemoteColours().at(colour).Name) : QString();
            run.Font = families.isEmpty() ? base.family() : families.first();
            // Sizes are rounded to whole points; for example, 10.5 points becomes 11.
            run.Size = qRound(f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF());
            run.Text = fragment.text();
            styled.append(run);
        }
    }
    return EncodeRuns(styled);
}

bool TfrmSendContent::DecodeIntoEditor(const QString &runText)
{
    // Appends at the end rather than replacing, so callers clear the editor first. The format
    // carries over between runs, so a run with an unknown colour keeps the previous colour. The
    // runs that were decoded are inserted whatever ok() reports.
    const DecodedRuns decoded = DecodeRuns(runText);
    QTextCursor cursor(rEditMedia->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format = rEditMedia->currentCharFormat();
    for (const RemoteRun &run : decoded.Runs) {
        const int colour = RemoteColourOfName(run.Colour);
        if (colour >= 0)
            format.setForeground(QColor(QRgb(RemoteColours().at(colour).Rgb)));
        format.setFontFamilies({run.Font});
        format.setFontPointSize(run.Size);
        cursor.insertText(run.Text, format);
    }
    rEditMedia->setTextCursor(cursor);
    return decoded.ok();
}

// ---------------------------------------------------------------- file and send

void TfrmSendContent::tBtnOpenPrgClick()
{
    if (!AskOpenFile)
        return;
    // The start folder is the project's program folder path with "prgFiles" appended directly.
    const QString path = AskOpenFile(m_project.ProgramFolderPath() + QStringLiteral("prgFiles"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ShowMessage)
            ShowMessage(Msg(QStringLiteral("warn_file_not_exist")) + QStringLiteral("\n") + path);
        return;
    }
    RemoteProgramFile::ReadResult read =
        RemoteProgramFile::Read(file, LangText(TextKind::Messages, QStringLiteral("cycle_everyday")), QDateTime::currentDateTime());
    if (!read.ok()) {
        // Nothing changes: the program in the window stays as it was.
        if (ShowMessage)
            ShowMessage(Msg(QStringLiteral("warn_remote_file_invalid"))
                            .arg(QDir::toNativeSeparators(path))
                            .arg(read.ErrorLine)
                            .arg(read.ErrorField));
        return;
    }
    // Replaces all pages and items. The page rows are then rebuilt with nothing selected and the
    // item list left empty.
    m_project.ReplaceRemoteProgram(std::move(read.Pages), std::move(read.Items));
    m_currentPage.clear();
    ResetItemFields(true);
    FillPageRows();
    for (QPushButton *b : {btEditProgram, btDelProgram, btNewFodder})
        b->setEnabled(false);
    // Remembers the file loaded during this showing.
    m_resultPath = path;
}

void TfrmSendContent::tBtnSavePrgClick()
{
    if (!AskSaveFile)
        return;
    QString path = AskSaveFile(m_project.ProgramFolderPath() + QStringLiteral("prgFiles"));
    if (path.isEmpty())
        return;
    // The extension is added before the overwrite check, so the check is made on the file that
    // will actually be written.
    path = RemoteProgramFile::WithExtension(path);
    // An existing file is kept unless AskYesNo is set and answers yes.
    if (QFileInfo::exists(path) && !(AskYesNo && AskYesNo(Msg(QStringLiteral("dlg_overwrite_exist_program_file")))))
        return;
    const QList<TProgram *> pages = m_project.RemotePages();
    const QList<TFodder *> items = m_project.RemoteItems();
    // Nothing is written, and no message shown, when the project has no pages or no items.
    if (pages.isEmpty() || items.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(RemoteProgramFile::Write(pages, items));
        if (file.commit()) {
            Status(QStringLiteral("tip_program_file_saved"));
            m_resultPath = path;
            return;
        }
    }
    // Reached when either open or commit fails. The message shows the path and the file's error
    // string.
    if (ShowMessage)
        ShowMessage(Msg(QStringLiteral("warn_remote_file_not_saved")).arg(QDir::toNativeSeparators(path), file.errorString()));
}

void TfrmSendContent::tBtnSendPrgClick()
{
    // Sending needs at least one item somewhere in the project.
    if (m_project.RemoteItems().isEmpty()) {
        Status(QStringLiteral("warn_contents_empty"));
        return;
    }
    // The card name comes from the callback, or is empty when none is set. A card that is not
    // found stops the send without a message.
    const QString cardName = CurrentCardName ? CurrentCardName() : QString();
    if (!m_project.FindCard(cardName))
        return;
    QStringList uids;
    // UIDs are collected in list order, which is the order the plan receives them.
    for (int r = 0; r < lvProgram->rowCount(); ++r)
        if (lvProgram->item(r, 1))
            uids << lvProgram->item(r, 1)->text();
    const RemoteProgramPlan plan = PlanRemoteProgram(m_project, uids);
    if (!plan.ok()) {
        // A listed page without items: nothing is sent.
        Status(QStringLiteral("warn_contents_empty"));
        return;
    }
    // The plan is handed on only when a SendProgram callback is set.
    if (SendProgram)
        SendProgram(cardName, plan);
}
