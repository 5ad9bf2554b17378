#pragma once

#include <cstdint>

#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"

struct GradientEvaluationData;

enum GradientMode : int32_t
{
    kGradientModeBlend = 0,  // interpolate between keys
    kGradientModeFixed = 1,  // hold each key's colour up to its time
};

constexpr int kGradientMaxKeyCount = 8;
constexpr uint16_t kGradientKeyTimeEnd = 65535;

// A colour gradient of up to eight colour keys and eight alpha keys, used by particles, trails,
// lines and scripts. Key times are 16-bit fractions of the gradient (0 start, 65535 end) and are
// expected in ascending order; the gradient does not sort them. At least two colour keys and two
// alpha keys are in use after construction and after every read.
class Gradient
{
public:
    // White and opaque from start to end, blending.
    Gradient();

    // With fewer than two colour keys: key 1 takes key 0's colour (keeping its own alpha), at
    // times 0 and 65535.
    void EnsureTwoColorKeys();
    // With fewer than two alpha keys: key 1 takes key 0's alpha, at times 0 and 65535.
    void EnsureTwoAlphaKeys();

    // Fills the flattened form that particle code evaluates.
    void BuildEvaluationData(GradientEvaluationData& data) const;

    static const char* GetTypeString() { return "Gradient"; }
    // Keys, times, mode and counts, then an alignment. Data stored before version 2 holds packed
    // 8-bit key colours. Every read ends with at least two colour and two alpha keys.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ColorRGBAf m_Keys[kGradientMaxKeyCount];      // colour key i in r, g, b; alpha key i in a
    uint16_t m_ColorTimes[kGradientMaxKeyCount];  // colour key times
    uint16_t m_AlphaTimes[kGradientMaxKeyCount];  // alpha key times
    int32_t m_Mode;                               // GradientMode
    uint8_t m_NumColorKeys;                       // 2-8 in use
    uint8_t m_NumAlphaKeys;                       // 2-8 in use
};

// Colours at four times in 0-1 by the gradient's own mode, each channel clamped to 0-1 and packed.
// Defined with the particle code, whose evaluation it is.
void EvaluateGradientPacked4(const Gradient& gradient, const float* times, PackedColorRGBA* colors);
