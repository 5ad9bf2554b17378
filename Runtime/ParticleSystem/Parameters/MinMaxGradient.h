#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Math/Float4.h"

struct GradientEvaluationData;

// What a MinMaxGradient's colour is (stored as "minMaxState").
enum MinMaxGradientMode : uint16_t
{
    kMinMaxGradientSingleColor = 0,    // maxColor
    kMinMaxGradientSingleGradient = 1, // max gradient at t
    kMinMaxGradientTwoColors = 2,      // minColor to maxColor by r, in floats
    kMinMaxGradientTwoGradients = 3,   // min and max gradient at t, blended by r in bytes
    kMinMaxGradientRandomColor = 4,    // max gradient at r
};

// The colour parameter of the particle modules. Gradient records are made only when a mode or a
// caller needs them and then live as long as the record.
class MinMaxGradient
{
public:
    MinMaxGradient();
    ~MinMaxGradient();
    MinMaxGradient(const MinMaxGradient&) = delete;
    MinMaxGradient& operator=(const MinMaxGradient&) = delete;

    // Both colours white, existing gradients back to the default, then SetMode.
    void Reset(MinMaxGradientMode mode);
    // The gradient modes make sure their gradients exist.
    void SetMode(MinMaxGradientMode mode);

    // Created on first request as the default gradient.
    Gradient& GetMaxGradient();
    Gradient& GetMinGradient();
    // Null while not created.
    const Gradient* FindMaxGradient() const { return m_MaxGradient; }
    const Gradient* FindMinGradient() const { return m_MinGradient; }

    bool UsesMaxGradient() const { return minMaxState == kMinMaxGradientSingleGradient || minMaxState == kMinMaxGradientTwoGradients || minMaxState == kMinMaxGradientRandomColor; }
    bool UsesMinGradient() const { return minMaxState == kMinMaxGradientTwoGradients; }

    // The flattened gradients the mode uses: max into first, min (TwoGradients) into second.
    void BuildEvaluationData(GradientEvaluationData& first, GradientEvaluationData& second);

    static const char* GetTypeString() { return "MinMaxGradient"; }
    // Version 2: "minMaxState", "minColor", "maxColor", "maxGradient", "minGradient"; an unused
    // gradient is stored as the default one. Data before version 2 holds packed colours. A stored
    // mode above RandomColor is logged and read as RandomColor, the mode such values evaluate as,
    // so the stored max gradient is read into its record.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MemLabelId label;      // of the gradient records
    ColorRGBAf minColor;   // lower colour of TwoColors
    ColorRGBAf maxColor;   // the colour of SingleColor, upper colour of TwoColors
    uint16_t minMaxState;  // MinMaxGradientMode

private:
    // A mode read from data that is not one becomes RandomColor, with an error.
    void KeepStoredModeInRange();
    template<class TransferFunction>
    void TransferGradient(TransferFunction& transfer, const char* name, bool used, bool isMax);

    Gradient* m_MinGradient;
    Gradient* m_MaxGradient;
};

// Four packed colours for inputs t and random values r. The variant fixes whether the max and the
// min gradient are evaluated in fixed mode; RandomColor reads its gradient's mode itself.
template<bool MaxFixed, bool MinFixed>
void EvaluateMinMaxGradient4(const MinMaxGradient& gradient, Float4 t, Float4 r, PackedColorRGBA* colors);

typedef void (*MinMaxGradientEvaluator)(const MinMaxGradient& gradient, Float4 t, Float4 r, PackedColorRGBA* colors);
// The variant for the record's mode and gradients; chosen once before a particle loop.
MinMaxGradientEvaluator SelectMinMaxGradientEvaluator(const MinMaxGradient& gradient);
