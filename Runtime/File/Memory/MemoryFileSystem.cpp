/*
 * Keeps a whole tree in one flat map sorted by lower-cased path; a folder is a node without data,
 * and its contents are the run of keys that begin with its key and a slash. Path operations turn
 * the path into a key and work on the node under m_Mutex. Opening puts a MemoryFile with its own
 * data reference into entry.handle, and reads, writes and seeks then use only that handle until
 * Close deletes it and settles the node's state. Copy lets two nodes share data, which opening for
 * writing separates again.
 */
#include "Runtime/File/Memory/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/Memory/MemoryFile.h"
#include "Runtime/File/Memory/MultiBlocksMemoryFileData.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Only the bytes A to Z change, so the length stays the same. Move depends on this when it cuts a
// path in original case at the length of a lowered key.
core::string LowerAscii(const core::string& text)
{
    core::string lowered(text.data(), text.size(), kMemFile);
    char* characters = lowered.MutableData();
    for (size_t index = 0; index < lowered.size(); ++index)
    {
        if (characters[index] >= 'A' && characters[index] <= 'Z')
            characters[index] = static_cast<char>(characters[index] - 'A' + 'a');
    }
    return lowered;
}

bool StartsWith(const core::string& text, const core::string& prefix)
{
    // The size test comes first so that memcmp never reads past the end of a shorter text.
    return text.size() >= prefix.size() && memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The folder's key followed by "/": what every key under the folder begins with. Every key lies
// under the root (empty key).
core::string ChildPrefix(const core::string& folderKey)
{
    // The added slash keeps siblings apart: "docs/" matches "docs/a" but not "docs2".
    core::string prefix(folderKey.data(), folderKey.size(), kMemFile);
    if (!prefix.empty())
        prefix += '/';
    return prefix;
}

MemoryFile* OpenFile(FileEntry& entry)
{
    // The cast relies on the handle holding what Open or OpenForWriting stored. Close sets it back
    // to null, which reads, writes and seeks answer with false.
    return static_cast<MemoryFile*>(entry.handle);
}

void FreeNode(MemoryNode* node)
{
    // Only the node's own reference goes. An open file or another node sharing the data keeps the
    // bytes alive.
    if (node->data != nullptr)
        node->data->Release();
    DeleteObjectWithLabel(node, kMemFile);
}
}

// Orders by bytes, with the shorter key first when one begins the other. All keys with a common
// prefix therefore form one run starting at lower_bound of that prefix, which Delete, Move and
// Enumerate walk. The run has to be sought with the slash included, because "a-b" sorts between
// "a" and "a/b".
bool MemoryFileSystem::KeyLess::operator()(const core::string& left, const core::string& right) const
{
    size_t common = left.size() < right.size() ? left.size() : right.size();
    int order = memcmp(left.data(), right.data(), common);
    return order != 0 ? order < 0 : left.size() < right.size();
}

MemoryFileSystem::MemoryFileSystem(const char* root)
    : m_RootPrefix(root != nullptr ? root : "", root != nullptr ? strlen(root) : 0, kMemFile)
{
    if (!m_RootPrefix.empty() && m_RootPrefix[m_RootPrefix.size() - 1] == '/')
        m_RootPrefix.Resize(m_RootPrefix.size() - 1);
    // The root is an ordinary folder node under the empty key, so lookups and listings of the root
    // need no special case.
    CreateNode(core::string(), true);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& keyAndNode : m_Nodes)
        FreeNode(keyAndNode.second);
    m_Nodes.clear();
}

core::string MemoryFileSystem::RawKey(const char* path) const
{
    if (path == nullptr)
        return core::string();
    // The prefix is looked for anywhere in the path, and a path without it is used whole. With the
    // root "mem:", both "mem:/Docs/A/" and "Docs/A" give "Docs/A"; a null path gives the root's
    // empty key.
    const char* found = m_RootPrefix.empty() ? nullptr : FindSubstring(path, m_RootPrefix.c_str());
    const char* start = found != nullptr ? found + m_RootPrefix.size() : path;
    while (*start == '/')
        ++start;
    size_t length = strlen(start);
    if (length != 0 && start[length - 1] == '/')
        --length;
    return core::string(start, length, kMemFile);
}

core::string MemoryFileSystem::Key(const char* path) const
{
    return LowerAscii(RawKey(path));
}

MemoryNode* MemoryFileSystem::FindNode(const char* path)
{
    NodeMap::iterator found = m_Nodes.find(Key(path));
    return found != m_Nodes.end() ? found->second : nullptr;
}

// An existing node is returned as it is, even when its kind differs from the folder argument, so
// callers that care must look at its data. Missing parent folders are neither checked nor made.
// Apart from the constructor, callers hold m_Mutex.
MemoryNode* MemoryFileSystem::CreateNode(const core::string& rawKey, bool folder)
{
    core::string key = LowerAscii(rawKey);
    NodeMap::iterator found = m_Nodes.find(key);
    if (found != m_Nodes.end())
        return found->second;
    MemoryNode* node = NewObjectWithLabel<MemoryNode>(kMemFile);
    if (node == nullptr)
        return nullptr;
    if (!folder)
    {
        node->data = NewObjectWithLabel<MultiBlocksMemoryFileData>(kMemFile, kMemFile, uint64_t(MultiBlocksMemoryFileData::kDefaultBlockSize));
        if (node->data == nullptr)
        {
            FreeNode(node);
            return nullptr;
        }
    }
    // Left empty when the key already has the original spelling; Move and Enumerate then fall back
    // to the key.
    if (!(key == rawKey))
        node->displayPath = core::string(rawKey.data(), rawKey.size(), kMemFile);
    m_Nodes.insert(NodeMap::value_type(key, node));
    return node;
}

// The position is invalid afterwards, but iterators to other nodes stay valid, as std::map
// guarantees. Delete and Move rely on that while erasing in a loop.
void MemoryFileSystem::EraseNode(NodeMap::iterator position)
{
    FreeNode(position->second);
    m_Nodes.erase(position);
}

MemoryNode* MemoryFileSystem::GetOrCreateNode(const char* path, bool folder)
{
    // The lock ends on return, so the pointer is good only until a Delete or Move erases the node.
    ScopedMutexLock lock(m_Mutex);
    return CreateNode(RawKey(path), folder);
}

bool MemoryFileSystem::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return OpenForWriting(entry, mode);

    ScopedMutexLock lock(m_Mutex);
    MemoryNode* node = FindNode(entry.path);
    if (node == nullptr)
    {
        entry.error = kFileSystemErrorNotFound;
        return false;
    }
    // A file being written refuses new readers and leaves entry.error as it was. The reverse does
    // not hold: OpenForWriting checks only for kStateWriting, so open readers do not stop a
    // writer.
    if (node->data != nullptr && node->state == MemoryNode::kStateWriting)
        return false;
    MemoryFile* file = NewObjectWithLabel<MemoryFile>(kMemFile, kMemFile, node->data, kFileOpenRead);
    if (file == nullptr || !file->IsValid())
    {
        DeleteObjectWithLabel(file, kMemFile);
        entry.error = kFileSystemErrorOther;
        return false;
    }
    node->state = MemoryNode::kStateReading;
    BindEntry(entry);
    entry.handle = file;
    return true;
}

bool MemoryFileSystem::OpenForWriting(FileEntry& entry, FileOpenMode mode)
{
    if (mode != kFileOpenWrite && mode != kFileOpenReadWrite && mode != kFileOpenAppend)
        return false;

    ScopedMutexLock lock(m_Mutex);
    // Makes the file when it is missing. A folder at this path comes back with null data and is
    // refused by the next test.
    MemoryNode* node = CreateNode(RawKey(entry.path), false);
    if (node == nullptr || node->data == nullptr || node->state == MemoryNode::kStateWriting)
        return false;
    // Data shared by Copy is cloned before either side changes it.
    if (node->copyOnWrite && node->data->GetRefCount() > 1)
    {
        // After Copy of a to b the count is 2, so opening b clones and leaves a as the only
        // holder. Opening a later finds a count of 1 and writes in place, although its copyOnWrite
        // is still set. The clone is made before the old reference is dropped, so a failure leaves
        // the node intact.
        MemoryFileData* clone = node->data->CloneData();
        if (clone == nullptr)
        {
            entry.error = kFileSystemErrorOther;
            return false;
        }
        node->data->Release();
        node->data = clone;
    }
    node->copyOnWrite = false;

    // Built only after the cloning step, because the file takes its reference on whatever
    // node->data is now; Truncate would otherwise empty the other node's bytes too.
    MemoryFile* file = NewObjectWithLabel<MemoryFile>(kMemFile, kMemFile, node->data, mode);
    bool ready = file != nullptr && file->IsValid();
    if (ready && mode == kFileOpenWrite)
        ready = file->Truncate(0);
    // Append only sets the starting cursor; a later Seek or WriteAt can still go elsewhere.
    // kFileOpenReadWrite keeps the bytes and starts at 0.
    if (ready && mode == kFileOpenAppend)
        ready = file->Seek(0, kSeekEnd);
    if (!ready)
    {
        DeleteObjectWithLabel(file, kMemFile);
        entry.error = kFileSystemErrorOther;
        return false;
    }
    // Set last, so that a failed open does not leave the file marked as being written.
    node->state = MemoryNode::kStateWriting;
    BindEntry(entry);
    entry.handle = file;
    return true;
}

bool MemoryFileSystem::ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    // No lock is taken in the calls that work on the handle: they touch the file and its data, not
    // the node, and so keep working after the node is deleted.
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->ReadAt(offset, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::WriteAt(FileEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->WriteAt(offset, size, data, bytesWritten);
}

bool MemoryFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool MemoryFileSystem::Close(FileEntry& entry)
{
    // The file must go first, since its reference would otherwise keep the count below from
    // reaching 1.
    DeleteObjectWithLabel(OpenFile(entry), kMemFile);
    entry.handle = nullptr;
    entry.error = kFileSystemErrorNone;

    ScopedMutexLock lock(m_Mutex);
    MemoryNode* node = FindNode(entry.path);
    // A count of 1 means that only the node still holds the data. A reader closing beside an open
    // writer leaves a higher count, so the file stays marked as being written.
    if (node != nullptr && (node->data == nullptr || node->data->GetRefCount() == 1))
        node->state = MemoryNode::kStateClosed;
    return true;
}

bool MemoryFileSystem::Seek(FileEntry& entry, int64_t offset, SeekOrigin origin)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntry& entry)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::Truncate(FileEntry& entry, uint64_t length)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Truncate(length);
}

uint64_t MemoryFileSystem::Size(FileEntry& entry)
{
    // An open handle answers for itself; without one the size is looked up by path, giving 0 for a
    // folder or a missing node.
    if (MemoryFile* file = OpenFile(entry))
        return file->Size();
    ScopedMutexLock lock(m_Mutex);
    MemoryNode* node = FindNode(entry.path);
    return node != nullptr && node->data != nullptr ? node->data->GetDataSize() : 0;
}

bool MemoryFileSystem::IsHandledPath(const char* path)
{
    // Accepts the prefix anywhere in the path, while IsAbsolutePath wants it at the start. An
    // empty root handles no path.
    return path != nullptr && !m_RootPrefix.empty() && FindSubstring(path, m_RootPrefix.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return core::string(path);
    return AppendPath(m_RootPrefix, core::string(path != nullptr ? path : ""));
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return path != nullptr && !m_RootPrefix.empty() && strncmp(path, m_RootPrefix.c_str(), m_RootPrefix.size()) == 0;
}

const char* MemoryFileSystem::GetName()
{
    return "Memory";
}

bool MemoryFileSystem::GetParentDirectory(const char* path, core::string& parent)
{
    // The parent is filled in even when the answer is false because no such node exists.
    parent = GetParentPath(core::string(path != nullptr ? path : ""));
    ScopedMutexLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    MemoryNode* node = FindNode(entry.path);
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::HasAttributeBit2(FileEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    MemoryNode* node = FindNode(entry.path);
    return node != nullptr && (node->attributes & kFileAttributeBit2) != 0;
}

int64_t MemoryFileSystem::GetModificationTime(FileEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    MemoryNode* node = FindNode(entry.path);
    return node != nullptr ? node->modificationTime : 0;
}

bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    MemoryNode* node = FindNode(entry.path);
    // Only a writer counts as a lock; a file open for reading answers false.
    return node != nullptr && node->data != nullptr && node->state == MemoryNode::kStateWriting;
}

bool MemoryFileSystem::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value)
{
    ScopedMutexLock lock(m_Mutex);
    MemoryNode* node = FindNode(entry.path);
    if (node == nullptr)
        return false;
    // The mask's bits are cleared first, then all bits of value are set, whether or not the mask
    // names them: 5 with mask 4 and value 2 gives 3.
    node->attributes = (node->attributes & ~mask) | value;
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    // Needed because CreateNode would hand back the existing node as a success. One lock covers
    // the test and the creation, so no other thread can make the node in between.
    if (FindNode(entry.path) != nullptr)
        return false;
    return CreateNode(RawKey(entry.path), false) != nullptr;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    if (FindNode(entry.path) != nullptr)
    {
        entry.error = kFileSystemErrorAlreadyExists;
        return false;
    }
    if (CreateNode(RawKey(entry.path), true) == nullptr)
    {
        entry.error = kFileSystemErrorOther;
        return false;
    }
    entry.error = kFileSystemErrorNone;
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    ScopedMutexLock lock(m_Mutex);
    core::string key = Key(entry.path);
    // The empty key is the root, which has to stay for later lookups.
    if (key.empty())
        return false;
    NodeMap::iterator found = m_Nodes.find(key);
    if (found == m_Nodes.end())
        return false;
    if (found->second->data == nullptr)
    {
        core::string childPrefix = ChildPrefix(key);
        NodeMap::iterator child = m_Nodes.lower_bound(childPrefix);
        bool hasChildren = child != m_Nodes.end() && StartsWith(child->first, childPrefix);
        if (hasChildren && !recursive)
            return false;
        while (child != m_Nodes.end() && StartsWith(child->first, childPrefix))
        {
            // Taken before erasing, which invalidates child.
            NodeMap::iterator next = std::next(child);
            EraseNode(child);
            child = next;
        }
    }
    // The node's state is not consulted: a file that is still open is removed from the map, and
    // its handle keeps the bytes through its own reference.
    EraseNode(m_Nodes.find(key));
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileEntry&)
{
    // Deleting a tree is done by Delete with recursive set.
    return false;
}

bool MemoryFileSystem::Canonicalize(FileEntry&)
{
    return false;
}

bool MemoryFileSystem::Lock(FileEntry&, int32_t)
{
    ScopedMutexLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Touch(FileEntry&)
{
    ScopedMutexLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileEntry& from, FileEntry& to)
{
    ScopedMutexLock lock(m_Mutex);
    MemoryNode* source = FindNode(from.path);
    if (source == nullptr || source->data == nullptr || source->state == MemoryNode::kStateWriting)
        return false;
    // Asking for a folder gives a new node without data, so no empty block list is made just to be
    // thrown away; it becomes a file once it gets the source's data.
    MemoryNode* target = CreateNode(RawKey(to.path), true);
    if (target == nullptr)
        return false;
    if (target == source)
        return true;
    // Taken before the target lets go of its own, so nothing is freed that is still needed.
    source->data->Retain();
    if (target->data != nullptr)
        target->data->Release();
    target->data = source->data;
    // Both sides are marked because either may be opened for writing first, and that one has to
    // clone.
    target->copyOnWrite = true;
    source->copyOnWrite = true;
    return true;
}

bool MemoryFileSystem::Move(FileEntry& from, FileEntry& to)
{
    ScopedMutexLock lock(m_Mutex);
    core::string sourceKey = Key(from.path);
    core::string targetRawKey = RawKey(to.path);
    core::string targetKey = LowerAscii(targetRawKey);
    if (sourceKey.empty() || targetKey.empty())
        return false;
    NodeMap::iterator source = m_Nodes.find(sourceKey);
    // Keys are compared lowered, so a move that changes only letter case, such as "Docs" to
    // "docs", is refused.
    if (source == m_Nodes.end() || targetKey == sourceKey)
        return false;
    // A folder cannot move into its own tree.
    if (StartsWith(targetKey, ChildPrefix(sourceKey)))
        return false;
    NodeMap::iterator target = m_Nodes.find(targetKey);
    if (target != m_Nodes.end())
    {
        MemoryNode* existing = target->second;
        // Only a file that nobody is writing may be replaced; an existing folder is not merged
        // into.
        if (existing->data == nullptr || existing->state == MemoryNode::kStateWriting)
            return false;
    }

    // The moving set: the source, then everything under it when it is a folder.
    dynamic_array<NodeMap::iterator> moving(kMemTempAlloc);
    moving.push_back(source);
    if (source->second->data == nullptr)
    {
        core::string childPrefix = ChildPrefix(sourceKey);
        for (NodeMap::iterator child = m_Nodes.lower_bound(childPrefix); child != m_Nodes.end() && StartsWith(child->first, childPrefix); ++child)
            moving.push_back(child);
    }
    // The whole set is checked before anything changes, so one file being written refuses the move
    // and leaves the tree as it was.
    for (NodeMap::iterator node : moving)
    {
        if (node->second->data != nullptr && node->second->state == MemoryNode::kStateWriting)
            return false;
    }

    for (NodeMap::iterator node : moving)
    {
        MemoryNode* moved = node->second;
        // Refers into the node or its map key, so it must be used before EraseNode below.
        const core::string& movedPath = moved->displayPath.empty() ? node->first : moved->displayPath;
        core::string destination(targetRawKey.data(), targetRawKey.size(), kMemFile);
        // Moving "Docs" to "New" cuts 4 characters from "Docs/A.txt" and gives "New/A.txt". The
        // source itself leaves an empty tail and lands on "New".
        destination += movedPath.substr(sourceKey.size());
        MemoryNode* landing = CreateNode(destination, true);
        if (landing == nullptr)
            return false;
        if (landing->data != nullptr)
            landing->data->Release();
        landing->data = moved->data;
        landing->modificationTime = moved->modificationTime;
        landing->attributes = moved->attributes;
        landing->copyOnWrite = moved->copyOnWrite;
        // The reference now belongs to the landing node; without this, EraseNode would release it.
        moved->data = nullptr;
        EraseNode(node);
    }
    return true;
}

bool MemoryFileSystem::Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t&, uint32_t filter)
{
    ScopedMutexLock lock(m_Mutex);
    if (m_Nodes.empty())
        return false;
    core::string folderKey = Key(path);
    // The path has to name an existing node, or the listing fails.
    if (m_Nodes.find(folderKey) == m_Nodes.end())
        return false;
    // Listed paths follow the form of the question: "mem:/docs" lists "mem:/docs/a", while "docs"
    // lists "docs/a".
    core::string listedPrefix;
    if (IsAbsolutePath(path))
    {
        listedPrefix = m_RootPrefix;
        listedPrefix += '/';
    }
    core::string childPrefix = ChildPrefix(folderKey);
    for (NodeMap::iterator child = m_Nodes.lower_bound(childPrefix); child != m_Nodes.end() && StartsWith(child->first, childPrefix); ++child)
    {
        // For the root the child prefix is empty, so the run starts with the root's own key, which
        // is not its own child.
        if (child->first.empty())
            continue;
        // A slash beyond the prefix means a deeper level: listing "docs" keeps "docs/a" and skips
        // "docs/a/b".
        if (!recursive && child->first.find("/", childPrefix.size()) != core::string::npos)
            continue;
        MemoryNode* node = child->second;
        core::string listed(listedPrefix.data(), listedPrefix.size(), kMemTempAlloc);
        listed += node->displayPath.empty() ? child->first : node->displayPath;
        bool isDirectory = node->data == nullptr;
        if (IsLeftOutOfListing(GetLastPathComponent(listed).c_str(), isDirectory, false, filter))
            continue;
        // When this fails, the entries appended so far stay in the list.
        EnumeratedEntry* entry = list.Append();
        if (entry == nullptr)
            return false;
        // A path too long for the entry's fixed buffer is cut to fit.
        StrCpyTruncate(entry->path, listed.c_str(), sizeof(entry->path), listed.size());
        entry->modificationTime = node->modificationTime;
        entry->isDirectory = isDirectory;
        entry->isSymbolicLink = false;
        entry->isHidden = false;
    }
    return true;
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    // True for the bare prefix or an empty path as well, since both give the root's key.
    return FindNode(entry.path) != nullptr;
}
