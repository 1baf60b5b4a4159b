/*
 * Rounds a typed column width to the nearest multiple of 8: 13 gives 16, 12 gives 8.
 */
#include "signstudio/editors/tableeditrules.h"

namespace TableEditRules {
int RoundColWidth(const QString &text)
{
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    if (!ok || value <= 0)
        value = 64;
    const int r = value % 8;
    const int rounded = value - r + (r > 4 ? 8 : 0);
    // Values 1 to 4 round to 0, which becomes 8.
    return rounded > 0 ? rounded : 8;
}
} // namespace TableEditRules
