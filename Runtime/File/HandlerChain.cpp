/*
 * Makes several handlers act as one, asking the member added last first. Requests that a member
 * can refuse go through AnyMember and stop at the first success; queries whose 0 or false is a
 * real answer first find the owning member through MemberWith. The chain keeps no open state, so
 * data can be read only through the member that opened the file. The member array has no lock:
 * members must be added before other threads can reach the chain.
 */
#include "Runtime/File/HandlerChain.h"

#include <cstring>

#include "Runtime/File/FileEntry.h"

HandlerChain::HandlerChain()
    : members(kMemFile)
{
}

bool HandlerChain::AddHandler(FileSystemHandler* handler)
{
    // A chain that contained itself would call itself without end on the first query.
    if (handler == nullptr || handler == this)
        return false;
    for (FileSystemHandler* member : members)
    {
        if (member == handler)
            return false;
    }
    size_t countBefore = members.size();
    members.push_back(handler);
    return members.size() > countBefore;
}

// Members that refuse may write their error into the entry before another one succeeds, so the
// error means something only after a false result. When all refuse, it is the one written last, by
// the earliest added member that set any.
template<class Query>
bool HandlerChain::AnyMember(Query query)
{
    for (size_t index = members.size(); index-- > 0;)
    {
        if (query(*members[index]))
            return true;
    }
    return false;
}

// Size shows why this is needed: an empty file in the newest member has size 0, and taking that as
// a refusal would report the size of an older member's file with the same path. Null means that no
// member has the path.
FileSystemHandler* HandlerChain::MemberWith(FileEntry& entry)
{
    for (size_t index = members.size(); index-- > 0;)
    {
        if (members[index]->Exists(entry))
            return members[index];
    }
    return nullptr;
}

bool HandlerChain::Open(FileEntry& entry, FileOpenMode mode, uint32_t flags)
{
    bool opened = AnyMember([&](FileSystemHandler& member) {
        if (member.Open(entry, mode, flags))
            return true;
        // A member may keep state for a failed open; it must not leak into the next attempt.
        int32_t error = entry.error;
        if (entry.handle != nullptr)
            member.Close(entry);
        // The handle is cleared whatever Close did, so the next member starts with an entry that
        // is not open.
        entry.handle = nullptr;
        // Close may overwrite the error, so the reason for the failed open is put back.
        entry.error = error;
        return false;
    });
    // A failed attempt may leave the entry bound to a member. Binding it to the chain again makes
    // the next operation ask all members.
    if (!opened)
        BindEntry(entry);
    return opened;
}

bool HandlerChain::ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t& bytesRead)
{
    // Clearing the count keeps a caller from using a stale value after the refusal.
    bytesRead = 0;
    return false;
}

bool HandlerChain::Read(FileEntry&, uint64_t, void*, uint64_t& bytesRead)
{
    bytesRead = 0;
    return false;
}

bool HandlerChain::Close(FileEntry&)
{
    // With no open state in the chain there is nothing that could fail to close.
    return true;
}

bool HandlerChain::Seek(FileEntry&, int64_t, SeekOrigin)
{
    return false;
}

uint64_t HandlerChain::Size(FileEntry& entry)
{
    FileSystemHandler* member = MemberWith(entry);
    return member != nullptr ? member->Size(entry) : 0;
}

bool HandlerChain::IsHandledPath(const char* path)
{
    return AnyMember([&](FileSystemHandler& member) { return member.IsHandledPath(path); });
}

core::string HandlerChain::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        return core::string();
    size_t length = strlen(path);
    for (size_t index = members.size(); index-- > 0;)
    {
        core::string answer = members[index]->ToAbsolutePath(path);
        // An answer equal to the input counts as no answer. If the newest member gives "x/y" back
        // and the next one says "/work/dir/x/y", the second is returned. Sizes are compared first
        // so that memcmp stays within both strings.
        if (answer.size() != length || memcmp(answer.data(), path, length) != 0)
            return answer;
    }
    return core::string(path);
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    return AnyMember([&](FileSystemHandler& member) { return member.IsAbsolutePath(path); });
}

const char* HandlerChain::GetName()
{
    return "Chain";
}

bool HandlerChain::GetParentDirectory(const char* path, core::string& parent)
{
    return AnyMember([&](FileSystemHandler& member) { return member.GetParentDirectory(path, parent); });
}

const char* HandlerChain::GetLastComponent(const char* path)
{
    for (size_t index = members.size(); index-- > 0;)
    {
        if (const char* component = members[index]->GetLastComponent(path))
            return component;
    }
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* member = MemberWith(entry);
    // The owner's false is final: a file in the newest member hides a directory of the same path
    // in an older one.
    return member != nullptr && member->IsDirectory(entry);
}

bool HandlerChain::HasAttributeBit2(FileEntry& entry)
{
    FileSystemHandler* member = MemberWith(entry);
    return member != nullptr && member->HasAttributeBit2(entry);
}

bool HandlerChain::IsSymbolicLink(FileEntry& entry)
{
    FileSystemHandler* member = MemberWith(entry);
    return member != nullptr && member->IsSymbolicLink(entry);
}

int64_t HandlerChain::GetModificationTime(FileEntry& entry)
{
    FileSystemHandler* member = MemberWith(entry);
    return member != nullptr ? member->GetModificationTime(entry) : 0;
}

bool HandlerChain::IsLocked(FileEntry& entry)
{
    // Ownership is not checked here; a lock seen by any member counts, even if a newer member also
    // has the path.
    return AnyMember([&](FileSystemHandler& member) { return member.IsLocked(entry); });
}

bool HandlerChain::ReservedEntryQuery(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler& member) { return member.ReservedEntryQuery(entry); });
}

bool HandlerChain::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value)
{
    return AnyMember([&](FileSystemHandler& member) { return member.SetAttributes(entry, mask, value); });
}

bool HandlerChain::CreateAsFile(FileEntry& entry)
{
    // The file is made by the newest member that accepts; one that refuses passes the request on
    // to the next older one.
    return AnyMember([&](FileSystemHandler& member) { return member.CreateAsFile(entry); });
}

bool HandlerChain::CreateAsDirectory(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler& member) { return member.CreateAsDirectory(entry); });
}

bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    // The first success ends the search, so an older member keeps its copy of the path and Exists
    // can still answer true afterwards.
    return AnyMember([&](FileSystemHandler& member) { return member.Delete(entry, recursive); });
}

bool HandlerChain::DeleteRecursive(FileEntry& entry)
{
    // Unlike the inherited version, this passes on the real result of the deletion.
    return Delete(entry, true);
}

bool HandlerChain::Canonicalize(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Canonicalize(entry); });
}

bool HandlerChain::Lock(FileEntry& entry, int32_t lockMode)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Lock(entry, lockMode); });
}

bool HandlerChain::Copy(FileEntry& from, FileEntry& to)
{
    // One member receives both entries and has to handle the whole copy; the chain does not read
    // from one member and write to another.
    return AnyMember([&](FileSystemHandler& member) { return member.Copy(from, to); });
}

bool HandlerChain::Move(FileEntry& from, FileEntry& to)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Move(from, to); });
}

std::pair<uint64_t, uint64_t> HandlerChain::ReservedPairQuery(FileEntry& entry)
{
    for (size_t index = members.size(); index-- > 0;)
    {
        std::pair<uint64_t, uint64_t> answer = members[index]->ReservedPairQuery(entry);
        // One non-zero half is enough: (0, 5) is returned, and only (0, 0) moves on to the next
        // member.
        if (answer.first != 0 || answer.second != 0)
            return answer;
    }
    return std::pair<uint64_t, uint64_t>(0, 0);
}

bool HandlerChain::ExistsOnDisk(FileEntry& entry, uint32_t flag)
{
    return AnyMember([&](FileSystemHandler& member) { return member.ExistsOnDisk(entry, flag); });
}

bool HandlerChain::GetFileLocation(FileEntry& entry, core::string& filePath, uint64_t& offset, uint64_t& size)
{
    return AnyMember([&](FileSystemHandler& member) { return member.GetFileLocation(entry, filePath, offset, size); });
}

bool HandlerChain::Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter)
{
    bool listed = false;
    // The call stands left of the "||", so every member is asked even after one has succeeded.
    // Entries of the newest member come first, and nothing here removes a path that two members
    // both list.
    for (size_t index = members.size(); index-- > 0;)
        listed = members[index]->Enumerate(path, list, recursive, total, filter) || listed;
    return listed;
}

bool HandlerChain::Exists(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Exists(entry); });
}
