#pragma once

#include <QTextEdit>

// The text area of the text editor: black, wrapping at the region width
// with the card fonts; pastes plain text only (in the typing attributes),
// ignores the mouse wheel, and moves a blank typed at the start of a
// wrapped line onto a line of its own.
class TRichTextArea : public QTextEdit
{
    Q_OBJECT
public:
    explicit TRichTextArea(QWidget *parent = nullptr);

    // The wrap width (the region width); the area itself is 3 pixels wider.
    void SetRegionWidth(int width);
    int RegionWidth() const { return m_regionWidth; }

    // Inserts the clipboard's plain text at the caret.
    void PastePlain();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_regionWidth = 0;
};
