#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/File/FileSystemHandler.h"

// Several handlers acting as one. Members are asked from the last added to the first, so a
// later member shadows an earlier one. Members are not owned. A member that opens a file
// rebinds the entry to itself, so file operations after that bypass the chain.
class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();

    // False for null or for a member already in the chain.
    bool AddHandler(FileSystemHandler* handler);
    size_t GetHandlerCount() const { return members.size(); }

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsHandledPath(const char* path) override;
    // The first member answer that differs from the input; else the input.
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() override;
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool HasAttributeBit2(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    int64_t GetModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool ReservedEntryQuery(FileEntry& entry) override;
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool Canonicalize(FileEntry& entry) override;
    bool Lock(FileEntry& entry, int32_t lockMode) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    std::pair<uint64_t, uint64_t> ReservedPairQuery(FileEntry& entry) override;
    bool ExistsOnDisk(FileEntry& entry, uint32_t flag) override;
    bool GetFileLocation(FileEntry& entry, core::string& filePath, uint64_t& offset, uint64_t& size) override;
    // Merges the listings of every member; true when any member listed.
    bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

private:
    // True as soon as one member, asked newest first, answers true.
    template<class Query>
    bool AnyMember(Query query);
    // The member, newest first, that has the entry; null when none has.
    FileSystemHandler* MemberWith(FileEntry& entry);

    dynamic_array<FileSystemHandler*> members;
};
