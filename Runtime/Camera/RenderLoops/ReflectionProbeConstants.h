#pragma once

#include "Runtime/Math/Vector4f.h"

class GfxDevice;
class RenderNodeBatcher;
struct ReflectionProbeNodeData;

// The two reflection probes that light a node, as the draw loops hand them to shaders:
// "vorel_SpecCube0" and "vorel_SpecCube1" with their HDR decode, box and position vectors. Each
// change ends the open batch, so the loops keep the last record applied and apply a node's only
// when it differs byte for byte.
class ReflectionProbeConstants
{
public:
    enum { kVectorCount = 8 };

    // The record's vectors in built-in order from "vorel_SpecCube0_HDR", per probe: HDR decode,
    // box max (c + e, 1), box min (c - e, the blend weight for probe 0 and 1 for probe 1),
    // position with the box-projection flag.
    static void GetVectors(const ReflectionProbeNodeData& record, Vector4f out[kVectorCount]);
    // Writes the record's eight vectors into the device's built-ins; no batch, no textures.
    static void WriteVectors(GfxDevice& device, const ReflectionProbeNodeData& record);
    // Zeroes the record (texture ids 0) and writes its vectors: all zero but the two box max w
    // and probe 1's box min w, which are 1.
    static void Reset(ReflectionProbeNodeData& record, GfxDevice& device);
    // Ends the batcher's open batch, pushes the eight vectors and binds both cube textures in the
    // device's built-in texture slots.
    static void Apply(RenderNodeBatcher& batcher, GfxDevice& device, const ReflectionProbeNodeData& record);
};
