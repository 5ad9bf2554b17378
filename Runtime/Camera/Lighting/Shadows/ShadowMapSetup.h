#pragma once

struct CullResults;
struct CulledLightRecord;
struct MinMaxAABB;
class ShadowMapJobHeader;

// Prepares one shadowed light's map for one camera render: completes the light's caster culling,
// makes the caster nodes, decides the map's size, format, shape and cascades, and schedules the
// set-up job that fits the matrices. Returns the header with one reference (the caller's) and its
// set-up fence to complete before reading it; null, with nothing logged, when the light gets no
// map this time: empty receiver bounds, no shadowed-light record or no casters, or a point light
// the device cannot render a cube map for. receiverBounds must outlive the set-up job.
ShadowMapJobHeader* BeginShadowMapSetup(CullResults& results, const CulledLightRecord& light, const MinMaxAABB& receiverBounds);
