#include "Runtime/Paths/PathNameUtility.h"

#include <cstring>

namespace
{
// Owned copies, so that a result never borrows its caller's text.
core::string CopyOf(const core::string& text)
{
    return core::string(text.data(), text.size());
}

core::string CopyOfRange(const core::string& text, size_t begin, size_t end)
{
    return core::string(text.data() + begin, end - begin);
}

int64_t LastIndex(const core::string& text)
{
    return static_cast<int64_t>(text.size()) - 1;
}

bool IsInSet(char character, const char* characterSet)
{
    return character != '\0' && strchr(characterSet, character) != nullptr;
}

core::string WithForwardSlashes(const core::string& path)
{
    core::string copy = CopyOf(path);
    if (char* characters = copy.MutableData())
        ConvertBackslashes(characters);
    return copy;
}

// The path continues after the root with a separator, or ends there.
bool LiesUnderRoot(const core::string& path, const core::string& root)
{
    if (path.size() < root.size() || memcmp(path.data(), root.data(), root.size()) != 0)
        return false;
    if (root.size() == 0 || path.size() == root.size())
        return true;
    return IsSlash(root[root.size() - 1]) || IsSlash(path[root.size()]);
}

const char* FindBytes(const char* text, const char* pattern, size_t patternLength)
{
    size_t textLength = strlen(text);
    for (size_t start = 0; start + patternLength <= textLength; ++start)
    {
        if (memcmp(text + start, pattern, patternLength) == 0)
            return text + start;
    }
    return nullptr;
}
}

int64_t FindFirstOf(const core::string& text, const char* characterSet, int64_t from)
{
    for (int64_t index = from < 0 ? 0 : from; index <= LastIndex(text); ++index)
    {
        if (IsInSet(text[index], characterSet))
            return index;
    }
    return -1;
}

int64_t FindLastOf(const core::string& text, const char* characterSet, int64_t from)
{
    for (int64_t index = from < LastIndex(text) ? from : LastIndex(text); index >= 0; --index)
    {
        if (IsInSet(text[index], characterSet))
            return index;
    }
    return -1;
}

int64_t FindLastNotOf(const core::string& text, const char* characterSet, int64_t from)
{
    for (int64_t index = from < LastIndex(text) ? from : LastIndex(text); index >= 0; --index)
    {
        if (!IsInSet(text[index], characterSet))
            return index;
    }
    return -1;
}

void AppendRange(core::string& text, const char* begin, const char* end)
{
    if (end > begin)
        text.Append(begin, static_cast<size_t>(end - begin));
}

core::string AppendPath(const core::string& a, const core::string& b)
{
    if (b.empty())
        return CopyOf(a);
    if (a.empty())
        return CopyOf(b);
    core::string joined = CopyOf(a);
    bool aEndsWithSlash = IsSlash(a[a.size() - 1]);
    bool bStartsWithSlash = IsSlash(b[0]);
    if (aEndsWithSlash && bStartsWithSlash)
        AppendRange(joined, b.begin() + 1, b.end());
    else
    {
        if (!aEndsWithSlash && !bStartsWithSlash)
            joined += '/';
        joined += b;
    }
    return joined;
}

core::string AppendPathExtension(const core::string& path, const core::string& extension)
{
    core::string result = CopyOf(path);
    if (extension.empty())
        return result;
    result += '.';
    result += extension;
    return result;
}

core::string GetPathExtension(const core::string& path)
{
    int64_t slash = FindLastOf(path, "/", LastIndex(path));
    int64_t dot = FindLastOf(path, ".", LastIndex(path));
    if (dot < 0 || dot < slash)
        return core::string();
    return CopyOfRange(path, dot + 1, path.size());
}

core::string RemovePathExtension(const core::string& path)
{
    int64_t slash = FindLastOf(path, "/", LastIndex(path));
    int64_t dot = FindLastOf(path, ".", LastIndex(path));
    if (dot < 0 || dot < slash)
        return CopyOf(path);
    return CopyOfRange(path, 0, dot);
}

core::string GetLastPathComponent(const core::string& path)
{
    int64_t slash = FindLastOf(path, "/", LastIndex(path));
    return CopyOfRange(path, slash + 1, path.size());
}

core::string GetPathAfterFirstSlash(const core::string& path)
{
    int64_t slash = FindFirstOf(path, "/", 0);
    if (slash < 0)
        return core::string();
    return CopyOfRange(path, slash + 1, path.size());
}

core::string GetParentPath(const core::string& path)
{
    int64_t lastOfName = FindLastNotOf(path, "/", LastIndex(path));
    if (lastOfName < 0)
        return core::string();
    int64_t separator = FindLastOf(path, "/", lastOfName - 1);
    if (separator < 0)
        return core::string();
    int64_t lastOfParent = FindLastNotOf(path, "/", separator - 1);
    if (lastOfParent < 0)
        return core::string("/");
    return CopyOfRange(path, 0, lastOfParent + 1);
}

core::string RemoveLeadingSlash(const core::string& path)
{
    if (path.size() >= 2 && IsSlash(path[0]) && !IsSlash(path[1]))
        return CopyOfRange(path, 1, path.size());
    return CopyOf(path);
}

void ConvertBackslashes(char* path)
{
    if (path == nullptr)
        return;
    for (char* character = path; *character != '\0'; ++character)
    {
        if (*character == '\\')
            *character = '/';
    }
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    if (path == nullptr || (prefix == nullptr && prefixLength != 0))
        return path;
    const char* rest = nullptr;
    if (atStart)
        rest = strncmp(path, prefix, prefixLength) == 0 ? path + prefixLength : nullptr;
    else
    {
        const char* found = FindBytes(path, prefix, prefixLength);
        rest = found != nullptr ? found + prefixLength : nullptr;
    }
    if (rest == nullptr)
        return path;
    while (IsSlash(*rest))
        ++rest;
    return rest;
}

core::string ReplacePathRoot(const core::string& path, const core::string& oldRoot, const core::string& newRoot)
{
    core::string converted = WithForwardSlashes(path);
    core::string root = WithForwardSlashes(oldRoot);
    if (!LiesUnderRoot(converted, root))
        return CopyOf(path);
    return AppendPath(WithForwardSlashes(newRoot), CopyOfRange(converted, root.size(), converted.size()));
}
