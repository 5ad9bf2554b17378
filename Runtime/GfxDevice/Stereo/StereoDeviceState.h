#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"

class GfxDevice;
class ISinglePassStereoImpl;
class VertexDeclaration;
struct DrawBuffersRange;
struct GfxBuffer;
struct VertexStreamSource;

// A constant buffer the stereo code publishes to shaders, by name and size.
struct StereoConstantBufferDesc
{
    FastPropertyName name;
    uint32_t size;
};

enum StereoConstantBufferKind
{
    kStereoGlobals = 0,             // the shared block
    kStereoGlobalsLeftRight,        // the two eyes' block
    kStereoEyeIndex,
    kStereoEyeIndexLeft,
    kStereoEyeIndexRight,
    kStereoEyeIndices,
    kStereoEyeIndicesLeftRight,
    kStereoDrawCallInfo,
    kStereoConstantBufferKindCount
};

const StereoConstantBufferDesc& GetStereoConstantBufferDesc(StereoConstantBufferKind kind);

// Everything a device needs to draw both eyes of a stereo view in one pass: the per-eye matrices,
// viewports and scissors, the CPU copies of the two stereo constant blocks shaders read (block 0
// shared, block 1 both eyes), the current eye, and the back end that puts them on the GPU. Eyes
// are 0 left, 1 right; matrix and block calls also take 2, the shared slot (block 0, eye-0
// entries). Matrix kinds are the indices of the device's built-in matrices. Used by the thread
// that owns the device; the threaded client keeps a copy through store-only calls.
struct StereoDeviceState
{
    enum
    {
        kEyeCount = 2,
        kSharedEye = 2,
        kBlockSize = 1088,
    };
    // Byte offsets in a constant block of eye 0's entry; eye 1's follows 64 (vectors 16) later.
    enum BlockOffset : uint32_t
    {
        kOffsetProjection = 0,
        kOffsetView = 128,
        kOffsetInverseView = 256,
        kOffsetViewProjection = 384,
        kOffsetCameraProjection = 512,
        kOffsetCameraInverseProjection = 640,
        kOffsetWorldToCamera = 768,
        kOffsetCameraToWorld = 896,
        kOffsetCameraPosition = 1024,
        kOffsetScaleOffset = 1056,
    };
    // The per-eye matrices, in the order of the constant block.
    enum EyeMatrix
    {
        kEyeProjection = 0,   // in device conventions
        kEyeView,
        kEyeInverseView,      // never written
        kEyeViewProjection,
        kEyeCameraProjection,
        kEyeCameraInverseProjection,
        kEyeWorldToCamera,
        kEyeCameraToWorld,
        kEyeMatrixCount
    };

    alignas(16) uint8_t blocks[2][kBlockSize];
    alignas(16) uint8_t savedBlock[kBlockSize];
    RectInt eyeViewports[kEyeCount];
    RectInt eyeScissorRects[kEyeCount];
    Matrix4x4f eyeMatrices[kEyeCount][kEyeMatrixCount];
    Matrix4x4f givenProjections[kEyeCount];   // as the caller passed them
    int32_t currentEye = kSharedEye;
    ISinglePassStereoImpl* impl;               // not owned; the no-op one until a back end binds itself
    GfxDevice* device = nullptr;
    bool mirrorMonoMatrices = false;   // the device's mono view and projection setters also set both eyes
    bool constantsSaved = false;
    bool doubleInstances = true;       // handed to the instancing-mode draw

    StereoDeviceState();

    // Binds the back end (null keeps the current one) and the device, publishes the stereo
    // buffers and leaves stereo off with both eyes active.
    void Initialize(ISinglePassStereoImpl* backEnd, GfxDevice* owner);
    // Called only when the mode changes: 0 none, 1 side by side, 2 instancing, 3 multiview.
    void SetSinglePassStereoMode(int32_t mode);

    // Together the device's stereo matrix setter. Unsupported kinds log and store nothing.
    void StoreStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix);
    void UploadStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix);
    // Leaves *out unchanged for unsupported kinds and bad eyes.
    void GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f* out) const;
    // The stored matrix, or null (logged) for unsupported kinds and bad eyes.
    const Matrix4x4f* FindStereoMatrix(int32_t eye, int32_t kind) const;
    // View-projection = device projection × view; storeOnly leaves the constant block alone.
    void UpdateStereoViewProjection(int32_t eye, bool storeOnly);

    void SetStereoViewport(int32_t eye, const RectInt& rect, bool storeOnly);
    RectInt GetStereoViewport(int32_t eye) const;
    void SetStereoScissorRects(const RectInt rects[2]);

    void SaveStereoConstants();
    void RestoreStereoConstants();

    void SetMirrorMonoMatrices(bool mirror) { mirrorMonoMatrices = mirror; }
    bool GetMirrorMonoMatrices() const { return mirrorMonoMatrices; }
    int32_t GetCurrentEye() const { return currentEye; }
    // Block 0 or 1; null otherwise.
    const uint8_t* GetConstantBlock(int32_t block) const;

    // The back ends call these after the device's own mono setters: they copy the device's
    // built-in matrices into block 0.
    void UploadMonoProjection();
    void UploadMonoViewMatrices();
    void UploadMonoViewProjection();
    void UploadMonoProjectionAndViewProjection();

    // Around every draw of a back end.
    void BeforeDrawCall();
    void AfterDrawCall();
    void SwitchEye();
    void DrawBuffersStereo(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration, int32_t largestVertexCount);

private:
    int32_t SlotOf(int32_t eye) const { return eye == kSharedEye ? 0 : eye; }
    int32_t BlockOf(int32_t eye) const { return eye == kSharedEye ? 0 : 1; }
    // The eye's viewport, and its scissor rectangle while scissoring is on.
    void ApplyEyeRects(int32_t eye);
    void WriteBlockMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix);
    void WriteBlockVector(int32_t block, uint32_t offset, const float (&vector)[4]);
    // Uploads the CPU copy's matrix at the offset.
    void UploadBlockMatrix(int32_t block, uint32_t offset);
    // Writes and uploads.
    void SetBlockMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix);
    void ConvertToDeviceProjection(Matrix4x4f& matrix) const;
    // The eye switched off while one instanced or multiview draw renders the other, or -1.
    int32_t SwitchedOffEye() const;
};
