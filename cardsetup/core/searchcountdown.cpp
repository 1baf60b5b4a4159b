#include "cardsetup/core/searchcountdown.h"

bool SearchCountdown::Tick()
{
    const bool close = m_counter == 1;
    if (m_counter > 0)
        --m_counter;
    return close;
}
