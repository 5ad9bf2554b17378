#pragma once

#include <cstdint>

class GfxDevice;
struct ShaderPassContext;

// Single-pass stereo around a render of both eyes at once, by the render flags: 0x2 side by side
// (the device capability's mode, "VOREL_SINGLE_PASS_STEREO"), else 0x100 instancing (mode 2,
// "STEREO_INSTANCING_ON"), else 0x200 multiview (the capability's mode, "STEREO_MULTIVIEW_ON").
// False, with nothing changed, for flags without any of them.
bool BeginSinglePassStereo(GfxDevice& device, ShaderPassContext& context, uint32_t renderFlags);
// Leaves single-pass mode and clears the keyword that the same flags enabled.
void EndSinglePassStereo(GfxDevice& device, ShaderPassContext& context, uint32_t renderFlags);
