#pragma once

#include <cstdint>

// Pixels as the stand-in GPU reads and writes them: what a pass clears, a resolve averages, a
// draw blends and a shader samples. Formats other than the 8-bit unsigned normalised, RGB10A2, 16-
// and 32-bit float, shared-exponent RGB9E5 and depth/stencil ones the passes use are not written
// (false).

float MTLHalfToFloat(uint16_t half);
uint16_t MTLFloatToHalf(float value);
bool IsMTLSRGBPixelFormat(uint32_t format);
// Formats of 16- or 32-bit float channels (Depth32Float included).
bool IsMTLFloatPixelFormat(uint32_t format);

// Linear RGBA (0 to 1 for normalised formats) into one stored pixel; sRGB formats are encoded
// from linear, as the GPU does. Depth32Float takes rgba[0], Stencil8 rgba[0] as an integer.
bool MTLEncodePixel(uint32_t format, const double rgba[4], uint8_t* out);
// The channels of a pixel in stored order and scale (0 to 255 for 8-bit formats, no sRGB
// decoding; 0 to 1023 and alpha 0 to 3 for RGB10A2), for averaging samples; missing channels
// read 0 and a missing alpha 1.
bool MTLDecodePixelChannels(uint32_t format, const uint8_t* in, double rgba[4]);
// Stored-channel values back into the format, rounding unsigned bytes.
void MTLStorePixelChannels(uint32_t format, const double channels[4], uint8_t* out);
// One stored pixel as linear RGBA, the inverse of MTLEncodePixel: what blending and sampling
// read. Missing colour channels read 0 and a missing alpha 1.
bool MTLDecodePixel(uint32_t format, const uint8_t* in, double rgba[4]);
