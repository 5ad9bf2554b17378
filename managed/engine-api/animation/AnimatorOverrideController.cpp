/*
 * Lets the engine tell a script that a controller's overrides changed. The engine calls the static
 * notification with the controller, which invokes the delegate stored on it, if there is one. The
 * delegate type's own methods only pass on to the runtime's shared delegate helpers.
 */
#include "managed/engine-api/animation/AnimatorOverrideController.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"
#include "managed/engine-api/animation/Animator.h"

namespace VorelEngine
{
using Callback = AnimatorOverrideController::InvalidatedCallback;

void Callback::Invoke() { OrvaneDelegateInvoke<void>(this); }

System::IAsyncResult* Callback::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}

void Callback::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

void AnimatorOverrideController::OnInvalidateOverrideController(AnimatorOverrideController* controller)
{
    // Checked by hand because the method is static and the next step reads a field of the
    // controller.
    if (controller == nullptr)
        OrvaneRaiseNullReference();
    if (InvalidatedCallback* callback = controller->OnOverrideControllerDirty)
        callback->Invoke();
}
}

using VorelEngine::AnimatorOverrideController;

ORVANE_CLASS(AnimatorOverrideController::InvalidatedCallback, "", "InvalidatedCallback", kAnimationModule, System::MulticastDelegate)
{
    // The namespace above is empty because a nested type is found through the type that encloses
    // it.
    ORVANE_NESTED_IN(AnimatorOverrideController);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(AnimatorOverrideController, "VorelEngine", "AnimatorOverrideController", kAnimationModule, VorelEngine::Object)
{
    ORVANE_FIELD(OnOverrideControllerDirty, kOrvaneFieldPrivate);
    ORVANE_METHOD("OnInvalidateOverrideController", &AnimatorOverrideController::OnInvalidateOverrideController, kOrvaneStatic, kOrvaneNotVirtual);
}
