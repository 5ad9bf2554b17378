#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// Cutting and joining paths. "/" is the only separator; functions that take foreign paths
// convert backslashes first. Results are new engine strings.

// a and b joined with exactly one "/" at the seam; a when b is empty, b when a is empty.
core::string AppendPath(const core::string& a, const core::string& b);
// path + "." + extension; path unchanged when the extension is empty.
core::string AppendPathExtension(const core::string& path, const core::string& extension);
// The text after the last "." of the last component; empty when that component has none.
core::string GetPathExtension(const core::string& path);
// The path without its last "." and what follows; unchanged when the last component has no ".".
core::string RemovePathExtension(const core::string& path);
// The text after the last "/", or the whole path.
core::string GetLastPathComponent(const core::string& path);
// The text after the first "/", or empty when there is none.
core::string GetPathAfterFirstSlash(const core::string& path);
// The path without its last component; trailing and repeated separators are ignored. "/" for a
// component right under the root, empty for a single component or a path of slashes only.
core::string GetParentPath(const core::string& path);
// Drops a single leading "/" ("/x" -> "x"); a lone "/" and a path starting with "//" stay.
core::string RemoveLeadingSlash(const core::string& path);
// Replaces every backslash by "/" in place.
void ConvertBackslashes(char* path);
// With atStart, skips the prefix when the path begins with it (else returns the path as it
// is); without, skips up to the end of the first occurrence of the prefix (unchanged when
// absent). After a skip, any "/" that follow are skipped too.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);
// When the path lies under oldRoot (it equals oldRoot or continues with "/" after it), that
// root is replaced by newRoot; otherwise the path comes back unchanged. Backslashes in all
// three become "/" first.
core::string ReplacePathRoot(const core::string& path, const core::string& oldRoot, const core::string& newRoot);

// Character-set searches; each answers an index or -1. The backward searches look from index
// `from` down to 0 (an index past the end starts at the last character).
int64_t FindFirstOf(const core::string& text, const char* characterSet, int64_t from);
int64_t FindLastOf(const core::string& text, const char* characterSet, int64_t from);
int64_t FindLastNotOf(const core::string& text, const char* characterSet, int64_t from);
inline bool IsSlash(char character)
{
    return character == '/';
}
// Appends the characters [begin, end) to the string.
void AppendRange(core::string& text, const char* begin, const char* end);
