#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"

class RenderNodeQueue;
class Shader;
class SharedMaterialData;
struct CameraShadowCullInfo;

// One caster node of a shadow map and the range of its passes.
struct ShadowCasterItem
{
    uint32_t reserved = 0;
    const AABB* worldAABB = nullptr;    // the node's
    uint32_t nodeIndex = 0;             // in the caster queue
    uint32_t cascadeMask = 1;           // bit i: drawn into cascade tile i
    uint64_t firstPass = 0;             // in the pass array
    uint64_t endPass = 0;               // exclusive
};

// One shadow-caster pass of a caster's material slot.
struct ShadowCasterPassItem
{
    int32_t subMeshIndex = 0;
    int32_t subShaderIndex = 0;
    Shader* shader = nullptr;           // the replacement shader when the camera has one
    SharedMaterialData* material = nullptr;
};

// Caster bounds that hold nothing yet (min +infinity, max -infinity), and the test for them.
MinMaxAABB EmptyShadowCasterBounds();
bool IsEmptyShadowCasterBounds(const MinMaxAABB& bounds);
// Grows the bounds to hold the box.
void GrowShadowCasterBounds(MinMaxAABB& bounds, const AABB& box);
// The smallest box holding both; an empty one adds nothing.
MinMaxAABB UnionOfShadowCasterBounds(const MinMaxAABB& a, const MinMaxAABB& b);

// Finds every shadow-caster pass of every caster node, in queue order, and appends an item for
// each node with at least one. Returns the caster bounds to fit the map to: for a directional light
// the casters that touch the view when there are any, else every caster.
MinMaxAABB CollectShadowCasterPasses(const RenderNodeQueue& casters, const CameraShadowCullInfo& cullInfo, int32_t lightType, dynamic_array<ShadowCasterItem>& items, dynamic_array<ShadowCasterPassItem>& passes);
