/*
 * Compares two sets of state sprites and describes the type to the managed runtime as a
 * serializable value type, with its three private fields, accessors and equality. Selectable
 * passes it by value, so changing a returned copy has no effect on the widget until it is set
 * back.
 */
#include "managed/ui-package/widgets/selectable/SpriteState.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"

namespace VorelEngine::UI
{
// Compares slot by slot, stopping at the first difference, so the same sprites in other slots are
// unequal: highlighted A with pressed B doesn't match highlighted B with pressed A.
bool SpriteState::Equals(SpriteState other) const
{
    return Object::op_Equality(m_HighlightedSprite, other.m_HighlightedSprite) && Object::op_Equality(m_PressedSprite, other.m_PressedSprite)
        && Object::op_Equality(m_DisabledSprite, other.m_DisabledSprite);
}
}

using VorelEngine::UI::SpriteState;

ORVANE_CLASS(SpriteState, "VorelEngine.UI", "SpriteState", kUiModule, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_HighlightedSprite, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PressedSprite, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DisabledSprite, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<SpriteState>(), "SpriteState");
    // Two entries share the name: this one fills the virtual equality slot for boxed values, the
    // next takes a SpriteState directly and has no slot.
    ORVANE_METHOD("Equals", &VorelEngine::BoxedEquals<SpriteState>, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("Equals", &SpriteState::Equals, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_highlightedSprite", &SpriteState::get_highlightedSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_highlightedSprite", &SpriteState::set_highlightedSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_pressedSprite", &SpriteState::get_pressedSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_pressedSprite", &SpriteState::set_pressedSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_disabledSprite", &SpriteState::get_disabledSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_disabledSprite", &SpriteState::set_disabledSprite, kOrvaneInstance, kOrvaneNotVirtual);
}
