/*
 * Feeds one raw input to the reply reader once per platform token and tests the fields that come
 * back. A Job on the caller's stack carries the input to the reader thread and the verdict back,
 * and the join orders the two threads. The first failed condition ends the run, so at most one
 * problem is reported.
 */
#include "UpdateReplyFuzzEntry.h"

#include "updates/UpdateReply.h"
#include "updates/WebAddress.h"

#include <pthread.h>

namespace tarnel::test
{
namespace
{
// Ample for the 32 levels a reply may nest, also with the sanitizers' larger frames; far too small
// for the thousands that an input could nest if one slipped past the check.
constexpr std::size_t readerStackBytes = 512 * 1024;

struct Job
{
    const std::uint8_t* data;
    std::size_t size;
    std::string problem;
};

std::string checkFields (const tarnel::detail::ReplyFields& fields, bool refused, const char* platform)
{
    const auto where = std::string (" (") + platform + ")";

    if (refused && (fields.latest.isNotEmpty() || fields.page.isNotEmpty() || fields.download.isNotEmpty()))
        return "a body with a hazard for JUCE's parser gave fields" + where;
    if (fields.latest.isNotEmpty() && ! tarnel::detail::isPlainVersion (fields.latest))
        return "kept a latest version that is not plain: " + fields.latest.toStdString() + where;
    if (fields.page.isNotEmpty() && ! tarnel::detail::isSafeWebAddress (fields.page))
        return "kept an unsafe page address: " + fields.page.toStdString() + where;
    if (fields.download.isNotEmpty() && ! tarnel::detail::isSafeWebAddress (fields.download))
        return "kept an unsafe download address: " + fields.download.toStdString() + where;
    return {};
}

void check (Job& job)
{
    // Bytes that give no text leave the problem empty, which counts as a pass.
    const auto text = tarnel::detail::replyText (reinterpret_cast<const char*> (job.data), job.size);
    if (! text.has_value())
        return;

    // The verdict is only noted here: readReply still gets a refused text, because it must yield
    // empty fields by itself.
    const bool refused =
        tarnel::detail::findJsonHazard (*text, tarnel::detail::maxReplyNesting) != tarnel::detail::JsonHazard::none;

    for (const char* platform : { "win", "mac", "linux" })
    {
        job.problem = checkFields (tarnel::detail::readReply (*text, platform), refused, platform);
        if (! job.problem.empty())
            return;
    }
}

void* run (void* job)
{
    check (*static_cast<Job*> (job));
    return nullptr;
}
} // namespace

std::string checkUpdateReplyFuzzInput (const std::uint8_t* data, std::size_t size)
{
    // The thread holds a pointer into this frame, so no path may return between its creation and
    // the join.
    Job job { data, size, {} };

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, readerStackBytes);

    pthread_t thread;
    const auto made = pthread_create (&thread, &attributes, run, &job);
    pthread_attr_destroy (&attributes);

    // Reported as a problem, since an empty result would pass an input that nobody read.
    if (made != 0)
        return "no reader thread could be made";

    pthread_join (thread, nullptr);
    return job.problem;
}
} // namespace tarnel::test
