/*
 * Copies one kind of GI data of one live system into a new texture that can be shown on screen.
 * CreateGITexture passes a job through two stages: CreateJobTextures checks the system, settles
 * the size and makes the destination, then FillJob looks the system up again and writes the pixels
 * as floats or packed bytes. The order matters because the fill stage sizes its buffers from the
 * width and height found by the first. A failure in either stage ends in a returned 0, and a
 * destination whose fill failed is destroyed before that.
 */
#include "Runtime/GI/Enlighten/Debug/GITextureJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/GIKit/GIKitBuffers.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIWorkerCommands.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Enlighten/Update/GISystemTextures.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Hash/SpookyHash.h"

namespace
{
// The fill results of a job.
enum GITextureFill : int32_t
{
    // The only value CreateGITexture treats as success; the others tell the failures apart inside
    // the job but all become 0 for the caller.
    kFillDone = 0,
    kFillNoSize = 2,
    kFillNotMapped = 3,
    kFillNoSource = 4,
    kFillNoData = 5,
    kFillNoDestination = 6,
};

// One texture request, built on the stack.
struct GITextureJob
{
    int32_t type;
    Hash128 key;
    Hash128 systemGuid;
    Texture2D* source = nullptr;       // borrowed
    Texture2D* destination = nullptr;  // made by the job
    // Both stay 0 until GetSystemTextureSize sets them; every fill buffer then holds width times
    // height texels.
    int32_t width = 0;
    int32_t height = 0;
};

// Goes in two steps, from the system's GUID to its data hash and from there to the cached data. An
// unknown GUID gives null, so callers test the result before using it.
RadiosityData* FindSystemData(EnlightenRuntimeManager& manager, const Hash128& systemGuid)
{
    const GIHashByHash::const_iterator dataHash = manager.GetDataHashByGuid().find(systemGuid);
    return dataHash != manager.GetDataHashByGuid().end() ? manager.GetDataCache().FindSystemData(dataHash->second) : nullptr;
}

// Points into the lightmap settings, so it is fetched anew where needed and not kept in the job;
// null without settings.
const EnlightenSceneMapping* CurrentMapping()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

uint8_t ToByte(float value)
{
    // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 128 and 1.0 becomes 255. The clamp
    // keeps brighter or negative light from wrapping around in the byte.
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

bool CreateJobTextures(EnlightenRuntimeManager& manager, GITextureJob& job)
{
    // The size call comes last in the condition and writes the job's width and height, which the
    // destination below is built from.
    const EnlightenSceneMapping* mapping = CurrentMapping();
    if (mapping == nullptr || mapping->FindSystem(job.systemGuid) == nullptr
        || !GetSystemTextureSize(manager, job.systemGuid, job.type, job.width, job.height))
        return false;
    if (job.type == kGITextureIrradiance || job.type == kGITextureDirectionality)
    {
        // A source that isn't found doesn't fail here; the fill stage reports it, and
        // CreateGITexture then destroys the destination made below. Type 3 asks for output 0 and
        // type 4 for output 1.
        const GIHashByHash::const_iterator dataHash = manager.GetDataHashByGuid().find(job.systemGuid);
        job.source = dataHash != manager.GetDataHashByGuid().end() ? GetSystemOutputTexture(manager, dataHash->second, job.type - 3) : nullptr;
    }
    job.destination = BuildSystemTexture(job.width, job.height, job.type);
    return job.destination != nullptr;
}

// The lit colours of the input workspace's points, one texel each, the rest black.
int32_t ReadLitPoints(EnlightenRuntimeManager& manager, const GITextureJob& job, std::vector<PackedColorRGBA>& texels)
{
    // The copy of the lighting goes through the update manager's queue, so one is built on demand;
    // it is still tested for null afterwards.
    if (manager.GetUpdateManager() == nullptr)
        manager.RebuildUpdateManager();
    HLRTManager* kit = manager.GetUpdateManager();
    RadiosityData* data = FindSystemData(manager, job.systemGuid);
    if (kit == nullptr || data == nullptr || data->inputWorkspace == nullptr)
        return kFillNoData;
    void* lighting = nullptr;
    QueueCopyInputLightingBuffer(kit, ToGeoGuid(job.systemGuid), &lighting);
    // The queued copy hands its buffer back through the address of a local, so the queue must
    // drain before the buffer is read and before this function returns.
    kit->QueueFlushAndWait();
    const int32_t points = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    // The texel bound guards against more points than the grid has room for. With 10 points in a 3
    // by 4 grid, the last 2 texels keep the value the caller filled in.
    for (int32_t i = 0; i < points && size_t(i) < texels.size(); ++i)
    {
        Enlighten::InputWorkspaceDebugPoint point;
        float rgb[3] = { 0.0f, 0.0f, 0.0f };
        // A point that can't be fetched keeps its place in the grid as opaque black, so later
        // points don't shift.
        if (Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, i, point))
            Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, lighting, point, rgb);
        texels[size_t(i)] = PackedColorRGBA(ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2]), 255);
    }
    // The buffer belongs to this function once the copy is done; freeing it comes after the last
    // lit point is read.
    GeoFree(lighting, "inputBuffer");
    return kFillDone;
}

int32_t FillFloat(EnlightenRuntimeManager& manager, GITextureJob& job, const EnlightenSystemInformation& system)
{
    std::vector<ColorRGBAf> colours(size_t(job.width) * size_t(job.height), ColorRGBAf(0, 0, 0, 0));
    if (job.type == kGITextureEmissive)
    {
        // Emission is read straight from the system's own data, four half floats per texel in row
        // order, so texel 2 starts at half 8. It needs no atlas offset, unlike the output texture
        // read in the branch below.
        RadiosityData* data = FindSystemData(manager, job.systemGuid);
        const uint16_t* halves = data != nullptr ? static_cast<const uint16_t*>(PeekEmissiveTextureData(*data)) : nullptr;
        if (halves == nullptr)
            return kFillNoData;
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = ColorRGBAf(HalfToFloat(halves[i * 4]), HalfToFloat(halves[i * 4 + 1]), HalfToFloat(halves[i * 4 + 2]), HalfToFloat(halves[i * 4 + 3]));
    }
    else if (job.source == nullptr || !job.source->GetPixels(system.atlasOffsetX, system.atlasOffsetY, job.width, job.height, 0, colours.data()))
    {
        return kFillNoSource;
    }
    job.destination->SetPixels(0, 0, job.width, job.height, int32_t(colours.size()), colours.data(), 0);
    return kFillDone;
}

int32_t Fill32(EnlightenRuntimeManager& manager, GITextureJob& job, const EnlightenSystemInformation& system)
{
    std::vector<PackedColorRGBA> texels(size_t(job.width) * size_t(job.height), PackedColorRGBA(0, 0, 0, 0));
    if (job.type == kGITextureIrradiance || job.type == kGITextureDirectionality)
    {
        // The source is an atlas that systems share, so only this system's rectangle is read,
        // starting at its atlas offset.
        if (job.source == nullptr || !job.source->GetPixels(system.atlasOffsetX, system.atlasOffsetY, job.width, job.height, 0, texels.data()))
            return kFillNoSource;
    }
    else if (job.type == kGITextureAlbedo)
    {
        RadiosityData* data = FindSystemData(manager, job.systemGuid);
        const void* albedo = data != nullptr ? PeekAlbedoTextureData(*data) : nullptr;
        if (albedo == nullptr)
            return kFillNoData;
        // Copies four bytes per texel, so the albedo data must be as large as the size
        // GetSystemTextureSize reported for it.
        std::memcpy(texels.data(), albedo, texels.size() * 4);
    }
    else if (job.type != kGITextureInputWorkspace || ReadLitPoints(manager, job, texels) != kFillDone)
    {
        return kFillNoData;
    }
    job.destination->SetPixels32(0, texels.data(), int32_t(texels.size()));
    return kFillDone;
}

int32_t FillJob(EnlightenRuntimeManager& manager, GITextureJob& job)
{
    // The system entry is needed for its atlas offsets, so the mapping is searched again and a
    // system no longer in it ends the job.
    const EnlightenSceneMapping* mapping = CurrentMapping();
    const EnlightenSystemInformation* system = mapping != nullptr ? mapping->FindSystem(job.systemGuid) : nullptr;
    if (system == nullptr)
        return kFillNotMapped;
    if (job.destination == nullptr)
        return kFillNoDestination;
    // Emission, and irradiance in the shared-exponent RGB9e5 format, can exceed 1, which packed
    // bytes would cut off, so these go through floats.
    const bool floats = job.type == kGITextureEmissive || (job.type == kGITextureIrradiance && IsGIOutputRGB9e5());
    return floats ? FillFloat(manager, job, *system) : Fill32(manager, job, *system);
}
}

Hash128 GetGITextureKey(const EnlightenRuntimeManager& manager, const Hash128& systemGuid, int32_t type)
{
    // The seeds carry the running hash: they start as the GUID, and each hash call reads them and
    // writes its result back, so every step depends on those before it.
    uint64_t seeds[2] = { systemGuid.hashData.u64[0], systemGuid.hashData.u64[1] };
    SpookyHash::Hash128(&type, sizeof(type), &seeds[0], &seeds[1]);
    // A type in neither group is keyed by GUID and type alone, so its key stays the same whatever
    // passes run.
    if (type == kGITextureAlbedo || type == kGITextureEmissive)
    {
        const uint32_t passes = manager.GetAlbedoIssuePasses();
        SpookyHash::Hash128(&passes, sizeof(passes), &seeds[0], &seeds[1]);
    }
    else if (type == kGITextureIrradiance || type == kGITextureDirectionality || type == kGITextureInputWorkspace)
    {
        const uint32_t passes = manager.GetTextureApplyPasses();
        SpookyHash::Hash128(&passes, sizeof(passes), &seeds[0], &seeds[1]);
    }
    Hash128 key;
    key.hashData.u64[0] = seeds[0];
    key.hashData.u64[1] = seeds[1];
    return key;
}

bool GetSystemTextureSize(EnlightenRuntimeManager& manager, const Hash128& systemGuid, int32_t type, int32_t& width, int32_t& height)
{
    RadiosityData* data = FindSystemData(manager, systemGuid);
    if (data == nullptr)
        return false;
    switch (type)
    {
        case kGITextureAlbedo:
        case kGITextureEmissive:
        {
            // A size is given only when the texels exist too, so a system with dimensions but no
            // stored data counts as having none.
            const void* texels = type == kGITextureAlbedo ? PeekAlbedoTextureData(*data) : PeekEmissiveTextureData(*data);
            return data->system != nullptr && texels != nullptr && GetAlbedoTextureSize(*data, width, height);
        }
        case kGITextureCharting:
        case kGITextureIrradiance:
        case kGITextureDirectionality:
            if (data->system == nullptr)
                return false;
            width = data->system->m_MetaData.outputWidth;
            height = data->system->m_MetaData.outputHeight;
            return width > 0 && height > 0;
        case kGITextureInputWorkspace:
        {
            const int32_t points = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
            if (points <= 0)
                return false;
            // Lays the points out in a nearly square grid that always has room to spare: 10 points
            // give width 3 and height 4, and 9 points also give 3 by 4, with one row left over.
            width = std::max(1, int32_t(std::sqrt(double(points))));
            height = int32_t(double(points) / double(width) + 1.0);
            return true;
        }
        default: return false;
    }
}

int32_t CreateGITexture(EnlightenRuntimeManager& manager, const Hash128& systemGuid, int32_t type)
{
    GITextureJob job { type, GetGITextureKey(manager, systemGuid, type), systemGuid };
    if (!CreateJobTextures(manager, job))
        return 0;
    if (FillJob(manager, job) != kFillDone)
    {
        // Nobody else knows the new texture yet, so a failed fill must destroy it here or it would
        // be left behind.
        Object::DestroySingleObject(job.destination);
        return 0;
    }
    // The fill functions only set pixels, so the upload has to follow them and come before the id
    // is handed out.
    job.destination->UploadTexture();
    return job.destination->GetInstanceID();
}
