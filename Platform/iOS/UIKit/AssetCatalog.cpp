/*
 * Loads files of the bundle's catalogue folder into reference-counted byte buffers. Creation
 * checks the class switch, then the name, then that the path is a regular file, and answers null
 * at the first failure. Later reads use the bytes in memory and do not touch the file again.
 */
#include "Platform/iOS/UIKit/AssetCatalog.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

#include "Platform/iOS/System/Sandbox.h"

struct DataAsset
{
    std::atomic<int32_t> references{ 1 };
    std::vector<char> bytes;
};

namespace
{
std::atomic<bool> s_DataAssetClassAvailable{ true };

bool IsPlainName(const char* name, size_t length)
{
    if (name == nullptr || length == 0)
        return false;
    std::string_view text(name, length);
    // The length 3 is given because the set itself contains a NUL, where a plain C string would
    // end. Two dots are refused anywhere, so "a..b" fails too.
    return text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos && text.find("..") == std::string_view::npos;
}

bool IsRegularFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}
}

std::string AssetCatalogFolder()
{
    std::string bundle = SandboxBundlePath();
    return bundle.empty() ? std::string() : bundle + "/AssetCatalog";
}

bool IsDataAssetClassAvailable()
{
    return s_DataAssetClassAvailable.load();
}

void SetDataAssetClassAvailable(bool available)
{
    s_DataAssetClassAvailable.store(available);
}

DataAsset* DataAssetCreateWithName(const char* name, size_t nameLength)
{
    if (!IsDataAssetClassAvailable() || !IsPlainName(name, nameLength))
        return nullptr;
    std::string folder = AssetCatalogFolder();
    if (folder.empty())
        return nullptr;
    std::string path = folder + "/" + std::string(name, nameLength);
    if (!IsRegularFile(path))
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    DataAsset* asset = new DataAsset();
    asset->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return asset;
}

void DataAssetRetain(DataAsset* asset)
{
    if (asset != nullptr)
        asset->references.fetch_add(1, std::memory_order_relaxed);
}

void DataAssetRelease(DataAsset* asset)
{
    // fetch_sub answers the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier use of the asset finish before the
    // delete.
    if (asset != nullptr && asset->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete asset;
}

uint64_t DataAssetLength(const DataAsset* asset)
{
    return asset != nullptr ? asset->bytes.size() : 0;
}

uint64_t DataAssetCopyBytes(const DataAsset* asset, uint64_t offset, uint64_t size, void* destination)
{
    if (asset == nullptr || offset >= asset->bytes.size())
        return 0;
    // The offset is below the size here, so the subtraction cannot wrap: 10 bytes, offset 8 and
    // size 5 copy 2.
    uint64_t count = std::min<uint64_t>(size, asset->bytes.size() - offset);
    memcpy(destination, asset->bytes.data() + offset, count);
    return count;
}
