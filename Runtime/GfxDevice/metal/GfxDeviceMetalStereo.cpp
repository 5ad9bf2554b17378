/*
 * Copies the stereo constants of the eye being drawn from m_Stereo into the constant buffers and
 * rebinds them. The matrix setters run the base device's version first and then have m_Stereo
 * upload its mono counterparts, so the upload follows the base's change.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/metal/State/MetalConstantBuffers.h"

namespace
{
// The stereo block goes over in pieces of at most 64 bytes, so unchanged pieces cost a
// comparison and no copy of the bound pool.
struct BlockPiece
{
    uint32_t offset;
    uint32_t length;
};
// Together the pieces cover bytes 0 to 1087 without gap or overlap: sixteen of 64 bytes, then four
// of 16.
const BlockPiece kStereoBlockPieces[] = {
    {0, 64}, {128, 64}, {256, 64}, {384, 64}, {512, 64},
    {64, 64}, {192, 64}, {320, 64}, {448, 64}, {576, 64},
    {640, 64}, {704, 64}, {768, 64}, {832, 64}, {896, 64}, {960, 64},
    {1024, 16}, {1040, 16}, {1056, 16}, {1072, 16},
};
}

void GfxDeviceMetal::ActivateEyeConstants(int32_t eye, bool eyeIndexOnly)
{
    MetalConstantBufferManager& buffers = *m_ConstantBuffers;
    const int32_t eyeIndexBuffer = buffers.GetStereoEyeIndexIndex();
    if (eyeIndexBuffer >= 0)
    {
        const int32_t index = eye == StereoDeviceState::kSharedEye ? 0 : eye;
        buffers.WriteConstantBuffer(eyeIndexBuffer, 0, &index, sizeof(index));
    }
    if (eyeIndexOnly)
    {
        buffers.BindSpecialConstantBuffers(m_BufferBindings);
        return;
    }
    const int32_t globals = buffers.GetStereoGlobalsIndex();
    // Block 0 serves the shared eye and block 1 either single eye, so eye 0 pairs index 0 with
    // block 1.
    const uint8_t* block = m_Stereo.GetConstantBlock(eye == StereoDeviceState::kSharedEye ? 0 : 1);
    if (globals >= 0 && block != nullptr)
    {
        for (const BlockPiece& piece : kStereoBlockPieces)
            buffers.WriteConstantBuffer(globals, piece.offset, block + piece.offset, piece.length);
    }
    buffers.BindDirtyConstantBuffers(m_BufferBindings);
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDeviceMetalBase::SetViewMatrix(matrix);
    m_Stereo.UploadMonoViewMatrices();
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDeviceMetalBase::SetProjectionMatrix(matrix);
    m_Stereo.UploadMonoProjection();
}

void GfxDeviceMetal::UpdateViewProjectionMatrix()
{
    GfxDeviceMetalBase::UpdateViewProjectionMatrix();
    m_Stereo.UploadMonoViewProjection();
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    // An unchanged flag skips both the base call and the upload.
    if (enable == m_InvertProjection)
        return;
    GfxDeviceMetalBase::SetInvertProjectionMatrix(enable);
    m_Stereo.UploadMonoProjectionAndViewProjection();
}
