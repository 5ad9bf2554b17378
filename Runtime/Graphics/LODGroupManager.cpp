/*
 * Chooses which detail levels of every LOD group a camera draws, and keeps the distances at which
 * they change. Each group becomes a record of precomputed thresholds and fade words, and selection
 * walks the records once per camera, comparing one metric with them. A group's index, its record
 * and its slot in each camera's masks and fades are the same number, so adding and removing must
 * change all of them together. UpdateGroups has to run before PrepareCamera for moved transforms
 * to count. The mask and fade left by one selection are input to the next, which is how animated
 * fades advance.
 */
#include "Runtime/Graphics/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
LODGroupManager* g_LODGroupManager = nullptr;

const double kRecomputeInterval = 0.001;
const float kFadeStepTime = 0.5f;
const double kCameraPurgeTime = 0.5;

// A record's fade word holds either a float width or a marker pattern in the same 32 bits, so the
// value moves as raw bits; memcpy does this without breaking the aliasing rules. 1.0f becomes
// 0x3F800000.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Compared as integers on purpose: read as floats, both markers are tiny negative denormals that
// could be taken for -0.0, the whole-range marker, where denormals are flushed.
bool IsAnimatedWord(uint32_t word)
{
    return word == kLODFadeAnimatedWord || word == kLODFadeAnimatedBothWord;
}

// A whole-range fade ends one level early when the last level is a lone billboard, which fades
// itself.
int32_t WholeRangeFadeStart(const LODGroup& group, int32_t levelCount)
{
    // Needs at least one level; UpdateGroup calls this only when levelCount is above zero.
    const LODLevel& last = group.levels[levelCount - 1];
    if (last.renderers.size() == 1)
    {
        // Levels name their renderers by instance ID, so the type has to be looked up in the
        // group's own list. Three levels ending in a lone billboard give 1 instead of 2, and a
        // single level stays at 0.
        for (const Renderer* renderer : group.renderers)
            if (renderer != nullptr && renderer->GetRendererType() == kRendererBillboard && renderer->GetInstanceID() == last.renderers[0])
                return std::max(levelCount - 2, 0);
    }
    return levelCount - 1;
}

void InitializeManager(void*)
{
    InitializeLODGroupManager();
}

void CleanupManager(void*)
{
    CleanupLODGroupManager();
}

// After the transform dispatcher (order 0), which the manager's systems live in.
StaticInitRegistration s_ManagerLifetime(&InitializeManager, &CleanupManager, 10);
}

LODGroupManager::LODGroupManager()
{
    // Takes index 0 out of use, so that 0 in a group or a scene node can mean "no group"; loops
    // over the records start at 1.
    m_Records.push_back(LODGroupRecord {});
    if (gTransformChangeDispatch != nullptr)
    {
        m_PositionRotationSystem = TransformChangeDispatch::RegisterSystem("kSystemLODGroupPositionRotation", TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation));
        m_ScaleSystem = TransformChangeDispatch::RegisterSystem("kSystemLODGroupScale", TransformChangeFlag(kChangeScale));
    }
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODData* data : m_Cameras)
        DeleteObjectWithLabel(data, kMemRenderer);
    if (gTransformChangeDispatch != nullptr)
    {
        TransformChangeDispatch::UnregisterSystem(m_PositionRotationSystem);
        TransformChangeDispatch::UnregisterSystem(m_ScaleSystem);
    }
}

uint32_t LODGroupManager::AddGroup(LODGroup& group)
{
    const uint32_t index = static_cast<uint32_t>(m_Records.size());
    LODGroupRecord record {};
    record.group = &group;
    m_Records.push_back(record);
    // Cameras that already exist get an empty mask for the new group, so it stays hidden for them
    // until their next selection.
    for (CameraLODData* data : m_Cameras)
    {
        data->masks.push_back(0);
        data->fades.push_back(0.0f);
    }
    group.recordIndex = index;
    SetTransformInterest(group, true);
    // Has to follow the push, because the update writes into the record at this index.
    UpdateGroupFromTransform(index);
    return index;
}

void LODGroupManager::RemoveGroup(uint32_t index)
{
    if (index == 0 || index >= m_Records.size())
        return;
    if (LODGroup* removed = m_Records[index].group)
    {
        SetTransformInterest(*removed, false);
        removed->recordIndex = 0;
    }
    const size_t last = m_Records.size() - 1;
    // With records 0 to 3, removing 1 moves 3 into its place. When the removed record is itself
    // the last, this is a self-copy that the pop then drops, and the check below avoids indexing
    // past the end.
    m_Records[index] = m_Records[last];
    m_Records.pop_back();
    if (index != last && m_Records[index].group != nullptr)
        m_Records[index].group->recordIndex = index;
    // The same move for the camera state keeps the relocated group's running fade going instead of
    // restarting it.
    for (CameraLODData* data : m_Cameras)
    {
        data->masks[index] = data->masks[last];
        data->fades[index] = data->fades[last];
        data->masks.pop_back();
        data->fades.pop_back();
    }
}

void LODGroupManager::SetForcedMask(uint32_t index, uint8_t mask)
{
    if (index != 0 && index < m_Records.size())
        m_Records[index].forcedMask = mask;
}

// Rewrites the record except for its forced mask, which therefore survives changes of transform
// and levels.
void LODGroupManager::UpdateGroup(uint32_t index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    if (index == 0 || index >= m_Records.size())
        return;
    LODGroupRecord& record = m_Records[index];
    record.worldReferencePoint = worldReferencePoint;
    record.worldSize = worldSize;
    record.group = &group;
    const int32_t levelCount = std::min<int32_t>(static_cast<int32_t>(group.levels.size()), kMaximumLODLevels);
    // Other fade modes start at 0, so the test k >= fadeStart below holds for all their levels.
    const int32_t fadeStart = group.fadeMode == kLODFadeWholeRange && levelCount > 0 ? WholeRangeFadeStart(group, levelCount) : 0;

    float cullingThreshold = 0.0f;
    for (int32_t k = 0; k < levelCount; ++k)
    {
        const LODLevel& level = group.levels[k];
        record.thresholds[k] = worldSize / level.screenRelativeHeight;
        // Takes the maximum instead of the last threshold, so culling stays right even when the
        // heights are not in falling order.
        cullingThreshold = std::max(cullingThreshold, record.thresholds[k]);
        record.fadeWords[k] = 0;
        // A group of practically no size has no meaningful fade zone, so its words stay 0.
        if (std::fabs(worldSize) <= 0.000001f)
            continue;
        if (k >= fadeStart && group.fadeMode != kLODFadeNone)
        {
            // The level at fadeStart animates only from the next level: level 0 has no previous
            // one, and in whole-range mode the previous level fades by distance instead. Later
            // levels animate from both sides.
            if (group.animateCrossFading)
                record.fadeWords[k] = k <= fadeStart ? kLODFadeAnimatedWord : kLODFadeAnimatedBothWord;
            else if (k < kMaximumLevel && level.fadeTransitionWidth > 0.00001f)
            {
                const float previousHeight = k == 0 ? 1.0f : group.levels[k - 1].screenRelativeHeight;
                const float h = level.screenRelativeHeight;
                // The zone is the stretch of metric just before the threshold. Size 2, height 0.6,
                // previous height 1 and width 0.5 give 3.333 - 2 / 0.8 = 0.833.
                const float zone = record.thresholds[k] - worldSize / (h + level.fadeTransitionWidth * (previousHeight - h));
                // A negative width would carry the sign bit that marks the special words, so it is
                // stored as no fade.
                record.fadeWords[k] = zone > 0.0f ? FloatBits(zone) : 0u;
            }
            // Level 7 owns the top bit of the mask byte, which leaves no bit for a culled state to
            // fade into.
            if (k >= kMaximumLevel)
            {
                if (!level.renderers.empty())
                    LogFormatted(kLogModeScriptingWarning, group.instanceID, __LINE__, "Cross-fading from LOD%d to Culled is disabled.", k);
                break;
            }
        }
        else if (k < fadeStart && group.fadeMode == kLODFadeWholeRange)
            record.fadeWords[k] = kLODFadeWholeRangeWord;
    }
    record.cullingThreshold = cullingThreshold;
    record.lodCount = static_cast<uint32_t>(levelCount);
}

void LODGroupManager::UpdateGroupFromTransform(uint32_t index)
{
    LODGroup* group = m_Records[index].group;
    if (group == nullptr)
        return;
    // Without a transform, the local reference point and size are taken as world values.
    if (group->transform == nullptr)
    {
        UpdateGroup(index, *group, group->localReferencePoint, group->size);
        return;
    }
    const Vector3f scale = group->transform->GetWorldScaleLossy();
    // Absolute values keep a mirrored axis from shrinking the group or turning its size negative:
    // scale (1, -3, 2) gives a factor of 3.
    const float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    UpdateGroup(index, *group, group->transform->TransformPoint(group->localReferencePoint), group->size * largest);
}

void LODGroupManager::SetTransformInterest(const LODGroup& group, bool interested) const
{
    if (group.transform == nullptr || m_PositionRotationSystem < 0 || m_ScaleSystem < 0)
        return;
    const TransformAccess access = group.transform->GetTransformAccess();
    TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_PositionRotationSystem, interested);
    TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_ScaleSystem, interested);
}

void LODGroupManager::UpdateGroups()
{
    if (gTransformChangeDispatch == nullptr || m_PositionRotationSystem < 0 || m_ScaleSystem < 0)
        return;
    const uint64_t systems = (1ull << m_PositionRotationSystem) | (1ull << m_ScaleSystem);
    if (TransformChangeDispatch::CountChanged(systems) == 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    TransformChangeDispatch::GetChangedTransformsAndMasks(systems, changed, masks);
    // Either system's change recomputes the whole record: the point depends on the scale too.
    for (const TransformAccess& access : changed)
    {
        const Transform* transform = access.hierarchy->transforms[access.index];
        // The scan goes on after a match because several groups may share one transform.
        for (uint32_t index = 1; index < m_Records.size(); ++index)
            if (m_Records[index].group != nullptr && m_Records[index].group->transform == transform)
                UpdateGroupFromTransform(index);
    }
}

const CameraLODData& LODGroupManager::PrepareCamera(InstanceID cameraID, const LODCameraParameters& camera, float deltaTime)
{
    return PrepareCamera(cameraID, camera, deltaTime, GetSecondsSinceStart());
}

const CameraLODData& LODGroupManager::PrepareCamera(InstanceID cameraID, const LODCameraParameters& camera, float deltaTime, double now)
{
    CameraLODData* data = nullptr;
    for (CameraLODData* candidate : m_Cameras)
        if (candidate->cameraID == cameraID)
            data = candidate;
    if (data == nullptr)
    {
        // Allocated on its own, so the returned reference survives growth of m_Cameras. It dangles
        // once the camera is removed or purged.
        data = NewObjectWithLabel<CameraLODData>(kMemRenderer);
        data->cameraID = cameraID;
        // Negative means never selected, which lets the first call through the interval check
        // below at any clock value.
        data->lastComputation = -1.0;
        data->masks.resize_initialized(m_Records.size(), 0);
        data->fades.resize_initialized(m_Records.size(), 0.0f);
        m_Cameras.push_back(data);
    }
    // A camera rendered twice in a frame (stacks, eyes) keeps its first selection and fade step.
    if (data->lastComputation >= 0.0 && now - data->lastComputation <= kRecomputeInterval)
        return *data;
    data->lastComputation = now;
    Select(*data, camera, deltaTime / kFadeStepTime);
    return *data;
}

void LODGroupManager::Select(CameraLODData& data, const LODCameraParameters& camera, float step) const
{
    // Half the view's height at distance 1: the expression turns the field of view into half its
    // angle in radians, so 90 degrees gives tan(45°) = 1.
    const float t = camera.orthographic ? camera.orthographicSize : std::tan(camera.fieldOfView / 360.0f * 2.0f * 3.14159265358979f * 0.5f);
    // A bias of 2 halves the metric, so each level holds out to twice the distance.
    const float scale = 2.0f * t / m_LODBias;
    // Only the shift is clamped, to keep the bit inside the mask byte. SelectGroupLOD gets the
    // unclamped level, and one at or past the group's count picks no level.
    const int32_t level = std::min<int32_t>(m_MaximumLODLevel, kMaximumLevel);
    const uint32_t startBit = 1u << level;
    data.masks[0] = 0;
    data.fades[0] = 0.0f;
    for (size_t r = 1; r < m_Records.size(); ++r)
    {
        const LODGroupRecord& record = m_Records[r];
        // Size divided by this metric is the group's share of the screen height, so metric < size
        // / height means the group still appears taller than the level's height. No per-group
        // division is needed here.
        const float metric = camera.orthographic ? scale : std::sqrt(scale * scale * SqrMagnitude(record.worldReferencePoint - camera.position));
        SelectGroupLOD(record, m_MaximumLODLevel, startBit, data.masks[r], data.fades[r], metric, step);
    }
}

// On entry, mask and fade hold the camera's previous result for this group; the animated paths
// read them before overwriting.
void LODGroupManager::SelectGroupLOD(const LODGroupRecord& record, int32_t level, uint32_t bit, uint8_t& mask, float& fade, float metric, float step)
{
    if (record.forcedMask != 0)
    {
        mask = record.forcedMask;
        fade = 0.0f;
        return;
    }
    const int32_t count = static_cast<int32_t>(record.lodCount);
    if (level < count && metric < record.cullingThreshold)
    {
        for (int32_t k = level; k < count; ++k, bit <<= 1)
        {
            if (!(metric < record.thresholds[k]))
                continue;
            const uint32_t word = record.fadeWords[k];
            // Zero, -0.0 and the animated markers all fail the test for a positive width, so only
            // real zone widths take the first branch.
            const float width = BitsFloat(word);
            if (width > 0.0f)
            {
                // Threshold 3.333, metric 3 and width 0.833 leave 0.333, so this level and the
                // next are both active with a fade of 0.4.
                const float left = record.thresholds[k] - metric;
                mask = static_cast<uint8_t>(left < width ? bit | bit << 1 : bit);
                fade = left < width ? left / width : 0.0f;
            }
            else if (word == kLODFadeWholeRangeWord)
            {
                mask = static_cast<uint8_t>(bit);
                // Level 0 has no previous threshold and starts at the world size, the metric at
                // which the group fills the screen height. Closer than that, its fade is negative.
                const float previous = k == 0 ? record.worldSize : record.thresholds[k - 1];
                fade = (metric - previous) / (record.thresholds[k] - previous);
            }
            else if (!IsAnimatedWord(word) || !AnimateCrossFade(word, bit, mask, fade, step))
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
            return;
        }
        // Reached when only a skipped level below the starting one had a threshold above the
        // metric.
        mask = 0;
        fade = 0.0f;
        return;
    }
    // Culled: an animated last level fades out over the culled state.
    if (count > 0 && count < 8 && IsAnimatedWord(record.fadeWords[count - 1]))
    {
        // Two levels give last = 2 and culled = 4, so the fading pair is 6; the count < 8 test
        // keeps the culled bit inside the byte.
        const uint32_t culled = 1u << count;
        const uint32_t last = culled >> 1;
        if (step > 0.0f && mask == last)
        {
            mask = static_cast<uint8_t>(last | culled);
            fade = 1.0f;
            return;
        }
        if (step > 0.0f && mask == (last | culled))
        {
            fade -= step;
            if (fade > 0.0f)
                return;
        }
        // The culled bit stays set although no level owns it: AnimateCrossFade recognises it as
        // the next level's bit and can fade the last level back in.
        mask = static_cast<uint8_t>(culled);
        fade = 0.0f;
        return;
    }
    mask = 0;
    fade = 0.0f;
}

// Works out the stage of the fade from the previous mask alone: a neighbour's bit starts a fade, a
// pair continues it, and anything else returns false so that the caller switches at once. In both
// directions, fade is the share of the nearer level.
bool LODGroupManager::AnimateCrossFade(uint32_t word, uint32_t bit, uint8_t& mask, float& fade, float step)
{
    if (step <= 0.0f)
        return false;
    if ((word & 2u) != 0)
    {
        // For level 0 this would be 0 and match an empty mask, but UpdateGroup never gives level 0
        // the word that leads here.
        const uint32_t previous = bit >> 1;
        if (mask == previous)
        {
            mask = static_cast<uint8_t>(bit | previous);
            fade = 1.0f;
            return true;
        }
        if (mask == (bit | previous))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
            return true;
        }
    }
    // The top level has no next bit; next would come out as 0 and an empty mask would start a
    // fade.
    if (bit == 0x80)
        return false;
    const uint32_t next = (bit << 1) & 0xFE;
    if (mask == next)
    {
        mask = static_cast<uint8_t>(bit | next);
        fade = 0.0f;
        return true;
    }
    // Both directions use the same pair mask, so turning back halfway continues from the current
    // share: 0.5 on the way out climbs to 0.75 with a step of 0.25.
    if (mask == (bit | next))
    {
        fade += step;
        if (fade >= 1.0f)
        {
            mask = static_cast<uint8_t>(bit);
            fade = 0.0f;
        }
        return true;
    }
    return false;
}

// Fills the gap with the last camera, so loops that call this must look at the same index again
// before moving on.
void LODGroupManager::FreeCameraAt(size_t index)
{
    DeleteObjectWithLabel(m_Cameras[index], kMemRenderer);
    m_Cameras[index] = m_Cameras.back();
    m_Cameras.pop_back();
}

void LODGroupManager::RemoveCamera(InstanceID cameraID)
{
    for (size_t index = 0; index < m_Cameras.size();)
    {
        if (m_Cameras[index]->cameraID == cameraID)
            FreeCameraAt(index);
        else
            ++index;
    }
}

void LODGroupManager::PurgeUnusedCameras()
{
    PurgeUnusedCameras(GetSecondsSinceStart());
}

void LODGroupManager::PurgeUnusedCameras(double now)
{
    for (size_t index = 0; index < m_Cameras.size();)
    {
        if (now - m_Cameras[index]->lastComputation > kCameraPurgeTime)
            FreeCameraAt(index);
        else
            ++index;
    }
}

const CameraLODData* LODGroupManager::FindCamera(InstanceID cameraID) const
{
    for (const CameraLODData* data : m_Cameras)
        if (data->cameraID == cameraID)
            return data;
    return nullptr;
}

float GetSceneNodeLODFade(const SceneNode& node, const LODDataSet* dataSets)
{
    const uint32_t group = node.flags & kSceneNodeLODGroupMask;
    if (group == 0 || dataSets == nullptr)
        return 0.0f;
    const LODDataSet& set = dataSets[node.lodDataIndex];
    // A group index past the set's arrays, or a set without fades, counts as not fading.
    if (group >= set.groupCount || set.fades == nullptr)
        return 0.0f;
    return ComputeLODFadeValue(static_cast<uint8_t>(node.lodMask), set.activeMasks[group], set.fades[group]);
}

void InitializeLODGroupManager()
{
    if (g_LODGroupManager == nullptr)
        g_LODGroupManager = NewObjectWithLabel<LODGroupManager>(kMemRenderer);
}

void CleanupLODGroupManager()
{
    DeleteObjectWithLabel(g_LODGroupManager, kMemRenderer);
    g_LODGroupManager = nullptr;
}

LODGroupManager* GetLODGroupManager()
{
    return g_LODGroupManager;
}
