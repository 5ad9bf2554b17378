/*
 * Accepts the gizmo calls of script code without drawing: a colour is converted and dropped, a
 * line raises a counter, and a wire sphere does nothing.
 */
#include "Runtime/Export/GizmoBindings.h"

#include <atomic>

#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace
{
// Nothing resets this count, so a reader should compare the values before and after.
std::atomic<uint64_t> s_LinesRequested { 0 };

void Gizmos_set_color(const ColorRGBAf* value)
{
    const float channels[] = { value->r, value->g, value->b, value->a };
    for (float channel : channels)
    {
        // Clamping comes first so that the result fits a byte: 0.5 gives 128, 1.0 and 3.0 give
        // 255, and -2.0 gives 0.
        const float clamped = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
        (void)static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    }
}

void Gizmos_DrawLine(const Vector3f*, const Vector3f*)
{
    // Relaxed order is enough, as no other data is published through the counter.
    s_LinesRequested.fetch_add(1, std::memory_order_relaxed);
}

// The player draws no gizmos.
void Gizmos_DrawWireSphere(const Vector3f*, float) {}
}

void RegisterGizmoBindings()
{
    RegisterInternalCall("VorelEngine.Gizmos::set_color_Injected", reinterpret_cast<const void*>(&Gizmos_set_color));
    RegisterInternalCall("VorelEngine.Gizmos::DrawLine_Injected", reinterpret_cast<const void*>(&Gizmos_DrawLine));
    RegisterInternalCall("VorelEngine.Gizmos::DrawWireSphere_Injected", reinterpret_cast<const void*>(&Gizmos_DrawWireSphere));
}

uint64_t GetGizmoLinesRequested()
{
    return s_LinesRequested.load(std::memory_order_relaxed);
}
