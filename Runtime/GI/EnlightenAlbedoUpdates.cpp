// The runtime manager's albedo and emission updates: full rebuilds through the meta pass, fast
// emission changes in the material workspace, and handing the buffers to the kit.
#include <cstring>

#include "Platform/GIKit/GIKitAlbedo.h"
#include "Platform/GIKit/GIKitBuffers.h"
#include "Platform/GIKit/GIKitObjects.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIWorkerCommands.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"
#include "Runtime/GI/Enlighten/GIBudgetClock.h"
#include "Runtime/GI/Enlighten/Update/MetaPass.h"
#include "Runtime/GI/Enlighten/Data/RadiosityData.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"

namespace
{
const Geo::GeoGuid kAnyId { ~uint64_t(0), ~uint64_t(0) };

Geo::GeoGuid ToGuid(const Hash128& hash)
{
    return { hash.hashData.u64[0], hash.hashData.u64[1] };
}

// An unknown system gives the zero hash instead of an error; both callers pass it on to the data
// cache and deal with a null result there.
Hash128 DataHashOf(const GIHashByHash& hashes, const Hash128& guid)
{
    const GIHashByHash::const_iterator found = hashes.find(guid);
    if (found != hashes.end())
        return found->second;
    Hash128 none;
    none.hashData.u64[0] = 0;
    none.hashData.u64[1] = 0;
    return none;
}

// Temporary memory freed on every path.
struct TempBuffer
{
    explicit TempBuffer(size_t bytes) : data(AllocateWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__)) {}
    ~TempBuffer() { FreeWithLabel(data, kMemTempAlloc); }
    // A copy would free the same block twice.
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;
    void* data;
};

// An unknown system or one without renderers adds nothing, and the rebuild then goes on with an
// empty list.
void BuildRendererEntries(const EnlightenSceneMapping& mapping, const Hash128& guid, dynamic_array<MetaPassRendererEntry>& entries)
{
    const int32_t systemIndex = mapping.FindSystemIndex(guid);
    if (systemIndex < 0)
        return;
    const EnlightenRendererInformation* renderers = mapping.GetSystemRenderers(systemIndex);
    const int32_t count = mapping.GetSystemRendererCount(systemIndex);
    for (int32_t i = 0; renderers != nullptr && i < count; ++i)
    {
        MetaPassRendererEntry entry;
        entry.renderer = renderers[i].renderer;
        // Null when the id no longer resolves to a renderer; the entry is added all the same.
        const BaseRenderer* renderer = dynamic_cast<const BaseRenderer*>(Object::IDToPointer(renderers[i].renderer));
        entry.lightmapST = GetDynamicLightmapSTForRenderer(renderer, renderers[i]);
        entries.push_back(entry);
    }
}

// Rows are taken as tightly packed, as the meta pass writes them: a 64 texel wide emission image
// at 8 bytes per texel has a pitch of 512.
Enlighten::InputTextureDescription Describe(const void* pixels, int32_t width, int32_t height, int32_t bytesPerTexel)
{
    return { pixels, width, height, width * bytesPerTexel };
}

// Only the three colour channels are converted; alpha passes through unchanged.
ColorRGBAf LinearEmission(const float colour[4])
{
    return ColorRGBAf(GammaToLinearSpace(colour[0]), GammaToLinearSpace(colour[1]), GammaToLinearSpace(colour[2]), colour[3]);
}

// Changes one material's emission without drawing anything. The colour goes into the dynamic
// material workspace, then the emissive buffer is made again from the emissive texture already
// stored, so that texture must exist. The checks come before the first change, but a false result
// from a later step can leave the workspace partly changed.
bool ApplyFastEmissionUpdate(const Geo::GeoGuid& materialId, RadiosityData* data, const float colour[4])
{
    if (data == nullptr || GetDynamicMaterialWorkspace(*data) == nullptr || PeekEmissiveTextureData(*data) == nullptr
        || data->emissiveBuffer == nullptr || data->materialData == nullptr)
        return false;
    const ColorRGBAf linear = LinearEmission(colour);
    const float linearColour[4] = { linear.r, linear.g, linear.b, linear.a };
    const int32_t lookupBytes = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->materialData);
    // At least one byte is asked for: a size of zero would request an empty block, and a negative
    // one would turn into a huge size_t.
    void* lookup = GeoAlloc(size_t(lookupBytes > 0 ? lookupBytes : 1), 16, "Enlighten::CalcMaterialGuidsLookupWorkspaceSize(radData->materialData) 16");
    const bool dynamic
        = Enlighten::InitialiseMaterialEmissiveAsDynamic(data->dynamicMaterialWorkspace, data->materialData, materialId, kAnyId, kAnyId, lookup);
    // The material is made dynamic first, then coloured. Both calls run whatever the first
    // returns, so the lookup memory is freed in one place before either result is acted on.
    const bool coloured = Enlighten::SetMaterialEmissiveColour(data->dynamicMaterialWorkspace, data->materialData, materialId, kAnyId, kAnyId,
                                                               linearColour, lookup);
    GeoFree(lookup, "emissiveWorkspaceMemory");
    int32_t width = 0;
    int32_t height = 0;
    if (!dynamic || !coloured || !GetAlbedoTextureSize(*data, width, height))
        return false;
    return Enlighten::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData,
                                                          Describe(data->emissiveTextureData, width, height, 8), 1.0f, data->emissiveBuffer);
}
}

// Only queues the renderer's system; the drawing happens later in ProcessPendingAlbedoRequests.
// False means that the renderer belongs to no known system.
bool EnlightenRuntimeManager::RequestAlbedoUpdate(int32_t rendererInstanceID)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* information = mapping.FindRendererInformation(rendererInstanceID);
    // systemId is used as an index into m_Systems just below, so a value outside its range must
    // not get past here.
    if (information == nullptr || information->systemId < 0 || information->systemId >= mapping.GetSystemCount())
        return false;
    InsertSortedHash(m_PendingAlbedoRequests, mapping.m_Systems[size_t(information->systemId)].inputSystemHash);
    return true;
}

void EnlightenRuntimeManager::RequestAlbedoUpdateForAllSystems()
{
    for (const GISystemByGuid::value_type& entry : m_SystemByGuid)
        InsertSortedHash(m_PendingAlbedoRequests, entry.first);
}

bool EnlightenRuntimeManager::UpdateRendererEmission(BaseRenderer* renderer, const float colour[4])
{
    LightmapSettings* settings = GetLightmapSettings();
    // The cast gives null both for a null argument and for a renderer that is not a Renderer, and
    // either returns false below.
    const Renderer* component = dynamic_cast<const Renderer*>(renderer);
    if (component == nullptr || settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* information = mapping.FindRendererInformation(component->GetInstanceID());
    if (information == nullptr || information->systemId < 0 || information->systemId >= mapping.GetSystemCount())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[size_t(information->systemId)];
    if (!ApplyFastEmissionUpdate(ToGuid(information->instanceHash), m_DataCache.FindSystemData(system.radiositySystemHash), colour))
        return false;
    // The data was found by the radiosity hash, but the queue is keyed by the input system hash.
    // No rebuild request is needed, since the buffer is already up to date and only has to be
    // issued to the kit.
    InsertSortedHash(m_PendingAlbedoIssues, system.inputSystemHash);
    return true;
}

// Rebuilds systems from the front of the queue until it is empty (true) or the time is used up
// (false, even if that system was the last one). The clock is read after a rebuild, so a call with
// work waiting finishes at least one system even with a budget of 0.
bool EnlightenRuntimeManager::ProcessPendingAlbedoRequests(int32_t budgetMilliseconds, const EnlightenSceneMapping& mapping)
{
    const GIBudgetClock clock;
    for (;;)
    {
        if (m_PendingAlbedoRequests.empty())
            return true;
        // Copied, because the erase below changes the array it comes from.
        const Hash128 guid = m_PendingAlbedoRequests[0];
        UpdateSystemAlbedo(guid, mapping);
        // Erased whether or not the rebuild worked; a failing system is not tried again until it
        // is requested again, and so cannot keep this loop busy.
        EraseSortedHash(m_PendingAlbedoRequests, guid);
        if (clock.ElapsedMilliseconds() >= budgetMilliseconds)
            return false;
    }
}

// Only a complete rebuild is queued for issuing, so the kit is not handed buffers that a failed
// one left behind.
void EnlightenRuntimeManager::UpdateSystemAlbedo(const Hash128& guid, const EnlightenSceneMapping& mapping)
{
    if (RebuildSystemAlbedo(guid, mapping))
        InsertSortedHash(m_PendingAlbedoIssues, guid);
}

// Draws the system's albedo and emission, stores both as textures and makes the kit's input
// buffers from them. Returns false at the first step that fails.
bool EnlightenRuntimeManager::RebuildSystemAlbedo(const Hash128& guid, const EnlightenSceneMapping& mapping)
{
    RadiosityData* data = m_DataCache.FindSystemData(DataHashOf(m_DataHashByGuid, guid));
    if (data == nullptr || GetAlbedoTextureData(*data) == nullptr || data->emissiveTextureData == nullptr || data->albedoBuffer == nullptr
        || data->emissiveBuffer == nullptr || data->dynamicMaterialWorkspace == nullptr || data->materialData == nullptr)
        return false;
    int32_t width = 0;
    int32_t height = 0;
    if (!GetAlbedoTextureSize(*data, width, height))
        return false;
    dynamic_array<MetaPassRendererEntry> entries { kMemTempAlloc };
    BuildRendererEntries(mapping, guid, entries);
    const size_t texels = size_t(width) * size_t(height);
    {
        // Sized for the result, not for the target: a 64 x 32 texture is drawn at 128 x 64 and
        // halved once. The chart map therefore takes effect only if it has the doubled size.
        // Drawing into temporary memory keeps the previous texture whole when the draw fails.
        TempBuffer albedo(texels * 4);
        if (albedo.data == nullptr
            || !RenderAlbedo(width * 2, height * 2, entries.data(), int32_t(entries.size()), albedo.data, 1, 1, data->chartMap))
            return false;
        std::memcpy(data->albedoTextureData, albedo.data, texels * 4);
    }
    {
        // The albedo block is already freed at this point, so the two are not held together.
        // Emission takes 8 bytes per texel for its four half floats.
        TempBuffer emission(texels * 8);
        if (emission.data == nullptr
            || !RenderEmission(width * 2, height * 2, entries.data(), int32_t(entries.size()), emission.data, 1, 1, data->chartMap))
            return false;
        std::memcpy(data->emissiveTextureData, emission.data, texels * 8);
    }
    // The kit's buffers are touched only once both textures are in place, so a failed draw leaves
    // them as they were.
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData,
                                                      Describe(data->albedoTextureData, width, height, 4), 1.0f, data->albedoBuffer))
        return false;
    return Enlighten::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData,
                                                          Describe(data->emissiveTextureData, width, height, 8), 1.0f, data->emissiveBuffer);
}

// Refreshes both buffers from the material workspace and queues them for the kit's system. The
// caller passes reportFailure as false for a system whose failure it has already logged.
bool EnlightenRuntimeManager::ApplyAlbedo(const Hash128& guid, bool reportFailure)
{
    const Hash128 dataHash = DataHashOf(m_DataHashByGuid, guid);
    RadiosityData* data = m_DataCache.FindSystemData(dataHash);
    if (data == nullptr)
    {
        if (reportFailure)
            LogFormatted(kLogModeError, 0, __LINE__, "Failed to apply albedo. SystemCoreData %s not found.", Hash128ToString(dataHash).c_str());
        return false;
    }
    if (data->albedoBuffer == nullptr || data->emissiveBuffer == nullptr || data->dynamicMaterialWorkspace == nullptr || data->materialData == nullptr)
    {
        if (reportFailure)
            LogFormatted(kLogModeError, 0, __LINE__, "ApplyAlbedo: missing buffer... albedo:%p emissive:%p materialWS:%p materialData:%p.", data->albedoBuffer,
                     data->emissiveBuffer, data->dynamicMaterialWorkspace, static_cast<void*>(data->materialData));
        return false;
    }
    // Brought up to date before the command is queued, which carries the buffers' addresses and
    // not a copy of their contents.
    Enlighten::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->materialData, data->albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->materialData, data->emissiveBuffer);
    Enlighten::SystemAlbedoData albedo;
    albedo.albedo = data->albedoBuffer;
    albedo.emissive = data->emissiveBuffer;
    albedo.third = nullptr;
    albedo.flag = 1;
    EnqueueSystemAlbedoCommand(m_UpdateManager, guid.hashData.u64[0], guid.hashData.u64[1], &Enlighten::BaseSystem::SetAlbedoData, &albedo);
    return true;
}
