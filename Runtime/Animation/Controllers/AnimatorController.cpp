/*
 * Loads, stores and tears down a controller asset whose constant and clip bindings live in one
 * blob allocator. Transfer brings in the constant, names, clips and behaviours; AwakeFromLoad then
 * derives the binding set, which is not stored, from the clips. Messages about a modified or
 * deleted clip are passed on to the controller's users. Since both blobs go with the allocator,
 * pointers to them must not outlive its release.
 */
#include "Runtime/Animation/Controllers/AnimatorController.h"

#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord AnimatorController::s_TypeRecord {};

namespace
{
const size_t kControllerBlockSize = 4096;
const int32_t kStoredControllerVersion = 5;
const int32_t kMultiThreadedFlagMeta = 1;

// A clip the controller plays changed or goes away: the users rebuild from it.
void ForwardClipChange(void* receiver, int32_t, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->NotifyUsers(kDidModifyAnimatorController);
}
}

AnimatorController::AnimatorController(MemLabelId label) : RuntimeAnimatorController(label), m_Allocator(kControllerBlockSize, label)
{
}

AnimatorController::~AnimatorController()
{
    m_Allocator.Release();
}

// Registers per type, not per instance: the receiver handed to ForwardClipChange is the controller
// concerned, which makes its cast valid.
void AnimatorController::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidModifyMotion, ForwardClipChange, nullptr);
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidDeleteMotion, ForwardClipChange, nullptr);
}

ControllerConstant* AnimatorController::GetControllerConstant(int32_t)
{
    return m_Controller;
}

const AnimationClipVector& AnimatorController::GetAnimationClips()
{
    GetControllerConstant(1);
    return m_AnimationClips;
}

core::string AnimatorController::StringFromID(uint32_t id) const
{
    // lower_bound stops at the first key not below id, which may be a larger one: with keys 3 and
    // 8, id 5 lands on 8 and must yield the empty string.
    const TOSMap::const_iterator found = m_TOS.lower_bound(id);
    if (found == m_TOS.end() || found->first != id)
        return core::string("");
    return found->second;
}

void AnimatorController::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // A second awake keeps the existing set, even if the clip list has changed since; only
    // CleanupBeforeDestroy clears it. Without a constant the clips are not linked either.
    if (m_BindingSet != nullptr || m_Controller == nullptr)
        return;
    RelinkDependencies();
    const AnimationClipVector& clips = GetAnimationClips();
    dynamic_array<AnimationClip*> resolved(kMemDynamicArray);
    resolved.resize_uninitialized(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        resolved[i] = clips[i];
    // Allocated beside the constant, so releasing m_Allocator frees the set and nothing deletes it
    // on its own.
    m_BindingSet = BuildControllerBindingSet(resolved.data(), static_cast<uint32_t>(resolved.size()), m_Allocator);
}

void AnimatorController::CleanupBeforeDestroy()
{
    // Both pointers lead into m_Allocator and are cleared before it is released. The base class
    // runs last, so users it tells find the controller already empty.
    m_BindingSet = nullptr;
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.Release();
    m_AnimationClips.clear_dealloc();
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.Clear();
    m_MultiThreadedStateMachine = true;
    Super::CleanupBeforeDestroy();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the calls below is the stored layout, so moving, adding or dropping one changes
    // the format.
    transfer.SetVersion(kStoredControllerVersion);
    TransferControllerConstant(transfer, m_ControllerSize, m_Controller, m_Allocator);
    TransferTOS(transfer, m_TOS);
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
    transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kMultiThreadedFlagMeta);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

void RegisterAnimatorControllerType()
{
    ClassCallbacks callbacks;
    // Only handed over here; the message callbacks are registered when the class registration runs
    // it.
    callbacks.initialize = AnimatorController::InitializeClass;
    RegisterObjectClass<AnimatorController>({ "AnimatorController", "", "Animation", 91, kConcreteClass }, callbacks);
}
