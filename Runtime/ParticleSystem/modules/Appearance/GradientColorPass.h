#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color/GradientEvaluationData.h"

class MinMaxGradient;

// The colour a module's gradient multiplies particle colours by, prepared once per pass: the key
// tables of the gradients its mode reads, and the kernel for its mode and gradient forms. Reads the
// gradient only; lives on the stack of one pass.
class GradientColorPass
{
public:
    explicit GradientColorPass(MinMaxGradient& gradient);

    // colors[i] times the gradient's colour at times[i] (0-1), with the random value of
    // seeds[i] + salt where the mode needs one; count a multiple of 4. Each channel becomes
    // a b / 255 rounded to nearest.
    void Apply(const float* times, const uint32_t* seeds, uint32_t salt, uint32_t* colors, size_t count) const;

    // The colour of a key table at t: between keys blended in bytes, or a stepped table's first
    // key after t. Fewer than two keys of a blended table give opaque white.
    static uint32_t LookUp(const GradientEvaluationData& table, bool stepped, float t);

private:
    enum Kernel : int32_t
    {
        kKernelGeneric,       // modes without key tables: the four-lane evaluation
        kKernelOneGradient,   // one table
        kKernelTwoGradients,  // two tables, blended in bytes by the random value
    };

    MinMaxGradient& m_Gradient;
    Kernel m_Kernel;
    bool m_MaxStepped;
    bool m_MinStepped;
    GradientEvaluationData m_MaxTable;
    GradientEvaluationData m_MinTable;
};

// One particle's colour times the gradient's at t with random value r (the first lane of the
// four-lane evaluation), each channel a (b + 1) / 256 rounded down.
uint32_t MultiplyColorByGradient(const MinMaxGradient& gradient, float t, float r, uint32_t color);
