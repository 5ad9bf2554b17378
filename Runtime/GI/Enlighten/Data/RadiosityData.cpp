/*
 * Makes, hands out and frees the working buffers of a GI system's record, and releases the pieces
 * the record owns. The getters go through BufferField, which builds the whole set when the wanted
 * field is null; the kit tells the size of three buffers, and the two textures are sized from half
 * the output. The state is the record's own fields, where null means not made or refused, so a
 * later getter call tries again.
 */
#include "Runtime/GI/Enlighten/Data/RadiosityData.h"

#include <cstring>

#include "Platform/GIKit/GIKitBuffers.h"
#include "Platform/GIKit/GIKitRecordFiles.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"

namespace
{
// Kit memory of the size the kit asked for; nothing for a refused (negative) or empty size.
void* AllocateKitBuffer(int64_t size, const char* tag)
{
    // The upper bound matters where size_t is narrower than 64 bits: there the cast would cut a
    // large size down to a small block.
    return size >= 1 && uint64_t(size) <= SIZE_MAX ? GeoAlloc(size_t(size), 16, tag) : nullptr;
}

void* AllocateZeroed(int64_t size, const char* tag)
{
    void* block = AllocateKitBuffer(size, tag);
    if (block != nullptr)
        std::memset(block, 0, size_t(size));
    return block;
}

// Builds a kit object in fresh memory; the memory goes back when the kit refuses.
template<class Input>
void* BuildKitBuffer(const Input* input, int32_t (*size)(const Input*), void* (*create)(const Input*, void*), const char* tag)
{
    // A refused size gives null memory, so create is skipped and the result is null like that of a
    // failed create.
    void* memory = AllocateKitBuffer(size(input), tag);
    void* built = memory != nullptr ? create(input, memory) : nullptr;
    if (built == nullptr)
        GeoFree(memory, tag);
    return built;
}

void FreeAndNull(void*& block, const char* tag)
{
    GeoFree(block, tag);
    block = nullptr;
}

// Takes a pointer to member so that the field is read again after the build, which replaces it.
// Because the build frees and remakes the other buffers too, pointers to them fetched earlier do
// not survive a call that finds its field null.
void* BufferField(RadiosityData& data, void* RadiosityData::*field)
{
    if (data.*field == nullptr)
        CreateRadiosityBuffers(data);
    return data.*field;
}
}

bool CreateRadiosityBuffers(RadiosityData& data)
{
    if (data.system == nullptr || data.materialData == nullptr || data.inputWorkspace == nullptr)
        return false;
    // The old blocks go back before the fields are overwritten, or they would leak when a partly
    // failed set is made again.
    FreeAndNull(data.dynamicMaterialWorkspace, "DynamicMaterialWorkspace");
    FreeAndNull(data.albedoBuffer, "AlbedoBuffer");
    FreeAndNull(data.emissiveBuffer, "EmissiveBuffer");
    data.dynamicMaterialWorkspace = BuildKitBuffer(data.materialData, Enlighten::CalcDynamicMaterialWorkspaceSize,
                                                   Enlighten::CreateDynamicMaterialWorkspace, "DynamicMaterialWorkspace");
    data.albedoBuffer = BuildKitBuffer(data.inputWorkspace, Enlighten::CalcAlbedoBufferSize, Enlighten::CreateAlbedoBuffer, "AlbedoBuffer");
    data.emissiveBuffer = BuildKitBuffer(data.inputWorkspace, Enlighten::CalcEmissiveBufferSize, Enlighten::CreateEmissiveBuffer, "EmissiveBuffer");

    int32_t width = 0;
    int32_t height = 0;
    // Level 1 is half the output: 128 by 64 gives 64 by 32, so 2048 texels, 8192 bytes of albedo
    // and 16384 of emission. If the size stays 0, no texture is allocated and the result is false.
    Enlighten::GetTextureSize(data.system, 1, width, height);
    const int64_t texels = width > 0 && height > 0 ? int64_t(width) * height : 0;
    FreeAndNull(data.albedoTextureData, "AlbedoTextureData");
    FreeAndNull(data.emissiveTextureData, "EmissiveTextureData");
    data.albedoTextureData = AllocateZeroed(texels * 4, "AlbedoTextureData");
    data.emissiveTextureData = AllocateZeroed(texels * 8, "EmissiveTextureData");
    return data.dynamicMaterialWorkspace != nullptr && data.albedoBuffer != nullptr && data.emissiveBuffer != nullptr
        && data.albedoTextureData != nullptr && data.emissiveTextureData != nullptr;
}

void* GetAlbedoTextureData(RadiosityData& data)
{
    return BufferField(data, &RadiosityData::albedoTextureData);
}

void* GetEmissiveTextureData(RadiosityData& data)
{
    return BufferField(data, &RadiosityData::emissiveTextureData);
}

void* GetAlbedoBuffer(RadiosityData& data)
{
    return BufferField(data, &RadiosityData::albedoBuffer);
}

void* GetEmissiveBuffer(RadiosityData& data)
{
    return BufferField(data, &RadiosityData::emissiveBuffer);
}

void* GetDynamicMaterialWorkspace(RadiosityData& data)
{
    return BufferField(data, &RadiosityData::dynamicMaterialWorkspace);
}

bool GetAlbedoTextureSize(const RadiosityData& data, int32_t& width, int32_t& height)
{
    return data.system != nullptr && Enlighten::GetTextureSize(data.system, 1, width, height);
}

void ReleaseRadiosityData(RadiosityData& data)
{
    Enlighten::DeleteInputWorkspace(data.inputWorkspace);
    data.inputWorkspace = nullptr;
    Enlighten::DeleteVisibilityData(data.visibilityData);
    data.visibilityData = nullptr;
    Enlighten::DeleteRadSystemCore(data.system);
    data.system = nullptr;
    Enlighten::DeleteClusterAlbedoWorkspaceMaterialData(data.materialData);
    data.materialData = nullptr;
    // Destroy is a member call and needs an object; the free functions around it are handed the
    // pointer even when it is null.
    if (data.rgbxTexture != nullptr)
        data.rgbxTexture->Destroy();
    data.rgbxTexture = nullptr;
    DestroyChartMap(data.chartMap);
    data.chartMap = nullptr;
    FreeAndNull(data.dynamicMaterialWorkspace, "DynamicMaterialWorkspace");
    FreeAndNull(data.albedoBuffer, "AlbedoBuffer");
    FreeAndNull(data.emissiveBuffer, "EmissiveBuffer");
    FreeAndNull(data.albedoTextureData, "AlbedoTextureData");
    FreeAndNull(data.emissiveTextureData, "EmissiveTextureData");
}
