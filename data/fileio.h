#pragma once
// Whole files read and written without the process locale or Qt.
#include <cstddef>
#include <string>
#include <string_view>

// Only a regular file up to maxBytes is read; errorText names the file and the reason.
bool ReadTextFile(const std::string& path, std::string& out, std::string* errorText = nullptr,
                  std::size_t maxBytes = 16u << 20);
// Writes a temporary file beside the target, flushes it to disk and renames it
// over the target, so that the target is always either old or new, never half.
// On failure errorText says why and the target is untouched. A target the user
// made read-only is refused, since the rename alone would replace it.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* errorText = nullptr);
