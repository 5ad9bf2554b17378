#pragma once

#include <cstdint>

#include "Runtime/Graphics/Formats/TextureFormat.h"

class ImageReference;

// High-quality resampling of one image into another of the same format, for the formats it knows:
// 8-bit 1, 3, 8, 4, 14, 5 and float 23, 6, 20. Channels are filtered independently (alpha is
// treated as premultiplied), edges clamp; an axis that shrinks uses Mitchell-Netravali (B = C =
// 1/3), or for float formats its positive variant so HDR values never ring below zero; an axis
// that grows uses the cubic B-spline. With `sRGB` colour channels filter in linear light.
// Returns false, writing nothing, for other formats, differing formats or empty views.
bool ResampleImage(const ImageReference& source, const ImageReference& destination, bool sRGB);
bool CanResampleFormat(TextureFormat format);

enum class ResampleFilter
{
    kCubicBSpline,
    kMitchell,
    kPositiveMitchell,
};

// The two resampling routes with explicit filters per axis: the resize library (which knows the
// cubic B-spline and Mitchell only) and the engine's own separable pass for float formats.
bool ResampleWithLibrary(const ImageReference& source, const ImageReference& destination, ResampleFilter horizontal, ResampleFilter vertical, bool sRGB);
bool ResampleFloatSeparable(const ImageReference& source, const ImageReference& destination, ResampleFilter horizontal, ResampleFilter vertical, bool sRGB);
