/*
 * Checks the remote text window's item and page fields in a fixed order and copies accepted item
 * fields into a material. FirstFailure and PageFailure return message keys, empty when everything
 * passes, and Apply copies the item fields.
 */
#include "signstudio/model/remoteitemrules.h"

#include "signstudio/model/fodder.h"

#include "signstudio/model/remotetext.h"

#include "common/base/codepage.h"

RemoteItemRules::Failure RemoteItemRules::FirstFailure(const RemoteItemFields &f)
{
    auto fail = [](const char *key, bool box = false) { return Failure{QLatin1String(key), box}; };
    if (f.Name.trimmed().isEmpty())
        return fail("warn_material_enter_name");
    if (f.PlayTimes.isEmpty())
        return fail("warn_play_times_empty");
    if (f.ShowMode < 0)
        return fail("warn_select_mode");
    if (f.Speed < 0)
        return fail("warn_select_speed");
    if (f.StayTime.isEmpty())
        return fail("warn_residence_time_empty");
    if (f.EditorText.isEmpty())
        return fail("warn_material_empty");
    if (f.ContentAttr < 0)
        return fail("warn_select_content_Attr");
    if (f.ColourText.isEmpty())
        return fail("warn_select_font_color");
    if (f.FontText.isEmpty())
        return fail("warn_select_font");
    if (f.SizeText.isEmpty())
        return fail("warn_select_font_size");
    // This is the only check shown in a message box, and it comes last, so any empty field is
    // reported before the byte limit.
    if (f.Rs485 && CodePage::ByteLength(f.EditorText) > RemoteBusMaxBytes)
        return fail("warn_material_485_maximum", true);
    return Failure();
}

QString RemoteItemRules::PageFailure(const QString &name, int startMinutes, int endMinutes)
{
    // The time order is checked before the name, so with both wrong the caller gets
    // warn_start_time_exceed.
    if (endMinutes < startMinutes)
        return QStringLiteral("warn_start_time_exceed");
    if (name.trimmed().isEmpty())
        return QStringLiteral("warn_enter_page_name");
    return QString();
}

QString RemoteItemRules::CleanName(const QString &name)
{
    QString clean = name.trimmed();
    // Example: " North, gate " becomes "North. gate".
    clean.replace(u',', u'.');
    return clean;
}

void RemoteItemRules::Apply(const RemoteItemFields &fields, TFodder &item)
{
    item.FodderName = CleanName(fields.Name);
    bool ok = false;
    // FirstFailure only checks PlayTimes for emptiness, so "abc" can reach here and becomes 1.
    item.PlayTimes = fields.PlayTimes.toInt(&ok);
    if (!ok)
        item.PlayTimes = 1;
    item.DisplayMode = fields.ShowMode;
    item.DisplaySpeed = fields.Speed;
    item.StayTime = fields.StayTime.toInt(&ok);
    if (!ok)
        item.StayTime = 0;
    // Example: content position 2 gives type code 3, and -1 (none) gives 1.
    item.TypeCode = qMax(0, fields.ContentAttr) + 1;
}
