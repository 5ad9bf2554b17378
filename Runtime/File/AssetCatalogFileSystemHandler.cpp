/*
 * Gives read-only access to data assets by name through the file system's handler interface. Open
 * strips the prefix, looks the asset up and hangs a small state object on entry.handle, which
 * reading, seeking and Close then work from; a null handle counts as not open. Size and Exists
 * also answer for entries that were not opened, by a short lookup of their own. Creating, deleting
 * and setting attributes answer false.
 */
#include "Runtime/File/AssetCatalogFileSystemHandler.h"

#include <cstring>

#include "Platform/iOS/UIKit/AssetCatalog.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/PathNameUtility.h"

namespace
{
// The open state of an entry.
struct AssetCatalogOpenFile
{
    DataAsset* asset;  // one reference held
    uint64_t length;
    // Read starts here. Seek keeps it within the length, but ReadAt can leave it beyond the end:
    // offset 20 in a 10-byte asset gives 20.
    uint64_t position;
};

AssetCatalogOpenFile* OpenFile(FileEntry& entry)
{
    return static_cast<AssetCatalogOpenFile*>(entry.handle);
}

// A non-null result carries a reference that the caller has to give back with DataAssetRelease.
DataAsset* LookUpAsset(const char* name)
{
    if (!IsDataAssetClassAvailable())
    {
        PrintToConsole("Asset catalog file system is available since iOS9 (path: \"%s\")", name);
        return nullptr;
    }
    return DataAssetCreateWithName(name, strlen(name));
}
}

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix)
    : m_Prefix(prefix != nullptr ? prefix : "", prefix != nullptr ? strlen(prefix) : 0, kMemPermanent)
{
}

const char* AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    // Stops at the first difference, so a name without the prefix passes through: with "res:",
    // both "res:/ten" and "ten" give "ten". The result points into path and lives no longer than
    // it.
    while (*prefix != '\0' && *path == *prefix)
    {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    DataAsset* asset = LookUpAsset(AssetName(entry.path));
    if (asset == nullptr)
        return false;
    // The state object takes over the reference from the lookup. If the allocation fails, no Close
    // will ever release it, hence the release below.
    AssetCatalogOpenFile* file = NewObjectWithLabel<AssetCatalogOpenFile>(kMemFile, AssetCatalogOpenFile{ asset, DataAssetLength(asset), 0 });
    if (file == nullptr)
    {
        DataAssetRelease(asset);
        return false;
    }
    BindEntry(entry);
    entry.handle = file;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    AssetCatalogOpenFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    if (offset < file->length)
        bytesRead = DataAssetCopyBytes(file->asset, offset, size, buffer);
    // A positioned read moves the position too, and Read depends on that, as it does not advance
    // it itself: 10 bytes asked at offset 6 of a 10-byte asset give 4 and leave the position at
    // 10.
    file->position = offset + bytesRead;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    AssetCatalogOpenFile* file = OpenFile(entry);
    if (file == nullptr)
    {
        bytesRead = 0;
        return false;
    }
    return ReadAt(entry, file->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    AssetCatalogOpenFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    DataAssetRelease(file->asset);
    DeleteObjectWithLabel(file, kMemFile);
    // Makes a second Close answer false instead of releasing the asset again.
    entry.handle = nullptr;
    entry.error = kFileSystemErrorNone;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, SeekOrigin origin)
{
    AssetCatalogOpenFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    uint64_t target;
    switch (origin)
    {
        case kSeekBegin: target = static_cast<uint64_t>(offset); break;
        // Unsigned wraparound makes negative steps work: position 6 with offset -2 gives 4.
        case kSeekCurrent: target = file->position + static_cast<uint64_t>(offset); break;
        // The offset counts backwards: length 10 and offset 4 give 6. A small negative offset
        // lands past the end and is refused below.
        case kSeekEnd: target = file->length - static_cast<uint64_t>(offset); break;
        default:
            file->position = 0;
            return true;
    }
    // A target before the start wraps around to one past the end.
    if (target > file->length)
        return false;
    file->position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileEntry& entry)
{
    AssetCatalogOpenFile* file = OpenFile(entry);
    return file != nullptr ? file->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry)
{
    if (AssetCatalogOpenFile* file = OpenFile(entry))
        return file->length;
    // For an unopened entry the reference is held just long enough to ask for the length. A failed
    // lookup passes null to both calls, so both must accept it.
    DataAsset* asset = LookUpAsset(AssetName(entry.path));
    uint64_t length = DataAssetLength(asset);
    DataAssetRelease(asset);
    return length;
}

bool AssetCatalogFileSystemHandler::IsHandledPath(const char* path)
{
    return path != nullptr && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return AppendPath(m_Prefix, core::string(path != nullptr ? path : ""));
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return IsHandledPath(path);
}

const char* AssetCatalogFileSystemHandler::GetName()
{
    return "AssetCatalog";
}

const char* AssetCatalogFileSystemHandler::GetLastComponent(const char*)
{
    return nullptr;
}

bool AssetCatalogFileSystemHandler::IsDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::HasAttributeBit2(FileEntry& entry)
{
    return UnsupportedOperation(entry);
}

bool AssetCatalogFileSystemHandler::IsSymbolicLink(FileEntry& entry)
{
    return UnsupportedOperation(entry);
}

int64_t AssetCatalogFileSystemHandler::GetModificationTime(FileEntry& entry)
{
    UnsupportedOperation(entry);
    return 0;
}

bool AssetCatalogFileSystemHandler::IsLocked(FileEntry& entry)
{
    return UnsupportedOperation(entry);
}

bool AssetCatalogFileSystemHandler::SetAttributes(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsFile(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileEntry&, bool)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Lock(FileEntry&, int32_t)
{
    // Answers true without locking anything, so a caller that locks before reading can go on.
    return true;
}

bool AssetCatalogFileSystemHandler::ExistsOnDisk(FileEntry& entry, uint32_t)
{
    return UnsupportedOperation(entry);
}

bool AssetCatalogFileSystemHandler::GetFileLocation(FileEntry& entry, core::string&, uint64_t&, uint64_t&)
{
    return UnsupportedOperation(entry);
}

bool AssetCatalogFileSystemHandler::Enumerate(const char*, FileEntryList&, bool, uint64_t&, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Touch(FileEntry& entry)
{
    return UnsupportedOperation(entry);
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    DataAsset* asset = LookUpAsset(AssetName(entry.path));
    DataAssetRelease(asset);
    // Only the pointer's value is compared; the asset is not touched after its release.
    return asset != nullptr;
}
