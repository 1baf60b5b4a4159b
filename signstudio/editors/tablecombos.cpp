/*
 * Fills the table dialogs' colour and line-width combos, restoring the previous selection when it
 * still fits in the refilled list.
 */
#include "signstudio/editors/tablecombos.h"

#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"
#include "signstudio/render/tablepictures.h"

#include <QComboBox>
#include <QPixmap>

namespace TableCombos {
void FillColours(QComboBox *combo, bool withBlack)
{
    // Fewer than eight language names fall back to the English set; only the first eight names are
    // used.
    QStringList names = LangList(TextKind::TableDialogs, 1);
    if (names.size() < 8)
        names = {"Black", "Red", "Green", "Yellow", "Blue", "Purple", "Cyan", "White"};
    QList<QIcon> swatches;
    for (int i = 0; i < 8; ++i) {
        // Swatch i is painted with background colour i, so it matches name i.
        QPixmap pm(14, 14);
        pm.fill(TablePictures::BackgroundColour(i));
        swatches.append(QIcon(pm));
    }
    const int keep = combo->currentIndex();
    FillComboEx(combo, !withBlack, names.mid(0, 8), swatches);
    if (keep >= 0 && keep < combo->count())
        combo->setCurrentIndex(keep);
}

void FillLineWidths(QComboBox *combo)
{
    const int keep = combo->currentIndex();
    FillCombo(combo, {"1", "2", "3", "4", "5"});
    // A missing or out-of-range selection falls back to the first width, "1".
    combo->setCurrentIndex(keep >= 0 && keep < 5 ? keep : 0);
}
} // namespace TableCombos
