#include "managed/ui-package/widgets/selectable/UiColorBlock.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"

namespace VorelEngine::UI
{
namespace
{
Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color32::ToColor(Color32 { r, g, b, a }); }
}

UiColorBlock UiColorBlock::get_DefaultBlock()
{
    UiColorBlock block;
    block.m_IdleTint = FromBytes(255, 255, 255, 255);
    block.m_HoverTint = FromBytes(245, 245, 245, 255);
    block.m_PressTint = FromBytes(200, 200, 200, 255);
    block.m_DisabledTint = FromBytes(200, 200, 200, 128);
    block.m_TintScale = 1.0f;
    block.m_FadeSeconds = 0.1f;
    return block;
}

bool UiColorBlock::Equals(UiColorBlock other) const
{
    return Color::op_Equality(m_IdleTint, other.m_IdleTint) && Color::op_Equality(m_HoverTint, other.m_HoverTint)
        && Color::op_Equality(m_PressTint, other.m_PressTint) && Color::op_Equality(m_DisabledTint, other.m_DisabledTint)
        && m_TintScale == other.m_TintScale && m_FadeSeconds == other.m_FadeSeconds;
}
}

using VorelEngine::UI::UiColorBlock;

ORVANE_CLASS(UiColorBlock, "VorelEngine.UI", "UiColorBlock", kUiModule, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_IdleTint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HoverTint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PressTint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DisabledTint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TintScale, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FadeSeconds, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiColorBlock>(), "UiColorBlock");
    ORVANE_METHOD("Equals", &VorelEngine::BoxedEquals<UiColorBlock>, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("Equals", &UiColorBlock::Equals, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdleTint", &UiColorBlock::get_IdleTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_IdleTint", &UiColorBlock::set_IdleTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_HoverTint", &UiColorBlock::get_HoverTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_HoverTint", &UiColorBlock::set_HoverTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_PressTint", &UiColorBlock::get_PressTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_PressTint", &UiColorBlock::set_PressTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DisabledTint", &UiColorBlock::get_DisabledTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_DisabledTint", &UiColorBlock::set_DisabledTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_TintScale", &UiColorBlock::get_TintScale, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_TintScale", &UiColorBlock::set_TintScale, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_FadeSeconds", &UiColorBlock::get_FadeSeconds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_FadeSeconds", &UiColorBlock::set_FadeSeconds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DefaultBlock", &UiColorBlock::get_DefaultBlock, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &UiColorBlock::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &UiColorBlock::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
}
