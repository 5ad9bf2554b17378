#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileSystemHandler.h"

// Serves the platform asset catalog's data assets, read-only, under a prefix ("res:"): the path
// is the prefix, any slashes, then the asset's name.
class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);

    // Only kFileOpenRead opens.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    // Past the end answers true with 0 bytes.
    bool ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    // False for an entry that is not open.
    bool Close(FileEntry& entry) override;
    // Origin 3 counts back from the end; an origin outside 1-3 rewinds to the start.
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    uint64_t Position(FileEntry& entry) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsHandledPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() override;
    const char* GetLastComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool HasAttributeBit2(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    int64_t GetModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool Lock(FileEntry& entry, int32_t lockMode) override;
    bool ExistsOnDisk(FileEntry& entry, uint32_t flag) override;
    bool GetFileLocation(FileEntry& entry, core::string& filePath, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

private:
    // The path without the part that matches the prefix and without the slashes after it.
    const char* AssetName(const char* path) const;

    core::string m_Prefix;
};
