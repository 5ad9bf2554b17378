#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Geometry/Rect.h"

class Camera;
class RenderTexture;

// Where a camera draws, compared field by field to decide whether consecutive cameras share a
// stack.
struct CameraTargetDescription
{
    Rectf viewport { 0.0f, 0.0f, 0.0f, 0.0f };
    InstanceID targetTexture = 0;                              // 0: none
    RenderSurfaceBase* colorSurfaces[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* depthSurface = nullptr;
    int32_t reserved = 0;
    int32_t stereoEnabled = 0;
    int32_t stereoKind = 0;
    // Not compared: how many colour surfaces are not the device's back buffer.
    int32_t nonBackBufferColorCount = 0;

    bool SharesStackWith(const CameraTargetDescription& other) const;
};

// Consecutive cameras of one list that render into the same target with the same viewport.
struct CameraStack
{
    explicit CameraStack(MemLabelId label = kMemDynamicArray) : cameras(label) {}

    dynamic_array<InstanceID> cameras;
    CameraTargetDescription description;
    bool needsIntermediate = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool dynamicResolution = false;
    bool hasCommandBuffers = false;
};

// Groups the enabled cameras of an ordered list into stacks: a new stack starts at the first
// camera and wherever a camera's target description differs from the previous camera's.
void BuildCameraStacks(const dynamic_array<Camera*>& cameras, dynamic_array<CameraStack>& stacks);

// Whether the active tier's graphics settings let cameras render HDR.
bool TierUsesHDR();
// Samples of a stack's multisampled intermediate: the quality level's anti-aliasing within
// [1, 8], or 1 on a device without multisampled targets.
int32_t GetStackSampleCount();
// Render-texture format of an intermediate: a half or packed float format when HDR is wanted and
// the tier allows it, else the device's default colour format (7).
int32_t ChooseIntermediateFormat(bool hdr, bool deferred);
// Render-texture formats whose colour is floating point (half or full).
bool IsFloatRenderTextureFormat(int32_t format);
// Whether a surface (may be null) follows dynamic resolution.
bool IsDynamicScaleSurface(const RenderSurfaceBase* surface);
// Gives a lent texture back to the render buffer manager and empties the slot.
void ReleaseTemporaryTexture(PPtr<RenderTexture>& slot);

// The state of the stack being rendered, owned by the render manager (or a standalone render)
// while it renders one stack: which camera is current, where it renders, and the stack's
// intermediate and temporary built-in textures. Main thread only.
class CameraStackState
{
public:
    enum TargetKind
    {
        kTargetIntermediate = 0,
        kTargetTexture = 1,              // the target texture or the explicit target buffers
        kTargetBackBuffer = 2,
        kTargetStereoIntermediate = 3,
        kTargetStereoEye = 4,
        kTargetStereoEyeIntermediate = 5,
    };
    enum { kBuiltinTextureCount = 20, kBuiltinActiveTarget = 1 };

    CameraStackState() = default;
    // Gives back what it still holds.
    ~CameraStackState() { ReleaseTemporaries(); }
    CameraStackState(const CameraStackState&) = delete;
    CameraStackState& operator=(const CameraStackState&) = delete;

    // Releases the textures and forgets the stack.
    void Reset();
    void Setup(const CameraStack& stack, bool firstStack);
    // A stack of the camera alone, for renders outside the frame's camera loop.
    void SetupForCamera(Camera& camera);
    void SetCurrentCamera(Camera* camera);
    Camera* GetCurrentCamera() const;
    bool IsFirstCamera(const Camera& camera) const;
    bool IsLastCamera(const Camera& camera) const;
    int32_t GetTargetKind() const { return m_TargetKind; }
    bool IsFirstStack() const { return m_FirstStack; }
    bool GetHDR() const { return m_HDR; }
    bool GetMSAA() const { return m_MSAA; }
    bool GetDeferred() const { return m_Deferred; }
    const CameraTargetDescription& GetDescription() const { return m_Description; }
    // A camera that changes its target texture while it renders changes the stack's.
    void SetTargetTexture(RenderTexture* texture);

    // The texture the current camera renders into; null for the back buffer. The intermediate is
    // made on first need.
    RenderTexture* GetTarget();
    // Where the current camera's image effects end; the final flag asks for the end of the
    // camera's own chain rather than the stack's hand-over.
    RenderTexture* GetEffectsTarget(bool finalPass);
    // Where the stack's image is resolved to: the current camera's target texture (null: back
    // buffer).
    RenderTexture* GetResolveTarget() const;
    RenderTexture* GetIntermediate() const;

    // A temporary built-in texture of the stack by id, made on first request with those
    // parameters and kept until the stack's temporaries are released. Id 1 is the active render
    // texture. Null, with a warning, when none can be had.
    RenderTexture* CreateTemporaryBuiltin(int32_t id, int32_t width, int32_t height, int32_t depthKind, int32_t colorFormat, int32_t readWrite,
        int32_t samples, uint32_t requestFlags);
    // The texture made for the id so far, or null (id 1: the active render texture).
    RenderTexture* GetTemporaryBuiltin(int32_t id) const;
    // Returns the built-in temporaries and the intermediate to the render buffer manager.
    void ReleaseTemporaries();

private:
    int32_t ChooseTargetKind() const;
    bool FollowsDynamicResolution() const;

    // Held by id: the render buffer manager may destroy its textures at shut-down.
    PPtr<RenderTexture> m_Temporaries[kBuiltinTextureCount];
    PPtr<RenderTexture> m_Intermediate;
    int32_t m_TargetKind = kTargetBackBuffer;
    PPtr<Camera> m_CurrentCamera;
    PPtr<Camera> m_FirstCamera;
    PPtr<Camera> m_LastCamera;
    CameraTargetDescription m_Description;
    int32_t m_EyeIndex = 0;
    bool m_NeedsIntermediate = false;
    bool m_HDR = false;
    bool m_Deferred = false;
    bool m_MSAA = false;
    bool m_DynamicResolution = false;
    bool m_FirstStack = false;
    bool m_HasCommandBuffers = false;
};

// A stack of one camera for a render outside the frame's camera loop, with what it replaced as
// the render manager's current camera and stack.
struct CameraStandaloneStack
{
    PPtr<Camera> savedCamera;
    CameraStackState* savedStack = nullptr;
    CameraStackState state;
};
