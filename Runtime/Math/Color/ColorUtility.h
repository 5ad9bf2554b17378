#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"

// The colour of a black body at the given temperature, by a rational fit over 1000-40000 kelvin
// (colder is taken as 1000, hotter as 40000). Channels 0-1, alpha 1.
ColorRGBAf ColorTemperatureToRGB(float kelvin);

// Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits of either case; alpha 255 when not
// given) or one of the basic colour names, ignoring case. False when the text is neither; out may
// then already hold all channels 255.
bool ParseHtmlColor(const core::string& text, PackedColorRGBA* out);
