#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

class QWidget;

// Where the main window goes: at its first start in a program folder it
// takes most of the screen (not below 1024 x 700 where the screen allows)
// at the top left, leaving the right edge to a virtual card's window;
// afterwards it comes back where the operator left it. The geometry is kept
// per program folder in Layout.ini.
namespace WindowPlacement {

QRect FirstStartGeometry(const QRect &available);

// Restores the saved geometry of the folder, or places the window for a
// first start; false when nothing was saved.
bool Restore(QWidget *window, const QString &programFolder);
// Keeps the geometry and the canvas zoom in one write; empty on success,
// else why Layout.ini was not written.
QString Save(const QWidget *window, double zoom, const QString &programFolder);

// The canvas zoom kept for the folder (1 when none was kept).
double ReadZoom(const QString &programFolder);

} // namespace WindowPlacement
