/*
 * Keeps the main window's geometry and the canvas zoom in the program folder's Layout.ini. The
 * geometry is stored as base64 of the widget's saved state, and the zoom as a number with six
 * significant digits.
 */
#include "signstudio/app/windowplacement.h"

#include "common/base/inifile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const QString kSection = QStringLiteral("MainWindow");
const QString kKey = QStringLiteral("Geometry");
const QString kZoomSection = QStringLiteral("Canvas");
const QString kZoomKey = QStringLiteral("Zoom");

QString LayoutFile(const QString &programFolder)
{
    return programFolder + QStringLiteral("Layout.ini");
}

} // namespace

namespace WindowPlacement {

QRect FirstStartGeometry(const QRect &available)
{
    // Example: an available area of 1920 x 1040 gives width min(1920, max(1024, 1440)) = 1440 and
    // height min(1040, max(700, 884)) = 884; 1280 x 720 gives 1024 x 700.
    const int width = std::min(available.width(), std::max(1024, available.width() * 3 / 4));
    const int height = std::min(available.height(), std::max(700, available.height() * 17 / 20));
    return QRect(available.topLeft(), QSize(width, height));
}

bool Restore(QWidget *window, const QString &programFolder)
{
    const IniFile ini(LayoutFile(programFolder));
    const QByteArray saved = QByteArray::fromBase64(ini.ReadString(kSection, kKey).toLatin1());
    // An empty or undecodable value, or one that restoreGeometry rejects, falls through to the
    // first-start placement.
    if (!saved.isEmpty() && window->restoreGeometry(saved))
        return true;
    // Without a primary screen the window keeps its current geometry, yet false is still returned.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(FirstStartGeometry(screen->availableGeometry()));
    return false;
}

QString Save(const QWidget *window, double zoom, const QString &programFolder)
{
    IniFile ini(LayoutFile(programFolder));
    ini.WriteString(kSection, kKey, QString::fromLatin1(window->saveGeometry().toBase64()));
    ini.WriteString(kZoomSection, kZoomKey, QString::number(zoom, 'g', 6));
    return ini.Save();
}

double ReadZoom(const QString &programFolder)
{
    const IniFile ini(LayoutFile(programFolder));
    bool ok = false;
    const double zoom = ini.ReadString(kZoomSection, kZoomKey).toDouble(&ok);
    // A missing, non-numeric, zero or negative value gives 1.0.
    return ok && zoom > 0 ? zoom : 1.0;
}

} // namespace WindowPlacement
