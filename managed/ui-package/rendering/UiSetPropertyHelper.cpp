/*
 * Registers the static UiSetPropertyHelper class with the managed runtime and binds its header
 * templates to managed method names, one type argument at a time.
 */
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::UiSetPropertyHelper;

ORVANE_CLASS(UiSetPropertyHelper, "VorelEngine.UI", "UiSetPropertyHelper", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_METHOD("ChangeColour", &UiSetPropertyHelper::ChangeColour, kOrvaneStatic, kOrvaneNotVirtual);
    // Declares the open generic signature only. The inflated entries below carry the native
    // bodies, so another value type is bound here only by an entry of its own.
    ORVANE_GENERIC_METHOD("ChangeValue", bool(OrvaneGenericParameter<0>&, OrvaneGenericParameter<0>), kOrvaneStatic, 1);
    ORVANE_INFLATED_METHOD("ChangeValue", &UiSetPropertyHelper::ChangeValue<bool>, kOrvaneStatic, kOrvaneNotVirtual, bool);
    ORVANE_INFLATED_METHOD("ChangeValue", &UiSetPropertyHelper::ChangeValue<char16_t>, kOrvaneStatic, kOrvaneNotVirtual, char16_t);
    ORVANE_INFLATED_METHOD("ChangeValue", &UiSetPropertyHelper::ChangeValue<int32_t>, kOrvaneStatic, kOrvaneNotVirtual, int32_t);
    ORVANE_INFLATED_METHOD("ChangeValue", &UiSetPropertyHelper::ChangeValue<float>, kOrvaneStatic, kOrvaneNotVirtual, float);
    ORVANE_GENERIC_METHOD("ChangeReference", bool(OrvaneGenericParameter<0>&, OrvaneGenericParameter<0>), kOrvaneStatic, 1);
    // Bound over the object base: the body handles only pointers and reaches Equals through the
    // virtual slot, so it needs no concrete class.
    ORVANE_INFLATED_METHOD("ChangeReference", &UiSetPropertyHelper::ChangeReference<OrvaneObject>, kOrvaneStatic, kOrvaneNotVirtual, OrvaneObject*);
}
