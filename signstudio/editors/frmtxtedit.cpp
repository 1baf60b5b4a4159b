/*
 * Edits the text of a single-line or multi-line material in a rich text area with toolbars for
 * files, clipboard, font and, in multi-line mode, paragraph layout. SetMaterial stores the
 * material's values, and the first non-spontaneous show runs Prepare, which fills the combos and
 * loads the content through TRichTextCodec. While the user edits, SelectionChange copies the
 * character format at the cursor into the controls, and control changes flow back through
 * applyToSelection. The shared m_guard flag keeps these two directions from triggering each other.
 * Closing runs Finish once, which writes the document back to m_content and reads row space,
 * vertical align and Y position from their fields.
 */
#include "signstudio/editors/editordialogs.h"
#include "signstudio/editors/frmtxtedit.h"

#include "signstudio/editors/richtextarea.h"
#include "signstudio/editors/richtextcodec.h"
#include "signstudio/editors/rtftext.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"
#include "signstudio/render/colourtable.h"
#include "signstudio/render/fontcatalogue.h"
#include "signstudio/render/fontvocabulary.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QShowEvent>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Size given to the typing format when the loaded content yields no runs.
constexpr int kDefaultSize = 11; // 15 pixels

// Makes a 16x12 colour chip with a dark grey border; drawing to width-1 and height-1 keeps the
// outline inside the pixmap.
QIcon swatch(const QColor &colour)
{
    QPixmap pm(16, 12);
    pm.fill(colour);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

// Falls back to built-in text when the language entry is missing or empty.
QString orKey(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

// Toolbar buttons are looked up later by object name through button(), so each name set here must
// stay unique and match the names used elsewhere in this file.
TfrmTxtEdit::TfrmTxtEdit(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTxtEdit"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    addTool(bar, QStringLiteral("tBtnNewTxt"), QStringLiteral("document-new"));
    addTool(bar, QStringLiteral("tBtnOpenTxt"), QStringLiteral("document-open"));
    addTool(bar, QStringLiteral("tBtnSaveTxt"), QStringLiteral("document-save"));
    addTool(bar, QStringLiteral("tBtnEditCut"), QStringLiteral("edit-cut"));
    addTool(bar, QStringLiteral("tBtnEditCopy"), QStringLiteral("edit-copy"));
    addTool(bar, QStringLiteral("tBtnEditPaste"), QStringLiteral("edit-paste"));
    addTool(bar, QStringLiteral("tBtnEditUndo"), QStringLiteral("edit-undo"));
    barLayout->addStretch();

    auto *fonts = new QWidget(this);
    auto *fontsLayout = new QHBoxLayout(fonts);
    fontsLayout->setContentsMargins(0, 0, 0, 0);
    auto *lbFont = new QLabel(QStringLiteral("Font"), fonts);
    lbFont->setObjectName(QStringLiteral("lbFont"));
    m_fontName = new QComboBox(fonts);
    m_fontName->setObjectName(QStringLiteral("cbFontName"));
    m_fontName->setEditable(true);
    m_fontName->setInsertPolicy(QComboBox::NoInsert);
    m_fontName->setMinimumContentsLength(14);
    lbFont->setBuddy(m_fontName);
    auto *lbSize = new QLabel(QStringLiteral("Size"), fonts);
    lbSize->setObjectName(QStringLiteral("lbFontSize"));
    m_fontSize = new QComboBox(fonts);
    m_fontSize->setObjectName(QStringLiteral("cbFontSize"));
    m_fontSize->setEditable(true);
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    lbSize->setBuddy(m_fontSize);
    auto *lbColour = new QLabel(QStringLiteral("Color"), fonts);
    lbColour->setObjectName(QStringLiteral("lbFontColor"));
    m_fontColor = new QComboBox(fonts);
    m_fontColor->setObjectName(QStringLiteral("cmbFontColor"));
    lbColour->setBuddy(m_fontColor);
    fontsLayout->addWidget(lbFont);
    fontsLayout->addWidget(m_fontName);
    fontsLayout->addWidget(lbSize);
    fontsLayout->addWidget(m_fontSize);
    fontsLayout->addWidget(lbColour);
    fontsLayout->addWidget(m_fontColor);
    // The four style buttons are checkable and share one slot, which tells them apart by sender().
    for (const char *name : {"tBtnBold", "tBtnItalic", "tBtnUnderline", "tBtnStrikeOut"}) {
        QToolButton *b = addTool(fonts, QString::fromLatin1(name), QString(), true);
        connect(b, &QToolButton::clicked, this, &TfrmTxtEdit::StyleClick);
    }
    fontsLayout->addStretch();

    m_fontAlign = new QWidget(this);
    m_fontAlign->setObjectName(QStringLiteral("pnFontAlign"));
    auto *alignLayout = new QHBoxLayout(m_fontAlign);
    alignLayout->setContentsMargins(0, 0, 0, 0);
    const char *alignNames[] = {"tBtnLeft", "tBtnRight", "tBtnCenter"};
    const char *alignIcons[] = {"format-justify-left", "format-justify-right", "format-justify-center"};
    // The loop order 0, 2, 1 places the buttons Left, Center, Right on screen, while each button
    // keeps the code used to index both arrays; SelectionChange indexes the same names by code.
    for (int code : {0, 2, 1}) {
        QToolButton *b = addTool(m_fontAlign, QString::fromLatin1(alignNames[code]),
                                 QString::fromLatin1(alignIcons[code]), true);
        // Auto-exclusive buttons allow only one alignment to stay checked at a time.
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, [this, code] { AlignClick(code); });
    }
    auto *lbRow = new QLabel(QStringLiteral("Row Space"), m_fontAlign);
    lbRow->setObjectName(QStringLiteral("lbSHeight"));
    m_rowSpanEdit = new QLineEdit(QStringLiteral("0"), m_fontAlign);
    m_rowSpanEdit->setObjectName(QStringLiteral("edtRowSpan"));
    m_rowSpanEdit->setMaximumWidth(60);
    lbRow->setBuddy(m_rowSpanEdit);
    auto *lbV = new QLabel(QStringLiteral("Vertical Align"), m_fontAlign);
    lbV->setObjectName(QStringLiteral("lbVAlign"));
    m_verAlignBox = new QComboBox(m_fontAlign);
    m_verAlignBox->setObjectName(QStringLiteral("cbVerAlign"));
    lbV->setBuddy(m_verAlignBox);
    auto *lbY = new QLabel(QStringLiteral("Y Axis Pos"), m_fontAlign);
    lbY->setObjectName(QStringLiteral("lbYAxisPos"));
    m_yAxisBox = new QComboBox(m_fontAlign);
    m_yAxisBox->setObjectName(QStringLiteral("cmbYAxisPos"));
    m_yAxisBox->setEditable(true);
    // The list is editable, so any typed integer is accepted; Finish turns text that is not a
    // number into 0.
    m_yAxisBox->addItems({"-1", "-2", "-3", "-4", "-5", "0", "1", "2", "3", "4", "5"});
    lbY->setBuddy(m_yAxisBox);
    for (QWidget *w : std::initializer_list<QWidget *>{lbRow, m_rowSpanEdit, lbV, m_verAlignBox, lbY, m_yAxisBox})
        alignLayout->addWidget(w);
    alignLayout->addStretch();

    m_area = new TRichTextArea(this);
    layout->addWidget(bar);
    layout->addWidget(fonts);
    layout->addWidget(m_fontAlign);
    // Aligning the area left keeps it at its own width, set from the region width, instead of
    // stretching across the dialog.
    layout->addWidget(m_area, 1, Qt::AlignLeft);

    connect(button(QStringLiteral("tBtnNewTxt")), &QToolButton::clicked, this, &TfrmTxtEdit::tBtnNewTxtClick);
    connect(button(QStringLiteral("tBtnOpenTxt")), &QToolButton::clicked, this, &TfrmTxtEdit::tBtnOpenTxtClick);
    connect(button(QStringLiteral("tBtnSaveTxt")), &QToolButton::clicked, this, &TfrmTxtEdit::tBtnSaveTxtClick);
    connect(button(QStringLiteral("tBtnEditCut")), &QToolButton::clicked, m_area, &QTextEdit::cut);
    connect(button(QStringLiteral("tBtnEditCopy")), &QToolButton::clicked, m_area, &QTextEdit::copy);
    connect(button(QStringLiteral("tBtnEditPaste")), &QToolButton::clicked, m_area, &TRichTextArea::PastePlain);
    connect(button(QStringLiteral("tBtnEditUndo")), &QToolButton::clicked, m_area, &QTextEdit::undo);
    // Activation signals fire only on user choices, not on the programmatic setEditText calls in
    // SelectionChange.
    connect(m_fontName, &QComboBox::textActivated, this, &TfrmTxtEdit::cbFontNameChange);
    connect(m_fontSize, &QComboBox::textActivated, this, &TfrmTxtEdit::cbFontSizeChange);
    connect(m_fontColor, &QComboBox::activated, this, &TfrmTxtEdit::cmbFontColorChange);
    // The controls follow cursor moves, selection changes and format changes alike.
    connect(m_area, &QTextEdit::cursorPositionChanged, this, &TfrmTxtEdit::SelectionChange);
    connect(m_area, &QTextEdit::selectionChanged, this, &TfrmTxtEdit::SelectionChange);
    connect(m_area, &QTextEdit::currentCharFormatChanged, this, &TfrmTxtEdit::SelectionChange);

    // Default hooks open real dialogs; tests replace them.
    AskOpenFile = [this] { return EditorDialogs::AskOpenFile(this, QStringLiteral("All(*.rtf *.txt)")); };
    AskSaveFile = [this] {
        return EditorDialogs::AskSaveFile(this, QStringLiteral("rtf(*.rtf)"), QStringLiteral("rtf"));
    };
    AskYesNo = [this](const QString &text) { return EditorDialogs::AskYesNo(this, text); };
    ShowMessage = [this](const QString &text) { EditorDialogs::ShowWarning(this, text); };
}

// The caption is the name without its four-letter prefix, for example "tBtnBold" becomes "Bold". A
// theme icon is added only when the theme has one. NoFocus keeps focus and selection in the text
// area when a button is clicked. The bar must already have a layout.
QToolButton *TfrmTxtEdit::addTool(QWidget *bar, const QString &name, const QString &icon, bool checkable)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(name.mid(4));
    if (!icon.isEmpty() && QIcon::hasThemeIcon(icon)) {
        b->setIcon(QIcon::fromTheme(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    bar->layout()->addWidget(b);
    return b;
}

// Searches all descendants by object name; callers dereference the result, so the name must exist.
QToolButton *TfrmTxtEdit::button(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

// A region width below 1 is raised to 1. The dialog height is 500 in multi-line mode and 350
// otherwise, and the width is at least the area width plus 10. Clearing m_finished lets the next
// close store the values again.
void TfrmTxtEdit::SetMaterial(bool multiLine, int regionWidth, const QString &content, int rowSpan,
                              int verAlign, int yAxisPos)
{
    m_multi = multiLine;
    m_regionWidth = qMax(1, regionWidth);
    m_content = content;
    m_rowSpan = rowSpan;
    m_verAlign = verAlign;
    m_yAxisPos = yAxisPos;
    m_finished = false;
    m_area->SetRegionWidth(m_regionWidth);
    const int height = m_multi ? 500 : 350;
    const int wanted = m_area->width() + 10;
    resize(qMax(sizeHint().width(), wanted), height);
}

// Spontaneous shows come from the window system, such as a restore, so they do not reload the
// content and drop unsaved edits.
void TfrmTxtEdit::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        Prepare();
    QDialog::showEvent(event);
}

// The guard is raised while combos are filled and content is loaded, so no format is pushed into
// the text. It is restored before SelectionChange, which does nothing while the guard is set.
void TfrmTxtEdit::Prepare()
{
    const bool guarded = m_guard;
    m_guard = true;
    m_finished = false;
    m_defaultFace = CurLanguage() == 0 ? QStringLiteral("宋体") : QStringLiteral("Arial");
    ApplyFormTexts(this, true, true, 5, m_multi ? QStringLiteral("multi_text_caption")
                                                : QStringLiteral("single_text_caption"));
    if (windowTitle().isEmpty())
        setWindowTitle(m_multi ? QStringLiteral("Multi Text Edit") : QStringLiteral("Single Text Edit"));

    // Only the first three entries are used, one for each vertical-align index 0 to 2.
    QStringList vertical = LangList(TextKind::TextEditor, 1);
    if (vertical.size() < 3)
        vertical = {QStringLiteral("Vertical On"), QStringLiteral("Vertically"), QStringLiteral("Vertical under")};
    FillCombo(m_verAlignBox, vertical.mid(0, 3));

    // The first entry gets an empty icon; the built-in name list is used when the language gives
    // fewer than Count+1 names.
    QStringList colours = LangList(TextKind::TableDialogs, 1);
    QList<QIcon> swatches;
    swatches << QIcon();
    for (int i = 1; i <= ColourTable::Count; ++i)
        swatches << swatch(ColourTable::ColourByIndex(i));
    if (colours.size() < ColourTable::Count + 1) {
        colours = {QString()};
        for (int i = 1; i <= ColourTable::Count; ++i)
            colours << ColourTable::NameByIndex(i).mid(2);
    }
    FillComboEx(m_fontColor, true, colours.mid(0, ColourTable::Count + 1), swatches);

    m_rowSpanEdit->setText(QString::number(m_rowSpan));
    // Out-of-range values are clamped, for example 7 becomes 2 and -4 becomes -1, which leaves no
    // entry selected.
    m_verAlignBox->setCurrentIndex(qBound(-1, m_verAlign, 2));
    // The edit text is set first so a value outside the preset list, such as 9, still shows; a
    // listed value also selects its entry.
    m_yAxisBox->setEditText(QString::number(m_yAxisPos));
    const int yIndex = m_yAxisBox->findText(QString::number(m_yAxisPos));
    if (yIndex >= 0)
        m_yAxisBox->setCurrentIndex(yIndex);

    // The default face is offered even when it is not installed.
    QStringList families = QFontDatabase::families();
    if (!families.contains(m_defaultFace))
        families.prepend(m_defaultFace);
    FillCombo(m_fontName, families);
    FillCombo(m_fontSize, FontSizeItems());
    m_fontName->setEditText(m_defaultFace);

    // The panel is hidden for single-line text, but Finish still reads its fields.
    m_fontAlign->setVisible(m_multi);
    load();
    m_guard = guarded;
    SelectionChange();
    m_area->setFocus();
}

// When the codec finds no runs, for example in empty content, both the first block and the typing
// format get the default face, size and colour 1. Clearing the undo stacks and the modified flag
// keeps loading from being undoable or counted as a change, since Finish reads that flag.
void TfrmTxtEdit::load()
{
    TEditorCharAttr typing;
    typing.Face = m_defaultFace;
    typing.Size = kDefaultSize;
    typing.Colour = 1;
    const TRichTextCodec::LoadResult r = TRichTextCodec::Load(*m_area->document(), m_content);
    if (r.Runs == 0) {
        QTextCursor c(m_area->document());
        c.setBlockCharFormat(typing.Format());
    }
    QTextCursor end(m_area->document());
    end.movePosition(QTextCursor::End);
    m_area->setTextCursor(end);
    if (r.Runs == 0)
        m_area->setCurrentCharFormat(typing.Format());
    m_area->document()->clearUndoRedoStacks();
    m_area->document()->setModified(false);
    if (!r.Error.isEmpty() && ShowMessage) {
        const QString text = orKey(LangText(TextKind::TextEditor, QStringLiteral("msg_size_not_number")),
                                   QStringLiteral("'%1' is not a valid integer value."));
        ShowMessage(text.arg(r.BadValue));
    }
}

// Any close, including a reject, stores the values and ends the dialog as Accepted.
void TfrmTxtEdit::done(int)
{
    Finish();
    QDialog::done(QDialog::Accepted);
}

// m_finished makes a second call a no-op, for example an explicit Finish followed by done. Row
// space " 3 " gives 3 and "abc" gives 0. Vertical align may be -1 when nothing is selected.
void TfrmTxtEdit::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_content = TRichTextCodec::Write(*m_area->document());
    bool ok = false;
    m_rowSpan = m_rowSpanEdit->text().trimmed().toInt(&ok);
    if (!ok)
        m_rowSpan = 0;
    m_verAlign = m_verAlignBox->currentIndex();
    m_yAxisPos = m_yAxisBox->currentText().trimmed().toInt(&ok);
    if (!ok)
        m_yAxisPos = 0;
    m_modified = m_area->document()->isModified();
}

// The format is read before the text is removed, then set on the empty block and as the typing
// format, so both the empty paragraph and the next typed characters use it.
void TfrmTxtEdit::tBtnNewTxtClick()
{
    // Clearing keeps the typing attributes.
    const QTextCharFormat typing = m_area->currentCharFormat();
    QTextCursor c(m_area->document());
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.setBlockCharFormat(typing);
    m_area->setCurrentCharFormat(typing);
    m_area->setFocus();
}

// An empty path means the dialog was cancelled. The suffix test ignores case. The file's text is
// inserted as plain text in the current typing format after the document is cleared.
void TfrmTxtEdit::tBtnOpenTxtClick()
{
    const QString path = AskOpenFile ? AskOpenFile() : QString();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ShowMessage)
            ShowMessage(file.errorString());
        return;
    }
    const bool textFile = QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    const QString text = RtfText::OpenedText(file.readAll(), textFile);
    tBtnNewTxtClick();
    m_area->textCursor().insertText(text, m_area->currentCharFormat());
}

// A path with no suffix gets ".rtf", so "note" becomes "note.rtf" while "note.txt" is kept. An
// existing file is overwritten only on a yes, and a missing hook counts as no. QSaveFile replaces
// the target only on commit, so a failed write leaves the old file in place. Only the plain text
// is passed to SavedDocument.
void TfrmTxtEdit::tBtnSaveTxtClick()
{
    QString path = AskSaveFile ? AskSaveFile() : QString();
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtf");
    if (QFileInfo::exists(path)) {
        const QString question = orKey(LangText(TextKind::Messages, QStringLiteral("dlg_overwrite_exist_program_file")),
                                       QStringLiteral("dlg_overwrite_exist_program_file"));
        if (!AskYesNo || !AskYesNo(question))
            return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(RtfText::SavedDocument(m_area->toPlainText()));
        if (file.commit())
            return;
    }
    if (ShowMessage)
        ShowMessage(file.errorString());
}

// A selection has the change applied to every run in it. The typing format is changed in every
// case, so the next typed characters follow the control.
void TfrmTxtEdit::applyToSelection(const std::function<void(TEditorCharAttr &)> &change)
{
    if (m_guard)
        return;
    QTextCursor c = m_area->textCursor();
    if (c.hasSelection()) {
        TRichTextCodec::ChangeSelection(c, change);
    }
    TEditorCharAttr typing = TEditorCharAttr::Of(m_area->currentCharFormat());
    change(typing);
    m_area->setCurrentCharFormat(typing.Format());
    m_area->setFocus();
}

// A blank face is ignored and the face is trimmed before use.
void TfrmTxtEdit::cbFontNameChange(const QString &face)
{
    if (m_guard || face.trimmed().isEmpty())
        return;
    applyToSelection([face](TEditorCharAttr &a) { a.Face = face.trimmed(); });
}

void TfrmTxtEdit::cbFontSizeChange(const QString &text)
{
    if (m_guard)
        return;
    const int size = ParseFontSizeItem(text);
    applyToSelection([size](TEditorCharAttr &a) { a.Size = size; });
}

// The colour stored is one more than the entry index, and a cleared combo (-1) is ignored.
void TfrmTxtEdit::cmbFontColorChange(int index)
{
    if (m_guard || index < 0)
        return;
    applyToSelection([index](TEditorCharAttr &a) { a.Colour = index + 1; });
}

// Example: the selection is Bold|Italic and Underline is turned on, so bit is Underline and every
// run gets Underline added while keeping its own Bold and Italic. A call without a known sender
// uses 0xF and sets all four style bits from the buttons.
void TfrmTxtEdit::StyleClick()
{
    if (m_guard)
        return;
    const int style = (button(QStringLiteral("tBtnBold"))->isChecked() ? FontCatalogue::Bold : 0)
                      | (button(QStringLiteral("tBtnItalic"))->isChecked() ? FontCatalogue::Italic : 0)
                      | (button(QStringLiteral("tBtnUnderline"))->isChecked() ? FontCatalogue::Underline : 0)
                      | (button(QStringLiteral("tBtnStrikeOut"))->isChecked() ? FontCatalogue::StrikeOut : 0);
    // Only the button that was clicked changes its style in the selection.
    const int bit = sender() == button(QStringLiteral("tBtnBold"))        ? FontCatalogue::Bold
                    : sender() == button(QStringLiteral("tBtnItalic"))    ? FontCatalogue::Italic
                    : sender() == button(QStringLiteral("tBtnUnderline")) ? FontCatalogue::Underline
                    : sender() == button(QStringLiteral("tBtnStrikeOut")) ? FontCatalogue::StrikeOut
                                                                          : 0xF;
    applyToSelection([style, bit](TEditorCharAttr &a) { a.Style = (a.Style & ~bit) | (style & bit); });
}

// Merging applies the alignment to every block the cursor or selection touches without altering
// their other block properties. The typing character format stays as it was.
void TfrmTxtEdit::AlignClick(int code)
{
    if (m_guard)
        return;
    QTextCursor c = m_area->textCursor();
    QTextBlockFormat f;
    f.setAlignment(TRichTextCodec::AlignmentOf(code));
    c.mergeBlockFormat(f);
    m_area->setFocus();
}

// Setting the guard keeps any signal raised while the controls are set from applying formats back
// to the text. A colour outside 1..Count clears the combo. The alignment code indexes the name
// array and must be 0 to 2. Checking one auto-exclusive button unchecks the other two.
void TfrmTxtEdit::SelectionChange()
{
    if (m_guard)
        return;
    m_guard = true;
    const TEditorCharAttr a = TEditorCharAttr::Of(m_area->currentCharFormat());
    m_fontName->setEditText(a.Face);
    m_fontSize->setEditText(ShowFontSizeItem(a.Size));
    m_fontColor->setCurrentIndex(a.Colour >= 1 && a.Colour <= ColourTable::Count ? a.Colour - 1 : -1);
    button(QStringLiteral("tBtnBold"))->setChecked(a.Style & FontCatalogue::Bold);
    button(QStringLiteral("tBtnItalic"))->setChecked(a.Style & FontCatalogue::Italic);
    button(QStringLiteral("tBtnUnderline"))->setChecked(a.Style & FontCatalogue::Underline);
    button(QStringLiteral("tBtnStrikeOut"))->setChecked(a.Style & FontCatalogue::StrikeOut);
    const int align = TRichTextCodec::AlignmentCode(m_area->textCursor().blockFormat().alignment());
    const char *names[] = {"tBtnLeft", "tBtnRight", "tBtnCenter"};
    button(QString::fromLatin1(names[align]))->setChecked(true);
    m_guard = false;
}
