/*
 * Stores each progress change and hands position and maximum to OnProgress when it is set. Only
 * node 0's image is kept.
 */
#include "signctl/serve/cardsendhost.h"

void CardSendHost::SetProgressMaximum(int maximum)
{
    m_max = maximum;
    if (OnProgress)
        OnProgress(m_pos, m_max);
}

void CardSendHost::SetProgressPosition(int position)
{
    m_pos = position;
    if (OnProgress)
        OnProgress(m_pos, m_max);
}

void CardSendHost::SetCardNodeImage(int node, int image)
{
    if (node == 0)
        m_image = image;
}
