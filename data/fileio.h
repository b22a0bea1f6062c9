#pragma once
// Whole files read and written without the process locale or Qt.
#include <cstddef>
#include <string>
#include <string_view>

// Only a regular file up to maxBytes is read; errorText names the file and the reason.
bool ReadTextFile(const std::string& path, std::string& out, std::string* errorText = nullptr,
                  std::size_t maxBytes = 16u << 20);
// Writes the whole content to path, through a link to the file it names. Where
// a new file beside it can take the old one's owner, group and mode, it is
// written and flushed to disk first and then renamed over the target, so the
// target is always either old or new, never half. Otherwise (a folder we may
// not write, a file owned by another user) an existing file we may write is
// rewritten in place: emptied, written, flushed to disk. A file we may not
// write, or one that is not a regular file, is refused. On failure errorText
// names the file and says why.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* errorText = nullptr);
