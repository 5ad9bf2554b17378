#pragma once

#include "Runtime/Animation/IAnimation.h"

struct MonoScriptCache;

// The animation module's interface object: holds nothing, forwards to the animator, the binding
// registry and the property evaluators. One exists between module start and stop.
class AnvoraAnimation : public IAnimation
{
public:
    bool MatchSkeletonBones(Animator& animator, const uint32_t* boneIds, int32_t count, int16_t* nodeIndices) override;
    void RegisterBindingInterface(const TypeRecord* type, int32_t bindingKind, IAnimationBinding* binding) override;
    JobFence& GetPoseJobFence(Animator& animator) override;
    IAnimatedPropertyEvaluator* CreatePropertyEvaluator(const FloatCurve* curves, size_t count, ScriptingObject* object) override;
    void DestroyOwned(IAnimatedPropertyEvaluator*& evaluator) override;
};

// The module's start and stop, as RegisterModule_Animation hands them to the module registry.
// Start installs the skin-pose hook and the script-class hook and publishes the interface; stop
// undoes all three. Main thread.
void StartAnimationModule();
void StopAnimationModule();

// Marks a script class's cache when the class is a state-machine behaviour and when it carries
// the attribute that shares one instance between animators.
void SetStateMachineBehaviourFlags(MonoScriptCache* cache);
