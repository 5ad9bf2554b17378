#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Utilities/Hash128.h"

class EnlightenRuntimeManager;
class HLRTManager;
class Light;
class MeshRenderer;
class SharedLightData;
struct LightSetEntry;
struct VorelInputLightFalloffTable;

// The object under the id only when it is loaded and exactly of that class; nothing is loaded.
Light* FindLightById(int32_t instanceID);
MeshRenderer* FindMeshRendererById(int32_t instanceID);

// Appends the lights of the light manager, in its order, that take part in real-time GI:
// scene lights, enabled on active game objects, brighter than 0 and real time in effect.
int32_t CollectRealtimeGILights(dynamic_array<Light*>& lights);
// Everything the solver sees of the light: type, quantised world matrix (no translation for a
// directional light), range, spot angle, colour, intensity, bounce, shadows, temperature and the
// two light flags of the graphics settings. Syncs the light's transform first.
Hash128 HashLightInput(Light& light);
// HashLightInput seeded over the effective bake type and mixed lighting mode.
Hash128 ComputeGILightKey(Light& light);
// Linear-intensity rule: the final colour times the bounce; otherwise each of red, green and
// blue gamma-to-linear of colour x intensity x bounce, alpha unconverted.
ColorRGBAf ComputeGILightColor(const SharedLightData& light);
// 2 atan(0.71875 tan(half the spot angle)) in radians for a spot light, 0 for others.
float ComputeSpotInnerAngle(const SharedLightData& light);
// Queues (or applies, before the kit thread runs) the kit record of the light under the entry's
// key; 0 without a manager, for a bounce of 0 and for kinds the kit does not model (area).
int32_t QueueLightUpdate(const LightSetEntry& entry, const SharedLightData& light, HLRTManager* manager);

// The manager's falloff table, made on first use; the manager holds one reference.
VorelInputLightFalloffTable* GetFalloffTable(EnlightenRuntimeManager& manager);
// The running manager's table (null without one), for lights' shared data.
VorelInputLightFalloffTable* GetGILightFalloffTable();
