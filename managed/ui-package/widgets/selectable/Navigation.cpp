/*
 * Compares navigation settings and describes them to the managed runtime. The mode enum and the
 * settings struct are registered under their managed names, and the struct's fields and accessors
 * are bound to the C++ members, so both sides work on the same layout.
 */
#include "managed/ui-package/widgets/selectable/Navigation.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace VorelEngine::UI
{
// The targets count in every mode, even where they are not used: two NavBoth settings with
// different up targets are unequal.
bool Navigation::Equals(Navigation other) const
{
    return m_Mode == other.m_Mode && Object::op_Equality(m_SelectOnUp, other.m_SelectOnUp) && Object::op_Equality(m_SelectOnDown, other.m_SelectOnDown)
        && Object::op_Equality(m_SelectOnLeft, other.m_SelectOnLeft) && Object::op_Equality(m_SelectOnRight, other.m_SelectOnRight);
}
}

using VorelEngine::UI::Navigation;

// The enum is registered as a type with no members described.
ORVANE_CLASS(VorelEngine::UI::UiNavMode, "VorelEngine.UI", "UiNavMode", kUiModule, System::Enum) {}

// Registered as a value type, so managed code handles it by value, and marked serializable. A
// field or accessor added to the struct needs its own line here to be visible to managed code.
ORVANE_CLASS(Navigation, "VorelEngine.UI", "Navigation", kUiModule, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Mode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SelectOnUp, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SelectOnDown, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SelectOnLeft, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SelectOnRight, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<Navigation>(), "Navigation");
    // Equality is registered twice under one name. The boxed form fills the virtual slot that
    // calls through a plain object reference reach; the typed one below is not virtual and takes
    // the struct itself.
    ORVANE_METHOD("Equals", &VorelEngine::BoxedEquals<Navigation>, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("Equals", &Navigation::Equals, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_defaultNavigation", &Navigation::get_defaultNavigation, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_mode", &Navigation::get_mode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_mode", &Navigation::set_mode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_selectOnUp", &Navigation::get_selectOnUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_selectOnUp", &Navigation::set_selectOnUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_selectOnDown", &Navigation::get_selectOnDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_selectOnDown", &Navigation::set_selectOnDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_selectOnLeft", &Navigation::get_selectOnLeft, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_selectOnLeft", &Navigation::set_selectOnLeft, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_selectOnRight", &Navigation::get_selectOnRight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_selectOnRight", &Navigation::set_selectOnRight, kOrvaneInstance, kOrvaneNotVirtual);
}
