/*
 * Mounts and unmounts the asset-catalog file system through one static pointer that doubles as the
 * mounted flag. Repeated calls do nothing, and a mount after an unmount builds a new handler.
 */
#include "PlatformDependent/iPhonePlayer/EngineData.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/AssetCatalogFileSystemHandler.h"
#include "Runtime/File/FileSystem.h"

namespace
{
AssetCatalogFileSystemHandler* s_AssetCatalogHandler = nullptr;
}

void MountAssetCatalog()
{
    if (s_AssetCatalogHandler != nullptr)
        return;
    s_AssetCatalogHandler = NewObjectWithLabel<AssetCatalogFileSystemHandler>(kMemPermanent, "res:");
    GetFileSystem().Mount(s_AssetCatalogHandler);
}

void UnmountAssetCatalog()
{
    if (s_AssetCatalogHandler == nullptr)
        return;
    // Unmounted before deletion, so the file system holds no freed handler.
    GetFileSystem().Unmount(s_AssetCatalogHandler);
    DeleteObjectWithLabel(s_AssetCatalogHandler, kMemPermanent);
    s_AssetCatalogHandler = nullptr;
}
