#pragma once
// The tint of a selectable in each of its four looks, the multiplier applied to it and the time
// the cross-fade between looks takes. A plain value record, copied by its owner's setter.
#include "managed/engine-api/color/Color.h"

namespace VorelEngine::UI
{
struct UiColorBlock
{
    Color m_IdleTint;       // normal look
    Color m_HoverTint;      // highlighted look
    Color m_PressTint;      // pressed look
    Color m_DisabledTint;   // disabled look
    float m_TintScale;      // multiplies the look's colour, alpha included; authored within 1..5
    float m_FadeSeconds;    // cross-fade time

    Color get_IdleTint() { return m_IdleTint; }
    void set_IdleTint(Color value) { m_IdleTint = value; }
    Color get_HoverTint() { return m_HoverTint; }
    void set_HoverTint(Color value) { m_HoverTint = value; }
    Color get_PressTint() { return m_PressTint; }
    void set_PressTint(Color value) { m_PressTint = value; }
    Color get_DisabledTint() { return m_DisabledTint; }
    void set_DisabledTint(Color value) { m_DisabledTint = value; }
    float get_TintScale() { return m_TintScale; }
    void set_TintScale(float value) { m_TintScale = value; }
    float get_FadeSeconds() { return m_FadeSeconds; }
    void set_FadeSeconds(float value) { m_FadeSeconds = value; }

    // White, 245, 200 and 200 with alpha 128, each channel over 255; multiplier 1, fade 0.1 s.
    static UiColorBlock get_DefaultBlock();

    // The colours under the colour's tolerant equality, multiplier and fade time exactly.
    bool Equals(UiColorBlock other) const;
    static bool op_Equality(UiColorBlock a, UiColorBlock b) { return a.Equals(b); }
    static bool op_Inequality(UiColorBlock a, UiColorBlock b) { return !a.Equals(b); }
};
}
