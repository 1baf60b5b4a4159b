/*
 * Sets up the black editing area, which wraps at a fixed pixel width equal to the region width,
 * with the document prepared by TRichTextCodec. Keyboard paste goes through PastePlain, and drops
 * and other mime insertions go through insertFromMimeData. Both insert only plain text in the
 * current typing format, with CR and CRLF turned into \n.
 */
#include "signstudio/editors/richtextarea.h"

#include "signstudio/editors/richtextcodec.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>

TRichTextArea::TRichTextArea(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("rEditTxt"));
    setAcceptRichText(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    viewport()->setPalette(pal);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetRegionWidth(256);
}

void TRichTextArea::SetRegionWidth(int width)
{
    // A region width of 0 or less wraps at 1 pixel.
    m_regionWidth = qMax(1, width);
    // The document's card layout breaks the lines itself, so it needs the width as well as the
    // widget.
    TRichTextCodec::PrepareDocument(*document(), m_regionWidth);
    setLineWrapColumnOrWidth(m_regionWidth);
    // The frame takes one pixel on each side; the scroll bar sits outside.
    setFixedWidth(m_regionWidth + 3 + verticalScrollBar()->sizeHint().width());
}

void TRichTextArea::PastePlain()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QString t = text;
    // CRLF goes first, so a Windows break gives one \n rather than two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    textCursor().insertText(t, currentCharFormat());
    ensureCursorVisible();
}

bool TRichTextArea::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

void TRichTextArea::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    QString t = source->text();
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    textCursor().insertText(t, currentCharFormat());
    ensureCursorVisible();
}

void TRichTextArea::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)
        || (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier)) {
        PastePlain();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && !isReadOnly()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QTextCursor c = textCursor();
        const QTextCharFormat typing = currentCharFormat();
        // The edit block makes the removed blank, the new break and the typed blank one undo step.
        c.beginEditBlock();
        if (TRichTextCodec::BreakBeforeTypedBlank(c)) {
            c.insertText(QStringLiteral(" "), typing);
            c.endEditBlock();
            setTextCursor(c);
            event->accept();
            return;
        }
        // No break was needed, so QTextEdit types the blank as usual.
        c.endEditBlock();
    }
    QTextEdit::keyPressEvent(event);
}

void TRichTextArea::wheelEvent(QWheelEvent *event)
{
    // The event is accepted without scrolling, so the wheel neither moves the text nor reaches the
    // parent.
    event->accept();
}
