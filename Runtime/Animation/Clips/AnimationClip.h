#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Geometry/AABB.h"

class Component;
class MonoScript;
struct ClipMuscleConstant;
struct ControllerBindingSet;
struct CompressedAnimationCurve;
struct TypeRecord;

// A rotation curve of one transform, addressed by its path below the animated object.
struct QuaternionCurve
{
    core::string path;
    AnimationCurveQuat curve;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A position, scale or Euler curve of one transform; an Euler curve's rotation order is the
// curve's m_RotationOrder.
struct Vector3Curve
{
    core::string path;
    AnimationCurveVec3 curve;

    static const char* GetTypeString() { return "Vector3Curve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A float property of a component (class) or script on the object at path.
struct FloatCurve
{
    core::string path;
    core::string attribute;
    const TypeRecord* classID = nullptr;  // null for none
    PPtr<MonoScript> script;
    AnimationCurve curve;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An object-reference property switched at key times.
struct PPtrCurve
{
    core::string path;
    core::string attribute;
    const TypeRecord* classID = nullptr;  // null for none
    PPtr<MonoScript> script;
    dynamic_array<PPtrKeyframe> curve;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The bindings of a compiled clip's curves, and the objects its reference curves switch to.
struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<PPtr<Object> > pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// How the build reads the clip's timing, looping and root-motion choices.
struct AnimationClipSettings
{
    PPtr<Object> additiveReferencePoseClip;
    float additiveReferencePoseTime = 0.0f;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    bool hasAdditiveReferencePose = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
    bool m_Mirror = false;
};

// One playback step of a clip, filled by the clip playable: the events whose times the step
// crossed fire.
struct ClipEventWindow
{
    float currentTime = 0.0f;
    float previousTime = 0.0f;
    const void* stateInfo = nullptr;  // handed unchanged to the events
    const void* clipInfo = nullptr;
    float speed = 1.0f;               // only its sign is read
    bool fireAtZero = false;          // the last lap of a wrapped step fires an event at 0
};

// Animation curves over time, their events, and the compiled constant the animator evaluates.
class AnimationClip : public Motion
{
    DECLARE_OBJECT_CLASS(AnimationClip, Motion)
public:
    explicit AnimationClip(MemLabelId label);
    ~AnimationClip() override;

    // Version 6. A compressed clip stores its rotation curves only in compressed form, or not at
    // all when the transfer flags ask to skip them; reading converts them back. Older versions
    // get their root curve names and legacy flag converted.
    DECLARE_OBJECT_SERIALIZE()

    // Tells the users ("OnDidModifyMotion") and forgets the cached time range; a loaded clip
    // keeps the constant read from its file.
    void AwakeFromLoad(int32_t mode) override;
    // Tells the users ("OnDidDeleteMotion"), then unlinks them.
    void CleanupBeforeDestroy() override;
    // Tells the users when the name really changes.
    void SetName(const char* name) override;

    float GetCycleDuration() override;
    float GetMeanAngularSpeed() override;
    Vector3f GetMeanVelocity() override;
    float GetPerceivedSpeed() override;
    bool HasHumanoidCurves() override;
    bool IsLoopingClip() override;
    dynamic_array<int32_t> CollectClipIDs() override;
    bool IsLegacyClip() override { return m_Legacy; }

    // The compiled constant when it is usable (present and of non-zero size), else null.
    const ClipMuscleConstant* GetMuscleClip() const;
    bool HasMuscleClip() const { return GetMuscleClip() != nullptr; }
    // Replaces the constant; it must live in GetAllocator(). Size 0 marks it unusable.
    void SetMuscleClip(ClipMuscleConstant* constant, uint32_t blobSize);
    // Forgets the constant and its bindings and releases the blob memory; sends nothing.
    void DropMuscleClip();
    // Empties every curve list, drops the constant and tells the users.
    void ClearCurves();
    // Compiles the curves into a new constant; a legacy clip gets none, a clip with nothing to
    // compile an empty one (size 0). BuildMuscleClipIfNeeded builds only when there is no constant.
    void BuildMuscleClip();
    void BuildMuscleClipIfNeeded();

    void AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path);
    void AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path);
    void AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path);
    void AddFloatCurve(const AnimationCurve& curve, const core::string& path, const TypeRecord* type, const core::string& attribute, InstanceID script);

    // (start, stop) over the constant, every curve and the events; (0, 1) when there is nothing.
    std::pair<float, float> GetTimeRange();
    // Fires, on the animated component, the events that the step from previousTime to
    // currentTime crossed, looping laps included.
    void FireEventsInWindow(const ClipEventWindow& window, Component& animated);
    // Visits, in firing order, the events that the window's step crossed.
    void ForEachEventInWindow(const ClipEventWindow& window, void (*visit)(AnimationEvent& event, void* context), void* context);

    // One compressed curve per rotation curve, in order; warns once about negative key times.
    void BuildCompressedRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed);
    // Replaces the rotation curves by the decompressed ones.
    void RestoreRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed);

    void NotifyUsers(const MessageIdentifier& message);
    anvora::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    dynamic_array<QuaternionCurve> m_RotationCurves;
    dynamic_array<Vector3Curve> m_EulerCurves;
    dynamic_array<Vector3Curve> m_PositionCurves;
    dynamic_array<Vector3Curve> m_ScaleCurves;
    dynamic_array<FloatCurve> m_FloatCurves;
    dynamic_array<PPtrCurve> m_PPtrCurves;
    dynamic_array<AnimationEvent> m_Events;  // sorted by time
    bool m_Legacy = false;
    AnimationClipSettings m_AnimationClipSettings;
    bool m_HasRootCurves = false;
    bool m_HasMotionCurves = false;
    bool m_DeriveMotionCurves = false;  // derive motion curves from root transform curves when building
    AnimationClipBindingConstant m_ClipBindingConstant;
    AABB m_Bounds { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f) };

private:
    void InvalidateTimeRange();
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    void RenameOldRootCurves();
    // Copies the timing and loop settings into the freshly built constant and computes its
    // reference data.
    void ApplyClipSettings(ClipMuscleConstant& constant, bool humanoid);
    // The reference clip's values at time, in this clip's curve order, as the constant's
    // additive reference pose (zero where the reference does not animate a value).
    void SampleAdditiveReferencePose(ClipMuscleConstant& constant, const ClipMuscleConstant& reference, const ControllerBindingSet& set, float time);

    anvora::memory::ChainedAllocator m_Allocator;
    ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    std::pair<float, float> m_CachedRange { 0.0f, 0.0f };  // start +infinity: to be computed
};

void RegisterAnimationClipType();
