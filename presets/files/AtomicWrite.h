#pragma once

#include <string>

namespace tarnel::files
{
/** Replaces the whole content of the file at `utf8Path` (creating it and its folders when missing) so
    that any reader, and the disk after a power loss, holds either the old or the new content, never a
    mix. The bytes go to a new sibling "<name>.tmp-<pid>-<n>", are flushed, and the sibling is renamed
    onto the target (retried with back-off for up to 465 ms), then the folder is flushed.

    Returns true when the target holds exactly `bytes` (also when only the final folder flush failed: the
    content is flushed, the rename may not yet be). On false no temporary file is left behind and the
    target is untouched. Any thread; it blocks for the disk. */
[[nodiscard]] bool writeFileAtomically (const std::string& utf8Path, const std::string& bytes);
} // namespace tarnel::files
