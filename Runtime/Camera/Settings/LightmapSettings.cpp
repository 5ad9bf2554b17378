/*
 * Merges the baked and real-time lightmaps of additively loaded scenes into one current set, and
 * keeps the renderers' lightmap indices in step with it. Scene callbacks drive the work: a load
 * appends the scene's lightmaps and atlas mapping and moves its renderers' indices up, an unload
 * cuts that part out and moves later indices down, and a change of active scene copies the merged
 * state across. Data for rendering sits in a reference-counted block that is copied before a write
 * if anyone else holds it. Changing the lightmap list must be followed by
 * RebuildLightmapTextureTable, since node setup looks textures up in that block by index.
 */
#include "Runtime/Camera/Settings/LightmapSettings.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/GameObjectWalk.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GI/Enlighten/Update/GISystemTextures.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

TypeRecord LightmapSettings::s_TypeRecord {};

namespace
{
// Greatest index that still refers to a lightmap. 0xFFFE and 0xFFFF lie above it, so a single
// comparison tells a real index from both markers.
const uint32_t kLastLightmapIndex = 0xFFFD;
const int32_t kTextureDimension2D = 2;
const char* const kLightmapsModeNames[] = { "Non-Directional", "Directional" };

const char* LightmapsModeName(int32_t mode)
{
    // Any value other than 0 is reported as directional, so an unexpected mode still gives a
    // printable name.
    return mode == kLightmapsModeNonDirectional ? kLightmapsModeNames[0] : kLightmapsModeNames[1];
}

template<class T>
T* SceneManagerOf(const VorelScene* scene, int32_t slot)
{
    if (scene == nullptr)
        return nullptr;
    // GetManager counts scene managers from the occlusion culling slot, so the global slot number
    // is made relative first. The type check guards the static_cast: a missing manager or one of
    // another type yields null.
    Object* manager = scene->GetManager(slot - kOcclusionCullingSettingsSlot);
    return manager != nullptr && manager->IsDerivedFrom(&T::s_TypeRecord) ? static_cast<T*>(manager) : nullptr;
}

// Every renderer in the scene's hierarchies.
void CollectRenderersOfScene(const VorelScene& scene, dynamic_array<Renderer*>& renderers)
{
    dynamic_array<Transform*> roots(kMemTempAlloc);
    scene.GetRoots(roots);
    for (Transform* root : roots)
    {
        GameObject* rootObject = root->GetGameObjectPtr();
        if (rootObject == nullptr)
            continue;
        WalkGameObjectHierarchy(
            *rootObject,
            [&renderers](GameObject& object) {
                // An object may carry several renderers and each of them has its own indices, so
                // the loop doesn't stop at the first match.
                for (uint32_t i = 0; i < object.GetComponentCount(); ++i)
                {
                    Component& component = object.GetComponentAtIndex(i);
                    if (component.IsDerivedFrom(&Renderer::s_TypeRecord))
                        renderers.push_back(static_cast<Renderer*>(&component));
                }
                return true;
            },
            [](GameObject&) {});
    }
}

// Moves one index unless it lies below the threshold or is a "none" marker. With amount -3 and
// threshold 7, index 8 becomes 5, while 6 and 0xFFFF stay as they are. A default shift has amount
// 0 and changes nothing.
uint16_t ShiftIndex(uint16_t index, LightmapIndexShift shift)
{
    if (static_cast<int32_t>(index) < shift.threshold || index > kLastLightmapIndex)
        return index;
    return static_cast<uint16_t>(index + shift.amount);
}

void BindBuiltinLightmapTexture(GfxDevice& device, int32_t builtinIndex, TextureID id)
{
    SetBuiltinTextureProperty(device, builtinIndex, static_cast<int32_t>(id.m_ID), kTextureDimension2D);
}

int32_t BuiltinTextureIndex(const char* name)
{
    // Starts at -1, so a lookup that writes no index is reported as -1.
    int32_t index = -1;
    FindBuiltinTexture(name, &index);
    return index;
}

// Owned here: created by StartLightmapSettings and deleted by StopLightmapSettings. The scene
// hooks test it for null before use.
SceneLightingRegistry* s_Registry = nullptr;
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_DirLightmap, "m_DirLightmap");
    transfer.Transfer(m_ShadowMask, "m_ShadowMask");
    // Only a converting read can meet an older layout. The old name is read into the same member
    // after the current one, so for version 1 data it supplies the directional lightmap.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
            transfer.Transfer(m_DirLightmap, "m_IndirectLightmap");
    }
}

// The template body lives in this source file, so each transfer type used elsewhere needs an
// explicit instantiation here or it won't link.
template void LightmapData::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void LightmapData::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void LightmapData::Transfer<RemapPPtr>(RemapPPtr&);
template void LightmapData::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void LightmapData::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);

SharedLightmapSettingsData::SharedLightmapSettingsData(MemLabelId label)
    : ThreadSharedObject(label)
    , m_LightmapTextures(label)
    , m_RealtimeLightmapTextures(label)
{
}

// The base is built from the label alone, so the reference count isn't taken over from the source.
// Holders of the source have no claim on the copy.
SharedLightmapSettingsData::SharedLightmapSettingsData(MemLabelId label, const SharedLightmapSettingsData& source)
    : ThreadSharedObject(label)
    , m_LightmapsMode(source.m_LightmapsMode)
    , m_HasShadowMask(source.m_HasShadowMask)
    , m_LightmapTextures(source.m_LightmapTextures)
    , m_RealtimeLightmapTextures(source.m_RealtimeLightmapTextures)
    , m_GISettings(source.m_GISettings)
{
}

LightmapSettings::LightmapSettings(MemLabelId label)
    : LevelGameManager(label)
    , m_Lightmaps(kMemRenderer)
    , m_LightmapRanges(kMemRenderer)
{
}

LightmapSettings::~LightmapSettings()
{
    ReleaseSharedData();
}

// Gives up only this object's reference; a render that acquired its own keeps the block alive.
// Clearing the pointer lets GetSharedData create a new block later.
void LightmapSettings::ReleaseSharedData()
{
    if (m_SharedData == nullptr)
        return;
    m_SharedData->Release();
    m_SharedData = nullptr;
}

const SharedLightmapSettingsData& LightmapSettings::GetSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = NewObjectWithLabel<SharedLightmapSettingsData>(kMemRenderer, kMemRenderer);
    return *m_SharedData;
}

SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    // Called for its side effect: it makes sure that m_SharedData exists before the reference is
    // added.
    GetSharedData();
    m_SharedData->Retain();
    return m_SharedData;
}

// With a count of 1 this object is the sole holder and may write in place. If a render holds a
// reference too, the count is 2: a copy with its own count is made, the old block drops to 1 and
// stays unchanged for the render. References obtained earlier from GetSharedData may then point to
// the old block.
void LightmapSettings::MakeSharedDataUnique()
{
    const SharedLightmapSettingsData& current = GetSharedData();
    if (current.GetRefCount() == 1)
        return;
    // The copy comes before the Release, because current refers to the very block that the Release
    // may free.
    SharedLightmapSettingsData* copy = NewObjectWithLabel<SharedLightmapSettingsData>(kMemRenderer, kMemRenderer, current);
    m_SharedData->Release();
    m_SharedData = copy;
}

// Writes to the shared block go through here. Use the result at once: after a later
// AcquireSharedData the same block is visible to a render, and writing through an old reference
// would change it there.
SharedLightmapSettingsData& LightmapSettings::GetWritableSharedData()
{
    MakeSharedDataUnique();
    return *m_SharedData;
}

// Restores the shadow-mask switch and the GI settings. The lightmap list, its ranges and the
// lightmaps mode are not touched here.
void LightmapSettings::Reset()
{
    Super::Reset();
    m_UseShadowmask = true;
    GetWritableSharedData().m_GISettings.Reset();
}

void LightmapSettings::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Loading fills only the asset references in m_Lightmaps. The texture ids and the shadow-mask
    // flag are derived from them, so they have to be built once the references are in place.
    RebuildLightmapTextureTable();
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    GetWritableSharedData().m_LightmapsMode = mode;
}

void LightmapSettings::SetGISettings(const GISettings& settings)
{
    GetWritableSharedData().m_GISettings = settings;
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes;
}

// Replaces the list and its id table but leaves the scene ranges alone. RemoveSceneLightmaps
// limits a range to the list's actual size.
void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTextureTable();
}

void LightmapSettings::SetRealtimeLightmaps(const LightmapTextureIDs* table, int32_t count)
{
    dynamic_array<LightmapTextureIDs>& realtime = GetWritableSharedData().m_RealtimeLightmapTextures;
    realtime.clear();
    // A null table or a count of zero or less leaves the table empty, since it was cleared first.
    // The position in the table is the atlas index that renderers use.
    for (int32_t i = 0; table != nullptr && i < count; ++i)
        realtime.push_back(table[i]);
}

// One decode vector serves the whole set, so the first lightmap's format and color space stand for
// all of them. An empty list and a first entry without a texture both fall back to encoding 0.
Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    Texture2D* first = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    float values[4];
    if (first == nullptr)
        GetTextureHDRDecodeValues(0, false, values);
    else
        GetTextureHDRDecodeValues(first->GetLightmapFormat(), first->GetActiveTextureColorSpace() != 0, values);
    return Vector4f(values[0], values[1], values[2], values[3]);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues()
{
    // Shared-exponent texels hold the light itself; RGBM ones a fraction of range 5.
    const float range = IsGIOutputRGB9e5() ? 1.0f : 5.0f;
    // The second component is the exponent: 0.45454547 is 1 / 2.2, used when the active color
    // space is 0, and 1 leaves the value unchanged otherwise.
    return Vector4f(range, GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f, 0.0f, 0.0f);
}

void SetLightmapDecodeValues(const Vector4f& lightmapDecode, const Vector4f& realtimeDecode, ShaderPropertySheet& sheet)
{
    static FastPropertyName lightmapHDR, dynamicLightmapHDR;
    // The property names are looked up on the first call and then reused. Both are initialized
    // together, so testing one of them is enough.
    if (lightmapHDR.index == -1)
    {
        lightmapHDR.Init("vorel_Lightmap_HDR");
        dynamicLightmapHDR.Init("vorel_DynamicLightmap_HDR");
    }
    sheet.SetVector(lightmapHDR.index, lightmapDecode, 0);
    sheet.SetVector(dynamicLightmapHDR.index, realtimeDecode, 0);
}

// Derives the id table and the shadow-mask flag from m_Lightmaps. It starts from writable data, so
// a render holding the former block goes on reading the former table.
void LightmapSettings::RebuildLightmapTextureTable()
{
    SharedLightmapSettingsData& data = GetWritableSharedData();
    data.m_LightmapTextures.clear();
    data.m_HasShadowMask = 0;
    for (const LightmapData& entry : m_Lightmaps)
    {
        Texture2D* shadowMask = entry.m_ShadowMask;
        // An entry is pushed even when its textures are missing, with the black texture's id in
        // their place. Skipping one would shift later entries and break the match between table
        // index and lightmap index.
        data.m_LightmapTextures.push_back({ GetLightmapTextureID(entry.m_Lightmap), GetLightmapTextureID(entry.m_DirLightmap), GetLightmapTextureID(shadowMask) });
        if (shadowMask != nullptr)
            data.m_HasShadowMask = 1;
    }
}

bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    // Nothing to add counts as success and records no range, so a later RemoveSceneLightmaps for
    // this scene finds none and returns an empty shift.
    if (lightmaps.empty())
        return true;
    const size_t existing = m_Lightmaps.size();
    // Tested before anything is added, so a refusal leaves list, ranges and table as they were.
    // With 65530 lightmaps present, 3 more reach the limit and are accepted, while 4 are refused.
    if (existing + lightmaps.size() > static_cast<size_t>(kMaxLightmapCount))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
            static_cast<int32_t>(lightmaps.size()), static_cast<int32_t>(kMaxLightmapCount));
        return false;
    }
    for (const LightmapData& entry : lightmaps)
        m_Lightmaps.push_back(entry);
    // The range starts at the old size, taken before the loop: 4 existing lightmaps and 3 new ones
    // give first 4 and count 3.
    AddSceneRange(sceneHandle, static_cast<int32_t>(existing), static_cast<int32_t>(lightmaps.size()), 0, 0, m_LightmapRanges);
    RebuildLightmapTextureTable();
    return true;
}

// Cuts one scene's block out of the list and closes the gap. Take scenes with 4, 3 and 2
// lightmaps: removing the second erases entries 4 to 6, moves the third range's start from 7 to 4
// and returns amount -3 with threshold 7. Renderers at 7 and 8 then move to 4 and 5. The caller
// must apply the returned shift, or those renderers point at the wrong lightmaps.
LightmapIndexShift LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    const int32_t rangeIndex = FindSceneRangeIndex(sceneHandle, m_LightmapRanges);
    if (rangeIndex < 0)
        return {};
    // Copied by value, because the range is erased from the array before its numbers are last
    // needed.
    const SceneLightmapRange range = m_LightmapRanges[static_cast<size_t>(rangeIndex)];
    const bool wasLast = rangeIndex == static_cast<int32_t>(m_LightmapRanges.size()) - 1;
    // Start and count are limited to the list, so a negative value or a range reaching past the
    // end can't make erase run outside the array.
    const size_t first = std::min(static_cast<size_t>(std::max(range.first, 0)), m_Lightmaps.size());
    const size_t count = std::min(static_cast<size_t>(std::max(range.count, 0)), m_Lightmaps.size() - first);
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + first + count);
    m_LightmapRanges.erase(m_LightmapRanges.begin() + rangeIndex);
    // After the erase, rangeIndex already names the following range. This relies on ranges being
    // stored in the same order as their lightmaps, as AppendLightmaps leaves them.
    for (size_t i = static_cast<size_t>(rangeIndex); i < m_LightmapRanges.size(); ++i)
        m_LightmapRanges[i].first -= static_cast<int32_t>(count);
    RebuildLightmapTextureTable();
    if (wasLast || count == 0)
        return {};
    // The threshold is the old index just past the removed block, because renderers still hold
    // indices from before the removal.
    return { -static_cast<int32_t>(count), static_cast<int32_t>(first + count) };
}

void LightmapSettings::InitializeSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.ResetSceneRanges(sceneHandle);
    if (m_Lightmaps.empty())
        return;
    m_LightmapRanges.clear();
    AddSceneRange(sceneHandle, 0, static_cast<int32_t>(m_Lightmaps.size()), 0, 0, m_LightmapRanges);
}

// The id table isn't copied but rebuilt from the copied lightmaps. The real-time table has no
// source list in this class, so it is taken from the other object's shared data. The other object
// keeps its own state.
void LightmapSettings::CopyFrom(LightmapSettings& other)
{
    if (&other == this)
        return;
    m_LightProbes = other.m_LightProbes;
    m_Lightmaps = other.m_Lightmaps;
    m_LightmapRanges = other.m_LightmapRanges;
    m_EnlightenSceneMapping.CopyFrom(other.m_EnlightenSceneMapping);
    RebuildLightmapTextureTable();
    GetWritableSharedData().m_RealtimeLightmapTextures = other.GetSharedData().m_RealtimeLightmapTextures;
}

namespace
{
// Real-time GI takes the scene's systems and probe sets once its lighting data is current.
void LoadSceneGI(int32_t sceneHandle, int32_t loadMode)
{
    if (IEnlighten* gi = GetIEnlighten())
        gi->LoadSceneGI(sceneHandle, loadMode);
}
}

void LightmapSettings::OnSceneLoaded(VorelScene* scene, int32_t loadMode)
{
    if (scene == nullptr)
        return;
    const int32_t handle = scene->handle;
    LightmapSettings* loaded = SceneManagerOf<LightmapSettings>(scene, kLightmapSettingsSlot);
    // Registration comes before the early returns below, so every non-null scene is recorded
    // whichever way it was loaded.
    if (s_Registry != nullptr)
        s_Registry->Register(handle, loaded, SceneManagerOf<RenderSettings>(scene, kRenderSettingsSlot));

    LightmapSettings* current = GetLightmapSettings();
    if (loadMode == kLoadSceneSingle || loadMode == kLoadSceneFirstScene)
    {
        if (current != nullptr)
        {
            // A single load has nothing to merge: the current settings just record the whole list
            // as this scene's, so that later additive loads and unloads can tell the parts apart.
            current->InitializeSceneRanges(handle);
            LoadSceneGI(handle, loadMode);
        }
        return;
    }
    const bool additive = loadMode == kLoadSceneAdditive || loadMode == 5;
    // Settings that are already the current ones must not be merged into themselves, as that would
    // double their lightmaps.
    if (!additive || loaded == nullptr || loaded == current)
        return;
    if (current == nullptr)
    {
        LogFormatted(kLogModeError, loaded->GetInstanceID(), __LINE__, "No current lightmap settings; the lightmaps of the additively loaded scene are not merged.");
        return;
    }

    const EnlightenSceneMapping& loadedMapping = loaded->m_EnlightenSceneMapping;
    // With neither baked lightmaps nor a GI mapping, nothing is added to the current tables and
    // the scene's indices need no move.
    if (!loaded->m_Lightmaps.empty() || !loadedMapping.IsEmpty())
    {
        // The warning is all that happens here: the current mode stays in force and the lightmaps
        // are merged anyway.
        if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
        {
            LogFormatted(kLogModeScriptingWarning, loaded->GetInstanceID(), __LINE__,
                "The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. Will use: %s.",
                LightmapsModeName(current->GetLightmapsMode()), LightmapsModeName(loaded->GetLightmapsMode()), LightmapsModeName(current->GetLightmapsMode()));
        }
        dynamic_array<Renderer*> renderers(kMemTempAlloc);
        // Only the new scene's hierarchies are walked. Renderers of scenes merged earlier already
        // hold final indices and must not move again.
        CollectRenderersOfScene(*scene, renderers);
        // Both shifts are taken before the appends, which enlarge the counts they are read from.
        // If the current settings hold 4 lightmaps, the scene's index 0 becomes 4. Threshold 0
        // moves each real index.
        const LightmapIndexShift staticShift { static_cast<int32_t>(current->m_Lightmaps.size()), 0 };
        const LightmapIndexShift realtimeShift { current->m_EnlightenSceneMapping.GetAtlasCount(), 0 };
        // The limit is checked before any index moves: a refused scene's renderers lose their
        // baked lightmaps rather than pointing past the table.
        if (current->AppendLightmaps(handle, loaded->m_Lightmaps))
        {
            ShiftRendererLightmapIndices(renderers, staticShift, realtimeShift);
        }
        else
        {
            // The real-time mapping is appended even when the baked lightmaps are refused, so the
            // real-time indices still have to move.
            ShiftRendererLightmapIndices(renderers, {}, realtimeShift);
            for (Renderer* renderer : renderers)
            {
                if (renderer->m_LightmapIndex <= kLastLightmapIndex)
                    renderer->m_LightmapIndex = kNoLightmap;
            }
        }
        if (!loadedMapping.IsEmpty())
        {
            // A mapping without scene ranges first gets them for this scene's handle, before it is
            // appended to the current mapping.
            if (loadedMapping.GetSceneRanges().empty())
                loaded->m_EnlightenSceneMapping.ResetSceneRanges(handle);
            current->m_EnlightenSceneMapping.Append(handle, loadedMapping);
        }
    }
    // The most recently loaded scene that has probes replaces the current ones; a scene without
    // probes leaves them in place.
    if (loaded->GetLightProbes() != nullptr)
        current->m_LightProbes = loaded->m_LightProbes;
    // Runs last, when the current mapping already contains this scene's part.
    LoadSceneGI(handle, loadMode);
}

void LightmapSettings::OnSceneUnloaded(VorelScene* scene)
{
    if (scene == nullptr)
        return;
    const int32_t handle = scene->handle;
    if (s_Registry != nullptr)
        s_Registry->Unregister(handle);
    LightmapSettings* current = GetLightmapSettings();
    if (current == nullptr)
        return;

    // Stays at amount 0 unless the mapping below reports moved atlases, and then causes no change.
    LightmapIndexShift realtimeShift;
    const int32_t rangeIndex = current->m_EnlightenSceneMapping.FindSceneRange(handle);
    if (rangeIndex >= 0)
    {
        const uint64_t packed = current->m_EnlightenSceneMapping.RemoveSceneRange(rangeIndex);
        // The low half of the packed value is the first atlas index that moved, negative when none
        // did, and the high half is the signed amount. For example, 0xFFFFFFFE00000005 gives
        // threshold 5 and amount -2.
        const int32_t firstMoved = static_cast<int32_t>(static_cast<uint32_t>(packed));
        if (firstMoved >= 0)
            realtimeShift = { static_cast<int32_t>(static_cast<uint32_t>(packed >> 32)), firstMoved };
        // Real-time GI keeps only what the remaining mapping lists; all of it is cached.
        if (IEnlighten* gi = GetIEnlighten())
            gi->SyncSceneGI(handle, false, "");
    }
    const LightmapIndexShift staticShift = current->RemoveSceneLightmaps(handle);
    if (staticShift.amount == 0 && realtimeShift.amount == 0)
        return;
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    // Collects across scenes, since any scene merged after the removed one may hold indices that
    // now have to move down.
    CollectSceneRenderers(renderers);
    ShiftRendererLightmapIndices(renderers, staticShift, realtimeShift);
}

// The merged lightmaps, ranges and mapping live in the active scene's settings, so they have to
// follow when another scene becomes active. Otherwise later loads and unloads would work on that
// scene's own lightmaps alone. If either scene is null or has no such settings, nothing is copied.
void LightmapSettings::OnActiveSceneChanged(VorelScene* previous, VorelScene* next)
{
    LightmapSettings* from = SceneManagerOf<LightmapSettings>(previous, kLightmapSettingsSlot);
    LightmapSettings* to = SceneManagerOf<LightmapSettings>(next, kLightmapSettingsSlot);
    if (from != nullptr && to != nullptr)
        to->CopyFrom(*from);
}

// The order of the calls and the alignment steps is the stored layout. Changing it makes existing
// binary data unreadable unless the version and the conversion below change too.
template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(11);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Align();
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        // Reading never changes data that a render still holds.
        SharedLightmapSettingsData& data = GetWritableSharedData();
        transfer.Transfer(data.m_LightmapsMode, "m_LightmapsMode");
        transfer.Align();
        transfer.Transfer(data.m_GISettings, "m_GISettings");
    }
    else
    {
        // Writing goes through local copies, because Transfer needs modifiable values while the
        // shared block may be in use by a render. It also avoids copying the block just to save
        // it.
        int32_t mode = GetSharedData().m_LightmapsMode;
        GISettings settings = GetSharedData().m_GISettings;
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Align();
        transfer.Transfer(settings, "m_GISettings");
    }
    transfer.Transfer(m_UseShadowmask, "m_UseShadowmask");

    // Upgrades for older data, run after the normal fields so that they can override what was
    // read. The tests are cumulative: version 1 data passes through all of them.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        SharedLightmapSettingsData& data = GetWritableSharedData();
        if (transfer.IsStoredVersionAtMost(3))
            data.m_LightmapsMode = kLightmapsModeDirectional;
        if (transfer.IsStoredVersionAtMost(1))
            data.m_GISettings.m_EnableBakedLightmaps = true;
        // Modes above directional are folded into it, so a stored 2 becomes 1.
        if (transfer.IsStoredVersionAtMost(8) && data.m_LightmapsMode > kLightmapsModeDirectional)
            data.m_LightmapsMode = kLightmapsModeDirectional;
        if (transfer.IsStoredVersionAtMost(9))
        {
            int32_t shadowMaskMode = 0;
            transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
            // Older data kept a number here: a positive value turns the shadow mask on, while zero
            // or a missing field turns it off.
            m_UseShadowmask = transfer.DidReadLastField() && shadowMaskMode > 0;
        }
        if (transfer.IsStoredVersionAtMost(10))
        {
            bool useShadowMask = m_UseShadowmask;
            // This name differs from the current one only in its capital M. It is read after the
            // numeric mode and wins over it, but only if the field is really there.
            transfer.Transfer(useShadowMask, "m_UseShadowMask");
            if (transfer.DidReadLastField())
                m_UseShadowmask = useShadowMask;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

LightmapSettings* GetLightmapSettings()
{
    return static_cast<LightmapSettings*>(GetManagerFromContext(kLightmapSettingsSlot));
}

TextureID GetLightmapTextureID(Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

// The shift is relative to the indices the renderers hold now, so each change of the tables must
// be applied once; a second call would move them again.
void ShiftRendererLightmapIndices(const dynamic_array<Renderer*>& renderers, LightmapIndexShift staticShift, LightmapIndexShift realtimeShift)
{
    if (staticShift.amount == 0 && realtimeShift.amount == 0)
        return;
    for (Renderer* renderer : renderers)
    {
        renderer->m_LightmapIndex = ShiftIndex(renderer->m_LightmapIndex, staticShift);
        renderer->m_LightmapIndexDynamic = ShiftIndex(renderer->m_LightmapIndexDynamic, realtimeShift);
    }
}

void CollectSceneRenderers(dynamic_array<Renderer*>& renderers)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Renderer::s_TypeRecord, found, false);
    for (Object* object : found)
    {
        if (!object->IsPersistent())
            renderers.push_back(static_cast<Renderer*>(object));
    }
}

void SetupNodeLightmaps(const SharedLightmapSettingsData& data, uint32_t staticIndex, uint32_t realtimeIndex, ShaderKeywordSet& keywords)
{
    // The four slots are looked up once, on the first call, and kept for later nodes.
    static const int32_t lightmapSlot = BuiltinTextureIndex("vorel_Lightmap");
    static const int32_t directionalSlot = BuiltinTextureIndex("vorel_LightmapInd");
    static const int32_t dynamicSlot = BuiltinTextureIndex("vorel_DynamicLightmap");
    static const int32_t dynamicDirectionalitySlot = BuiltinTextureIndex("vorel_DynamicDirectionality");
    const bool hasStatic = staticIndex <= kLastLightmapIndex;
    const bool hasRealtime = realtimeIndex <= kLastLightmapIndex;

    if (hasStatic || hasRealtime)
    {
        if (data.m_LightmapsMode == kLightmapsModeDirectional)
            keywords.Enable(kShaderKeywordDirLightmapCombined);
        else
            keywords.Disable(kShaderKeywordDirLightmapCombined);
    }
    else
    {
        keywords.Disable(kShaderKeywordDirLightmapCombined);
    }

    const LightmapTextureIDs kNone {};
    if (!hasStatic)
    {
        keywords.Disable(kShaderKeywordLightmapOn);
    }
    else
    {
        keywords.Enable(kShaderKeywordLightmapOn);
        const LightmapTextureIDs& ids = staticIndex < data.m_LightmapTextures.size() ? data.m_LightmapTextures[staticIndex] : kNone;
        // Keywords are chosen even without a graphics device; only the texture binding depends on
        // one.
        if (IsGfxDevice())
        {
            BindBuiltinLightmapTexture(GetGfxDevice(), lightmapSlot, ids.lightmap);
            BindBuiltinLightmapTexture(GetGfxDevice(), directionalSlot, ids.directional);
        }
    }

    if (!hasRealtime)
    {
        keywords.Disable(kShaderKeywordDynamicLightmapOn);
    }
    else
    {
        keywords.Enable(kShaderKeywordDynamicLightmapOn);
        const LightmapTextureIDs& ids = realtimeIndex < data.m_RealtimeLightmapTextures.size() ? data.m_RealtimeLightmapTextures[realtimeIndex] : kNone;
        if (IsGfxDevice())
        {
            BindBuiltinLightmapTexture(GetGfxDevice(), dynamicSlot, ids.lightmap);
            // The directionality texture is bound only in a directional mode; in the other mode
            // its slot keeps whatever was bound before.
            if (data.m_LightmapsMode != kLightmapsModeNonDirectional)
                BindBuiltinLightmapTexture(GetGfxDevice(), dynamicDirectionalitySlot, ids.directional);
        }
    }
}

void SceneLightingRegistry::Register(int32_t sceneHandle, LightmapSettings* lightmapSettings, RenderSettings* renderSettings)
{
    // Dropping old entries first keeps at most one per scene in each list. A scene registered
    // again moves to the end, which matters because the first entry is the reference for the GI
    // comparison.
    Unregister(sceneHandle);
    // Stores the instance id rather than the pointer, so CheckConsistency can look the object up
    // again and skip settings that no longer resolve.
    if (lightmapSettings != nullptr)
        m_LightmapSettings.push_back({ sceneHandle, lightmapSettings->GetInstanceID() });
    if (renderSettings != nullptr)
        m_RenderSettings.push_back({ sceneHandle, renderSettings->GetInstanceID() });
    CheckConsistency();
}

void SceneLightingRegistry::Unregister(int32_t sceneHandle)
{
    for (dynamic_array<Entry>* list : { &m_LightmapSettings, &m_RenderSettings })
    {
        for (size_t i = 0; i < list->size();)
        {
            // The index advances only when nothing was erased, because erasing moves the next
            // entry into the current position.
            if ((*list)[i].sceneHandle == sceneHandle)
                list->erase(list->begin() + i);
            else
                ++i;
        }
    }
}

// Counts deviations from a reference. For GI that is the first registered scene: on, on, off
// reports 1 of 3, but off, on, on reports 2 of 3. For skyboxes it is the current render settings,
// and scenes without a skybox are not counted.
void SceneLightingRegistry::CheckConsistency() const
{
    int32_t differentGI = 0;
    if (m_LightmapSettings.size() >= 2)
    {
        LightmapSettings* first = PPtr<LightmapSettings>(m_LightmapSettings[0].settings);
        const bool firstEnabled = first != nullptr && IsRealtimeGIEnabled(first->GetGISettings());
        for (size_t i = 1; i < m_LightmapSettings.size(); ++i)
        {
            LightmapSettings* other = PPtr<LightmapSettings>(m_LightmapSettings[i].settings);
            if (other != nullptr && IsRealtimeGIEnabled(other->GetGISettings()) != firstEnabled)
                ++differentGI;
        }
    }
    int32_t differentSkybox = 0;
    RenderSettings* current = GetRenderSettings();
    if (m_RenderSettings.size() >= 2 && current != nullptr)
    {
        for (const Entry& entry : m_RenderSettings)
        {
            RenderSettings* settings = PPtr<RenderSettings>(entry.settings);
            if (settings == nullptr)
                continue;
            Material* skybox = settings->m_SkyboxMaterial;
            if (skybox != nullptr && PPtr<Material>(skybox) != current->m_SkyboxMaterial)
                ++differentSkybox;
        }
    }
    if (differentGI == 0 && differentSkybox == 0)
        return;
    const int32_t sceneCount = static_cast<int32_t>(m_LightmapSettings.size());
    core::string text = "Your current multi-scene setup has inconsistent Lighting settings which may lead to different lighting when loading scenes individually or in a different order! Consider homogenizing the following:\n";
    char line[96];
    if (differentGI != 0)
    {
        snprintf(line, sizeof(line), "%d/%d scenes have different Realtime GI settings.\n", differentGI, sceneCount);
        text += line;
    }
    if (differentSkybox != 0)
    {
        snprintf(line, sizeof(line), "%d/%d scenes use different skyboxes.\n", differentSkybox, sceneCount);
        text += line;
    }
    LogFormatted(kLogModeScriptingWarning | kLogModeDontUseStacktrace, 0, __LINE__, "%s", text.c_str());
}

SceneLightingRegistry* GetSceneLightingRegistry()
{
    return s_Registry;
}

namespace
{
void StartLightmapSettings()
{
    // The registry exists before the hooks are registered, so the first scene load is already
    // recorded.
    if (s_Registry == nullptr)
        s_Registry = NewObjectWithLabel<SceneLightingRegistry>(kMemRenderer);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneUnloaded.Register(LightmapSettings::OnSceneUnloaded);
    callbacks.afterSceneIntegration.Register(LightmapSettings::OnSceneLoaded);
    callbacks.activeSceneChanged.Register(LightmapSettings::OnActiveSceneChanged);
}

void StopLightmapSettings()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The hooks are removed before the registry is deleted, so no scene event can reach it during
    // shutdown. The pointer is then cleared because GetSceneLightingRegistry hands it out.
    callbacks.sceneUnloaded.Unregister(LightmapSettings::OnSceneUnloaded);
    callbacks.afterSceneIntegration.Unregister(LightmapSettings::OnSceneLoaded);
    callbacks.activeSceneChanged.Unregister(LightmapSettings::OnActiveSceneChanged);
    if (s_Registry != nullptr)
        DeleteObjectWithLabel(s_Registry, kMemRenderer);
    s_Registry = nullptr;
}
}

// Ties the hooks to the class's lifetime: the start and stop functions are passed along with the
// type, and scene events reach this code only once the initialize callback has run.
void RegisterLightmapSettingsType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = StartLightmapSettings;
    callbacks.cleanup = StopLightmapSettings;
    RegisterObjectClass<LightmapSettings>({ "LightmapSettings", "", "Core", 157, kConcreteClass }, callbacks);
}
