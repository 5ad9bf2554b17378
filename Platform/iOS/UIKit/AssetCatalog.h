#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The application bundle's asset catalog and its data assets. Here the catalogue is the folder
// "AssetCatalog" of the sandbox's bundle: each regular file in it is the data asset of its file
// name. An asset name is a name, never a path: a name that is empty, holds "/", "\", "..", or a
// NUL is simply not found, so a look-up never leaves the folder.

struct DataAsset;

// The folder that holds the catalogue's assets; empty when the sandbox has no bundle.
std::string AssetCatalogFolder();

// Whether the platform offers the data-asset class; true unless switched off (the class
// arrived with a later system version).
bool IsDataAssetClassAvailable();
void SetDataAssetClassAvailable(bool available);

// The asset of that name with its bytes loaded, holding one reference; null when there is none
// or the class is not available.
DataAsset* DataAssetCreateWithName(const char* name, size_t nameLength);
void DataAssetRetain(DataAsset* asset);
void DataAssetRelease(DataAsset* asset);
uint64_t DataAssetLength(const DataAsset* asset);
// Copies min(size, length - offset) bytes; answers the count, 0 past the end.
uint64_t DataAssetCopyBytes(const DataAsset* asset, uint64_t offset, uint64_t size, void* destination);
