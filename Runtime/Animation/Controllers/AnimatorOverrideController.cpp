/*
 * Answers controller queries from a base controller while swapping some of its clips through an
 * override table. GetAnimationClips applies the table to the base's clip list, and BuildBindingSet
 * turns the result into a binding set on demand. Both clip lists and the set are caches derived
 * from the base and the table, so ClearCaches drops them together. A message from the base or a
 * linked clip clears them and is passed on to this controller's users, which lets overrides be
 * stacked. The base has to be set before AwakeFromLoad, which makes the link those messages arrive
 * through.
 */
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"

#include <algorithm>

#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord AnimatorOverrideController::s_TypeRecord {};

namespace
{
// The base, a clip of the base or a replacement clip changed: rebuild on next use and tell the
// users, who rebuild from this controller.
void DropCachesAndForward(void* receiver, int32_t, MessageData&)
{
    // The cast holds because InitializeClass registers this callback under this class's own type
    // record.
    AnimatorOverrideController& controller = *static_cast<AnimatorOverrideController*>(receiver);
    // Clearing comes before notifying: a user may query the controller while it handles the
    // message and would otherwise get the old clips or bindings.
    controller.ClearCaches();
    // Clip messages are turned into a controller message here, so an override stacked on this one
    // receives the kind it expects from its base.
    controller.NotifyUsers(kDidModifyAnimatorController);
}

// The first table entry that replaces clip, or null.
const AnimationClipOverride* FindOverride(const AnimationClipOverrideVector& table, InstanceID clip)
{
    // Compares ids without resolving the clips, so an entry is found even when its original clip
    // is gone. The scan is linear and runs once per clip looked up.
    for (const AnimationClipOverride& entry : table)
    {
        if (entry.m_OriginalClip.GetInstanceID() == clip)
            return &entry;
    }
    return nullptr;
}
}

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label)
    : RuntimeAnimatorController(label)
    , m_Clips(kMemDynamicArray)
    , m_BindingSetAllocator(label)
    , m_BaseUser(this)
    , m_BaseClipCache(label)
    , m_EffectiveClipCache(label)
{
}

// The set lives in m_BindingSetAllocator, so it is destroyed in the body, while that member still
// exists. CleanupBeforeDestroy does not release it.
AnimatorOverrideController::~AnimatorOverrideController()
{
    DestroyControllerBindingSet(m_BindingSet, m_BindingSetAllocator);
    m_BindingSet = nullptr;
}

void AnimatorOverrideController::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    // The controller message comes from the base, through m_BaseUser. The two motion messages come
    // from the replacement clips linked in m_Dependencies.
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyAnimatorController, DropCachesAndForward, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMotion, DropCachesAndForward, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidDeleteMotion, DropCachesAndForward, nullptr);
}

void AnimatorOverrideController::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if (RuntimeAnimatorController* base = GetBase())
        m_BaseUser.SetTarget(base->GetUserList());
    // A user may ask for the binding set while handling this message, which builds it at once; the
    // check below then finds it and does not build it again.
    NotifyUsers(kDidModifyAnimatorController);
    if (m_BindingSet == nullptr)
        BuildBindingSet();
}

void AnimatorOverrideController::CleanupBeforeDestroy()
{
    // Leaves the base's user list first, so no message from the base can arrive while the
    // inherited cleanup takes the other links apart.
    m_BaseUser.Clear();
    Super::CleanupBeforeDestroy();
}

ControllerConstant* AnimatorOverrideController::GetControllerConstant(int32_t request)
{
    RuntimeAnimatorController* base = GetBase();
    return base != nullptr ? base->GetControllerConstant(request) : nullptr;
}

const ControllerBindingSet* AnimatorOverrideController::GetBindingSet()
{
    // Without a base or a constant the set stays null, and the next call tries again. The returned
    // pointer is valid only until the next ClearCaches.
    if (m_BindingSet == nullptr)
        BuildBindingSet();
    return m_BindingSet;
}

const AnimationClipVector& AnimatorOverrideController::GetAnimationClips()
{
    // An empty cache means not built yet. A base without clips is therefore asked anew on each
    // call, which gives the same empty list.
    if (!m_EffectiveClipCache.empty())
        return m_EffectiveClipCache;
    RuntimeAnimatorController* base = GetBase();
    if (base == nullptr)
        return m_EffectiveClipCache;
    const AnimationClipVector& baseClips = base->GetAnimationClips();
    m_EffectiveClipCache.reserve(baseClips.size());
    for (const PPtr<AnimationClip>& clip : baseClips)
    {
        const AnimationClipOverride* entry = FindOverride(m_Clips, clip.GetInstanceID());
        // The conversion resolves the reference, so a null or deleted replacement counts as none.
        // With base clips a, b, a and b replaced by a deleted x, the result is a, b, a.
        const bool replaced = entry != nullptr && static_cast<AnimationClip*>(entry->m_OverrideClip) != nullptr;
        m_EffectiveClipCache.push_back(replaced ? entry->m_OverrideClip : clip);
    }
    return m_EffectiveClipCache;
}

core::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    const RuntimeAnimatorController* base = GetBase();
    return base != nullptr ? base->StringFromID(id) : core::string("");
}

const StateMachineBehaviourVector* AnimatorOverrideController::GetStateMachineBehaviours() const
{
    const RuntimeAnimatorController* base = GetBase();
    return base != nullptr ? base->GetStateMachineBehaviours() : nullptr;
}

const StateMachineBehaviourVectorDescription* AnimatorOverrideController::GetStateMachineBehaviourVectorDescription() const
{
    const RuntimeAnimatorController* base = GetBase();
    return base != nullptr ? base->GetStateMachineBehaviourVectorDescription() : nullptr;
}

bool AnimatorOverrideController::GetMultiThreadedStateMachine() const
{
    const RuntimeAnimatorController* base = GetBase();
    return base != nullptr && base->GetMultiThreadedStateMachine();
}

const dynamic_array<InstanceID>& AnimatorOverrideController::GetBaseClipCache()
{
    if (!m_BaseClipCache.empty())
        return m_BaseClipCache;
    RuntimeAnimatorController* base = GetBase();
    if (base == nullptr)
        return m_BaseClipCache;
    // The base's effective clips are used, so when the base is itself an override, the table has
    // to name the clips that come out of it.
    const AnimationClipVector& baseClips = base->GetAnimationClips();
    m_BaseClipCache.reserve(baseClips.size());
    for (const PPtr<AnimationClip>& clip : baseClips)
        m_BaseClipCache.push_back(clip.GetInstanceID());
    // std::unique removes only neighbouring repeats, hence the sort. Ids 12, 8, 12 become 8, 12,
    // 12 and then 8, 12, and the resize cuts off the leftover tail.
    std::sort(m_BaseClipCache.begin(), m_BaseClipCache.end());
    m_BaseClipCache.resize_uninitialized(static_cast<size_t>(std::unique(m_BaseClipCache.begin(), m_BaseClipCache.end()) - m_BaseClipCache.begin()));
    return m_BaseClipCache;
}

AnimationClipVector AnimatorOverrideController::GetDependencyClips()
{
    const dynamic_array<InstanceID>& baseClips = GetBaseClipCache();
    AnimationClipVector dependencies(kMemDynamicArray);
    dependencies.reserve(baseClips.size());
    for (InstanceID clip : baseClips)
    {
        // Entries line up with the sorted base ids, and a clip without a replacement gets a null
        // reference, which RelinkDependencies skips. Existence is not checked here, unlike in
        // GetAnimationClips.
        const AnimationClipOverride* entry = FindOverride(m_Clips, clip);
        dependencies.push_back(entry != nullptr ? entry->m_OverrideClip : PPtr<AnimationClip>());
    }
    return dependencies;
}

void AnimatorOverrideController::ClearCaches()
{
    m_BaseClipCache.clear_dealloc();
    m_EffectiveClipCache.clear_dealloc();
    DestroyControllerBindingSet(m_BindingSet, m_BindingSetAllocator);
    m_BindingSet = nullptr;
}

void AnimatorOverrideController::BuildBindingSet()
{
    // Must come first: the calls below refill both clip caches and would otherwise return lists
    // from before the change.
    ClearCaches();
    RuntimeAnimatorController* base = GetBase();
    if (base == nullptr || base->GetControllerConstant(1) == nullptr)
        return;
    // Links the replacement clips before the set is built from them, so a later change or deletion
    // of one clears this set.
    RelinkDependencies();
    const AnimationClipVector& clips = GetAnimationClips();
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.resize_uninitialized(clips.size());
    // Keeps order and repeats, since a clip's position in the set has to match its index in the
    // clip list. Base clips a, b, a with a replaced by x give three ids: x, b, x.
    for (size_t i = 0; i < clips.size(); ++i)
        ids[i] = clips[i].GetInstanceID();
    m_BindingSet = BuildControllerBindingSetFromIds(ids.data(), static_cast<uint32_t>(ids.size()), m_BindingSetAllocator);
}

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout. The caches and the binding set are left out
    // because they can be derived again.
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

void RegisterAnimatorOverrideControllerType()
{
    ClassCallbacks callbacks;
    // Hooks in the message registration; without it, changes of the base or of a clip would not
    // reach DropCachesAndForward.
    callbacks.initialize = AnimatorOverrideController::InitializeClass;
    RegisterObjectClass<AnimatorOverrideController>({ "AnimatorOverrideController", "", "Animation", 221, kConcreteClass }, callbacks);
}
