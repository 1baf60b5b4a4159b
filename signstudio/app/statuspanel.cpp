#include "signstudio/app/statuspanel.h"

#include <algorithm>

TStatusPanel::TStatusPanel(int designedWidth, QWidget *parent)
    : QLabel(parent), m_designed(designedWidth)
{
}

// At least the designed width, and never narrower than its text.
QSize TStatusPanel::minimumSizeHint() const
{
    const QSize text = QLabel::sizeHint();
    return QSize(std::max(m_designed, text.width()), text.height());
}

QSize TStatusPanel::sizeHint() const
{
    return minimumSizeHint();
}
