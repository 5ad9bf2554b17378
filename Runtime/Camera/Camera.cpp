/*
 * Keeps a camera's lens, viewport and target state and turns it into matrices, pixel rectangles,
 * rays, culling parameters and shader constants. Lens setters mark the projection dirty, and
 * GetProjectionMatrix rebuilds it on the next read unless an explicit matrix was set; the view
 * matrix is rebuilt from the transform on each read unless it was overridden. Target changes go
 * through the five-argument SetTargetBuffers, which refreshes an implicit aspect and re-registers
 * the camera with the render manager. Screen conversions combine the pixel viewport with the
 * inverse of the world-to-clip matrix. In physical mode the field of view follows from focal
 * length and sensor size, so those values have to be updated together.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/CameraProperties.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Stored/StoredRect.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/SerializedData/BitField.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Camera::s_TypeRecord {};

namespace
{
// Twice the radians-to-degrees factor: a half-angle tangent's arc tangent to a full angle.
const float kTwiceRadToDeg = 114.59156f;
const float kDegToRad = 0.017453292f;
// Tangents of 89.5 and 0.5 degrees: the focal-length range that keeps the field of view in 1..179.
const float kTanHalf179 = 114.58831f;
const float kTanHalf1 = 0.008726868f;
// Smallest absolute w that is still divided by. At or below it a point counts as having no
// projection, and the conversion reports failure or returns a fallback.
const float kMatrixEpsilon = 1e-7f;
// Unprojection depth inside the clip volume, clear of both planes.
const float kUnprojectDepth = 0.95f;

// Treats v as a column vector. The rows are written through a float pointer starting at out.x, so
// x, y, z and w of Vector4f have to be adjacent in memory.
Vector4f Multiply(const Matrix4x4f& m, const Vector4f& v)
{
    Vector4f out;
    float* result = &out.x;
    for (int row = 0; row < 4; ++row)
        result[row] = m.Get(row, 0) * v.x + m.Get(row, 1) * v.y + m.Get(row, 2) * v.z + m.Get(row, 3) * v.w;
    return out;
}

// Precondition: v has a length above zero, because the division has no fallback. NormalizedPlane
// below is the variant that tolerates a zero normal.
Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

Vector3f GetColumn3(const Matrix4x4f& m, int column)
{
    return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
}

// Negating row 2 flips the z of the transformed result. It converts between a transform's local
// space, which looks along positive z, and camera space, which looks along negative z. Applying it
// twice gives back the input, which SetCameraShaderParams uses to recover the unflipped matrix.
Matrix4x4f FlipZ(const Matrix4x4f& matrix)
{
    Matrix4x4f flipped = matrix;
    for (int column = 0; column < 4; ++column)
        flipped.Get(2, column) = -flipped.Get(2, column);
    return flipped;
}

Matrix4x4f Inverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    InvertMatrixGaussJordan(matrix, &inverse);
    return inverse;
}

float RoundHalfUp(float value)
{
    return std::floor(value + 0.5f);
}

// Dividing the normal and w by the same length keeps the plane where it is and makes its distance
// a real one: (0, 0, 2, 6) becomes normal (0, 0, 1) with distance 3. A zero normal cannot be
// scaled and is passed through with its w.
Plane NormalizedPlane(const Vector4f& p)
{
    const Vector3f normal(p.x, p.y, p.z);
    const float length = Magnitude(normal);
    if (length <= 0.0f)
        return Plane(normal, p.w);
    return Plane(normal / length, p.w / length);
}

Vector4f Row(const Matrix4x4f& m, int row)
{
    return Vector4f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2), m.Get(row, 3));
}
}

// The camera owns the shadow map cache and the render loop; the destructor deletes them under the
// same memory labels. The render loop receives a reference to a camera that is still under
// construction. Without graphics settings the sort members keep their declared defaults.
Camera::Camera(MemLabelId label)
    : Behaviour(label), m_ReplacementTag(kMemString), m_ShadowMapCache(NewObjectWithLabel<ShadowMapCache>(kMemShadow)),
      m_RenderLoop(NewObjectWithLabel<RenderLoop>(kMemRenderer, *this)), m_RenderCallbacks(label)
{
    if (const GraphicsSettings* settings = GetGraphicsSettings())
    {
        m_TransparencySortMode = settings->GetTransparencySortMode();
        m_TransparencySortAxis = settings->GetTransparencySortAxis();
    }
}

Camera::~Camera()
{
    DeleteObjectWithLabel(m_RenderLoop, kMemRenderer);
    DeleteObjectWithLabel(m_ShadowMapCache, kMemShadow);
}

void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_SensorSize = Vector2f(36.0f, 24.0f);
    m_LensShift = Vector2f(0.0f, 0.0f);
    m_FocalLength = 50.0f;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    // Minus one stands for no choice of its own: CalculateRenderingPath then takes the path from
    // the active graphics tier.
    m_RenderingPath = -1;
    m_TargetTexture = PPtr<RenderTexture>();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = true;
    m_AllowMSAA = true;
    m_ForceIntoRT = false;
    m_Aspect = 1.0f;
    if (const GraphicsSettings* settings = GetGraphicsSettings())
    {
        m_TransparencySortMode = settings->GetTransparencySortMode();
        m_TransparencySortAxis = settings->GetTransparencySortAxis();
    }
    m_UseGraphicsSettingsSort = true;
    MarkProjectionDirty();
}

// Brings field values back into range without relying on the setters, most of which store what
// they are given. The order matters: near is fixed before far, because far is measured from it. A
// perspective camera with both planes at 0 ends with near 0.01 and far 0.02.
void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    // An orthographic camera may have a zero or negative near plane; a perspective one divides by
    // depth and needs a positive one.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
    // Orthographic excludes the other two modes, so a physical or explicit mode is dropped here.
    if (m_Orthographic)
    {
        m_ProjectionMatrixMode = kProjectionImplicit;
        m_ImplicitNonObliqueProjection = true;
    }
    else
    {
        if (m_ProjectionMatrixMode == kProjectionPhysical)
        {
            // The sensor floor comes before ResetAspect and UpdateFocalLength, since the lens
            // values divide by the sensor width and the focal range is derived from its height. A
            // height of 0 would collapse that range to zero, and the focal length is a divisor
            // too.
            m_SensorSize.x = std::max(m_SensorSize.x, 0.1f);
            m_SensorSize.y = std::max(m_SensorSize.y, 0.1f);
            if (m_ImplicitAspect)
                ResetAspect();
            UpdateFocalLength();
        }
        if (m_ProjectionMatrixMode != kProjectionExplicit)
            m_ImplicitNonObliqueProjection = true;
    }
    m_FieldOfView = std::clamp(m_FieldOfView, 1.0f, 179.0f);
}

void Camera::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        // Re-insert so the camera's list and order follow changed fields.
        GetRenderManager().RemoveCamera(this);
        GetRenderManager().AddCamera(this);
    }
    // Loading writes the fields directly, past the setters, so the cached projection is declared
    // stale here. An implicit aspect is derived again afterwards because viewport or target may
    // have changed with the load.
    MarkProjectionDirty();
    if (m_ImplicitAspect)
        ResetAspect();
    // Script components woken before the camera could not register their image effects.
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        for (uint32_t index = 0; index < gameObject->GetComponentCount(); ++index)
        {
            Component& component = gameObject->GetComponentAtIndex(index);
            if (component.IsDerivedFrom(&MonoBehaviour::s_TypeRecord) && static_cast<MonoBehaviour&>(component).IsAddedToManager())
                static_cast<MonoBehaviour&>(component).RegisterImageEffect();
        }
    }
}

// Gives up what the camera holds elsewhere while it is still a complete object: its target, its
// temporary textures and its LOD entry, which is keyed by instance ID. The base class clean-up
// comes last.
void Camera::CleanupBeforeDestroy()
{
    if (RenderTexture* target = GetTargetTexture())
        target->Release();
    ReleaseTemporaryTextures();
    if (LODGroupManager* lod = GetLODGroupManager())
        lod->RemoveCamera(GetInstanceID());
    Super::CleanupBeforeDestroy();
}

// Seeds the history that per-frame updates compare against. With the last position equal to the
// present one, the first UpdateVelocity sees no jump from an old place, and equal current and
// previous view-projections describe a camera that has not moved.
void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f::zero;
    ResetPreviousViewProjection();
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

// Velocity is in units per second: moving 2 units in 0.5 seconds gives 4. Without elapsed time the
// old velocity is kept, which avoids a division by zero. The last position still advances, so a
// move made while time stands still is not counted in the next velocity.
void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (deltaTime > 0.0f)
        m_Velocity = (position - m_LastPosition) / deltaTime;
    m_LastPosition = position;
}

const Transform* Camera::GetTransformPtr() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

// In physical mode the focal length is the stored lens value, so it is recomputed to match the new
// angle: half the sensor height divided by the tangent of half the angle. A 24 high sensor at 60
// degrees gives 12 / 0.577, about 20.8. The clamp also keeps that tangent above zero.
void Camera::SetFov(float fieldOfView)
{
    m_FieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
    MarkProjectionDirty();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        m_FocalLength = m_SensorSize.y * 0.5f / std::tan(m_FieldOfView * kDegToRad * 0.5f);
}

// Stores the value unclamped, as SetFar does. CheckConsistency applies the limits, and
// IsValidToRender turns down a camera whose far plane is not beyond its near plane.
void Camera::SetNear(float nearClip)
{
    m_NearClip = nearClip;
    MarkProjectionDirty();
}

void Camera::SetFar(float farClip)
{
    m_FarClip = farClip;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

// A real switch discards an explicit or physical projection, since both describe the former kind
// of camera. Setting the value it already has returns early and so leaves a custom projection in
// place.
void Camera::SetOrthographic(bool orthographic)
{
    if (m_Orthographic == orthographic)
        return;
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_Orthographic = orthographic;
    MarkProjectionDirty();
    if (orthographic)
        m_ImplicitNonObliqueProjection = true;
}

// Fixes the aspect. With m_ImplicitAspect off, later viewport and target changes no longer
// overwrite it; ResetAspect hands control back to the viewport. The physical lens values divide by
// the aspect and are refreshed after it is stored.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    m_ImplicitAspect = false;
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdatePhysicalLensValues();
}

// Derives the aspect from the clipped pixel viewport, so a full 1920 by 1080 target gives about
// 1.78. A viewport without height, as when no target has a size yet, falls back to 1 rather than
// dividing by zero.
void Camera::ResetAspect()
{
    const Rectf rect = GetScreenViewportRect();
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdatePhysicalLensValues();
}

void Camera::UpdateImplicitAspect()
{
    if (!m_ImplicitAspect)
        return;
    const Rectf rect = GetScreenViewportRect();
    // The exact comparison works because the same expression on an unchanged rectangle gives the
    // same float.
    const float aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    // Unchanged, the projection stays as it is.
    if (aspect != m_Aspect)
        ResetAspect();
}

// Stores the rectangle as given, even if it reaches past 0..1; GetScreenViewportRect clips it to
// the target when pixels are needed.
void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdateFocalLength();
}

void Camera::SetDepthTextureMode(uint32_t mode)
{
    if ((mode & kDepthTextureMotionVectors) != 0 && (mode & kDepthTextureDepth) == 0)
    {
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__,
            "Motion vectors require depth texture for camera with name '%s'. Adding this flag to depthTextureMode.", GetName());
        mode |= kDepthTextureDepth;
    }
    m_DepthTextureMode = mode;
}

// Explicit mode is refused here because it needs a matrix, which SetProjectionMatrix supplies
// along with the mode. Entering physical mode ends orthographic projection and derives the field
// of view from the stored focal length.
void Camera::SetProjectionMatrixMode(int32_t mode)
{
    if (mode != kProjectionImplicit && mode != kProjectionPhysical)
        return;
    m_ProjectionMatrixMode = mode;
    if (mode == kProjectionPhysical)
    {
        m_Orthographic = false;
        UpdateFocalLength();
    }
    MarkProjectionDirty();
    m_ImplicitNonObliqueProjection = true;
}

// Outside physical mode the value is just remembered. Its range is enforced by UpdateFocalLength
// once physical mode is entered, so a camera can hold a focal length that does not yet affect its
// field of view.
void Camera::SetFocalLength(float focalLength)
{
    m_FocalLength = focalLength;
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdateFocalLength();
}

void Camera::SetSensorSize(const Vector2f& size)
{
    m_SensorSize = size;
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdateFocalLength();
}

void Camera::SetLensShift(const Vector2f& shift)
{
    m_LensShift = shift;
    MarkProjectionDirty();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdatePhysicalLensValues();
}

// The caller supplies one distance for each of the 32 layers; the copy reads all of them.
void Camera::SetLayerCullDistances(const float distances[32])
{
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

// Makes the focal length the source and the field of view the result. For a 24 high sensor the
// focal length is held between about 0.105 and 1375, which matches 179 and 1 degrees; at 50 the
// angle is twice the arc tangent of 12 / 50, about 27 degrees. The sensor height has to be
// positive.
void Camera::UpdateFocalLength()
{
    const float halfHeight = m_SensorSize.y * 0.5f;
    m_FocalLength = std::clamp(m_FocalLength, halfHeight / kTanHalf179, halfHeight / kTanHalf1);
    m_FieldOfView = std::atan(halfHeight / m_FocalLength) * kTwiceRadToDeg;
    MarkProjectionDirty();
    UpdatePhysicalLensValues();
}

// Fits the sensor's width to the image and lets the aspect decide the visible height. A 36 by 24
// sensor at aspect 16:9 shows 36 / 1.778 = 20.25 of its height, so a focal length of 50 gives
// about 22.9 degrees. The vertical shift is a fraction of the full sensor height and is rescaled
// to the visible part, here by 24 / 20.25 = 1.185.
void Camera::UpdatePhysicalLensValues()
{
    m_EffectiveFieldOfView = std::atan(m_SensorSize.x / m_Aspect * 0.5f / m_FocalLength) * kTwiceRadToDeg;
    m_LensShiftX = m_LensShift.x;
    m_ScaledLensShiftY = m_LensShift.y * (m_Aspect * m_SensorSize.y / m_SensorSize.x);
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    SetupRenderTarget(texture);
}

Shader* Camera::GetReplacementShader() const
{
    return m_ReplacementShader;
}

void Camera::SetReplacementShader(Shader* shader, const char* tag)
{
    m_ReplacementShader = PPtr<Shader>(shader);
    m_ReplacementTag = tag != nullptr ? tag : "";
}

// Matrices

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // While implicit, the matrix is recomputed on each call, so it follows the transform without a
    // dirty flag. Leaving out scale keeps a scaled object from distorting the view, and the z flip
    // makes the camera look along negative z. The reference points at the cached member, so a
    // later call can change what it shows.
    if (m_ImplicitWorldToCamera)
    {
        const Transform* transform = GetTransformPtr();
        m_WorldToCameraMatrix = FlipZ(transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity);
    }
    return m_WorldToCameraMatrix;
}

// The override stays in force, whatever the transform does, until ResetWorldToCameraMatrix makes
// the view implicit again.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
}

// Builds the projection from the lens fields and changes no state. The physical branch computes
// its angle from sensor and focal length directly, so it does not depend on m_EffectiveFieldOfView
// being up to date.
Matrix4x4f Camera::CalculateImplicitProjection() const
{
    Matrix4x4f projection;
    if (m_ProjectionMatrixMode == kProjectionPhysical && !m_Orthographic)
    {
        const float fieldOfView = std::atan(m_SensorSize.x / m_Aspect * 0.5f / m_FocalLength) * kTwiceRadToDeg;
        projection.SetPerspective(fieldOfView, m_Aspect, m_NearClip, m_FarClip);
        // Column 2 is multiplied by view depth, and the later division by w cancels that depth, so
        // the shift is the same for near and far points. Clip space is 2 wide, hence the factor: a
        // shift of 0.1 moves the image by 0.2, a tenth of its width.
        projection.Get(0, 2) = 2.0f * m_LensShift.x;
        projection.Get(1, 2) = 2.0f * m_LensShift.y * m_Aspect * m_SensorSize.y / m_SensorSize.x;
        return projection;
    }
    return CalculateProjectionMatrix(m_NearClip, m_FarClip, m_FieldOfView, m_Aspect);
}

// The orthographic size is half the height: size 5 at aspect 2 covers 10 units by 20. The kind of
// projection comes from the camera, the planes and aspect from the arguments; an orthographic
// camera ignores the field of view.
Matrix4x4f Camera::CalculateProjectionMatrix(float nearPlane, float farPlane, float fieldOfView, float aspect) const
{
    Matrix4x4f projection;
    if (m_Orthographic)
        projection.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize, m_OrthographicSize, nearPlane, farPlane);
    else
        projection.SetPerspective(fieldOfView, aspect, nearPlane, farPlane);
    return projection;
}

// The rebuild happens here, on the first read after a change, so several setters in a row cost one
// calculation. In explicit mode the flag is cleared and the given matrix stays as it is.
const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjection)
    {
        if (m_ProjectionMatrixMode != kProjectionExplicit)
            m_ProjectionMatrix = CalculateImplicitProjection();
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ProjectionMatrixMode = kProjectionExplicit;
    m_DirtyProjection = false;
    // Zeros in these two entries mean that clip depth does not depend on view x or y, so the near
    // plane faces the view direction squarely. Such a matrix also serves as the non-oblique one.
    // An oblique matrix is used for projection alone and leaves the stored non-oblique matrix
    // untouched.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_NonObliqueProjectionMatrix = matrix;
        m_ImplicitNonObliqueProjection = false;
        m_DirtyNonObliqueProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_ImplicitNonObliqueProjection = true;
    MarkProjectionDirty();
}

// Gives the projection with straight depth planes between nearPlane and the camera's far plane.
// The new depth range is written into a copy, so callers can ask for different near planes without
// disturbing the cached matrix.
Matrix4x4f Camera::GetNonObliqueProjectionMatrix(float nearPlane) const
{
    if (m_ImplicitNonObliqueProjection && m_DirtyNonObliqueProjection)
    {
        m_NonObliqueProjectionMatrix = CalculateImplicitProjection();
        m_DirtyNonObliqueProjection = false;
    }
    Matrix4x4f projection = m_NonObliqueProjectionMatrix;
    projection.SetProjectionDepthRange(nearPlane, m_FarClip);
    return projection;
}

Matrix4x4f Camera::GetWorldToClipMatrix() const
{
    Matrix4x4f worldToClip;
    MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), &worldToClip);
    return worldToClip;
}

// Culling normally uses the same matrix as rendering. An override lets the two differ until
// ResetCullingMatrix is called.
Matrix4x4f Camera::GetCullingMatrix() const
{
    return m_ImplicitCullingMatrix ? GetWorldToClipMatrix() : m_CullingMatrix;
}

void Camera::SetCullingMatrix(const Matrix4x4f& matrix)
{
    m_CullingMatrix = matrix;
    m_ImplicitCullingMatrix = false;
}

void Camera::ResetCullingMatrix()
{
    m_ImplicitCullingMatrix = true;
}

// Inverts the view matrix in use, overridden or not. Its column 3 is therefore the viewpoint of
// the matrix, while GetPosition reads the transform; the two can differ under an override.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    return Inverse(GetWorldToCameraMatrix());
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

// An implicit projection was built from m_NearClip, so the field is the answer. For other modes
// the near plane is read back from the matrix, which may have been built with different planes.
float Camera::GetProjectionNear() const
{
    if (m_ProjectionMatrixMode == kProjectionImplicit)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    // Off-diagonal entries mean a sheared, shifted or oblique frustum, whose near plane distance
    // this formula does not describe; the stored clip distance is used instead. A physical camera
    // with lens shift takes this route.
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_NearClip;
    // Row 3 plus row 2 is the near plane in camera space, and dividing by the normal's length
    // gives its distance. With near 0.3 and far 1000 the sums are about -2.0006 in z and -0.60018
    // in w, which gives 0.3. GetProjectionFar subtracts the rows in the same way.
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(normal);
}

float Camera::GetProjectionFar() const
{
    if (m_ProjectionMatrixMode == kProjectionImplicit)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_FarClip;
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(normal);
}

// Records the matrices together with the flags that say where they came from. The getters run
// first, so implicit matrices are brought up to date before being copied.
CameraMatricesSnapshot Camera::GetMatricesSnapshot() const
{
    return { GetWorldToCameraMatrix(), GetProjectionMatrix(), m_NonObliqueProjectionMatrix, m_ImplicitWorldToCamera, m_ProjectionMatrixMode,
        m_ImplicitNonObliqueProjection };
}

// Matrices and mode flags have to be restored together. Marking the projection dirty is harmless
// to an explicit matrix, since GetProjectionMatrix recalculates in the other modes alone.
void Camera::RestoreMatricesSnapshot(const CameraMatricesSnapshot& snapshot)
{
    m_WorldToCameraMatrix = snapshot.worldToCamera;
    m_ProjectionMatrix = snapshot.projection;
    m_NonObliqueProjectionMatrix = snapshot.nonObliqueProjection;
    m_ImplicitWorldToCamera = snapshot.implicitWorldToCamera;
    m_ProjectionMatrixMode = snapshot.projectionMatrixMode;
    m_ImplicitNonObliqueProjection = snapshot.implicitNonObliqueProjection;
    MarkProjectionDirty();
}

CameraRenderMatrices Camera::GetRenderMatrices() const
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    return { GetWorldToCameraMatrix(), GetProjectionMatrix(), GetColumn3(cameraToWorld, 3), m_StereoSeparation };
}

Matrix4x4f Camera::GetNonJitteredViewProjection() const
{
    // As the device loads a projection: its depth range and its current flip.
    Matrix4x4f deviceProjection = GetProjectionMatrix();
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.CalculateDeviceProjectionMatrix(deviceProjection, GetGraphicsCaps().usesOpenGLDepthRange, device.GetInvertProjectionMatrix());
    }
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(deviceProjection, GetWorldToCameraMatrix(), &viewProjection);
    return viewProjection;
}

// Making both matrices equal tells later comparisons that the camera did not move, which suits a
// new or relocated camera.
void Camera::ResetPreviousViewProjection()
{
    m_CurrentViewProjection = GetNonJitteredViewProjection();
    m_PreviousViewProjection = m_CurrentViewProjection;
}

// Full width and height of the visible area at a distance. A 60 degree camera at distance 10 sees
// 2 * 10 * 0.577 = 11.5 units of height, times the aspect for width. Orthographic size does not
// depend on distance. Physical cameras use the effective angle, because m_FieldOfView refers to
// the whole sensor height.
Vector2f Camera::GetFrustumSizeAtDistance(float distance) const
{
    float height;
    if (m_Orthographic)
        height = 2.0f * m_OrthographicSize;
    else
    {
        const float fieldOfView = m_ProjectionMatrixMode == kProjectionPhysical ? m_EffectiveFieldOfView : m_FieldOfView;
        height = 2.0f * distance * std::tan(fieldOfView * kDegToRad * 0.5f);
    }
    return Vector2f(height * m_Aspect, height);
}

// Offset of the shifted view axis at depth 1. The frustum there is 2t high and 2t times the aspect
// wide, and each shift is a fraction of that size. Without a physical lens the axis runs straight
// ahead.
Vector3f Camera::GetLensShiftOffset() const
{
    if (m_ProjectionMatrixMode != kProjectionPhysical)
        return Vector3f(0.0f, 0.0f, 1.0f);
    const float t = std::tan(m_EffectiveFieldOfView * kDegToRad * 0.5f);
    return Vector3f(m_Aspect * m_LensShiftX * 2.0f * t, 2.0f * t * m_ScaledLensShiftY, 1.0f);
}

// Targets and conversions

Vector2f Camera::GetTargetSize(bool useDynamicScale) const
{
    // Falls through from the most specific source to the least: target texture, first colour
    // buffer, screen, back buffer. With none of them the size is zero, which makes the pixel
    // viewport empty and lets ResetAspect settle on 1. Dynamic scale affects a target texture
    // alone.
    if (const RenderTexture* texture = GetTargetTexture())
    {
        if (useDynamicScale)
            return Vector2f(static_cast<float>(texture->GetScaledWidth()), static_cast<float>(texture->GetScaledHeight()));
        return Vector2f(static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight()));
    }
    if (const RenderSurfaceBase* color = m_TargetColorBuffers[0])
        return Vector2f(static_cast<float>(color->width), static_cast<float>(color->height));
    if (const ScreenManager* screen = GetScreenManager())
        return Vector2f(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
    const RenderSurfaceBase* backBuffer = IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
    if (backBuffer != nullptr)
        return Vector2f(static_cast<float>(backBuffer->width), static_cast<float>(backBuffer->height));
    return Vector2f(0.0f, 0.0f);
}

Rectf Camera::GetScreenViewportRect(bool useDynamicScale) const
{
    const Vector2f size = GetTargetSize(useDynamicScale);
    const Rectf& viewport = m_NormalizedViewPortRect;
    Rectf rect(viewport.x * size.x, viewport.y * size.y, viewport.width * size.x, viewport.height * size.y);
    ClipRectToRect(rect, Rectf(0.0f, 0.0f, size.x, size.y));
    return rect;
}

RectInt Camera::GetPixelRectInt(bool useDynamicScale) const
{
    return RectfToRectInt(GetScreenViewportRect(useDynamicScale));
}

// Rounds edges rather than sizes, so neighbouring viewports share a border without a gap or an
// overlap. Splitting 801 pixels in half puts the border at 400.5: the left part ends at 401 and
// the right part starts there, giving widths 401 and 400.
RectInt RectfToRectInt(const Rectf& rect)
{
    const int32_t x = static_cast<int32_t>(RoundHalfUp(rect.x));
    const int32_t y = static_cast<int32_t>(RoundHalfUp(rect.y));
    const int32_t right = static_cast<int32_t>(rect.x + rect.width + 0.5f);
    const int32_t top = static_cast<int32_t>(rect.y + rect.height + 0.5f);
    return RectInt(x, y, right - x, top - y);
}

// Rectangles that do not overlap give a zero width or height, never a negative one.
void ClipRectToRect(Rectf& rect, const Rectf& bounds)
{
    const float x = std::max(rect.x, bounds.x);
    const float y = std::max(rect.y, bounds.y);
    const float width = std::max(0.0f, std::min(rect.x + rect.width, bounds.x + bounds.width) - x);
    const float height = std::max(0.0f, std::min(rect.y + rect.height, bounds.y + bounds.height) - y);
    rect = Rectf(x, y, width, height);
}

// Finds the world point under a pixel at view depth screenPoint.z. The pixel is first unprojected
// at a fixed clip depth to a helper point q, then moved along its view ray until its depth along
// forward is right. On failure out is zero and the result is false.
bool CameraUnProject(const Vector3f& screenPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport, Vector3f& out)
{
    out = Vector3f::zero;
    const float nx = (screenPoint.x - static_cast<float>(viewport.x)) * 2.0f / static_cast<float>(viewport.width) - 1.0f;
    const float ny = (screenPoint.y - static_cast<float>(viewport.y)) * 2.0f / static_cast<float>(viewport.height) - 1.0f;
    const Vector4f world = Multiply(clipToWorld, Vector4f(nx, ny, kUnprojectDepth, 1.0f));
    // Written as a negated comparison so that NaN fails too, which a viewport without width or
    // height can produce.
    if (!(std::fabs(world.w) > kMatrixEpsilon))
        return false;
    const Vector3f q(world.x / world.w, world.y / world.w, world.z / world.w);
    const Vector3f position = GetColumn3(cameraToWorld, 3);
    const Vector3f forward = -GetColumn3(cameraToWorld, 2);
    const float t = Dot(q - position, forward);
    // A helper point level with the camera has no usable depth to scale by.
    if (!(std::fabs(t) >= 1e-6f))
        return false;
    // A last row of 0, 0, 0, 1 leaves w at 1 for every point, which marks a projection without
    // perspective.
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f && clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    // Orthographic rays are parallel, so the point slides along forward by the depth difference.
    // Perspective rays meet at the camera, so the offset is scaled: with t = 20 and a wanted depth
    // of 5 the point lies a quarter of the way from the camera to q.
    if (orthographic)
        out = q - forward * (t - screenPoint.z);
    else
        out = position + (q - position) * (screenPoint.z / t);
    return true;
}

// Counterpart of CameraUnProject. The z it returns is the distance along the view direction in
// world units, not a clip depth, so the result can be fed back to find the same point. A point
// behind the camera still succeeds and is recognised by its negative z.
bool CameraProject(const Vector3f& worldPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const RectInt& viewport, Vector3f& out)
{
    const Vector4f clip = Multiply(worldToClip, Vector4f(worldPoint.x, worldPoint.y, worldPoint.z, 1.0f));
    if (!(std::fabs(clip.w) > kMatrixEpsilon))
    {
        out = Vector3f::zero;
        return false;
    }
    const Vector3f position = GetColumn3(cameraToWorld, 3);
    const Vector3f forward = -GetColumn3(cameraToWorld, 2);
    out.x = static_cast<float>(viewport.x) + (clip.x / clip.w + 1.0f) * static_cast<float>(viewport.width) * 0.5f;
    out.y = static_cast<float>(viewport.y) + (clip.y / clip.w + 1.0f) * static_cast<float>(viewport.height) * 0.5f;
    out.z = Dot(worldPoint - position, forward);
    return true;
}

// Starts the ray on the near plane. Orthographic rays share the view direction; perspective rays
// take theirs from a second point on the same pixel, 1000 units deeper. If unprojection fails, the
// ray starts at the camera and points along world z, so callers get a unit direction in that case
// too.
Ray Camera::ScreenPointToRay(const Vector2f& screenPoint) const
{
    const RectInt viewport = GetPixelRectInt(true);
    const Matrix4x4f clipToWorld = Inverse(GetWorldToClipMatrix());
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f nearPoint;
    if (CameraUnProject(Vector3f(screenPoint.x, screenPoint.y, m_NearClip), cameraToWorld, clipToWorld, viewport, nearPoint))
    {
        if (m_Orthographic)
            return Ray(nearPoint, Normalize(-GetColumn3(cameraToWorld, 2)));
        Vector3f farPoint;
        if (CameraUnProject(Vector3f(screenPoint.x, screenPoint.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, viewport, farPoint))
            return Ray(nearPoint, Normalize(farPoint - nearPoint));
    }
    // A viewport of no size at the origin, as before any target exists, fails without an error;
    // other failures are logged.
    const bool empty = viewport.x <= 0 && viewport.y <= 0 && viewport.width <= 0 && viewport.height <= 0;
    if (!empty)
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Screen position out of view frustum (screen pos %f, %f) (Camera rect %d %d %d %d)",
            screenPoint.x, screenPoint.y, viewport.x, viewport.y, viewport.width, viewport.height);
    return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
}

// The z of screenPoint is the distance from the camera along its view direction. With z at 0 a
// perspective camera returns its own position for any pixel inside the viewport.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& screenPoint) const
{
    const RectInt viewport = GetPixelRectInt(true);
    Vector3f world;
    if (CameraUnProject(screenPoint, GetCameraToWorldMatrix(), Inverse(GetWorldToClipMatrix()), viewport, world))
        return world;
    LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Screen position out of view frustum (screen pos %f, %f, %f) (Camera rect %d %d %d %d)",
        screenPoint.x, screenPoint.y, screenPoint.z, viewport.x, viewport.y, viewport.width, viewport.height);
    return Vector3f::zero;
}

// A failed projection returns zero, which is also a possible screen position; callers that need to
// tell them apart pass success.
Vector3f Camera::WorldToScreenPoint(const Vector3f& worldPoint, bool* success) const
{
    Vector3f screen;
    const bool projected = CameraProject(worldPoint, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), GetPixelRectInt(true), screen);
    if (success != nullptr)
        *success = projected;
    return screen;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& worldPoint) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(worldPoint));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screenPoint) const
{
    // An empty viewport has no inside to measure against: its points sit at its origin.
    const Rectf rect = GetScreenViewportRect();
    const float x = rect.width != 0.0f ? (screenPoint.x - rect.x) / rect.width : 0.0f;
    const float y = rect.height != 0.0f ? (screenPoint.y - rect.y) / rect.height : 0.0f;
    return Vector3f(x, y, screenPoint.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& viewportPoint) const
{
    const Rectf rect = GetScreenViewportRect();
    return Vector3f(rect.x + viewportPoint.x * rect.width, rect.y + viewportPoint.y * rect.height, viewportPoint.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& viewportPoint) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(viewportPoint));
}

// Unprojects the viewport point through the inverse projection and keeps x and y in camera space,
// passing z through unchanged. The viewport's 0..1 range becomes -1..1 first, and a z equal to the
// near plane becomes depth -1. A degenerate w yields the view axis.
Vector3f Camera::ViewportToCameraSpaceXY(const Vector3f& viewportPoint) const
{
    const Matrix4x4f inverseProjection = Inverse(GetProjectionMatrix());
    const float depth = 2.0f * ((viewportPoint.z - m_NearClip) / m_FarClip) - 1.0f;
    const Vector4f v = Multiply(inverseProjection, Vector4f(2.0f * viewportPoint.x - 1.0f, 2.0f * viewportPoint.y - 1.0f, depth, 1.0f));
    if (!(std::fabs(v.w) > kMatrixEpsilon))
        return Vector3f(0.0f, 0.0f, viewportPoint.z);
    return Vector3f(v.x / v.w, v.y / v.w, viewportPoint.z);
}

// The corners run from lower left to upper left, upper right and lower right. Each is unprojected
// at an inner depth, its z turned positive, and the vector scaled until z equals distance: (2, 1,
// 4) at distance 8 becomes (4, 2, 8). A corner without depth is left unscaled to avoid dividing by
// zero.
void Camera::CalculateFrustumCorners(const Rectf& viewport, float distance, Vector3f corners[4]) const
{
    const Matrix4x4f inverseProjection = Inverse(GetProjectionMatrix());
    const float xs[4] = { viewport.x, viewport.x, viewport.x + viewport.width, viewport.x + viewport.width };
    const float ys[4] = { viewport.y, viewport.y + viewport.height, viewport.y + viewport.height, viewport.y };
    for (int index = 0; index < 4; ++index)
    {
        const Vector4f v = Multiply(inverseProjection, Vector4f(2.0f * xs[index] - 1.0f, 2.0f * ys[index] - 1.0f, kUnprojectDepth, 1.0f));
        Vector3f corner = std::fabs(v.w) > kMatrixEpsilon ? Vector3f(v.x / v.w, v.y / v.w, -v.z / v.w) : Vector3f::zero;
        if (corner.z != 0.0f)
            corner = corner * (distance / corner.z);
        corners[index] = corner;
    }
}

// An explicit matrix need not agree with the field of view, so its width is measured between the
// two lower viewport corners at far depth. The other modes can be computed from the lens values.
float Camera::GetFrustumWidthAtFar() const
{
    if (m_ProjectionMatrixMode != kProjectionExplicit)
        return GetFrustumSizeAtDistance(m_FarClip).x;
    const Rectf rect = GetScreenViewportRect();
    const Vector3f left = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(right - left);
}

// Targets

RenderTexture* Camera::GetTargetRenderTexture(int32_t index) const
{
    if (index < 0 || index >= kMaxColorRenderTargets)
        return nullptr;
    return m_TargetRenderTextures[index];
}

// The flag set here tells ActivateTargets that the depth buffer was chosen by the caller and
// outranks the depth of the current texture. It is set after the call, even when the buffers were
// already in place.
void Camera::SetTargetBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetTargetBuffers(nullptr, 1, &color, depth, nullptr);
    m_TargetBuffersExplicit = true;
}

// Common path for target changes. colors has to hold count entries, and textures may be null. The
// count is clamped first, since it bounds the comparison and the copies into fixed arrays.
void Camera::SetTargetBuffers(RenderTexture* texture, int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
    RenderTexture* const* textures)
{
    count = std::clamp(count, 0, static_cast<int32_t>(kMaxColorRenderTargets));
    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // Setting the same texture again does nothing. With no texture the IDs match for different
    // surfaces as well, so the buffers themselves are compared.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        const bool sameBuffers = count == m_TargetColorBufferCount && depth == m_TargetDepthBuffer
            && std::equal(colors, colors + count, m_TargetColorBuffers);
        if (texture != nullptr || sameBuffers)
            return;
    }

    RenderManager& renderManager = GetRenderManager();
    const bool registered = IsAddedToManager();
    const bool current = renderManager.GetCurrentCamera() == this;
    // Read before the members are overwritten: it asks where the camera rendered until now, and
    // the answer is gone after the next lines.
    const bool renderedToScreen = GetTargetTexture() == nullptr && GetTargetRenderTexture(0) == nullptr;

    m_TargetTexture = PPtr<RenderTexture>(texture);
    // A new target also ends the use of an intermediate texture from an earlier pass.
    m_CurrentTargetTexture = m_TargetTexture;
    for (int32_t index = 0; index < kMaxColorRenderTargets; ++index)
    {
        const bool used = index < count;
        m_TargetColorBuffers[index] = used ? colors[index] : nullptr;
        m_TargetRenderTextures[index] = PPtr<RenderTexture>(used && textures != nullptr ? textures[index] : nullptr);
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    if (m_ImplicitAspect)
        ResetAspect();

    // An unregistered camera is in no render list; AddToManager will place it by its target later.
    if (!registered)
        return;
    CameraStackState* stack = renderManager.GetCurrentStackState();
    // A camera retargeted while it renders keeps its place; only its stack follows.
    if (m_IsRendering && current && (!renderedToScreen || m_IsStandaloneRendering) && texture != nullptr && stack != nullptr)
    {
        stack->SetTargetTexture(texture);
        return;
    }
    renderManager.RemoveCamera(this);
    renderManager.AddCamera(this);
}

// Resolves a texture, or null for the back buffer, to its surfaces. Create runs before the
// surfaces are read so that they belong to the created texture. Without a graphics device the back
// buffer surfaces stay null and ActivateTargets looks them up later. Clearing the explicit flag
// lets the texture's own depth be used again.
void Camera::SetupRenderTarget(RenderTexture* texture)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (texture != nullptr)
    {
        if (IsGfxDevice())
            texture->Create();
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetBuffers(texture, 1, &color, depth, &texture);
    m_TargetBuffersExplicit = false;
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return m_CurrentTargetTexture;
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    m_CurrentTargetTexture = PPtr<RenderTexture>(texture);
}

// True while rendering goes to a texture that is neither the camera's target nor its first colour
// texture. IDs are compared, so the textures need not be loaded.
bool Camera::IsCurrentTargetIntermediate() const
{
    const InstanceID current = m_CurrentTargetTexture.GetInstanceID();
    return current != 0 && current != m_TargetTexture.GetInstanceID() && current != m_TargetRenderTextures[0].GetInstanceID();
}

// Binds the surfaces for the current pass. A current texture comes first; otherwise the camera's
// own buffers are used, with the back buffer filling an empty first slot. The result says whether
// the first colour surface is the back buffer.
bool Camera::ActivateTargets()
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    int32_t count = 1;
    RenderSurfaceBase* depth = nullptr;
    RenderTexture* current = RenderTexture::CreateIfNeeded(GetCurrentTargetTexture());
    if (current != nullptr)
    {
        colors[0] = current->GetColorSurface();
        depth = current->GetDepthSurface();
    }
    else
    {
        count = std::max(m_TargetColorBufferCount, 1);
        std::copy(m_TargetColorBuffers, m_TargetColorBuffers + count, colors);
        if (colors[0] == nullptr)
            colors[0] = device.GetBackBufferColorSurface();
        depth = m_TargetDepthBuffer;
    }
    // A depth buffer the caller set explicitly wins over the one just chosen; the back buffer's
    // depth is the last resort.
    if (m_TargetBuffersExplicit && m_TargetDepthBuffer != nullptr)
        depth = m_TargetDepthBuffer;
    if (depth == nullptr)
        depth = device.GetBackBufferDepthSurface();
    // The camera's buffers may belong to a texture. Recording it as current lets the call below,
    // and later queries, see the texture and not just its surfaces.
    if (current == nullptr && !m_TargetBuffersExplicit)
    {
        current = GetTargetRenderTexture(0);
        m_CurrentTargetTexture = PPtr<RenderTexture>(current);
    }
    RenderTexture::SetActiveMRT(count, colors, depth, current, 0, -1, 0, 0);
    return colors[0] != nullptr && colors[0]->backBuffer;
}

// An intermediate texture is filled completely from its origin. The normalised viewport applies
// when drawing into the camera's own target.
Rectf Camera::GetTargetRect() const
{
    if (IsCurrentTargetIntermediate())
    {
        if (const RenderTexture* current = GetCurrentTargetTexture())
            return Rectf(0.0f, 0.0f, static_cast<float>(current->GetDataWidth()), static_cast<float>(current->GetDataHeight()));
    }
    return GetScreenViewportRect();
}

CameraTargetDescription Camera::GetTargetDescription() const
{
    CameraTargetDescription description;
    description.viewport = m_NormalizedViewPortRect;
    // The ID is taken only if the texture still resolves, so a destroyed target is described as
    // having none.
    description.targetTexture = GetTargetTexture() != nullptr ? m_TargetTexture.GetInstanceID() : 0;
    std::copy(m_TargetColorBuffers, m_TargetColorBuffers + kMaxColorRenderTargets, description.colorSurfaces);
    description.depthSurface = m_TargetDepthBuffer;
    for (int32_t index = 0; index < m_TargetColorBufferCount; ++index)
    {
        const RenderSurfaceBase* color = m_TargetColorBuffers[index];
        if (color != nullptr && !color->backBuffer)
            ++description.nonBackBufferColorCount;
    }
    return description;
}

int32_t Camera::GetDefaultColorFormat() const
{
    if (!IsGfxDevice())
        return 0;
    GfxDevice& device = GetGfxDevice();
    return m_HDR && TierUsesHDR() ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
}

// Turns the wanted path into one this camera can use. The first two paths pass through at once;
// the others fall back to forward when the hardware lacks support, when the camera is orthographic
// or when its projection is oblique.
int32_t Camera::CalculateRenderingPath() const
{
    int32_t path = m_RenderingPath;
    if (path == -1)
    {
        const GraphicsSettings* settings = GetGraphicsSettings();
        path = settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps().activeTier).renderingPath : 1;
    }
    if (path == kRenderingPathVertexLit || path == kRenderingPathForward)
        return path;
    if ((path == kRenderingPathLightBuffer && !GetGraphicsCaps().hasLightPrePass) || (path == kRenderingPathDeferred && !GetGraphicsCaps().hasDeferredShading))
        return kRenderingPathForward;
    if (m_Orthographic)
        return kRenderingPathForward;
    const Matrix4x4f& projection = GetProjectionMatrix();
    if (projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f)
        return kRenderingPathForward;
    return path;
}

// Lets a camera render outside the normal stack order. The manager keeps a pointer to
// record.state, so the record has to stay alive until EndStandaloneStack, which also restores the
// camera and stack saved here. Saving therefore comes before the switch.
void Camera::BeginStandaloneStack(CameraStandaloneStack& record)
{
    RenderManager& renderManager = GetRenderManager();
    record.savedCamera = PPtr<Camera>(renderManager.GetCurrentCamera());
    record.savedStack = renderManager.GetCurrentStackState();
    record.state.Reset();
    renderManager.SetCurrentCamera(this, &record.state);
    record.state.SetupForCamera(*this);
    m_CurrentTargetTexture = PPtr<RenderTexture>(record.state.GetTarget());
}

// Undoes BeginStandaloneStack for the same record. The current target is moved off the
// intermediate before the temporaries are released, and the state is reset after the manager has
// stopped using it.
void Camera::EndStandaloneStack(CameraStandaloneStack& record)
{
    // The stack's intermediate goes back with it; the camera returns to its own target.
    if (IsCurrentTargetIntermediate())
        m_CurrentTargetTexture = m_TargetTexture;
    record.state.ReleaseTemporaries();
    GetRenderManager().SetCurrentCamera(record.savedCamera, record.savedStack);
    record.state.Reset();
}

// Clears raw surface pointers before they can dangle, looking through the loaded cameras,
// registered or not. One matching buffer drops the whole set, and a count of 1 with a null colour
// makes ActivateTargets fall back to the back buffer. m_TargetTexture keeps its ID.
void Camera::OnRenderSurfaceReleased(const RenderSurfaceBase* surface, const RenderTexture* texture)
{
    if (surface == nullptr)
        return;
    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Camera::s_TypeRecord, cameras, false);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        bool wasTargetBuffer = surface == camera->m_TargetDepthBuffer;
        for (int32_t index = 0; index < kMaxColorRenderTargets; ++index)
            wasTargetBuffer = wasTargetBuffer || surface == camera->m_TargetColorBuffers[index];
        const bool wasTargetTexture = textureID != 0 && textureID == camera->m_TargetTexture.GetInstanceID();
        if (wasTargetBuffer || wasTargetTexture)
        {
            std::fill(camera->m_TargetColorBuffers, camera->m_TargetColorBuffers + kMaxColorRenderTargets, nullptr);
            camera->m_TargetDepthBuffer = nullptr;
            camera->m_TargetColorBufferCount = 1;
        }
        if (textureID != 0 && textureID == camera->m_CurrentTargetTexture.GetInstanceID())
            camera->m_CurrentTargetTexture = PPtr<RenderTexture>();
        // Warns about buffers set without a texture; a texture target is reported by
        // OnRenderTextureReleased.
        if (wasTargetBuffer && camera->GetTargetTexture() == nullptr && camera->GetEnabled())
            LogFormatted(kLogModeScriptingWarning, camera->GetInstanceID(), __LINE__,
                "Releasing a render texture which is being used as a camera target (via Camera.SetTargetBuffers) for camera with name '%s'.", camera->GetName());
    }
}

// Sends cameras that target this texture back to the back buffer, including their aspect and their
// place in the render lists. Cameras that merely use it as the current texture just lose that
// reference.
void Camera::OnRenderTextureReleased(const RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const InstanceID textureID = texture->GetInstanceID();
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Camera::s_TypeRecord, cameras, false);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        if (camera->m_CurrentTargetTexture.GetInstanceID() == textureID)
            camera->m_CurrentTargetTexture = PPtr<RenderTexture>();
        if (camera->m_TargetTexture.GetInstanceID() != textureID)
            continue;
        camera->SetupRenderTarget(nullptr);
        if (camera->GetEnabled())
            LogFormatted(kLogModeError, camera->GetInstanceID(), __LINE__, "Releasing render texture that is set as Camera.targetTexture!");
    }
    // The running stack keeps its own description of the target, so it has to let go of the
    // texture too.
    if (CameraStackState* stack = GetRenderManager().GetCurrentStackState())
    {
        if (stack->GetDescription().targetTexture == textureID)
            stack->SetTargetTexture(nullptr);
    }
}

// Planes and shader constants

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    // A point is inside when -w <= x <= w, and likewise for y and z. Each bound is a sum or
    // difference of row 3 with another row, positive on the inner side. The order is left, right,
    // bottom, top, near, far. For a world-to-clip matrix the planes are in world space.
    const Vector4f row0 = Row(matrix, 0), row1 = Row(matrix, 1), row2 = Row(matrix, 2), row3 = Row(matrix, 3);
    planes[0] = NormalizedPlane(row3 + row0);
    planes[1] = NormalizedPlane(row3 - row0);
    planes[2] = NormalizedPlane(row3 + row1);
    planes[3] = NormalizedPlane(row3 - row1);
    planes[4] = NormalizedPlane(row3 + row2);
    planes[5] = NormalizedPlane(row3 - row2);
}

// When far is so distant that rows 3 and 2 cancel in x, y and z, the far plane has no direction.
// It is then given a unit normal, so later plane tests do not work with a zero vector.
void ExtractProjectionPlanesRobust(const Matrix4x4f& matrix, Plane planes[6])
{
    ExtractProjectionPlanes(matrix, planes);
    const Vector4f far = Row(matrix, 3) - Row(matrix, 2);
    const Vector3f normal(far.x, far.y, far.z);
    const float length = Magnitude(normal);
    if (length <= 0.0f)
        planes[5] = Plane(Vector3f(0.0f, 1.0f, 0.0f), far.w);
}

void SetCameraShaderParams(const Camera& camera, ShaderPassContext* passContext, const CameraRenderMatrices& matrices)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The indices are looked up once, on the first call that has a device, and reused afterwards.
    static const int32_t cameraPos = GetBuiltinVectorIndex("_WorldSpaceCameraPos");
    static const int32_t projectionParams = GetBuiltinVectorIndex("_ProjectionParams");
    static const int32_t screenParams = GetBuiltinVectorIndex("_ScreenParams");
    static const int32_t zBufferParams = GetBuiltinVectorIndex("_ZBufferParams");
    static const int32_t orthoParams = GetBuiltinVectorIndex("vorel_OrthoParams");
    static const int32_t worldToCamera = GetBuiltinMatrixIndex("vorel_WorldToCamera");
    static const int32_t cameraToWorld = GetBuiltinMatrixIndex("vorel_CameraToWorld");
    static const int32_t cameraProjection = GetBuiltinMatrixIndex("vorel_CameraProjection");
    static const int32_t cameraInvProjection = GetBuiltinMatrixIndex("vorel_CameraInvProjection");

    Tintrix::SetBuiltinTimeShaderParams(-1.0f);
    device.SetBuiltinVector(cameraPos, Vector4f(matrices.position.x, matrices.position.y, matrices.position.z, 0.0f));

    // The transform's world-to-local matrix without scale: camera space without its z flip.
    const Matrix4x4f view = FlipZ(matrices.worldToCamera);
    Matrix4x4f viewInverse;
    view.InvertAffine(&viewInverse);
    device.SetBuiltinMatrix(worldToCamera, view);
    device.SetBuiltinMatrix(cameraToWorld, viewInverse);
    if (passContext != nullptr)
    {
        static FastPropertyName reflection;
        if (reflection.index < 0)
            reflection.Init("_Reflection");
        Matrix4x4f reflectionMatrix = view;
        // Reflections depend on direction alone, so the translation is removed. Negating column 1
        // mirrors the incoming y.
        reflectionMatrix.Get(0, 3) = reflectionMatrix.Get(1, 3) = reflectionMatrix.Get(2, 3) = 0.0f;
        for (int row = 0; row < 4; ++row)
            reflectionMatrix.Get(row, 1) = -reflectionMatrix.Get(row, 1);
        passContext->properties.SetMatrix(reflection.index, reflectionMatrix.m_Data, 0);
    }
    SetupDeviceFrustumPlanes(device);

    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    // The sign tells shaders whether the device currently turns the projection upside down.
    const float flip = device.GetInvertProjectionMatrix() ? -1.0f : 1.0f;
    device.SetBuiltinVector(projectionParams, Vector4f(flip, nearPlane, farPlane, farPlane != 0.0f ? 1.0f / farPlane : 1.0f));

    const Rectf pixels = camera.GetScreenViewportRect();
    device.SetBuiltinVector(screenParams, Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height));

    // Shaders recover linear depth from a depth sample d as 1 / (x * d + y), and eye distance from
    // z and w in the same way. With near 0.3 and far 1000, k is about 3333. Reversed depth gives 1
    // at d = 0 and 1 / k at d = 1; normal depth gives the opposite. The branch has to match the
    // device's depth direction.
    const float k = farPlane / (nearPlane != 0.0f ? nearPlane : 1.0f);
    if (GetGraphicsCaps().usesReversedDepth)
        device.SetBuiltinVector(zBufferParams, Vector4f(k - 1.0f, 1.0f, (k - 1.0f) / farPlane, 1.0f / farPlane));
    else
        device.SetBuiltinVector(zBufferParams, Vector4f(1.0f - k, k, (1.0f - k) / farPlane, 1.0f / nearPlane));

    const Matrix4x4f& projection = matrices.projection;
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    const float size = camera.GetOrthographicSize();
    device.SetBuiltinVector(orthoParams, Vector4f(size * camera.GetAspect(), size, 0.0f, orthographic ? 1.0f : 0.0f));
    device.SetBuiltinMatrix(cameraProjection, projection);
    device.SetBuiltinMatrix(cameraInvProjection, Inverse(projection));
}

// Culling

bool Camera::IsValidToRender() const
{
    // Rejects cameras whose matrices or viewport would be degenerate: no area, entirely off the
    // target, no depth range, or no opening. The negated far test also catches NaN. A perspective
    // camera needs a near plane above zero; an orthographic one does not.
    const Rectf& viewport = m_NormalizedViewPortRect;
    if (viewport.width <= 1e-5f || viewport.height <= 1e-5f)
        return false;
    if (viewport.x >= 1.0f || viewport.x + viewport.width <= 0.0f || viewport.y >= 1.0f || viewport.y + viewport.height <= 0.0f)
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

namespace
{
// Cameras of this type draw no canvases.
const int32_t kCameraTypeWithoutCanvases = 4;
// The canvas frame hooks: placement of camera canvases, then their update.
const uint32_t kFrameHookPlaceCameraCanvases = 225;
const uint32_t kFrameHookUpdateCanvases = 226;
}

// Canvases are placed and updated once more for this camera, then the per-camera canvas
// callbacks queue its canvas batches, before culling reads the camera's renderer list.
void Camera::PrepareCanvasesForRender()
{
    if (m_CameraType == kCameraTypeWithoutCanvases)
        return;
    const PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    for (uint32_t slot : { kFrameHookPlaceCameraCanvases, kFrameHookUpdateCanvases })
    {
        if (PlayerLoopFrameHook hook = table.frameHooks[slot - kFrameHookFirstSlot])
            hook();
    }
    GetGlobalCallbacks().cameraCanvasHook.Invoke(this);
}

// Runs user code before culling, by message and then by script callback. That code may disable the
// camera or change the current one, so both are checked afterwards. A false result tells the
// caller to skip culling, unless the call's flags ask for it even when inactive.
bool Camera::SendPreCullMessages(const CameraCullingCall& call)
{
    RenderManager& manager = GetRenderManager();
    Camera* current = manager.GetCurrentCamera();
    MessageData data;
    SendMessage(kPreCull, data);
    if (HasManagerInContext(kMonoManagerSlot))
    {
        ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreCameraFireOnPreCull));
        invocation.arguments.AddObject(GetOrCreateScriptingWrapper(this));
        InvokeScriptingTableMethod(invocation, nullptr);
    }
    const GameObject* gameObject = GetGameObjectPtr();
    const bool usable = gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!usable && (call.flags & kCullEvenIfInactive) == 0)
        return false;
    if (manager.GetCurrentCamera() != current)
        manager.SetCurrentCamera(current);
    return true;
}

namespace
{
// The world-to-clip matrix LOD selection can trust: the given one, unless its frustum edges are
// not straight lines from the camera (an off-axis or custom projection).
Matrix4x4f CalculateLODMatrix(const Camera& camera, const Matrix4x4f& worldToClip, const Matrix4x4f& worldToCamera, const Vector3f& position)
{
    const Matrix4x4f clipToWorld = Inverse(worldToClip);
    // Tests the frustum by similar triangles. In a centred perspective, the line from the camera
    // to a near corner, stretched by far / near, ends at the far corner. Near 0.5 and far 100
    // stretch it 200 times.
    const float ratio = camera.GetFar() / camera.GetNear();
    bool standard = true;
    for (int corner = 0; corner < 4 && standard; ++corner)
    {
        // Bit 0 of the corner number picks the side in x, bit 1 in y.
        const float x = (corner & 1) != 0 ? 1.0f : -1.0f;
        const float y = (corner & 2) != 0 ? 1.0f : -1.0f;
        const Vector4f nearPoint = Multiply(clipToWorld, Vector4f(x, y, -1.0f, 1.0f));
        const Vector4f farPoint = Multiply(clipToWorld, Vector4f(x, y, 1.0f, 1.0f));
        const Vector3f nearCorner = Vector3f(nearPoint.x, nearPoint.y, nearPoint.z) / nearPoint.w;
        const Vector3f farCorner = Vector3f(farPoint.x, farPoint.y, farPoint.z) / farPoint.w;
        const Vector3f extended = position + (nearCorner - position) * ratio;
        // Both sides are squared, so 0.01 allows an error of a tenth of the edge length.
        // Orthographic edges are parallel and miss this test; the matrix rebuilt below is then
        // orthographic as well.
        standard = SqrMagnitude(farCorner - extended) <= 0.01f * SqrMagnitude(farCorner - nearCorner);
    }
    if (standard)
        return worldToClip;
    // The replacement comes from the camera's plain lens fields and so is centred, combined with
    // the given view.
    const Matrix4x4f projection = camera.CalculateProjectionMatrix(camera.GetNear(), camera.GetFar(), camera.GetFov(), camera.GetAspect());
    Matrix4x4f lodMatrix;
    MultiplyMatrices4x4(projection, worldToCamera, &lodMatrix);
    return lodMatrix;
}
}

bool Camera::FillCameraProperties(bool, CameraProperties& properties) const
{
    // Single-pass stereo needs an XR display device, which this platform does not have: the
    // stereo flag changes nothing.
    if (!IsValidToRender())
        return false;
    FillCullingParameters(properties.common);
    properties.farDistance = m_FarClip;
    properties.reservedWord = 0;
    properties.flags = kCameraPropertiesCullLights | kCameraPropertiesCullProbes;
    FillLODParameters(properties.lodParameters);
    properties.cullingMask = m_CullingMask;
    properties.sceneCullingMask = 0x8000000000000000ull;

    const RectInt pixels = GetPixelRectInt();
    properties.pixelViewport = Rectf(float(pixels.x), float(pixels.y), float(pixels.width), float(pixels.height));
    properties.cameraToWorld = GetCameraToWorldMatrix();
    properties.viewDirection = -Normalize(GetColumn3(properties.cameraToWorld, 2));
    properties.projectionNear = GetProjectionNear();
    properties.projectionFar = GetProjectionFar();
    properties.nearPlane = m_NearClip;
    properties.farPlane = m_FarClip;
    properties.aspect = m_Aspect;
    properties.worldToCamera = GetWorldToCameraMatrix();
    // Taken from the culling matrix, so an override reaches the culling planes and the inverse
    // below, while worldToCamera still describes the real view.
    properties.worldToClip = GetCullingMatrix();
    properties.clipToWorld = Inverse(properties.worldToClip);

    const Vector3f position = GetPosition();
    if (const Transform* transform = GetTransformPtr())
    {
        properties.up = Normalize(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
        // This is the transform's local negative z, opposite to its viewing direction. For an
        // unrotated transform, up (0, 1, 0) crossed with (0, 0, -1) gives (-1, 0, 0) as the third
        // axis.
        properties.forward = Normalize(transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f)));
        properties.right = Normalize(Cross(properties.up, properties.forward));
        properties.eulerAngles = QuaternionToEuler(transform->GetRotation(), kEulerOrderZXY) * (180.0f / 3.14159265f);
    }
    // World height of one pixel at distance 1: a 60 degree camera on 1080 rows gives 1.155 / 1080,
    // about 0.00107. An empty viewport gives 0 rather than a division by zero.
    properties.pixelScale = pixels.height > 0 ? GetFrustumSizeAtDistance(1.0f).y / float(pixels.height) : 0.0f;
    properties.velocity = m_Velocity;

    properties.lodMatrix = CalculateLODMatrix(*this, properties.worldToClip, properties.worldToCamera, position);
    properties.standardProjection = CalculateProjectionMatrix(properties.projectionNear, properties.projectionFar, m_FieldOfView, m_Aspect);

    // Shadows need not reach past the far plane. The quality setting can shorten the distance
    // further, but not when a custom render pipeline is in use.
    properties.shadowDistance = m_FarClip;
    const GraphicsSettings* settings = GetGraphicsSettings();
    const bool scriptablePipeline = settings != nullptr && settings->GetCustomRenderPipeline() != 0;
    if (!scriptablePipeline)
    {
        if (const QualitySettings* quality = GetQualitySettings())
            properties.shadowDistance = std::min(properties.shadowDistance, quality->GetShadowDistance());
    }
    CalculateShadowCullPlanes(properties);
    std::copy(properties.common.cullingPlanes, properties.common.cullingPlanes + 6, properties.cameraPlanes);

    std::copy(m_LayerCullDistances, m_LayerCullDistances + kCullingLayerCount, properties.layerCullDistances);
    properties.layerCullSpherical = m_LayerCullSpherical ? 1 : 0;
    // Both eyes receive the single view's matrix.
    properties.stereoWorldToClip[0] = properties.stereoWorldToClip[1] = properties.worldToClip;
    properties.cameraType = m_CameraType;
    return true;
}

// Scripting

namespace CameraScripting
{
// Finds the object a ray from this camera hits, or null. The direction is normalised so that
// distance counts in world units, and a ray too short to have a direction hits nothing. A hit
// needs a layer present in both the culling and the event mask; layer 2 is left out.
GameObject* RaycastTry(const Camera& camera, const Ray& ray, float distance)
{
    IRaycast* raycast = GetIRaycast();
    if (distance < 1.1920929e-7f || raycast == nullptr)
        return nullptr;
    const float length = Magnitude(ray.direction);
    if (length < 1e-5f)
        return nullptr;
    const Vector3f direction = ray.direction / length;
    const IRaycast::RaycastRay query { { ray.origin.x, ray.origin.y, ray.origin.z }, { direction.x, direction.y, direction.z } };
    const uint32_t layerMask = camera.GetCullingMask() & camera.GetEventMask() & ~(1u << 2);
    const int32_t kIgnoreTriggers = 1;
    IRaycast::RaycastHit hit;
    if (!raycast->Raycast(query, layerMask, kIgnoreTriggers, hit, distance))
        return nullptr;
    return raycast->GetGameObject(hit);
}

// Reports no hit for any ray.
GameObject* RaycastTry2D(const Camera&, const Ray&, float)
{
    return nullptr;
}
}

// Serialization and registration

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    // The field names and their order are the stored format, including the names with spaces, so
    // changing one affects existing data. Values are read straight into the members;
    // CheckConsistency and AwakeFromLoad hold the code that repairs ranges and refreshes derived
    // state.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_ProjectionMatrixMode, "m_projectionMatrixMode");
    transfer.Align();
    transfer.Transfer(m_SensorSize, "m_SensorSize");
    transfer.Transfer(m_LensShift, "m_LensShift");
    transfer.Transfer(m_FocalLength, "m_FocalLength", 0x800000);
    StoredRect viewport { m_NormalizedViewPortRect };
    transfer.Transfer(viewport, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800000);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    BitField cullingMask { m_CullingMask };
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath", 0x800000);
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", 0x800000);
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_AllowMSAA, "m_AllowMSAA");
    transfer.Transfer(m_AllowDynamicResolution, "m_AllowDynamicResolution", 0x800000);
    transfer.Transfer(m_ForceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    // The mask travels through a local wrapper, so a read has to copy it back into the member.
    if constexpr (TransferFunction::IsReading())
        m_CullingMask = cullingMask.m_Bits;
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)

namespace
{
// Shared by the whole class: InitializeClass creates it and CleanupClass deletes it. A non-null
// value also marks the registration as done.
GenericPropertyBinding* s_AnimationBinding = nullptr;

Camera& AsCamera(Object& target)
{
    return static_cast<Camera&>(target);
}

// For a physical camera the angle is derived from the lens, so an animation sees the value that
// matches the focal length at that moment.
float GetAnimatedFieldOfView(Object& target, const BoundValue&)
{
    const Camera& camera = AsCamera(target);
    if (camera.GetProjectionMatrixMode() == Camera::kProjectionPhysical)
        return std::atan(camera.GetSensorSize().y * 0.5f / camera.GetFocalLength()) * kTwiceRadToDeg;
    return camera.GetFov();
}

// Ignored for a physical camera: SetFov would overwrite the focal length, which has an animated
// property of its own.
void SetAnimatedFieldOfView(Object& target, const BoundValue&, float value)
{
    Camera& camera = AsCamera(target);
    if (camera.GetProjectionMatrixMode() != Camera::kProjectionPhysical)
        camera.SetFov(value);
}
}

void Camera::InitializeClass()
{
    // Registered before the early return, so data with the old name loads even when there is no
    // animation module.
    RegisterRenamedField("Camera", "is ortho graphic", "orthographic");
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_AnimationBinding != nullptr)
        return;
    s_AnimationBinding = NewObjectWithLabel<GenericPropertyBinding>(kMemAnimation);
    s_AnimationBinding->RegisterProperty("field of view", &PlainTypes::Float, GetAnimatedFieldOfView, SetAnimatedFieldOfView);
    s_AnimationBinding->RegisterProperty("m_FocalLength", &PlainTypes::Float, [](Object& t, const BoundValue&) { return AsCamera(t).GetFocalLength(); },
        [](Object& t, const BoundValue&, float v) { AsCamera(t).SetFocalLength(v); });
    animation->RegisterBindingInterface(&s_TypeRecord, kCameraBindingKind, s_AnimationBinding);
}

void Camera::CleanupClass()
{
    DeleteObjectWithLabel(s_AnimationBinding, kMemAnimation);
    // The null lets a later InitializeClass create and register a new binding.
    s_AnimationBinding = nullptr;
}

// Walks a circular list whose head, lists[0], carries no object and marks the end. The first
// object with the main camera tag and an enabled camera wins; a tagged object whose camera is
// disabled or absent is passed over and the search continues.
Camera* FindMainCamera()
{
    GameObjectListNode* lists = GameObject::GetActiveObjectLists();
    if (lists == nullptr)
        return nullptr;
    GameObjectListNode& tagged = lists[0];
    for (GameObjectListNode* node = tagged.next; node != &tagged; node = node->next)
    {
        const GameObject& gameObject = *node->owner;
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        Component* camera = gameObject.QueryComponentByType(&Camera::s_TypeRecord);
        if (camera != nullptr && camera->GetEnabled())
            return static_cast<Camera*>(camera);
    }
    return nullptr;
}

// Hands the class-level set-up and clean-up to the type system along with the type, so the
// animation binding is tied to the class and not to single cameras.
void RegisterCameraType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = Camera::InitializeClass;
    callbacks.cleanup = Camera::CleanupClass;
    RegisterObjectClass<Camera>({ "Camera", "", "Core", 20, kConcreteClass }, callbacks);
}
