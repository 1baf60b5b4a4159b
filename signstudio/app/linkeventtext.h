#pragma once

#include "signstudio/comm/linkhost.h"

#include <QString>

// The status-bar text of a link event in the current language:
// "Serial Port[COM3]baud rate[19200]", "Serial Port[COM9]open failed!",
// "Network Port[8900]", the server failure, or the mode's label when no
// link has reported yet.
QString LinkEventText(const LinkEvent &event, LinkKind mode);
