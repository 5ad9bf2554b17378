#pragma once

#include <cstdint>

#include "Runtime/UI/Batching/CanvasRenderData.h"

// A valid, flat canvas instruction over the rectangle (x0, y0)-(x1, y1) at z 0, with
// vertexCount vertices and 1.5 indices per vertex (quads), white and opaque, no mesh data.
inline UIInstruction MakeTestInstruction(int32_t index, float x0, float y0, float x1, float y1, InstanceID material, uint32_t texture,
    uint32_t vertexCount = 4)
{
    UIInstruction instruction = {};
    instruction.material = material;
    instruction.texture.m_ID = texture;
    instruction.subMesh = SubMesh();
    instruction.subMesh.vertexCount = vertexCount;
    instruction.subMesh.indexCount = vertexCount * 3 / 2;
    instruction.index = index;
    instruction.matrix = Matrix4x4f::identity;
    const float lanes[8] = { x0, y0, -x1, -y1, x1, y1, -x0, -y0 };
    for (int32_t i = 0; i < 8; ++i)
        instruction.lanes[i] = lanes[i];
    instruction.bounds = MinMaxAABB(Vector3f(x0, y0, 0), Vector3f(x1, y1, 0));
    instruction.color = ColorRGBAf(1, 1, 1, 1);
    instruction.inheritedAlpha = 1.0f;
    instruction.flat = 1;
    instruction.valid = 1;
    return instruction;
}
