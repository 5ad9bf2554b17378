/*
 * Holds an animation clip's curves, events and optional muscle clip, answers questions about them,
 * and reads and writes them. Speed, duration and looping come from the muscle clip alone; the time
 * range is gathered from curves, events and muscle clip and cached until it is invalidated.
 * Playback hands a time window to ForEachEventInWindow, which visits the events crossed. Transfer
 * drives the storage: it handles the flags first, since the choice between plain and compressed
 * rotation curves depends on them, and upgrades older stored versions on the way. Users of the
 * clip hear of changes through m_Users.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/GenericBindingNames.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SerializedData/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferTypeID.h"
#include "Runtime/Utilities/Crc32.h"

TypeRecord AnimationClip::s_TypeRecord {};

namespace
{
const size_t kClipBlockSize = 4096;
// Generic binding indices up to this one are the root and motion values, not muscles.
const int32_t kLastRootMotionIndex = 13;
const float kInfinity = std::numeric_limits<float>::infinity();

// Binding names are looked up by the CRC-32 of their bytes, without the terminator.
int32_t GenericBindingIndexOf(const core::string& attribute)
{
    return GetGenericBindingIndex(Crc32End(Crc32Update(Crc32Begin(), attribute.data(), attribute.size())));
}

// Grows the range in place and never shrinks it. Starting from { infinity, -infinity }, a first
// curve covering 0.5 to 2 gives exactly { 0.5, 2 }.
template<class Curve>
void WidenByCurves(const dynamic_array<Curve>& curves, std::pair<float, float>& range)
{
    for (const Curve& record : curves)
    {
        const std::pair<float, float> keys = record.curve.GetRange();
        range.first = std::min(range.first, keys.first);
        range.second = std::max(range.second, keys.second);
    }
}
}

AnimationClip::AnimationClip(MemLabelId label) : Motion(label), m_Allocator(kClipBlockSize, label)
{
}

AnimationClip::~AnimationClip()
{
    DropMuscleClip();
}

void AnimationClip::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    NotifyUsers(kDidModifyMotion);
    InvalidateTimeRange();
}

void AnimationClip::CleanupBeforeDestroy()
{
    // Goes out before the base cleanup, while the clip's own curves and muscle clip are still in
    // place for users that react to it.
    NotifyUsers(kDidDeleteMotion);
    Super::CleanupBeforeDestroy();
}

void AnimationClip::SetName(const char* name)
{
    // Copied before the change, since the comparison below needs the old text. Setting the same
    // name again notifies nobody.
    const core::string previous(GetName());
    Super::SetName(name);
    if (previous != GetName())
        NotifyUsers(kDidModifyMotion);
}

void AnimationClip::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    m_Users.SendMessage(message, data);
}

float AnimationClip::GetCycleDuration()
{
    // Without a muscle clip the duration is 0, which ForEachEventInWindow takes as a clip with a
    // single lap.
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetMeanAngularSpeed()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetMeanVelocity()
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Float4& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed[0], speed[1], speed[2]);
}

// Scales the length of the mean velocity by 1 + (angular speed / 2)^2. A velocity of (3, 0, 4)
// with angular speed 2 gives 5 * (1 + 1) = 10; a clip that turns on the spot gives 0, since its
// length is 0.
float AnimationClip::GetPerceivedSpeed()
{
    const Vector3f velocity = GetMeanVelocity();
    const double length = std::sqrt(double(velocity.x) * velocity.x + double(velocity.y) * velocity.y + double(velocity.z) * velocity.z);
    const double halfAngular = 0.5 * GetMeanAngularSpeed();
    return static_cast<float>(length * (1.0 + halfAngular * halfAngular));
}

// The muscle clip decides when there is one: an index entry other than -1 past the root and motion
// values means a muscle is animated. Otherwise the float curves are searched for an Animator
// attribute whose binding index is above 13.
bool AnimationClip::HasHumanoidCurves()
{
    if (m_MuscleClip != nullptr)
    {
        for (int index = kLastRootMotionIndex + 1; index < kClipMuscleIndexCount; ++index)
            if (m_MuscleClip->m_IndexArray[index] != -1)
                return true;
        return false;
    }
    for (const FloatCurve& record : m_FloatCurves)
        if (record.classID == &Animator::s_TypeRecord && GenericBindingIndexOf(record.attribute) > kLastRootMotionIndex)
            return true;
    return false;
}

bool AnimationClip::IsLoopingClip()
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

dynamic_array<int32_t> AnimationClip::CollectClipIDs()
{
    dynamic_array<int32_t> ids(kMemDynamicArray);
    ids.push_back(GetInstanceID());
    return ids;
}

// Needs both a pointer and a nonzero size, unlike the queries above, which test the pointer alone.
const ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

// Stores the pointer as given, without copying the constant or releasing an earlier one. The
// memory must outlive its use here; DropMuscleClip forgets the pointer but releases only what came
// from m_Allocator.
void AnimationClip::SetMuscleClip(ClipMuscleConstant* constant, uint32_t blobSize)
{
    m_MuscleClip = constant;
    m_MuscleClipSize = blobSize;
}

// Clears the pointer along with the memory, so no query can reach a released constant. The
// bindings go too, as they belong with the clip being dropped.
void AnimationClip::DropMuscleClip()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Release();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

// Events are kept, so the next GetTimeRange can still return a range taken from them.
void AnimationClip::ClearCurves()
{
    m_PositionCurves.clear();
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    DropMuscleClip();
    NotifyUsers(kDidModifyMotion);
    InvalidateTimeRange();
}

void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    m_PositionCurves.push_back(Vector3Curve { path, curve });
}

void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path)
{
    m_RotationCurves.push_back(QuaternionCurve { path, curve });
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path)
{
    m_ScaleCurves.push_back(Vector3Curve { path, curve });
}

// The type is kept as a bare pointer and later compared by address with the Animator's type
// record, so it must be the registered record itself and not a copy.
void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const core::string& path, const TypeRecord* type, const core::string& attribute, InstanceID script)
{
    FloatCurve record;
    record.path = path;
    record.attribute = attribute;
    record.classID = type;
    record.script = PPtr<MonoScript>(script);
    record.curve = curve;
    m_FloatCurves.push_back(record);
}

// An infinite start marks the cache as empty; GetTimeRange tests only that half.
void AnimationClip::InvalidateTimeRange()
{
    m_CachedRange = { kInfinity, -kInfinity };
}

std::pair<float, float> AnimationClip::GetTimeRange()
{
    if (m_CachedRange.first != kInfinity)
        return m_CachedRange;

    std::pair<float, float> range { kInfinity, -kInfinity };
    // A legacy clip ignores the muscle clip's times and relies on its curves and events.
    if (!m_Legacy && m_MuscleClip != nullptr)
        range = { m_MuscleClip->m_StartTime, m_MuscleClip->m_StopTime };
    WidenByCurves(m_RotationCurves, range);
    WidenByCurves(m_EulerCurves, range);
    WidenByCurves(m_PositionCurves, range);
    WidenByCurves(m_ScaleCurves, range);
    WidenByCurves(m_FloatCurves, range);
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        // A reference curve holds its last object for one more frame.
        range.first = std::min(range.first, record.curve[0].time);
        // With 30 samples per second, a last key at 2.0 ends the range at about 2.033.
        range.second = std::max(range.second, record.curve.back().time + 1.0f / m_SampleRate);
    }
    // Only the first and last events are looked at, which is enough because the events are in
    // ascending time order. Infinite or NaN times are left out so that they can't stretch the
    // range.
    if (!m_Events.empty())
    {
        if (std::isfinite(m_Events[0].time))
            range.first = std::min(range.first, m_Events[0].time);
        if (std::isfinite(m_Events.back().time))
            range.second = std::max(range.second, m_Events.back().time);
    }
    // A clip with nothing in it gets 0 to 1. The finite start also makes the cache count as
    // filled.
    if (range.first == kInfinity && range.second == -kInfinity)
        range = { 0.0f, 1.0f };
    m_CachedRange = range;
    return range;
}

void AnimationClip::FireEventsInWindow(const ClipEventWindow& window, Component& animated)
{
    // The visitor is a plain function pointer, so the lambda can't capture; its state travels
    // through the context pointer instead. Living on the stack is enough, as the visits finish
    // before this method returns.
    struct Firing
    {
        const ClipEventWindow* window;
        Component* animated;
    } firing { &window, &animated };
    ForEachEventInWindow(window, [](AnimationEvent& event, void* context) {
        Firing& state = *static_cast<Firing*>(context);
        FireAnimationEvents(event, *state.animated, nullptr, state.window->stateInfo, state.window->clipInfo);
    }, &firing);
}

// Visits the events crossed between the previous and the current time. The end at the current time
// is included and the one at the previous time is not, so windows that follow on from each other
// don't visit an event twice: steps 0 to 1 and 1 to 2 give an event at 1 to the first step only.
// Events must be sorted by time, since both directions stop early. Equal times visit nothing.
void AnimationClip::ForEachEventInWindow(const ClipEventWindow& window, void (*visit)(AnimationEvent& event, void* context), void* context)
{
    const float current = window.currentTime;
    const float previous = window.previousTime;
    if (current == previous || m_Events.empty())
        return;

    if (previous < current)
    {
        // Time that moves forward under a negative speed fires nothing; signbit counts -0.0 as
        // negative too.
        if (std::signbit(window.speed))
            return;
        const float duration = GetCycleDuration();
        double laps = 1.0;
        // Times are not wrapped in a looping clip, so the laps reached are counted: with duration
        // 2 and current time 5, floor(2.5) + 1 = 3 laps, numbered 0 to 2.
        if (current >= duration && IsLoopingClip() && duration != 0.0f)
            laps = std::floor(current / duration) + 1.0;
        // Written as a negation so that a NaN lap count leaves here as well.
        if (!(laps >= 1.0))
            return;
        // Laps whose every event lies at or before the previous time fire nothing; skipping them
        // keeps a step far into a looping clip from walking all the laps before it.
        double lap = 0.0;
        const float lastEventTime = m_Events.back().time;
        // With duration 2, a last event at 1.5 and a step from 101 to 103, laps is 52 and the walk
        // starts at lap floor(99.5 / 2) = 49. That lap's event, at 99.5, is still too early, and
        // lap 50 fires it at 101.5. The clamp gives lap 0 when the previous time lies before the
        // last event.
        if (laps >= 2.0 && std::isfinite(lastEventTime))
            lap = std::clamp(std::floor((static_cast<double>(previous) - lastEventTime) / duration), 0.0, laps - 1.0);
        for (; lap < laps; lap += 1.0)
        {
            // In the last of several laps an event at time 0 needs fireAtZero. With duration 2 and
            // a step from 3 to 5, such an event falls at 4, inside the window, and is skipped
            // without the flag. A single lap is not restricted.
            const bool lastOfSeveral = laps >= 2.0 && lap == laps - 1.0;
            for (AnimationEvent& event : m_Events)
            {
                if (lastOfSeveral && event.time == 0.0f && !window.fireAtZero)
                    continue;
                const float time = static_cast<float>(duration * lap) + event.time;
                if (time > current)
                    break;
                if (previous < time)
                    visit(event, context);
            }
        }
        return;
    }

    // Backward playback compares the raw event times, without laps, and walks from the last event
    // down. A step from 3 to 1 over events at 1, 2 and 3 visits 2 and then 1, but not 3.
    for (size_t index = m_Events.size(); index-- > 0;)
    {
        AnimationEvent& event = m_Events[index];
        if (current <= event.time && event.time < previous)
            visit(event, context);
        if (event.time <= current)
            break;
    }
}

// Fills one compressed entry per rotation curve, in the same order. A curve with negative times is
// still compressed; the message is logged once per call, however many curves have them, and only
// the first key of each is tested.
void AnimationClip::BuildCompressedRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed)
{
    compressed.resize_initialized(m_RotationCurves.size());
    bool warned = false;
    for (size_t index = 0; index < m_RotationCurves.size(); ++index)
    {
        const QuaternionCurve& record = m_RotationCurves[index];
        if (!warned && !record.curve.m_Curve.empty() && record.curve.m_Curve[0].time < -0.00001f)
        {
            LogFormatted(kLogModeLog, GetInstanceID(), __LINE__,
                "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!",
                GetName());
            warned = true;
        }
        compressed[index].CompressQuaternionCurve(record.curve, record.path);
    }
}

// Replaces the whole rotation list, paths included, so an empty input leaves the clip without
// rotation curves.
void AnimationClip::RestoreRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize_initialized(compressed.size());
    for (size_t index = 0; index < compressed.size(); ++index)
        compressed[index].DecompressQuaternionCurve(m_RotationCurves[index].curve, m_RotationCurves[index].path);
}

namespace
{
const int32_t kListMetaFlags = 1;
const int32_t kCompressionMetaFlags = 16;
// With this transfer flag a compressed clip neither writes nor reads its rotation curves.
const TransferFlags kSkipCompressedRotationCurves = 0x2000000;

// The stored class id of a curve: -1 for none; an id no class has reads as its placeholder.
template<class TransferFunction>
void TransferTypePointer(TransferFunction& transfer, const TypeRecord*& type, const char* name)
{
    int32_t id = type != nullptr ? type->persistentTypeID : -1;
    TransferTypeID(transfer, id, name);
    if constexpr (TransferFunction::IsReading())
    {
        type = nullptr;
        if (id != -1)
        {
            type = FindTypeByPersistentID(id);
            if (type == nullptr)
                type = FindTypeByPersistentIDOrPlaceholder(id);
        }
    }
}

// The alignment after each list is part of the stored layout, so reading and writing have to go
// through the same steps.
template<class TransferFunction, class T>
void TransferList(TransferFunction& transfer, dynamic_array<T>& list, const char* name, int32_t metaFlags)
{
    transfer.Transfer(list, name, metaFlags);
    transfer.Align();
}

struct RootCurveRename
{
    const char* former;
    const char* current;
};
const RootCurveRename kRootCurveRenames[] = {
    { "MotionT.x", "RootT.x" }, { "MotionT.y", "RootT.y" }, { "MotionT.z", "RootT.z" },
    { "MotionQ.x", "RootQ.x" }, { "MotionQ.y", "RootQ.y" }, { "MotionQ.z", "RootQ.z" }, { "MotionQ.w", "RootQ.w" },
};
}

template<class TransferFunction>
void QuaternionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    TransferTypePointer(transfer, classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}

template<class TransferFunction>
void PPtrCurve::Transfer(TransferFunction& transfer)
{
    TransferList(transfer, curve, "curve", 0);
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    TransferTypePointer(transfer, classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void GenericBinding::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(script, "script");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 1 data names the type under classID, so it is resolved to a type record first
        // and then turned back into an id. Later data stores the id directly as typeID.
        if (transfer.IsStoredVersionAtMost(1))
        {
            const TypeRecord* type = nullptr;
            TransferTypePointer(transfer, type, "classID");
            typeID = type != nullptr ? type->persistentTypeID : -1;
        }
        else
            transfer.Transfer(typeID, "typeID");
    }
    else
        transfer.Transfer(typeID, "typeID");
    transfer.Transfer(customType, "customType");
    transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    transfer.Align();
}

template<class TransferFunction>
void AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    TransferList(transfer, genericBindings, "genericBindings", 0);
    TransferList(transfer, pptrCurveMapping, "pptrCurveMapping", 0);
}

// Both list names are transferred in either mode, with an empty list standing in for the one not
// used, so the layout stays the same whether or not the clip is compressed. The exception is the
// skip flag, which leaves out the compressed list.
template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    if (!m_Compressed)
    {
        TransferList(transfer, m_RotationCurves, "m_RotationCurves", kListMetaFlags);
        dynamic_array<CompressedAnimationCurve> none(kMemTempAlloc);
        TransferList(transfer, none, "m_CompressedRotationCurves", kListMetaFlags);
        return;
    }

    dynamic_array<QuaternionCurve> none(kMemTempAlloc);
    // On reading, the plain list lands in a temporary and is dropped; m_RotationCurves is filled
    // from the compressed list at the end, or keeps its contents on the early returns below.
    TransferList(transfer, none, "m_RotationCurves", kListMetaFlags);
    if ((transfer.GetFlags() & kSkipCompressedRotationCurves) != 0)
        return;

    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
        BuildCompressedRotationCurves(compressed);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.BeginTransfer("m_CompressedRotationCurves", "vector", nullptr, true) == kConvertingFieldAbsent)
            return;
        // A failed element read empties the list, so the restore below clears the rotation curves
        // and doesn't use half-read ones. EndTransfer still has to close the field that
        // BeginTransfer opened.
        if (!transfer.ReadArrayElements(compressed, 1))
            compressed.clear();
        transfer.EndTransfer();
    }
    else
    {
        TransferList(transfer, compressed, "m_CompressedRotationCurves", kListMetaFlags);
    }
    if constexpr (TransferFunction::IsReading())
        RestoreRotationCurves(compressed);
}

// Changes exact matches on Animator curves only, keeping the component: "MotionQ.w" becomes
// "RootQ.w". Other curves with the same attribute name stay as they are.
void AnimationClip::RenameOldRootCurves()
{
    for (FloatCurve& record : m_FloatCurves)
    {
        if (record.classID != &Animator::s_TypeRecord)
            continue;
        for (const RootCurveRename& rename : kRootCurveRenames)
        {
            if (record.attribute == rename.former)
            {
                record.attribute = rename.current;
                break;
            }
        }
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kCompressionMetaFlags);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kCompressionMetaFlags);
    transfer.Align();
    // Must follow m_Compressed, whose value selects the list that holds the data.
    TransferRotationCurves(transfer);
    TransferList(transfer, m_EulerCurves, "m_EulerCurves", kListMetaFlags);
    TransferList(transfer, m_PositionCurves, "m_PositionCurves", kListMetaFlags);
    TransferList(transfer, m_ScaleCurves, "m_ScaleCurves", kListMetaFlags);
    TransferList(transfer, m_FloatCurves, "m_FloatCurves", kListMetaFlags);
    TransferList(transfer, m_PPtrCurves, "m_PPtrCurves", kListMetaFlags);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Runs after the float curves are read, because both the humanoid test and the renaming
        // look at them. The muscle clip is transferred further down, so a clip that has none yet
        // is judged by its curves.
        if (transfer.IsStoredVersionAtMost(4) && !HasHumanoidCurves())
            RenameOldRootCurves();
        if (transfer.IsStoredVersionAtMost(5))
        {
            // Up to version 5 the animation type decides, replacing the m_Legacy value from above:
            // 1 means legacy, any other value does not. Starting at 1 makes legacy the result if
            // the transfer leaves the variable untouched.
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    // Size, pointer and allocator go in together, since the constant's memory belongs to
    // m_Allocator and is released with it.
    TransferMuscleClip(transfer, m_MuscleClipSize, m_MuscleClip, m_Allocator);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    TransferList(transfer, m_Events, "m_Events", kListMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

void RegisterAnimationClipType()
{
    RegisterObjectClass<AnimationClip>({ "AnimationClip", "", "Animation", 74, kConcreteClass });
    // Lets data stored under the older name on the left reach the field that Transfer now calls
    // m_Compressed.
    RegisterRenamedField("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterRenamedField("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}
