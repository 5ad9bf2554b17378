/*
 * Connects animation to the rest of the engine through a module record, one interface object and a
 * few hooks. Registration hands start and stop to the module registry; start creates the binding
 * registry, publishes the interface object and installs the hooks, and stop takes the hooks and
 * the object back. Other engine code reaches animators and property evaluators through that
 * object. The script cache hook depends on a class table built after the managed domain loads.
 */
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Bindings/AnimatedPropertyEvaluator.h"
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/Animation/SkinPoseJob.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Graphics/Mesh/AnimatorSkinJobData.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
// Has static storage because the registry keeps a pointer to the spec, not a copy.
const ModuleSpec kAnimationModuleSpec = { "Animation", nullptr, 0 };

// Fills the second-pass slot, as this module has nothing to do in that pass.
void DoNothing() {}

AnvoraAnimation* s_Animation = nullptr;
}

// Translates bone ids into skeleton node indices, in the caller's order. On an unknown bone it
// stops: entries before it are filled, its own is -1, and later ones are untouched, so the output
// is usable only when true is returned. With ids { 10, 20, 30 } in the skeleton, the bones { 30,
// 10 } give { 2, 0 }.
bool AnvoraAnimation::MatchSkeletonBones(Animator& animator, const uint32_t* boneIds, int32_t count, int16_t* nodeIndices)
{
    if (animator.m_HasTransformHierarchy)
        return false;
    const AvatarConstant* avatar = animator.GetAvatarConstant();
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
        return false;
    // Tested after the avatar checks, so an empty list succeeds only for an animator that could be
    // matched at all.
    if (count <= 0)
        return true;
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    for (int32_t i = 0; i < count; ++i)
    {
        nodeIndices[i] = int16_t(SkeletonFindNode(skeleton, boneIds[i]));
        if (nodeIndices[i] != -1)
            continue;
        const Avatar* asset = animator.GetAvatar();
        LogFormatted(kLogModeError, asset != nullptr ? asset->GetInstanceID() : 0, __LINE__,
            "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
            asset != nullptr ? asset->GetName() : "NULL");
        return false;
    }
    return true;
}

// The leading colons in the body select the global function; without them the method would call
// itself.
void AnvoraAnimation::RegisterBindingInterface(const TypeRecord* type, int32_t bindingKind, IAnimationBinding* binding)
{
    ::RegisterBindingInterface(type, bindingKind, binding);
}

JobFence& AnvoraAnimation::GetPoseJobFence(Animator& animator)
{
    return animator.GetPoseJobFence();
}

IAnimatedPropertyEvaluator* AnvoraAnimation::CreatePropertyEvaluator(const FloatCurve* curves, size_t count, ScriptingObject* object)
{
    return AnimatedPropertyEvaluator::Create(curves, count, object);
}

void AnvoraAnimation::DestroyOwned(IAnimatedPropertyEvaluator*& evaluator)
{
    DestroyAnimatedPropertyEvaluator(evaluator);
}

void SetStateMachineBehaviourFlags(MonoScriptCache* cache)
{
    if (cache == nullptr || cache->klass == nullptr)
        return;
    const AnimationScriptingClasses& classes = GetAnimationScriptingClasses();
    const ScriptingClassPtr behaviour = classes.Class(kStateMachineBehaviourSlot);
    const ScriptingClassPtr shared = classes.Class(kSharedBetweenAnimatorsAttributeSlot);
    // A missing class handle gives false, so before the table is built both flags are simply
    // cleared.
    cache->isStateMachineBehaviour = behaviour != nullptr && IsScriptingClassSubclassOf(cache->klass, behaviour);
    cache->isSharedBetweenAnimators = shared != nullptr && ScriptingClassHasAttribute(cache->klass, shared);
}

// Script caches are built on the loading thread too, where class tables cannot be made, so the
// table SetStateMachineBehaviourFlags reads is made on the main thread once the domain is loaded.
void BuildAnimationClassesForScriptCaches()
{
    GetOrBuildAnimationScriptingClasses();
}

void StartAnimationModule()
{
    SkinPoseJobHook = SkinPoseJob;
    // Classes register their bindings while they initialise, which may come before the animator's.
    CreateAnimationBindingRegistry();
    // A second start without a stop reuses the object instead of leaking it.
    if (s_Animation == nullptr)
        s_Animation = NewObjectWithLabel<AnvoraAnimation>(kMemAnimation);
    SetIAnimation(s_Animation);
    GetGlobalCallbacks().scriptCacheBuilt.Register(SetStateMachineBehaviourFlags);
    GetGlobalCallbacks().afterManagedDomainLoaded.Register(BuildAnimationClassesForScriptCaches);
}

void StopAnimationModule()
{
    GetGlobalCallbacks().scriptCacheBuilt.Unregister(SetStateMachineBehaviourFlags);
    GetGlobalCallbacks().afterManagedDomainLoaded.Unregister(BuildAnimationClassesForScriptCaches);
    SkinPoseJobHook = nullptr;
    // Withdraws the interface only if it is still this module's object, so one published by
    // someone else stays. This must come before the delete, or the published pointer would dangle.
    if (GetIAnimation() == s_Animation)
        SetIAnimation(nullptr);
    DeleteObjectWithLabel(s_Animation, kMemAnimation);
    s_Animation = nullptr;
}

void RegisterModule_Animation()
{
    ModuleRegistry& registry = GetModuleRegistry();
    registry.m_SecondPassCallbacks.Register(DoNothing);
    registry.AddModule(kAnimationModuleSpec, StartAnimationModule, StopAnimationModule);
}
