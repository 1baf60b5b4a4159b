/*
 * Reads the process's open-file limit through getrlimit and setrlimit, and counts the descriptors
 * now open by listing /proc/self/fd.
 */
#include "common/base/openfiles.h"

#include <QDir>

#include <climits>
#include <sys/resource.h>

namespace OpenFiles {

int RaiseLimit()
{
    rlimit limit{};
    // Only a soft limit below the hard one is raised; the result of setrlimit is ignored because
    // the limit is read again for the return value.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    return Limit();
}

int Limit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return INT_MAX;
    return limit.rlim_cur > rlim_t(INT_MAX) ? INT_MAX : int(limit.rlim_cur);
}

int OpenCount()
{
    // QDir::System is needed because descriptors for sockets and pipes link to no file, and they
    // would otherwise be left out of the count.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

} // namespace OpenFiles
