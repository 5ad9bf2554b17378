#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/Ray.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Camera;
class CameraStackState;
class CameraTexturePasses;
class GameObject;
class Material;
class RenderLoop;
class RenderNodeQueue;
class ShadowMapCache;
class RenderTexture;
struct CameraLODParameters;
struct CameraProperties;
struct CullingParameters;
struct CullResults;
class Shader;
class Texture;
class Transform;
struct ShaderPassContext;
struct CameraTargetDescription;
struct Plane;

// What a camera hands to its render set-up: the matrices it draws with, its position and the
// stereo eye separation.
struct CameraRenderMatrices
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
    float stereoSeparation;
};

// The matrices saved and restored around renders that change them for a while.
struct CameraMatricesSnapshot
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f nonObliqueProjection;
    bool implicitWorldToCamera;
    int32_t projectionMatrixMode;
    bool implicitNonObliqueProjection;
};

// Rendering paths of cameras and graphics tiers.
enum RenderingPath : int32_t
{
    kRenderingPathVertexLit = 0,
    kRenderingPathForward = 1,
    kRenderingPathLightBuffer = 2,
    kRenderingPathDeferred = 3,
};

// Flags of a culling call.
enum CameraCullingFlags : uint32_t
{
    kCullEvenIfInactive = 1u << 0,        // script-driven renders cull disabled cameras too
    kCullOcclusion = 1u << 1,
    kCullShadowCasters = 1u << 2,
    kCullReflectionProbes = 1u << 3,
    kCullStereo = 1u << 4,                // both eyes at once
};

// One request to cull a camera, built per call.
struct CameraCullingCall
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;           // interned tag id, 0 when none
    uint32_t flags = 0;                   // CameraCullingFlags
    const void* passThroughPointer = nullptr;
    int32_t passThroughWord = 0;
};
// Flags of one camera render, passed through every step of it.
enum CameraRenderFlags : uint32_t
{
    kRenderEvenIfDisabled = 1u << 0,         // script-driven renders draw disabled cameras too
    kRenderSinglePassStereo = 1u << 1,
    kRenderSetTargetAndViewport = 1u << 2,
    kRenderKeepDeviceState = 1u << 4,        // the caller saves and restores the device state itself
    kRenderNoScriptMessages = 1u << 6,       // replacement renders: no pre- and after-render messages, no GUI layer
    kRenderStereoInstancing = 1u << 8,
    kRenderStereoMultiview = 1u << 9,
};

// Points of a camera render where its render callbacks and command buffers run.
enum CameraEvent : int32_t
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormalsTexture = 2,
    kCameraEventAfterDepthNormalsTexture = 3,
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeOpaqueImageEffects = 12,
    kCameraEventAfterOpaqueImageEffects = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
    kCameraEventBeforeHaloAndLensFlares = 23,
    kCameraEventAfterHaloAndLensFlares = 24,
    kCameraEventCount = 25,
};

// A native function run at a camera event: kind 0 before transparent geometry (event 16),
// kind 1 before opaque geometry (event 10), kind 2 after transparent geometry (event 17).
struct CameraRenderCallback
{
    void (*function)(Camera& camera, void* userData);
    void* userData;
    int32_t kind;
};

// What a render outside the frame's camera loop puts back on the device and the render manager.
struct SavedRenderState
{
    RectInt viewport;
    RectInt scissorRect;
    bool scissorEnabled = false;
    InstanceID activeRenderTexture = 0;
    bool sRGBWrite = false;
    InstanceID currentCamera = 0;
    CameraStackState* currentStack = nullptr;
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    // "_CameraDepthTexture" and "_CameraDepthNormalsTexture" of the pass context.
    struct TextureProperty
    {
        bool present = false;
        int32_t textureID = 0;
        int32_t dimension = 0;
        int32_t secondHandle = 0;
    };
    TextureProperty depthTexture;
    TextureProperty depthNormalsTexture;
};

void SaveRenderState(SavedRenderState& state, ShaderPassContext& context);
void RestoreRenderState(const SavedRenderState& state, ShaderPassContext& context);

// What a render outside the frame's camera loop saves of the render manager while it makes its
// camera current with a stack of its own.
struct CameraStandaloneStack;

// Renders the scene from a point of view into a target: how it projects (perspective,
// orthographic, physical lens or an explicit matrix), which part of the target it fills, how the
// target is cleared, which layers it sees and in which order it renders among cameras. Matrices
// derived from the fields are cached and rebuilt when a setter marks them dirty. Main thread only.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)
    // Version 2, after the behaviour fields: "m_ClearFlags", "m_BackGroundColor",
    // "m_projectionMatrixMode", "m_SensorSize", "m_LensShift", "m_FocalLength",
    // "m_NormalizedViewPortRect", "near clip plane", "far clip plane", "field of view",
    // "orthographic", "orthographic size", "m_Depth", "m_CullingMask", "m_RenderingPath",
    // "m_TargetTexture", "m_TargetDisplay", "m_TargetEye", "m_HDR", "m_AllowMSAA",
    // "m_AllowDynamicResolution", "m_ForceIntoRT", "m_OcclusionCulling", "m_StereoConvergence",
    // "m_StereoSeparation".
    DECLARE_OBJECT_SERIALIZE()
public:
    enum ProjectionMatrixMode
    {
        kProjectionExplicit = 0,
        kProjectionImplicit = 1,
        kProjectionPhysical = 2,
    };
    enum ClearFlags
    {
        kClearSkybox = 1,
        kClearSolidColor = 2,
        kClearDepthOnly = 3,
        kClearNothing = 4,
    };
    enum DepthTextureModeBits
    {
        kDepthTextureDepth = 1,
        kDepthTextureDepthNormals = 2,
        kDepthTextureMotionVectors = 4,
    };

    explicit Camera(MemLabelId label);
    ~Camera() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int32_t mode) override;
    // Releases the target texture's surfaces and the camera's temporary textures.
    void CleanupBeforeDestroy() override;

    // An enabled camera on an active game object is one of the render manager's cameras.
    void AddToManager() override;
    void RemoveFromManager() override;

    // Fields. Setters of projection values mark the projection dirty.
    float GetFov() const { return m_FieldOfView; }
    // Clamped to [1, 179]; in physical mode the focal length follows.
    void SetFov(float fieldOfView);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearClip);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farClip);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    // Turning orthographic on or off returns the camera to implicit projection.
    void SetOrthographic(bool orthographic);
    float GetAspect() const { return m_Aspect; }
    // An explicit aspect; ResetAspect goes back to the viewport's.
    void SetAspect(float aspect);
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    // Follows the viewport's pixel aspect again (1 for an empty viewport).
    void ResetAspect();
    // ResetAspect while the aspect is implicit (after a screen size change).
    void UpdateImplicitAspect();
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    // Motion vectors need the depth texture: asking for them alone adds depth, with a warning.
    void SetDepthTextureMode(uint32_t mode);
    int32_t GetProjectionMatrixMode() const { return m_ProjectionMatrixMode; }
    // Physical lens (2) or back to implicit (1); an explicit matrix comes from SetProjectionMatrix.
    void SetProjectionMatrixMode(int32_t mode);
    float GetFocalLength() const { return m_FocalLength; }
    void SetFocalLength(float focalLength);
    const Vector2f& GetSensorSize() const { return m_SensorSize; }
    void SetSensorSize(const Vector2f& size);
    const Vector2f& GetLensShift() const { return m_LensShift; }
    void SetLensShift(const Vector2f& shift);
    // The vertical field of view a physical lens gives at the current aspect.
    float GetEffectiveFieldOfView() const { return m_EffectiveFieldOfView; }
    int32_t GetCameraType() const { return m_CameraType; }
    void SetCameraType(int32_t type) { m_CameraType = type; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    bool GetUseGraphicsSettingsSort() const { return m_UseGraphicsSettingsSort; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    void SetAllowMSAA(bool allow) { m_AllowMSAA = allow; }
    bool GetAllowDynamicResolution() const { return m_AllowDynamicResolution; }
    void SetAllowDynamicResolution(bool allow) { m_AllowDynamicResolution = allow; }
    bool GetForceIntoRT() const { return m_ForceIntoRT; }
    void SetForceIntoRT(bool force) { m_ForceIntoRT = force; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool occlusionCulling) { m_OcclusionCulling = occlusionCulling; }
    // Whether the deferred paths clear stencil once their lights are drawn; off unless asked.
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    int32_t GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int32_t eyes) { m_TargetEye = eyes; }
    // Two-eye rendering needs an XR display device or a stereoscopic screen; without either
    // (always, here) stereo is off for every camera.
    bool IsStereoEnabled() const;
    bool IsFovDrivenByXR() const;
    bool UsesSinglePassStereo() const;
    // 0 none, else the device's single-pass mode.
    int32_t GetSinglePassStereoKind() const;
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // The position change since the last call over the frame's time (unchanged for a frame
    // without time).
    void UpdateVelocity();

    // The render texture rendered into; null when unset or gone.
    RenderTexture* GetTargetTexture() const;
    // SetupRenderTarget with the texture.
    void SetTargetTexture(RenderTexture* texture);
    // Cameras render to the main display only on this platform.
    int32_t GetTargetDisplay() const { return 0; }
    Shader* GetReplacementShader() const;
    const core::string& GetReplacementTag() const { return m_ReplacementTag; }
    void SetReplacementShader(Shader* shader, const char* tag);

    // Matrices. The world-to-camera matrix looks down -z; explicit ones stay until reset.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    bool IsWorldToCameraImplicit() const { return m_ImplicitWorldToCamera; }
    const Matrix4x4f& GetProjectionMatrix() const;
    // Explicit projection; one without an oblique near plane is also the non-oblique projection.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    // The projection without an oblique near plane, with its near plane moved to nearPlane.
    Matrix4x4f GetNonObliqueProjectionMatrix(float nearPlane) const;
    // Perspective or, for an orthographic camera, orthographic; the camera is left unchanged.
    Matrix4x4f CalculateProjectionMatrix(float nearPlane, float farPlane, float fieldOfView, float aspect) const;
    Matrix4x4f GetWorldToClipMatrix() const;
    Matrix4x4f GetCullingMatrix() const;
    void SetCullingMatrix(const Matrix4x4f& matrix);
    void ResetCullingMatrix();
    Matrix4x4f GetCameraToWorldMatrix() const;
    Vector3f GetPosition() const;
    // Near and far of the projection in use, read back from an explicit matrix when it has them.
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    CameraMatricesSnapshot GetMatricesSnapshot() const;
    void RestoreMatricesSnapshot(const CameraMatricesSnapshot& snapshot);
    CameraRenderMatrices GetRenderMatrices() const;
    const Matrix4x4f& GetProjectionForRendering() const { return GetProjectionMatrix(); }

    // View-projection in the device's convention, current and one frame old, for motion vectors.
    // The non-jittered one is this frame's: the camera keeps no jittered projection of its own.
    Matrix4x4f GetNonJitteredViewProjection() const;
    void ResetPreviousViewProjection();
    void AdvancePreviousViewProjection() { m_PreviousViewProjection = m_CurrentViewProjection; }
    void SetCurrentViewProjection(const Matrix4x4f& matrix) { m_CurrentViewProjection = matrix; }
    const Matrix4x4f& GetPreviousViewProjection() const { return m_PreviousViewProjection; }
    const Matrix4x4f& GetCurrentViewProjection() const { return m_CurrentViewProjection; }

    // Width and height of the view at a distance in front of the camera.
    Vector2f GetFrustumSizeAtDistance(float distance) const;
    Vector3f GetLensShiftOffset() const;

    // Coordinate conversions. Screen points are target pixels from the bottom-left, z a distance
    // in front of the camera; viewport points run 0..1 over the camera's pixel rectangle.
    Vector2f GetTargetSize(bool useDynamicScale) const;
    // The normalized viewport on the target, in pixels, clipped to the target.
    Rectf GetScreenViewportRect(bool useDynamicScale = true) const;
    RectInt GetPixelRectInt(bool useDynamicScale = true) const;
    Ray ScreenPointToRay(const Vector2f& screenPoint) const;
    Vector3f ScreenToWorldPoint(const Vector3f& screenPoint) const;
    Vector3f WorldToScreenPoint(const Vector3f& worldPoint, bool* success = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& worldPoint) const;
    Vector3f ScreenToViewportPoint(const Vector3f& screenPoint) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewportPoint) const;
    Vector3f ViewportToScreenPoint(const Vector3f& viewportPoint) const;
    Vector3f ViewportToCameraSpaceXY(const Vector3f& viewportPoint) const;
    // Bottom-left, top-left, top-right, bottom-right, in camera space at the distance.
    void CalculateFrustumCorners(const Rectf& viewport, float distance, Vector3f corners[4]) const;
    float GetFrustumWidthAtFar() const;

    // Targets. The camera renders into its current target: its target texture, or the stack's
    // intermediate while it renders; without one, into its target buffers (the surfaces of a
    // render texture, explicit surfaces set by script, or the device's back buffers).
    RenderSurfaceBase* GetTargetColorBuffer() const { return m_TargetColorBuffers[0]; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    int32_t GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    // The render texture the colour buffer at that index came from; null for plain surfaces.
    RenderTexture* GetTargetRenderTexture(int32_t index) const;
    // Renders into one colour surface and a depth surface given by script; they stay the
    // target's depth whatever the current target is.
    void SetTargetBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The target texture (null: none), count colour surfaces (at most 8), the depth surface and
    // the render textures the colour surfaces came from (may be null). Nothing changes when the
    // texture is the same and, without a texture, so are the surfaces. A registered camera moves
    // to the render manager's list for its new target.
    void SetTargetBuffers(RenderTexture* texture, int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
        RenderTexture* const* textures);
    // Renders into the texture's surfaces (made first), or with null into the device's back
    // buffers (none without a device), with the target texture set to it.
    void SetupRenderTarget(RenderTexture* texture = nullptr);
    // Makes the current target, else the target buffers, the device's render target. True when
    // the first colour surface is the back buffer.
    bool ActivateTargets();
    // The part of the current target the camera draws: the whole of a stack's intermediate,
    // else its pixel rectangle.
    Rectf GetTargetRect() const;
    RenderTexture* GetCurrentTargetTexture() const;
    void SetCurrentTargetTexture(RenderTexture* texture);
    // Whether the current target is a stack intermediate rather than the camera's own target.
    bool IsCurrentTargetIntermediate() const;
    CameraTargetDescription GetTargetDescription() const;
    // Format of the colour textures made for the camera's image: the device's default HDR format
    // when the camera and the tier render HDR, else its default.
    int32_t GetDefaultColorFormat() const;
    // The rendering path in use: the camera's own, else the active tier's; paths the device
    // cannot run, orthographic cameras and oblique projections fall back to forward (1).
    int32_t CalculateRenderingPath() const;
    // Re-entry guards of a render and of a render outside the frame's camera loop.
    bool IsRendering() const { return m_IsRendering; }
    bool IsStandaloneRendering() const { return m_IsStandaloneRendering; }

    // Makes the camera the render manager's current camera with a stack of its own, saving what
    // was current; EndStandaloneStack gives the stack's textures back and restores it.
    void BeginStandaloneStack(CameraStandaloneStack& record);
    void EndStandaloneStack(CameraStandaloneStack& record);

    // Drawing a culled camera. The perform function draws the culled scene between the camera's
    // set-up and its lens flares; the default one runs the camera's render loop.
    class PerformRenderFunction
    {
    public:
        virtual ~PerformRenderFunction() = default;
        // Does nothing unless both camera and results are given.
        virtual void Perform(Camera* camera, int32_t renderingPath, CullResults* results) = 0;
    };
    class DefaultPerformRenderFunction : public PerformRenderFunction
    {
    public:
        void Perform(Camera* camera, int32_t renderingPath, CullResults* results) override;
        // One instance, shared by every camera.
        static DefaultPerformRenderFunction& GetInstance();
    };
    // Run after the lens flares, before the final image effects; may be null.
    typedef void (*AfterFlaresCallback)(Camera& camera);
    // The callback of a render through a scriptable pipeline.
    typedef void (*PipelineRenderCallback)(Camera& camera, void* userData);

    // Draws the camera from its culling results (nothing unless they are culled): pre-render
    // messages, built-in textures, target, matrices and constants, the scene through perform,
    // lens flares, image effects, the GUI layer and after-render messages. matrices null: the
    // camera's own. A camera already rendering, or made invalid by its "OnPreRender", draws
    // nothing, with a warning.
    void Render(CullResults& results, ShaderPassContext& context, const CameraRenderMatrices* matrices, uint32_t renderFlags,
        PerformRenderFunction& perform, AfterFlaresCallback afterFlares);
    // Render with the shared default perform function.
    void RenderDefault(CullResults& results, ShaderPassContext& context, uint32_t renderFlags, AfterFlaresCallback afterFlares);
    // Culls and draws the camera on its own, outside the frame's camera loop, saving and
    // restoring the device state unless the flags keep it. Does nothing from inside itself.
    void StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const char* replacementTag);
    // The same while a scriptable pipeline is active; the pipeline draws the camera.
    void StandaloneRenderWithPipeline(ShaderPassContext& context, uint32_t renderFlags, PipelineRenderCallback callback, void* userData);

    // Renders the six views around the camera (90 degrees, square; bit i of faceMask selects face
    // i: +X, -X, +Y, -Y, +Z, -Z) into a readable cubemap asset or a cube render texture, through
    // a temporary resolutionFactor times the face size. Eye kind 2 looks from the camera's
    // position along the world axes, 0 and 1 (stereo eyes) from its full pose. False, with an
    // error naming the camera, for a target of another kind or format or when no temporary can
    // be had; the camera's settings are as before afterwards.
    bool RenderToCubemap(Texture* target, int32_t faceMask, PipelineRenderCallback callback = nullptr, void* userData = nullptr,
        int32_t resolutionFactor = 1, int32_t stereoEye = 2);

    // The device set for drawing: HDR keyword, target and viewport (with the set-target flag),
    // projection and view, built-in camera constants.
    void SetupRender(ShaderPassContext& context, const CameraRenderMatrices& matrices, uint32_t renderFlags);
    // Makes the current target active (made first when it has no surfaces) with the viewport:
    // the whole of a stack's intermediate, else the camera's pixel rectangle.
    void ApplyRenderTargetAndViewport();
    // For a camera that does not clear colour: copies what its real target already holds into
    // the stack's intermediate; with clear flags 4 the intermediate's depth is cleared as well.
    void CopyTargetIntoIntermediate(ShaderPassContext& context);
    // Clears the camera's target rectangle as its clear flags say (only colour when asked).
    void Clear(bool colorOnly);
    // clearKind: the clear flags' values (1 skybox, 2 colour, 3 depth, 4 nothing). The rectangle
    // becomes the scissor for the clear.
    static void ClearTarget(uint32_t clearKind, const ColorRGBAf& color, bool skyboxPresent, bool colorOnly, const Rectf& rect);
    // Draws the skybox between events 14 and 15, for clear flags 1 with a skybox material.
    void RenderSkybox();
    // The render settings' skybox material; null when there is none.
    Material* GetSkyboxMaterial() const;
    // Runs the render callbacks of the event, then the command buffers attached to it.
    void FireCameraEvent(int32_t event, ShaderPassContext& context, RenderNodeQueue* queue);
    // The command buffers attached to the camera's events (CameraEvent).
    RenderEventsContext& GetRenderEvents() { return m_RenderEvents; }
    // "OnPostRender" and the managed post-render callbacks (unless the flags skip messages).
    void SendAfterRenderMessages(uint32_t renderFlags);
    // Events 23 and 24 around the lens flares, then the after-flares callback and the render
    // manager's "OnRenderObject" behaviours.
    void RenderLensFlares(ShaderPassContext& context, uint32_t renderFlags, AfterFlaresCallback afterFlares);
    // Draws the camera's enabled GUI layer, unless the flags skip it.
    void RenderGUILayer(ShaderPassContext& context, uint32_t renderFlags);
    // A callback is found again by function and user data.
    void AddRenderCallback(const CameraRenderCallback& callback);
    void RemoveRenderCallback(void (*function)(Camera&, void*), void* userData);
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // The image effects registered by the camera's script components.
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    const ImageFilters& GetImageFilters() const { return m_ImageFilters; }
    // Whether the current target holds half or float colour (set by SetupRender).
    bool IsTargetHDR() const { return m_TargetIsHDR; }

    // Built-in textures, rendered before the camera's main pass into temporaries that last until
    // the end of its render and published as global shader textures. Renders what the depth
    // texture mode and the rendering path ask for, when the device has depth render textures.
    void SetupDepthTextures(CameraTexturePasses& passes, ShaderPassContext& context, uint32_t renderFlags);
    void RenderDepthTexture(CameraTexturePasses& passes, ShaderPassContext& context, uint32_t renderFlags);
    // Nothing while the graphics settings' depth-normals shader is off or missing.
    void RenderDepthNormalsTexture(CameraTexturePasses& passes, ShaderPassContext& context);
    // World positions for stereo cube captures.
    void RenderODSWorldTexture(CameraTexturePasses& passes, ShaderPassContext& context);
    // Clears the texture (made active by the caller) with the colour, draws the scene with the
    // shader as replacement for "RenderType" between the two events and publishes the texture
    // under both property names.
    void RenderWithReplacementIntoTexture(CameraTexturePasses& passes, ShaderPassContext& context, Shader& shader, RenderTexture& texture,
        int32_t propertyName, const ColorRGBAf& clearColor, int32_t secondPropertyName, int32_t firstEvent, int32_t secondEvent);
    RenderTexture* GetDepthTexture() const;
    RenderTexture* GetDepthNormalsTexture() const;
    RenderTexture* GetODSWorldTexture() const;
    // Gives the depth and depth-normals textures back to the render buffer manager.
    void ReleaseDepthTextures();
    // Those, the world-position texture and the shadow maps cached for this render.
    void ReleaseTemporaryTextures();
    ShadowMapCache& GetShadowMapCache() { return *m_ShadowMapCache; }
    // Whether textures made for the camera follow dynamic resolution: as its current target, else
    // its target buffers, else its own setting on a device that scales.
    bool UsesDynamicResolutionTextures() const;
    // Camera textures by built-in id, for command buffers: 2 the current target, 3 depth,
    // 4 depth-normals; 1 the active render texture and others the current stack's temporaries,
    // null outside a stack's render.
    RenderTexture* GetBuiltinTexture(int32_t id) const;

    // Culling. A camera renders only with a non-empty on-screen viewport, far beyond near and a
    // usable field of view or orthographic size.
    bool IsValidToRender() const;
    // Culls into results: refuses re-entry with an error, skips invalid cameras and (unless the
    // call says otherwise) cameras its "OnPreCull" handlers disabled; marks the results culled.
    void Cull(const CameraCullingCall& call, CullResults& results, bool sendPreCull);
    // The render manager's cull (extra flags 0; 16 for both stereo eyes).
    void CullDefault(CullResults& results, uint32_t extraFlags);
    // A script-driven render's cull, with an optional replacement shader and tag.
    void CullForRender(Shader* replacementShader, const char* replacementTag, CullResults& results);
    // "OnPreCull" to the game object and the managed camera callbacks; false when the camera is
    // no longer active and enabled (and the call needs it to be).
    bool SendPreCullMessages(const CameraCullingCall& call);
    // Before a render's cull (cameras of type 4 excepted): the canvas placement and update hooks,
    // then the per-camera canvas callbacks with this camera.
    void PrepareCanvasesForRender();
    void PrepareCullingParameters(const CameraCullingCall& call, int32_t renderingPath, CullResults& results);
    // Matrix, position, planes, LOD values, layer mask and per-layer distances.
    void FillCullingParameters(CullingParameters& parameters) const;
    // The renderer scene and the camera's one-frame renderers as the culling sources.
    void CullScene(CullResults& results);
    void PrepareLODGroups(CullResults& results);
    // Everything culling jobs need of the camera; false, and the record untouched, for a camera
    // not valid to render.
    bool FillCameraProperties(bool stereo, CameraProperties& properties) const;
    void FillLODParameters(CameraLODParameters& parameters) const;
    bool IsCulling() const { return m_IsCulling; }

    // A render texture's surface is about to be destroyed: every camera rendering into it drops
    // its target buffers, with a warning when enabled.
    static void OnRenderSurfaceReleased(const RenderSurfaceBase* surface, const RenderTexture* texture);
    // A render texture is being destroyed: cameras targeting it go back to the back buffer, with
    // an error when enabled.
    static void OnRenderTextureReleased(const RenderTexture* texture);

    static void InitializeClass();
    static void CleanupClass();

private:
    // The start of a render: refuses, with the warning (a format taking the camera's name), a
    // camera already rendering; otherwise begins a device frame when needed, raises the guard and
    // runs the global camera pre-render callbacks.
    bool EnterRender(const char* busyWarning);
    Matrix4x4f CalculateImplicitProjection() const;
    void UpdatePhysicalLensValues();
    void UpdateFocalLength();
    void MarkProjectionDirty() { m_DirtyProjection = m_DirtyNonObliqueProjection = true; }
    const Transform* GetTransformPtr() const;

    // Serialized.
    uint32_t m_ClearFlags = kClearSkybox;
    ColorRGBAf m_BackGroundColor { 49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f };
    int32_t m_ProjectionMatrixMode = kProjectionImplicit;
    Vector2f m_SensorSize { 36.0f, 24.0f };
    Vector2f m_LensShift { 0.0f, 0.0f };
    float m_FocalLength = 50.0f;
    Rectf m_NormalizedViewPortRect { 0.0f, 0.0f, 0.0f, 0.0f };   // Reset sets (0, 0, 1, 1)
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_RenderingPath = -1;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    int32_t m_StereoViewMode = 0;                     // 0 device, 1 explicit, 2 explicit and device-compatible
    bool m_ImplicitStereoProjection = true;
    bool m_StereoProjectionOverride[2] = {};          // per eye
    uint8_t m_KeepStereoTarget = 0;                   // set while a stereo render keeps its target
    bool m_HDR = true;
    bool m_AllowMSAA = true;
    bool m_AllowDynamicResolution = false;
    bool m_ForceIntoRT = false;
    bool m_OcclusionCulling = true;
    bool m_ClearStencilAfterLightingPass = false;   // run-time only
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;

    // Cached matrices; mutable because reads rebuild what is dirty.
    mutable Matrix4x4f m_WorldToCameraMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_ProjectionMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_NonObliqueProjectionMatrix = Matrix4x4f::identity;
    Matrix4x4f m_CullingMatrix = Matrix4x4f::identity;   // only while set explicitly
    Matrix4x4f m_PreviousViewProjection = Matrix4x4f::identity;
    Matrix4x4f m_CurrentViewProjection = Matrix4x4f::identity;
    mutable bool m_DirtyProjection = true;
    mutable bool m_DirtyNonObliqueProjection = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitNonObliqueProjection = true;
    bool m_ImplicitCullingMatrix = true;
    bool m_ImplicitAspect = true;

    float m_Aspect = 1.0f;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_LayerCullDistances[32] = {};   // 0 = the far plane
    bool m_LayerCullSpherical = false;
    uint32_t m_DepthTextureMode = 0;
    int32_t m_CameraType = 1;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis { 0.0f, 0.0f, 1.0f };
    bool m_UseGraphicsSettingsSort = true;
    PPtr<Shader> m_ReplacementShader;
    core::string m_ReplacementTag;
    Vector3f m_Velocity { 0.0f, 0.0f, 0.0f };
    Vector3f m_LastPosition { 0.0f, 0.0f, 0.0f };
    float m_EffectiveFieldOfView = 60.0f;
    float m_LensShiftX = 0.0f;
    float m_ScaledLensShiftY = 0.0f;

    // Targets. Render textures are held by id: a released one must not be reached.
    RenderSurfaceBase* m_TargetColorBuffers[kMaxColorRenderTargets] = {};
    PPtr<RenderTexture> m_TargetRenderTextures[kMaxColorRenderTargets];
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    bool m_IsCulling = false;   // set while Cull runs, against re-entry
    int32_t m_TargetColorBufferCount = 1;
    PPtr<RenderTexture> m_CurrentTargetTexture;
    bool m_TargetBuffersExplicit = false;   // the script's depth surface wins over the current target's
    bool m_IsRendering = false;
    bool m_IsStandaloneRendering = false;

    // Built-in textures of the current render.
    PPtr<RenderTexture> m_DepthTexture;
    PPtr<RenderTexture> m_DepthNormalsTexture;
    PPtr<RenderTexture> m_ODSWorldTexture;
    PPtr<Shader> m_ODSWorldShader;   // found on first use
    ShadowMapCache* m_ShadowMapCache;

    // Drawing.
    RenderLoop* m_RenderLoop;   // created with the camera, destroyed with it
    ImageFilters m_ImageFilters;
    dynamic_array<CameraRenderCallback> m_RenderCallbacks;
    RenderEventsContext m_RenderEvents { RenderEventsContext::kCameraEventCount };
    bool m_TargetIsHDR = false;
};

// The render manager's work for one listed camera: culls it, updates its velocity and renders it
// with the set-target flag and the frame's pass context (nothing is drawn when culling refused it).
void CullAndRenderCamera(Camera& camera, Camera::AfterFlaresCallback afterFlares);

// The built-in tag of the main camera's game object.
enum { kMainCameraTag = 5 };

// The first enabled Camera (or subclass) on the active game objects tagged kMainCameraTag, in
// the order of the tagged active-object list; null when none.
Camera* FindMainCamera();

// Rounds a pixel rectangle: the near edges to the nearest pixel, the far edges truncated.
RectInt RectfToRectInt(const Rectf& rect);
// Cuts rect down to the part inside bounds (width and height never below 0).
void ClipRectToRect(Rectf& rect, const Rectf& bounds);
// A screen point (z = distance in front of the camera) to the world; false when the matrices
// give no point.
bool CameraUnProject(const Vector3f& screenPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport, Vector3f& out);
// A world point to the screen (z = distance in front of the camera); false, with zero, when the
// point has no projection.
bool CameraProject(const Vector3f& worldPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const RectInt& viewport, Vector3f& out);

// The six planes of a clip matrix, normalized: left, right, bottom, top, near, far. The robust
// form gives a degenerate far plane the normal (0, 1, 0).
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);
void ExtractProjectionPlanesRobust(const Matrix4x4f& matrix, Plane planes[6]);

// Pushes the camera's built-in shader constants to the device and "_Reflection" to the pass
// context's properties (when given).
void SetCameraShaderParams(const Camera& camera, ShaderPassContext* passContext, const CameraRenderMatrices& matrices);

namespace CameraScripting
{
// The game object hit first along the ray within distance on the layers the camera sees and takes
// events from (never layer 2); null without physics, for a zero distance or direction.
GameObject* RaycastTry(const Camera& camera, const Ray& ray, float distance);
// No 2D physics on this platform: always null.
GameObject* RaycastTry2D(const Camera& camera, const Ray& ray, float distance);
}

void RegisterCameraType();
