#pragma once

#include <cstddef>
#include <cstdint>

class Animator;
class IAnimatedPropertyEvaluator;
class IAnimationBinding;
struct FloatCurve;
struct JobFence;
struct ScriptingObject;
struct TypeRecord;

// The kinds under which classes register their bindings.
enum AnimationBindingKind : int32_t
{
    kBlendShapeBindingKind = 20,
    kRendererAnimationBindingKind = 21,
    kRendererMaterialAnimationBindingKind = 22,
    kSpriteRendererBindingKind = 23,
    kMonoBehaviourBindingKind = 24,
    kLightBindingKind = 25,
    kRendererBindingKind = 26,
    kRectTransformBindingKind = 28,
    kCameraBindingKind = 37,
};

// The animation module as other modules see it; GetIAnimation answers null when the module is
// absent, so every caller tests for it first.
class IAnimation
{
public:
    // For an animator without a transform hierarchy: the avatar-skeleton node of each bone id, in
    // order, stopping at the first id the skeleton lacks (stored as -1; later slots untouched).
    // False when one is missing, and always for animators that keep their hierarchy (nothing is
    // written then). Main thread.
    virtual bool MatchSkeletonBones(Animator& animator, const uint32_t* boneIds, int32_t count, int16_t* nodeIndices) = 0;
    // Curves on the class are resolved through the binding, which is kept under its kind for the
    // life of the program.
    virtual void RegisterBindingInterface(const TypeRecord* type, int32_t bindingKind, IAnimationBinding* binding) = 0;
    // The fence of the animator's pose evaluation; readers of its pose, and jobs that follow it,
    // wait on it.
    virtual JobFence& GetPoseJobFence(Animator& animator) = 0;
    virtual IAnimatedPropertyEvaluator* CreatePropertyEvaluator(const FloatCurve* curves, size_t count, ScriptingObject* object) = 0;
    // Destroys and frees what the pointer holds and clears it; a null pointer is only cleared.
    virtual void DestroyOwned(IAnimatedPropertyEvaluator*& evaluator) = 0;
    virtual ~IAnimation() = default;
};
