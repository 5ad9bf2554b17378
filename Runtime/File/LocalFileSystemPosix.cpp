/*
 * Serves the device's own file system through POSIX calls. Questions such as Exists, Size or
 * Delete work from the entry's path, while transfers use a DescriptorCell that Open stores in the
 * entry's handle and Close frees. ReadAt leaves the descriptor's offset stale and marks it so,
 * hence code relying on that offset must get its descriptor from PositionedDescriptorOf. Enumerate
 * and VisitChild call each other to walk a tree. The folder queries start from the executable's
 * path or from HOME.
 */
#include "Runtime/File/LocalFileSystemPosix.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <utime.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/PathNameUtility.h"

namespace
{
const int64_t kTicksPerSecond = 10000000;
const int64_t kTicksAtUnixEpoch = 621355968000000000;
const size_t kMaxNameLength = 1024;

// Upper bound of the buffer in CopyBytes; a smaller file gets a buffer of its own size.
const uint64_t kCopyStep = 65536;

// An open entry's descriptor and where its position stands. A positioned read does not move
// the descriptor's own offset; it records the position after the bytes read, and the offset is
// moved there only when an operation that uses it comes next. Reads at given positions then
// cost one system call each, while the entry's position stays what it would be after a seek
// and a read.
struct DescriptorCell
{
    // Stays -1 in the cell of an entry whose open failed, so a non-null handle alone does not mean
    // an open file.
    int descriptor = -1;
    uint64_t position = 0;        // valid while seekPending
    bool seekPending = false;
};

// The cast holds only for entries opened by this handler; the result is null for one that is not
// open.
DescriptorCell* CellOf(const FileEntry& entry)
{
    return static_cast<DescriptorCell*>(entry.handle);
}

// The descriptor of an open entry; -1 when there is none.
int DescriptorOf(const FileEntry& entry)
{
    return entry.handle != nullptr ? CellOf(entry)->descriptor : -1;
}

// The descriptor with its offset at the entry's position, for reads and writes at the offset;
// -1 when there is none or the offset cannot be set.
int PositionedDescriptorOf(const FileEntry& entry)
{
    DescriptorCell* cell = CellOf(entry);
    if (cell == nullptr || cell->descriptor < 0)
        return -1;
    if (cell->seekPending)
    {
        if (lseek(cell->descriptor, static_cast<off_t>(cell->position), SEEK_SET) < 0)
            return -1;
        // Cleared only after the seek succeeded, so after a failure the recorded position is kept
        // and the next operation tries again.
        cell->seekPending = false;
    }
    return cell->descriptor;
}

// A byte count as one read or write system call takes it; longer transfers return short.
size_t SystemCallSize(uint64_t size)
{
    // The result of a read or write is a signed ssize_t, so a larger request could not be reported
    // back.
    return size < static_cast<uint64_t>(SSIZE_MAX) ? static_cast<size_t>(size) : static_cast<size_t>(SSIZE_MAX);
}

// The outcome of a read system call: the bytes read, or the error recorded on the entry; true
// while bytes came.
bool FinishRead(FileEntry& entry, ssize_t count, uint64_t& bytesRead)
{
    if (count < 0)
    {
        entry.error = LocalFileSystemPosix::MapErrorNumber(errno);
        return false;
    }
    bytesRead = static_cast<uint64_t>(count);
    // Zero bytes, at the end of the file or for an empty request, also give false, but entry.error
    // then keeps whatever it held before.
    return count > 0;
}

int OpenDescriptor(const char* path, int openFlags)
{
    // The process umask takes bits away from 0666, so with a umask of 022 a new file gets 0644.
    return RetryOnInterrupt([&] { return open(path, openFlags, 0666); });
}

int OpenWithMode(const char* path, FileOpenMode mode)
{
    switch (mode)
    {
        case kFileOpenWrite: return OpenDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC);
        case kFileOpenAppend: return OpenDescriptor(path, O_WRONLY | O_CREAT | O_APPEND);
        case kFileOpenReadWrite:
        {
            // An existing file is opened with its content kept, and only if that fails is one
            // created. A file of 10 bytes keeps all 10, while a missing one takes the second call
            // and starts empty. After two failures errno is that of the second call.
            int descriptor = OpenDescriptor(path, O_RDWR);
            return descriptor >= 0 ? descriptor : OpenDescriptor(path, O_RDWR | O_CREAT | O_TRUNC);
        }
        default: return OpenDescriptor(path, O_RDONLY);
    }
}

bool StatPath(const char* path, struct stat& status)
{
    return RetryOnInterrupt([&] { return stat(path, &status); }) == 0;
}

// Uses lstat, which looks at the link itself; StatPath follows the link and describes its target.
bool IsSymbolicLinkPath(const char* path)
{
    struct stat status;
    return RetryOnInterrupt([&] { return lstat(path, &status); }) == 0 && S_ISLNK(status.st_mode);
}

// Scales to ticks first and then shifts the origin: 0 becomes 621355968000000000 and 2 becomes
// 621355968020000000. Fractions of a second are not carried, so two changes within one second get
// the same time.
int64_t ToTicks(time_t secondsSinceUnixEpoch)
{
    return static_cast<int64_t>(secondsSinceUnixEpoch) * kTicksPerSecond + kTicksAtUnixEpoch;
}

// The caller has to know the kind of the path: unlink does not take folders, and rmdir takes only
// empty ones.
bool RemovePath(const char* path, bool isDirectory)
{
    return RetryOnInterrupt([&] { return isDirectory ? rmdir(path) : unlink(path); }) == 0;
}
}

LocalFileSystemPosix::LocalFileSystemPosix()
    : homeDirectory(kMemString)
{
}

// Zero maps to no error, which lets callers pass "succeeded ? 0 : errno" and so clear an older
// error on success.
int32_t LocalFileSystemPosix::MapErrorNumber(int errorNumber)
{
    switch (errorNumber)
    {
        case 0: return kFileSystemErrorNone;
        case ENOENT: return kFileSystemErrorNotFound;
        case EEXIST: return kFileSystemErrorAlreadyExists;
        case EPERM:
        case EACCES: return kFileSystemErrorAccessDenied;
        case EXDEV: return kFileSystemErrorCrossDevice;
        default: return kFileSystemErrorOther;
    }
}

bool LocalFileSystemPosix::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    int descriptor = OpenWithMode(entry.path, mode);
    // Saved at once, since the seek and the allocation below may change errno.
    int errorNumber = descriptor < 0 ? errno : 0;
    // Appended data goes to the end anyway; the seek makes Position agree before the first write,
    // giving 100 rather than 0 for a file of 100 bytes.
    if (descriptor >= 0 && mode == kFileOpenAppend)
        lseek(descriptor, 0, SEEK_END);
    DescriptorCell* cell = NewObjectWithLabel<DescriptorCell>(kMemFile);
    if (cell == nullptr)
    {
        if (descriptor >= 0)
            close(descriptor);
        entry.error = kFileSystemErrorOther;
        return false;
    }
    cell->descriptor = descriptor;
    // The cell is attached even when the open failed, so the entry needs a Close in that case too.
    entry.handle = cell;
    BindEntry(entry);
    entry.error = MapErrorNumber(errorNumber);
    return entry.error == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    DescriptorCell* cell = CellOf(entry);
    // off_t is signed, so an offset above INT64_MAX would turn negative in the cast.
    if (offset > static_cast<uint64_t>(INT64_MAX) || cell == nullptr || cell->descriptor < 0)
        return false;
    const size_t request = SystemCallSize(size);
    ssize_t count = RetryOnInterrupt([&] { return pread(cell->descriptor, buffer, request, static_cast<off_t>(offset)); });
    // pread does not move the descriptor's offset, so the position is only noted. Asking for 50
    // bytes at 100 and getting 30 records 130; a failure or the end of the file records 100.
    cell->position = offset + (count > 0 ? static_cast<uint64_t>(count) : 0);
    cell->seekPending = true;
    return FinishRead(entry, count, bytesRead);
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    int descriptor = PositionedDescriptorOf(entry);
    if (descriptor < 0)
        return false;
    const size_t request = SystemCallSize(size);
    ssize_t count = RetryOnInterrupt([&] { return read(descriptor, buffer, request); });
    return FinishRead(entry, count, bytesRead);
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    if (entry.handle == nullptr)
        return true;
    // Copied out first because the cell that holds it is freed before the system call. With the
    // handle already null, a second Close finds nothing to do and returns true.
    int descriptor = DescriptorOf(entry);
    DeleteObjectWithLabel(CellOf(entry), kMemFile);
    entry.handle = nullptr;
    if (descriptor < 0)
        return true;
    // Not repeated on interruption: the descriptor is released either way, and closing it
    // again could close one that another thread has just opened.
    bool closed = close(descriptor) == 0;
    entry.error = MapErrorNumber(closed ? 0 : errno);
    return closed;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, SeekOrigin origin)
{
    // Only a relative seek depends on the current offset, so only it applies a pending position
    // first. After 20 bytes read at 100, a seek by -5 from the current position lands on 115.
    int descriptor = origin == kSeekCurrent ? PositionedDescriptorOf(entry) : DescriptorOf(entry);
    if (descriptor < 0)
        return false;
    int whence = origin == kSeekCurrent ? SEEK_CUR : (origin == kSeekEnd ? SEEK_END : SEEK_SET);
    if (lseek(descriptor, static_cast<off_t>(offset), whence) < 0)
        return false;
    // The new offset replaces the pending one. This waits until lseek has succeeded, so a failed
    // seek leaves the position as it was.
    CellOf(entry)->seekPending = false;
    return true;
}

// Asks by path, so the entry need not be open. A path that cannot be examined gives 0, the same as
// an empty file.
uint64_t LocalFileSystemPosix::Size(FileEntry& entry)
{
    struct stat status;
    return StatPath(entry.path, status) ? static_cast<uint64_t>(status.st_size) : 0;
}

bool LocalFileSystemPosix::IsHandledPath(const char*)
{
    return true;
}

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        return core::string();
    if (IsAbsolutePath(path))
        return core::string(path);
    if (path[0] == '~')
    {
        core::string expanded = GetHomeDirectory();
        // Only the tilde is replaced: with the home folder "/home/u", "~/save" becomes
        // "/home/u/save".
        expanded += path + 1;
        return expanded;
    }
    return AppendPath(GetFileSystem().GetCurrentDirectory(), core::string(path));
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat status;
    return StatPath(entry.path, status) && S_ISDIR(status.st_mode);
}

// A file is tested with a trial lock. A folder counts as locked as soon as one child does, and as
// unlocked when it cannot be listed.
bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    struct stat status;
    if (!StatPath(entry.path, status))
        return false;
    if (!S_ISDIR(status.st_mode))
        return IsLockedFile(entry);
    FileEntryList children;
    if (!GetFileSystem().Enumerate(entry.path, children, false, 0))
        return false;
    for (size_t index = 0; index < children.size(); ++index)
    {
        FileEntry child(children[index].path);
        if (child.IsLocked())
            return true;
    }
    return false;
}

bool LocalFileSystemPosix::IsLockedFile(FileEntry& entry)
{
    // The copy gets its own descriptor from Open, so the caller's handle and position stay
    // untouched. Since flock locks belong to an open file, a lock this process holds through
    // another descriptor is noticed as well.
    FileEntry probe(entry);
    if (!Open(probe, kFileOpenRead, 0))
    {
        Close(probe);
        // A file that cannot be opened for reading, even a missing one, is reported as locked.
        return true;
    }
    int descriptor = DescriptorOf(probe);
    bool lockFailed = RetryOnInterrupt([&] { return flock(descriptor, LOCK_EX | LOCK_NB); }) != 0;
    // The lock was taken only to see whether it could be, so it is given back at once.
    if (!lockFailed)
        flock(descriptor, LOCK_UN);
    Close(probe);
    return lockFailed;
}

bool LocalFileSystemPosix::SetAttributes(FileEntry&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    if (Exists(entry))
        return false;
    int descriptor = OpenDescriptor(entry.path, O_WRONLY | O_CREAT);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntry& entry)
{
    bool created = RetryOnInterrupt([&] { return mkdir(entry.path, 0755); }) == 0;
    entry.error = MapErrorNumber(created ? 0 : errno);
    return created;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    struct stat status;
    bool isDirectory = StatPath(entry.path, status) && S_ISDIR(status.st_mode);
    // A link to a folder passes the stat test as a folder, so it is checked separately: the link
    // itself is unlinked and the target's content stays.
    if (!isDirectory || IsSymbolicLinkPath(entry.path))
        return RemovePath(entry.path, false);
    if (recursive)
    {
        FileEntryList children;
        uint64_t total = 0;
        // One level is enough, because each child is deleted recursively in turn. Results of the
        // children are not collected: one left behind keeps the folder from being empty, and the
        // final rmdir then fails.
        Enumerate(entry.path, children, false, total, 0);
        for (size_t index = 0; index < children.size(); ++index)
        {
            FileEntry child(children[index].path);
            child.Delete(true);
        }
    }
    return RemovePath(entry.path, true);
}

bool LocalFileSystemPosix::Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter)
{
    DIR* directory = opendir(path);
    if (directory == nullptr)
        return false;
    core::string prefix(path);
    // Gives child paths exactly one joining slash: "dir" becomes "dir/", while "/" stays as it is.
    if (prefix.empty() || !IsSlash(prefix[prefix.size() - 1]))
        prefix += '/';
    bool completed = true;
    while (completed)
    {
        const dirent* child = readdir(directory);
        if (child == nullptr)
            break;
        // Following these two would make a recursive listing revisit the same folder and its
        // parent.
        if (strcmp(child->d_name, ".") == 0 || strcmp(child->d_name, "..") == 0)
            continue;
        // False means stop, not skip: the directory is closed and the false travels up through
        // every level of the walk.
        completed = VisitChild(prefix, child->d_name, list, recursive, total, filter);
    }
    closedir(directory);
    return completed;
}

// Children whose status cannot be read (a dangling link) or whose path does not fit an entry
// are left out.
bool LocalFileSystemPosix::VisitChild(const core::string& prefix, const char* name, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter)
{
    core::string childPath(prefix);
    childPath.Append(name, strnlen(name, kMaxNameLength));
    struct stat status;
    // The size test leaves room for the terminator. Skipped children return true, so the listing
    // goes on without them.
    if (childPath.size() >= FileEntry::kPathCapacity || !StatPath(childPath.c_str(), status))
        return true;
    bool isDirectory = S_ISDIR(status.st_mode);
    bool isHidden = name[0] == '.';
    // Decided before the recursion below, so a folder left out of the listing is not searched
    // either.
    if (IsLeftOutOfListing(name, isDirectory, isHidden, filter))
        return true;
    if ((filter & kEnumerationSumSizesOnly) != 0)
    {
        // Adds to the caller's total without resetting it, which is how nested folders accumulate;
        // the caller has to start it at zero. No list entry is made in this mode.
        if (!isDirectory)
            total += static_cast<uint64_t>(status.st_size);
        return !(isDirectory && recursive) || Enumerate(childPath.c_str(), list, true, total, filter);
    }
    EnumeratedEntry* listed = list.Append();
    if (listed == nullptr)
        return false;
    // The extra byte is the terminator; the capacity test above covers it, provided a listed path
    // has at least the room of FileEntry's.
    memcpy(listed->path, childPath.c_str(), childPath.size() + 1);
    listed->isDirectory = isDirectory;
    listed->isSymbolicLink = IsSymbolicLinkPath(listed->path);
    listed->isHidden = isHidden;
    listed->modificationTime = ToTicks(status.st_mtime);
    // Only a folder in a recursive listing goes deeper; everything else is true at once. The
    // parent is therefore listed before its children: "a", then "a/b".
    return !(isDirectory && recursive) || Enumerate(childPath.c_str(), list, true, total, filter);
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    // access follows links, so a link whose target is gone does not exist by this answer.
    return RetryOnInterrupt([&] { return access(entry.path, F_OK); }) == 0;
}

bool LocalFileSystemPosix::ResolvesRelativePaths(const char*)
{
    return true;
}

core::string LocalFileSystemPosix::GetLastErrorText()
{
    return core::string();
}

// The first non-empty result is kept under the mutex, so later changes of HOME are not noticed.
// The account record is consulted only when HOME is not set at all.
core::string LocalFileSystemPosix::GetHomeDirectory()
{
    ScopedMutexLock guard(homeDirectoryMutex);
    if (!homeDirectory.empty())
        return homeDirectory;
    if (const char* fromEnvironment = getenv("HOME"))
    {
        homeDirectory = fromEnvironment;
        return homeDirectory;
    }
    char buffer[4096];
    struct passwd record;
    struct passwd* found = nullptr;
    // pw_dir points into the local buffer, so the text has to be copied into the member before
    // returning.
    if (getpwuid_r(getuid(), &record, buffer, sizeof(buffer), &found) == 0 && found != nullptr && found->pw_dir != nullptr)
        homeDirectory = found->pw_dir;
    return homeDirectory;
}

// Unlike ReadAt, this moves the descriptor's offset right away and then writes there; the position
// ends after the bytes written.
bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    if (offset > static_cast<uint64_t>(INT64_MAX) || !Seek(entry, static_cast<int64_t>(offset), kSeekBegin))
        return false;
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    int descriptor = PositionedDescriptorOf(entry);
    if (descriptor < 0)
        return false;
    const size_t request = SystemCallSize(size);
    ssize_t count = RetryOnInterrupt([&] { return write(descriptor, data, request); });
    if (count < 0)
    {
        entry.error = MapErrorNumber(errno);
        return false;
    }
    // May be less than was asked for; callers that need everything written must loop, as CopyBytes
    // does.
    bytesWritten = static_cast<uint64_t>(count);
    return true;
}

uint64_t LocalFileSystemPosix::Position(FileEntry& entry)
{
    int descriptor = DescriptorOf(entry);
    if (descriptor < 0)
        return 0;
    // After a ReadAt the descriptor's own offset is out of date, so the recorded position answers
    // without a system call.
    if (CellOf(entry)->seekPending)
        return CellOf(entry)->position;
    off_t position = lseek(descriptor, 0, SEEK_CUR);
    return position < 0 ? UINT64_MAX : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::Truncate(FileEntry& entry, uint64_t length)
{
    if (length > static_cast<uint64_t>(INT64_MAX))
        return false;
    // Works on the path, so the entry need not be open, and an open entry's position does not
    // move.
    return RetryOnInterrupt([&] { return truncate(entry.path, static_cast<off_t>(length)); }) == 0;
}

const char* LocalFileSystemPosix::GetName()
{
    return "Local";
}

// Drops trailing separators, then the last component and the separator before it, turning
// backslashes into slashes. "/a/b/" gives "/a", and "/a" gives an empty parent with true. "a" and
// "/" have no separator left to cut at and give false, leaving the parent as it was.
bool LocalFileSystemPosix::GetParentDirectory(const char* path, core::string& parent)
{
    if (path == nullptr)
        return false;
    // Works on a copy, so the path may point into the very string that receives the parent.
    core::string copy(path, strlen(path), kMemTempAlloc);
    size_t end = copy.size();
    while (end > 0 && (copy[end - 1] == '/' || copy[end - 1] == '\\'))
        --end;
    size_t separator = end;
    while (separator > 0 && copy[separator - 1] != '/' && copy[separator - 1] != '\\')
        --separator;
    if (separator == 0)
        return false;
    parent.assign("");
    for (size_t index = 0; index + 1 < separator; ++index)
        parent += copy[index] == '\\' ? '/' : copy[index];
    return true;
}

bool LocalFileSystemPosix::IsSymbolicLink(FileEntry& entry)
{
    return IsSymbolicLinkPath(entry.path);
}

// Looks only at the owner's write bit, not at whether this process may write. A missing path is
// not read-only.
bool LocalFileSystemPosix::IsReadOnly(FileEntry& entry)
{
    struct stat status;
    return RetryOnInterrupt([&] { return lstat(entry.path, &status); }) == 0 && (status.st_mode & S_IWUSR) == 0;
}

int64_t LocalFileSystemPosix::GetModificationTime(FileEntry& entry)
{
    struct stat status;
    return StatPath(entry.path, status) ? ToTicks(status.st_mtime) : 0;
}

bool LocalFileSystemPosix::Canonicalize(FileEntry& entry)
{
    // With a null buffer realpath allocates the result itself, so it is released with free rather
    // than under a memory label. It fails when a component of the path does not exist.
    char* resolved = realpath(entry.path, nullptr);
    if (resolved == nullptr)
        return false;
    bool fits = strlen(resolved) < FileEntry::kPathCapacity;
    if (fits)
        entry.SetPath(resolved);
    free(resolved);
    return fits;
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, int32_t lockMode)
{
    // Unlocking also closes the entry, so Lock and unlock form a pair around the open descriptor.
    if (lockMode == kFileLockUnlock)
    {
        int descriptor = DescriptorOf(entry);
        if (descriptor < 0)
            return false;
        if (RetryOnInterrupt([&] { return flock(descriptor, LOCK_UN | LOCK_NB); }) != 0)
            return false;
        return Close(entry);
    }
    // Locking opens the entry when needed, in a mode that creates a missing file.
    if (entry.handle == nullptr && !Open(entry, kFileOpenReadWrite, 0))
    {
        // A failed open still leaves a descriptor cell behind.
        int32_t error = entry.error;
        Close(entry);
        entry.error = error;
        return false;
    }
    int descriptor = DescriptorOf(entry);
    // The mode is passed on as flock's own operation bits. LOCK_NB makes a lock held elsewhere an
    // immediate failure instead of a wait, and the entry is then closed even if the caller had
    // opened it.
    if (descriptor >= 0 && RetryOnInterrupt([&] { return flock(descriptor, lockMode | LOCK_NB); }) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FileEntry& entry, bool readOnly)
{
    struct stat status;
    if (RetryOnInterrupt([&] { return lstat(entry.path, &status); }) != 0)
        return false;
    mode_t bits = status.st_mode & 07777;
    // Read-only takes the write bit from everyone, but undoing it returns only the owner's: 0664
    // becomes 0444 and then 0644.
    bits = readOnly ? (bits & ~static_cast<mode_t>(0222)) : (bits | S_IWUSR);
    return RetryOnInterrupt([&] { return chmod(entry.path, bits); }) == 0;
}

bool LocalFileSystemPosix::Copy(FileEntry& from, FileEntry& to)
{
    FileAccessor source;
    FileAccessor target;
    // The source is opened first, so when it is missing the target is neither created nor emptied.
    if (!source.Open(from, kFileOpenRead, 0) || !target.Open(to, kFileOpenWrite, 0))
        return false;
    uint64_t size = Size(from);
    if (size > 0 && !CopyBytes(source, target, size))
        return false;
    struct stat status;
    if (!StatPath(from.path, status))
    {
        from.error = MapErrorNumber(errno);
        return false;
    }
    // Opening the target does not carry the source's permissions over, so they are set once the
    // content is in place.
    if (RetryOnInterrupt([&] { return chmod(to.path, status.st_mode & 07777); }) != 0)
    {
        to.error = MapErrorNumber(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::CopyBytes(FileAccessor& source, FileAccessor& target, uint64_t size)
{
    // For 150000 bytes the buffer holds 65536, and full reads bring 65536, 65536 and 18928. If the
    // source ends early, this handler's Read returns false at the end of the file and the copy
    // fails.
    uint64_t bufferSize = size < kCopyStep ? size : kCopyStep;
    void* buffer = AllocateWithLabel(bufferSize, 16, kMemTempAlloc, AllocateOptionMayFail, __FILE__, __LINE__);
    if (buffer == nullptr)
        return false;
    uint64_t copied = 0;
    bool failed = false;
    while (copied < size && !failed)
    {
        uint64_t bytesRead = 0;
        failed = !source.Read(bufferSize, buffer, bytesRead);
        uint64_t written = 0;
        while (!failed && written < bytesRead)
        {
            uint64_t bytesWritten = 0;
            // A write may take only part of the data, so the rest is offered again from where it
            // stopped. One that takes nothing counts as a failure, or this loop would not end.
            failed = !target.Write(bytesRead - written, static_cast<char*>(buffer) + written, bytesWritten) || bytesWritten == 0;
            written += bytesWritten;
        }
        copied += written;
    }
    FreeWithLabel(buffer, kMemTempAlloc);
    return !failed;
}

bool LocalFileSystemPosix::Move(FileEntry& from, FileEntry& to)
{
    core::string source = ToAbsolutePath(from.path);
    core::string target = ToAbsolutePath(to.path);
    // rename replaces an existing target file in one step but cannot cross file systems; that case
    // is reported as kFileSystemErrorCrossDevice, with no copy tried. Only the source entry
    // receives the error.
    bool moved = RetryOnInterrupt([&] { return rename(source.c_str(), target.c_str()); }) == 0;
    from.error = MapErrorNumber(moved ? 0 : errno);
    return moved;
}

bool LocalFileSystemPosix::ExistsOnDisk(FileEntry& entry, uint32_t flag)
{
    return (flag & 1) == 0 && Exists(entry);
}

bool LocalFileSystemPosix::GetFileLocation(FileEntry& entry, core::string& filePath, uint64_t& offset, uint64_t& size)
{
    if (!Exists(entry))
        return false;
    filePath = entry.path;
    // The file is its own container here, so the location is the entry's path from offset 0 over
    // the full size.
    offset = 0;
    size = Size(entry);
    return true;
}

bool LocalFileSystemPosix::Touch(FileEntry& entry)
{
    // A null time argument sets both the access and modification times to now; a missing file is
    // not created.
    return RetryOnInterrupt([&] { return utime(entry.path, nullptr); }) == 0;
}

core::string LocalFileSystemPosix::GetNativePath(const char* path)
{
    return core::string(path != nullptr ? path : "");
}

core::string LocalFileSystemPosix::GetApplicationPath()
{
    char executable[PATH_MAX];
    // readlink does not terminate the text, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return core::string();
    return core::string(executable, static_cast<size_t>(length));
}

// The folder of the executable: "/opt/app/player" gives "/opt/app", from which GetDataFolder makes
// "/opt/app/Data" and GetManagedFolder "/opt/app/Data/Managed".
core::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    core::string parent;
    core::string application = GetApplicationPath();
    return GetParentDirectory(application.c_str(), parent) ? parent : core::string();
}

core::string LocalFileSystemPosix::GetManagedFolder()
{
    return AppendPath(GetDataFolder(), core::string("Managed"));
}

core::string LocalFileSystemPosix::GetDataFolder()
{
    return AppendPath(GetApplicationContentsPath(), core::string("Data"));
}

core::string LocalFileSystemPosix::GetApplicationRoot()
{
    return GetApplicationPath();
}

core::string LocalFileSystemPosix::GetCachesFolder()
{
    core::string persistent = GetPersistentDataFolder();
    if (persistent.empty())
        return persistent;
    core::string caches = AppendPath(persistent, core::string("Caches"));
    // The result is ignored because the folder normally exists already after the first call; the
    // path is returned either way.
    RetryOnInterrupt([&] { return mkdir(caches.c_str(), 0755); });
    return caches;
}

core::string LocalFileSystemPosix::GetPersistentDataFolder()
{
    return GetUserConfigFolder();
}

core::string LocalFileSystemPosix::GetUserConfigFolder()
{
    // Reads HOME itself and does not use GetHomeDirectory, so without the variable the result is
    // empty even if the account record names a home. The persistent data and caches folders are
    // then empty too.
    const char* home = getenv("HOME");
    if (home == nullptr)
        return core::string();
    core::string folder = AppendPath(core::string(home), core::string(".config/vorel3d"));
    struct stat status;
    if (StatPath(folder.c_str(), status) && S_ISDIR(status.st_mode))
        return folder;
    PrintToConsole("Creating user config folder: %s\n", folder.c_str());
    RetryOnInterrupt([&] { return mkdir(folder.c_str(), 0700); });
    return folder;
}

uint64_t LocalFileSystemPosix::ReservedCount()
{
    return 0;
}

bool LocalFileSystemPosix::GetAvailableSpace(const char* path, uint64_t& available)
{
    struct statvfs statistics;
    if (path == nullptr || RetryOnInterrupt([&] { return statvfs(path, &statistics); }) != 0)
    {
        // No call was made for a null path, so errno would be stale and EINVAL is printed instead.
        PrintToConsole("statvfs failed with errno=%d; path was %s\n", path != nullptr ? errno : EINVAL, path != nullptr ? path : "");
        return false;
    }
    // Both factors are widened before multiplying, so the product is not cut to a narrower type.
    // 1000 free blocks of 4096 bytes give 4096000.
    available = static_cast<uint64_t>(statistics.f_bavail) * static_cast<uint64_t>(statistics.f_frsize);
    return true;
}
