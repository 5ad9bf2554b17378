#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4f.h"

class ShaderPropertySheet;
struct MeshRenderingData;

// One drawable of a render-node queue, as the draw callbacks read it.
struct RenderNode
{
    enum : uint8_t
    {
        kSheetPerSubMesh = 1,   // `sheets` is indexed by submesh - firstSubMesh
    };

    Matrix4x4f worldMatrix;
    uint32_t transformFlags = 0;          // bit 2: odd number of negative scales
    uint16_t firstSubMesh = 0;
    uint8_t sheetFlags = 0;
    int32_t batchingKey = 0;
    MeshRenderingData* meshData = nullptr;
    union
    {
        ShaderPropertySheet* sheet;       // may be null
        ShaderPropertySheet* const* sheets;
    };
    int32_t instanceID = 0;

    RenderNode() : sheet(nullptr) { worldMatrix.SetIdentity(); }
};

struct RenderNodeQueue
{
    RenderNode* nodes = nullptr;
    uint32_t nodeCount = 0;
};

// Sets the device's world matrix and its front-face winding from bit 2 of the flags.
void SetupObjectMatrix(const Matrix4x4f& matrix, uint32_t transformFlags);
