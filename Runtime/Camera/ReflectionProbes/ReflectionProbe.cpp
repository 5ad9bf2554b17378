/*
 * Holds the settings, box and output texture of a reflection probe and turns refresh requests into
 * queued steps of the reflection-probe manager. CheckConsistency brings stored values into usable
 * ranges; AddToManager and RemoveFromManager then tie the probe's resources to its time in the
 * manager's list. No rendering happens here: RenderProbe and the load and enable hooks queue
 * operations, and the pending flag keeps a sliced refresh from being started again before it ends.
 * The texture and box getters supply what the manager copies into its probe data.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/SerializedData/BitField.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord ReflectionProbe::s_TypeRecord {};

template<class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The mask travels through a BitField copy, so the member does not change during the transfer
    // itself and has to be written back below for the passes that may alter it.
    BitField cullingMask { m_CullingMask };
    transfer.Transfer(m_Type, "m_Type", 0x800000);
    transfer.Transfer(m_Mode, "m_Mode", 0x800000);
    transfer.Transfer(m_RefreshMode, "m_RefreshMode", 0x800000);
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode", 0x800000);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency", 0x800000);
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_BlendDistance, "m_BlendDistance");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    transfer.Transfer(m_Importance, "m_Importance");
    // Four bools and a 16-bit value come just before this, so the stream may stand off its
    // alignment when the texture references follow.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
        m_CullingMask = cullingMask.m_Bits;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Needs the intensity already read above. Data stored as version 2 fails this test, so a
        // value is not converted a second time after it has been saved again.
        if (transfer.IsStoredVersionAtMost(1))
            m_IntensityMultiplier = LinearToGammaSpace(m_IntensityMultiplier);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ReflectionProbe)

void ReflectionProbe::Reset()
{
    Super::Reset();
    // These values repeat the member initialisers in the class, so a changed default has to be
    // changed in both places.
    m_Type = kReflectionProbeCube;
    m_Mode = kReflectionProbeBaked;
    m_RefreshMode = 0;
    m_TimeSlicingMode = 0;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_CullingMask = 0xFFFFFFFFu;
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_Importance = 1;
    m_CustomBakedTexture = nullptr;
    m_BakedTexture = nullptr;
}

namespace
{
const int32_t kRenderFormatUsage = 3;   // the usage bit of render targets

// A stored value that is not a finite number takes the fallback, so that no NaN or infinity
// reaches the capture camera, the probe boxes or the decode values.
float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
}

// The order matters in one place: the near clip is settled before the far clip, whose lower limit
// is built from it.
void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    // Sets a lower limit only: 0 becomes 2, while 100 stays 100 and is not rounded to a power of
    // two.
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    // Written so that a NaN fails each test and takes the limit.
    if (!(m_NearClip > 0.01f) || !std::isfinite(m_NearClip))
        m_NearClip = 0.01f;
    // An infinite distance ends as 0 here, like a negative one, and not as some large value.
    if (!(m_ShadowDistance > 0.0f) || !std::isfinite(m_ShadowDistance))
        m_ShadowDistance = 0.0f;
    // A near clip of 0 has become 0.01 by now, so a far clip of 0.005 is moved to 0.01001 and the
    // capture keeps a depth range above zero.
    if (!(m_FarClip > m_NearClip + 0.00001f) || !std::isfinite(m_FarClip))
        m_FarClip = m_NearClip + 0.00001f;
    if (!(m_IntensityMultiplier >= 0.0f) || !std::isfinite(m_IntensityMultiplier))
        m_IntensityMultiplier = 0.0f;
    if (!(m_BlendDistance >= 0.0f) || !std::isfinite(m_BlendDistance))
        m_BlendDistance = 0.0f;
    if (m_Importance < 0)
        m_Importance = 0;
    // A box that is not a number along an axis covers nothing along it.
    m_BoxSize = Vector3f(FiniteOr(m_BoxSize.x, 0.0f), FiniteOr(m_BoxSize.y, 0.0f), FiniteOr(m_BoxSize.z, 0.0f));
    // With the fallback the box is centred on the transform. A negative size is not corrected in
    // this method, because GetExtents takes the absolute value.
    m_BoxOffset = Vector3f(FiniteOr(m_BoxOffset.x, 0.0f), FiniteOr(m_BoxOffset.y, 0.0f), FiniteOr(m_BoxOffset.z, 0.0f));
}

// Marks the probe's data as stale for every mode; what follows the early return concerns real-time
// probes. An on-awake probe gets its update queued here, an every-frame probe in AddToManager.
void ReflectionProbe::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    m_Dirty = 1;
    if (m_Mode != kReflectionProbeRealtime)
        return;
    if (m_RefreshMode == kReflectionProbeRefreshOnAwake)
        GetReflectionProbes().ScheduleOp(kReflectionProbeOpFullUpdate, *this, kReflectionProbeAllFaces);
    // Clears the flag on the probe itself, so later passes skip the test and the warning unless
    // the flag is set again. Without a graphics device there is nothing to ask and the setting is
    // kept.
    if (m_HDR && IsGfxDevice() && !GetGraphicsCaps().IsFormatSupported(GetGraphicsCaps().GetDefaultHDRFormat(), kRenderFormatUsage, 0))
    {
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "HDR Render Texture not supported, disabling HDR on reflection probe.");
        m_HDR = false;
    }
}

// The probe joins the list before the event goes out, so a listener that calls RenderProbe at once
// passes the registration test.
void ReflectionProbe::AddToManager()
{
    GetReflectionProbes().Register(*this);
    NotifyReflectionProbeEvent(*this, kReflectionProbeAdded);
    m_Dirty = 1;
    if (m_Mode == kReflectionProbeRealtime && m_RefreshMode == kReflectionProbeRefreshEveryFrame)
        GetReflectionProbes().ScheduleOp(kReflectionProbeOpFullUpdate, *this, kReflectionProbeAllFaces);
}

// The reverse of AddToManager: listeners are told while the probe is still in the list and still
// has its real-time texture. Unregister also resets the data slot to -1, and the texture goes
// last.
void ReflectionProbe::RemoveFromManager()
{
    NotifyReflectionProbeEvent(*this, kReflectionProbeRemoved);
    // Leaving drops the probe's queued steps and hands back its record.
    GetReflectionProbes().Unregister(*this);
    ReleaseRealtimeResources();
}

// Without slicing, one full update is queued and the pending flag stays 0, so a further request is
// accepted at once. With slicing, captures, convolution and completion are queued as separate
// steps and the flag blocks new requests until it is cleared.
int32_t ReflectionProbe::RenderProbe(int32_t timeSlicingMode)
{
    ReflectionProbes& manager = GetReflectionProbes();
    if (!manager.IsRegistered(*this))
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "Attempting to update a disabled Reflection Probe. Action will be ignored.");
    // Restarting here would release the record that the queued steps are working with, so the
    // caller gets the id of the refresh under way.
    if (m_RefreshPending != 0)
        return m_LastRenderID;
    m_RefreshPending = 0;
    manager.ReleaseRenderRecord(*this);
    m_Dirty = 1;
    if (timeSlicingMode == kReflectionProbeTimeSlicingNone)
    {
        manager.ScheduleOp(kReflectionProbeOpFullUpdate, *this, kReflectionProbeAllFaces);
    }
    else
    {
        if (timeSlicingMode == kReflectionProbeTimeSlicingIndividualFaces)
        {
            // The face masks are 1, 2, 4, 8, 16 and 32, one step for each face. With the two steps
            // below that makes eight queued steps, against three when all faces are captured
            // together.
            for (uint32_t face = 0; face < 6; ++face)
                manager.ScheduleOp(kReflectionProbeOpCapture, *this, 1u << face);
        }
        else
        {
            manager.ScheduleOp(kReflectionProbeOpCapture, *this, kReflectionProbeAllFaces);
        }
        // Queued after the captures because it works on their result; completion has to be the
        // last step.
        manager.ScheduleOp(kReflectionProbeOpConvolveFirstMip, *this, kReflectionProbeAllFaces);
        manager.ScheduleOp(kReflectionProbeOpComplete, *this, kReflectionProbeAllFaces);
        // Pending only when something was queued: a probe out of the manager would otherwise
        // answer every later request with this id and never render again.
        m_RefreshPending = manager.IsRegistered(*this) ? 1 : 0;
    }
    // The id is a frame count, so two unsliced requests in the same frame return the same id.
    // Without a time manager it is 0.
    const TimeManager* time = GetTimeManager();
    m_LastRenderID = time != nullptr ? time->GetFrameCount() : 0;
    return m_LastRenderID;
}

// Asked anew on each call, so the answer follows the current device. It can be false while m_HDR
// is true, for example without a device.
bool ReflectionProbe::IsHDREffective() const
{
    return m_HDR && IsGfxDevice() && IsHDRRenderTextureFormat(GetGfxDevice().GetDefaultHDRRenderTextureFormat());
}

// The probe stores an instance id and not a pointer. A texture that is gone, or an id that belongs
// to another type, therefore gives null and not a stale pointer.
RenderTexture* ReflectionProbe::GetRealtimeTexture() const
{
    return m_RealtimeTexture != 0 ? dynamic_cast<RenderTexture*>(Object::IDToPointer(m_RealtimeTexture)) : nullptr;
}

void ReflectionProbe::SetRealtimeTexture(RenderTexture* texture)
{
    m_RealtimeTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

// Can be called repeatedly: once the id is 0 there is no texture left to destroy. The id and the
// valid flag are cleared together, after which a real-time probe falls back to its baked texture.
void ReflectionProbe::ReleaseRealtimeResources()
{
    GetReflectionProbes().ReleaseRenderRecord(*this);
    m_RefreshPending = 0;   // its queued steps went with it
    if (m_RealtimeTexture != 0)
    {
        if (Object* texture = Object::IDToPointer(m_RealtimeTexture))
            Object::DestroySingleObject(texture);
    }
    m_RealtimeTexture = 0;
    m_RealtimeTextureValid = false;
}

InstanceID ReflectionProbe::GetTextureInstanceID() const
{
    switch (m_Mode)
    {
        case kReflectionProbeBaked:
            return m_BakedTexture.GetInstanceID();
        case kReflectionProbeCustom:
            return m_CustomBakedTexture.GetInstanceID();
        case kReflectionProbeRealtime:
            // Both conditions are needed: a texture may be assigned while its contents are not
            // finished, and until the flag is set the baked texture is used.
            return m_RealtimeTexture != 0 && m_RealtimeTextureValid ? m_RealtimeTexture : m_BakedTexture.GetInstanceID();
        default:
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Unknown probe mode: %d", m_Mode);
            return 0;
    }
}

// Uses the same helper as the manager's FillProbeData, so both give the same values for the same
// texture and intensity.
void ReflectionProbe::GetHDRDecodeValues(float values[4]) const
{
    const Texture* texture = PPtr<Texture>(GetTextureInstanceID());
    GetReflectionTextureHDRDecodeValues(texture, m_IntensityMultiplier, values);
}

// The offset is added without the transform's rotation: a probe at (1, 2, 3) with offset (0, 1, 0)
// gives (1, 3, 3) however it is turned. Without a transform the offset alone is the result.
Vector3f ReflectionProbe::GetPosition() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    return position + m_BoxOffset;
}

// A size of 10 gives 5, and so does -10, so the box never has its minimum above its maximum.
Vector3f ReflectionProbe::GetExtents() const
{
    return Vector3f(std::fabs(m_BoxSize.x * 0.5f), std::fabs(m_BoxSize.y * 0.5f), std::fabs(m_BoxSize.z * 0.5f));
}

void RegisterReflectionProbeType()
{
    RegisterObjectClass<ReflectionProbe>({ "ReflectionProbe", "", "Core", 215, kConcreteClass });
}
