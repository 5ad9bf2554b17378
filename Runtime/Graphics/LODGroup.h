#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

class Renderer;
class Transform;

enum LODFadeMode : int32_t
{
    kLODFadeNone = 0,
    kLODFadeCrossFade = 1,    // by each level's transition width
    kLODFadeWholeRange = 2,   // across the whole range of the fading levels
};

enum : int32_t
{
    kMaximumLODLevels = 8,
};

// One level of detail: drawn while the group's metric is below size / screenRelativeHeight.
struct LODLevel
{
    float screenRelativeHeight = 1.0f;
    float fadeTransitionWidth = 0.0f;   // share of the distance to the previous level's height
    dynamic_array<InstanceID> renderers {kMemRenderer};
};

// What the LOD group manager reads of one level-of-detail group: its reference point and size
// in the transform's space and its levels, nearest first. Main thread only.
struct LODGroup
{
    InstanceID instanceID = 0;         // names the group in messages
    Transform* transform = nullptr;    // null: the local reference point and size are world values
    Vector3f localReferencePoint {0.0f, 0.0f, 0.0f};
    float size = 1.0f;
    int32_t fadeMode = kLODFadeNone;
    uint8_t animateCrossFading = 0;
    dynamic_array<LODLevel> levels {kMemRenderer};   // at most kMaximumLODLevels are read
    uint32_t recordIndex = 0;          // the manager's record; 0 while not added
    dynamic_array<Renderer*> renderers {kMemRenderer};   // renderers that point at the group

    // The group's record index and the levels that list the renderer (bit k: level k); a null
    // renderer matches instance id 0.
    void GetRendererLODMask(const Renderer* renderer, uint32_t& index, uint8_t& mask) const;
    // The last renderer entry takes the removed one's place.
    void RemoveRenderer(const Renderer* renderer);
};

// A renderer's node LOD fade from its levels, the camera's active levels and their fade:
// negative values fade a single level in, values in (0, 1) weigh the two levels of a cross-fade.
float ComputeLODFadeValue(uint8_t rendererMask, uint8_t activeMask, float fade);
