#include "Runtime/Graphics/Mesh/RenderNode.h"

#include "Runtime/GfxDevice/GfxDevice.h"

void SetupObjectMatrix(const Matrix4x4f& matrix, uint32_t transformFlags)
{
    GetGfxDevice().SetWorldMatrixAndTransformFlags(matrix, transformFlags);
}
