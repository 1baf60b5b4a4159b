#pragma once

#include <QLabel>

// A panel of the status bar.
class TStatusPanel : public QLabel
{
public:
    TStatusPanel(int designedWidth, QWidget *parent);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    int m_designed;
};
