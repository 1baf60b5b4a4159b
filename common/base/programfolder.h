#pragma once

#include <QString>

// The folder "beside the program" that holds settings, data folders and icons:
// $SIGN_PROGRAM_DIR when set (the demo workspace and tests use it), else the
// per-user data folder (~/.local/share/signstudio) when the program is
// installed, else the executable's folder when it is writable (a portable
// install), else the per-user data folder. Created when missing. Always ends
// with '/'.
QString ProgramFolder();

// The shared files of an installed suite (<prefix>/share/signstudio/ beside
// <prefix>/bin/): guide and icons. Empty when the program runs from a build
// or portable folder. Ends with '/' when not empty.
QString InstalledShareFolder();
