/*
 * Runs TfrmDateTime modally for the property grid. It presets the value, shows the position choice
 * or hides it, and applies a requested height no smaller than the dialog's minimum. A cancelled
 * dialog yields the default answer with accepted false, and without the position choice the
 * position is always 0.
 */
#include "signstudio/editors/datetimechoice.h"

#include "signstudio/editors/frmdatetime.h"

DateTimeAnswer ChooseDateTime(QWidget *parent, const DateTimeRequest &request)
{
    TfrmDateTime dialog(parent);
    dialog.SetValue(request.value);
    if (request.withPosition)
        dialog.SetDatePositions(request.positions, request.note, request.position);
    else
        dialog.HideDatePos();
    if (request.height > 0)
        dialog.resize(dialog.width(), qMax(request.height, dialog.minimumSizeHint().height()));
    DateTimeAnswer answer;
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    answer.accepted = true;
    answer.value = dialog.Value();
    answer.position = request.withPosition ? dialog.Position() : 0;
    return answer;
}
