#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

struct LODGroup;
struct SceneNode;

// One camera's level-of-detail state: culling keeps a node of LOD group g only where the group's
// active mask shares a bit with the node's LOD mask.
struct LODDataSet
{
    const uint8_t* activeMasks;  // indexed by LOD group index; bit k: level k is active
    uint32_t groupCount;         // entries of activeMasks and fades
    uint32_t selectionFlags;     // owned by the LOD selection
    const float* fades = nullptr;   // the cross-fade of each group's active levels; may be null
};

// The node LOD fade of a scene node under its camera's LOD state; 0 outside any group or
// without a state.
float GetSceneNodeLODFade(const SceneNode& node, const LODDataSet* dataSets);

// What LOD selection reads of the camera.
struct LODCameraParameters
{
    int32_t orthographic = 0;
    Vector3f position {0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;       // vertical, degrees
    float orthographicSize = 5.0f;
};

// One group as selection streams through it (104 bytes). Fade words: 0 no fade; positive the
// fade zone's width in metric units; -0.0 fade across the whole range; kLODFadeAnimated* an
// animated cross-fade.
struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float worldSize;
    float cullingThreshold;     // the largest threshold: culled at or beyond it
    uint32_t lodCount;
    float thresholds[8];        // metric below which level k is drawn
    uint32_t fadeWords[8];      // bit patterns of f32 values
    LODGroup* group;            // null for the reserved record 0
    uint8_t forcedMask;         // 0: select by distance
};
static_assert(sizeof(LODGroupRecord) == 104, "the selection's record");

enum : uint32_t
{
    kLODFadeWholeRangeWord = 0x80000000u,   // -0.0
    kLODFadeAnimatedWord = 0x80000001u,     // animated, from the next level only
    kLODFadeAnimatedBothWord = 0x80000003u, // animated, also from the previous level
};

// One camera's selection: a mask byte and a fade per group record.
struct CameraLODData
{
    InstanceID cameraID = 0;
    double lastComputation = 0.0;   // seconds since start
    dynamic_array<uint8_t> masks {kMemRenderer};
    dynamic_array<float> fades {kMemRenderer};
};

// Selects the level of detail of LOD groups per camera; the quality settings set its bias and
// the level selection starts at. Record 0 is reserved; group i uses record i. Main thread only.
class LODGroupManager
{
public:
    enum : int32_t
    {
        kMaximumLevel = 7,
    };

    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }

    // Appends a record for the group, grows every camera's masks and fades with it, stores the
    // index in the group and computes the record from the group's transform. Returns the index.
    uint32_t AddGroup(LODGroup& group);
    // The last record takes the removed one's place (its group learns its new index); every
    // camera's arrays shrink alike. An index outside the records changes nothing.
    void RemoveGroup(uint32_t index);
    // 0 lets distance select again.
    void SetForcedMask(uint32_t index, uint8_t mask);
    uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_Records.size()); }
    const LODGroupRecord& GetRecord(uint32_t index) const { return m_Records[index]; }

    // Recomputes thresholds and fade words of record index from the group's levels, at the
    // given world reference point and size.
    void UpdateGroup(uint32_t index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Applies the transform changes since the last call to the groups' records.
    void UpdateGroups();

    // Finds or creates the camera's data and reselects when more than 1 ms passed since its
    // last selection; fades advance by deltaTime / 0.5 s.
    const CameraLODData& PrepareCamera(InstanceID cameraID, const LODCameraParameters& camera, float deltaTime);
    const CameraLODData& PrepareCamera(InstanceID cameraID, const LODCameraParameters& camera, float deltaTime, double now);
    void RemoveCamera(InstanceID cameraID);
    // Frees camera data whose last selection is more than 0.5 s old.
    void PurgeUnusedCameras();
    void PurgeUnusedCameras(double now);
    const CameraLODData* FindCamera(InstanceID cameraID) const;
    uint32_t GetCameraCount() const { return static_cast<uint32_t>(m_Cameras.size()); }

    // Selection of one record: level a first (bit b = 1 << a), at metric c, fades stepping by d.
    static void SelectGroupLOD(const LODGroupRecord& record, int32_t level, uint32_t bit, uint8_t& mask, float& fade, float metric, float step);
    // Advances an animated cross-fade at bit; false when the level is not fading.
    static bool AnimateCrossFade(uint32_t word, uint32_t bit, uint8_t& mask, float& fade, float step);

private:
    void Select(CameraLODData& data, const LODCameraParameters& camera, float step) const;
    void FreeCameraAt(size_t index);
    void SetTransformInterest(const LODGroup& group, bool interested) const;
    void UpdateGroupFromTransform(uint32_t index);

    dynamic_array<LODGroupRecord> m_Records {kMemRenderer};
    dynamic_array<CameraLODData*> m_Cameras {kMemRenderer};
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    int32_t m_PositionRotationSystem = -1;   // transform-change systems; -1 when not registered
    int32_t m_ScaleSystem = -1;
};

// Creates the manager (engine start) and destroys it (shutdown).
void InitializeLODGroupManager();
void CleanupLODGroupManager();
// Null when the manager does not exist.
LODGroupManager* GetLODGroupManager();
