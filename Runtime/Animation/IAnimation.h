#pragma once

#include <cstdint>

class IAnimationBinding;
struct TypeRecord;

// The kinds under which classes register their bindings.
enum AnimationBindingKind : int32_t
{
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
// absent.
class IAnimation
{
public:
    // Curves on the class are resolved through the binding, which is kept under its kind for the
    // life of the program.
    virtual void RegisterBindingInterface(const TypeRecord* type, int32_t bindingKind, IAnimationBinding* binding) = 0;
    virtual ~IAnimation() = default;
};
