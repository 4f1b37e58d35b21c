/*
 * Guards a named inter-process lock with a trial opening of its lock file. enter() and exit()
 * change the depth under depthLock, so the outermost enter is recognised correctly across threads.
 */
#include "uikit/settings/ProcessLock.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace plexa4::ui::detail
{
ProcessLock::ProcessLock (const juce::String& lockName) : name (lockName), lock (lockName) {}

juce::File ProcessLock::getLockFile() const
{
#if JUCE_LINUX || JUCE_BSD
    // The same folder choice as JUCE's POSIX lock.
    juce::File folder ("/var/tmp");
    if (! folder.isDirectory())
        folder = juce::File ("/tmp");
    return folder.getChildFile (name);
#else
    return {};
#endif
}

bool ProcessLock::lockFileOpens() const
{
#if JUCE_LINUX || JUCE_BSD
    const auto path = getLockFile().getFullPathName();
    // O_CREAT lets the first use on a machine pass, when no lock file exists yet.
    const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // 0 is a valid descriptor; only a negative result means failure.
    if (fd < 0)
        return false;
    ::close (fd);
#endif
    return true;
}

bool ProcessLock::enter (int timeoutMs)
{
    const juce::ScopedLock sl (depthLock);

    if (depth == 0 && ! lockFileOpens())
        return false;

    if (! lock.enter (timeoutMs))
        return false;

    ++depth;
    return true;
}

void ProcessLock::exit()
{
    const juce::ScopedLock sl (depthLock);
    jassert (depth > 0);
    // jassert does nothing in release builds, so an unmatched exit is ignored here.
    if (depth == 0)
        return;

    --depth;
    lock.exit();
}
} // namespace plexa4::ui::detail
