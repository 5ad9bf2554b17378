/*
 * Hands out folder paths built on one process-wide root and keeps the do-not-back-up marks. The
 * root is settled on first use or replaced by SetSandboxRoot, and the folder getters read it
 * through GetSandboxRoot. A mark goes to an extended attribute first, and to a set in memory when
 * the file system refuses it. One mutex guards both the root and that set.
 */
#include "Platform/iOS/System/Sandbox.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>

namespace
{
const char kBackupAttribute[] = "user.com.apple.MobileBackup";

struct SandboxState
{
    std::mutex mutex;
    bool rootSet = false;
    std::string root;
    std::set<std::string> excludedWithoutAttributes;  // marks the file system could not keep
};

std::atomic<uint64_t> s_RootChanges { 0 };

SandboxState& State()
{
    static SandboxState state;
    return state;
}

std::string DefaultRoot()
{
    if (const char* fromEnvironment = getenv("VOREL_SANDBOX_ROOT"))
        return fromEnvironment;
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return std::string();
    // readlink writes no terminating NUL, so the string is built from the returned length;
    // /opt/game/app then gives /opt/game.
    std::string path(executable, static_cast<size_t>(length));
    size_t separator = path.rfind('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string UnderRoot(const char* relativePath)
{
    // This takes the state's mutex, which is not recursive, so UnderRoot must not be called with
    // it held.
    std::string root = GetSandboxRoot();
    if (root.empty())
        return root;
    if (root.back() != '/')
        root += '/';
    return root + relativePath;
}

bool IsMissingAttribute(int errorNumber)
{
    return errorNumber == ENODATA;
}

bool IsUnsupportedAttribute(int errorNumber)
{
    // Linux also answers EPERM for user attributes on files that are neither regular files nor
    // directories.
    return errorNumber == ENOTSUP || errorNumber == EOPNOTSUPP || errorNumber == EPERM;
}
}

void SetSandboxRoot(const std::string& root)
{
    SandboxState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.root = root;
    state.rootSet = true;
    // Counted after the root is stored, so a reader that sees the new count also gets the new root
    // from GetSandboxRoot.
    s_RootChanges.fetch_add(1, std::memory_order_release);
}

uint64_t SandboxRootChangeCount()
{
    return s_RootChanges.load(std::memory_order_acquire);
}

std::string GetSandboxRoot()
{
    SandboxState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    // The default is worked out once and then kept; settling it does not count as a root change.
    if (!state.rootSet)
    {
        state.root = DefaultRoot();
        state.rootSet = true;
    }
    return state.root;
}

std::string SandboxBundlePath()
{
    return GetSandboxRoot();
}

std::string SandboxDocumentsPath()
{
    return UnderRoot("Documents");
}

std::string SandboxLibraryPath()
{
    return UnderRoot("Library");
}

std::string SandboxCachesPath()
{
    return UnderRoot("Library/Caches");
}

bool SandboxSetExcludedFromBackup(const char* path, bool excluded)
{
    struct stat status;
    if (path == nullptr || stat(path, &status) != 0)
        return false;
    int result = excluded ? setxattr(path, kBackupAttribute, "1", 1, 0) : removexattr(path, kBackupAttribute);
    // Removing a mark that was not there counts as success.
    if (result == 0 || (!excluded && IsMissingAttribute(errno)))
    {
        SandboxState& state = State();
        std::lock_guard<std::mutex> guard(state.mutex);
        // The attribute now holds the truth; a leftover entry here would keep answering excluded
        // after a removal.
        state.excludedWithoutAttributes.erase(path);
        return true;
    }
    if (!IsUnsupportedAttribute(errno))
        return false;
    SandboxState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    if (excluded)
        state.excludedWithoutAttributes.insert(path);
    else
        state.excludedWithoutAttributes.erase(path);
    return true;
}

bool SandboxIsExcludedFromBackup(const char* path)
{
    if (path == nullptr)
        return false;
    char value = 0;
    if (getxattr(path, kBackupAttribute, &value, 1) > 0)
        return true;
    SandboxState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    return state.excludedWithoutAttributes.count(path) != 0;
}
