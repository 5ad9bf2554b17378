#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class MinMaxCurve;
class MinMaxGradient;
struct Vector2f;
class ParticleSystem;
struct TypeRecord;
class IParticleSystemModulePropertyBindings;

// One row of a module's animatable-property table: "ModuleName.field.path", bool or float, and
// the index GetFloat and SetFloat receive.
struct ModulePropertyRow
{
    const char* name;
    const TypeRecord* valueType;
    int32_t index;
};

// One entry of the particle system's binding list, sorted by key once every module appended.
struct BoundPropertyEntry
{
    int32_t key;  // CRC-32 of the property name, compared signed
    IParticleSystemModulePropertyBindings* binding;
    const TypeRecord* valueType;
    int32_t index;
};

// The animatable floats and bools of one module. Holds no data; main thread only. Reads never
// sync the system's update job; writes do first, except the three main-settings properties.
class IParticleSystemModulePropertyBindings
{
public:
    virtual ~IParticleSystemModulePropertyBindings() = default;
    // Appends the module's rows in table order; neither sorts nor tests for duplicates.
    virtual void RegisterProperties(dynamic_array<BoundPropertyEntry>& list) = 0;
    // 0 for an index outside the table.
    virtual float GetFloat(ParticleSystem& system, int32_t index) = 0;
    // Nothing for an index outside the table.
    virtual void SetFloat(ParticleSystem& system, int32_t index, float value) = 0;

protected:
    void AppendRows(dynamic_array<BoundPropertyEntry>& list, const ModulePropertyRow* rows, size_t count);
};

// The key of a property name: the standard CRC-32 of its bytes, as a signed word.
int32_t ParticlePropertyKey(const char* name);

// What a written float means for a bool property: true beyond 0.001 either way (NaN: false).
bool PropertyValueToBool(float value);
inline float PropertyBoolToValue(bool value) { return value ? 1.0f : 0.0f; }

// The conventions of curve-scalar writes, the system's job synced by the caller: the new scalar
// (or minScalar) stored, both scalars kept within [low, high], the polynomial form rebuilt.
void SetCurveScalarProperty(MinMaxCurve& curve, float value, float low, float high);
void SetCurveMinScalarProperty(MinMaxCurve& curve, float value, float low, float high);

// Channel `channel` of a gradient's constant colours: 0-3 minColor r, g, b, a, 4-7 maxColor.
float& GradientColorChannel(MinMaxGradient& gradient, int32_t channel);

// Rows 1 to 6 of a three-curve module (x, y, z: each scalar, then minScalar) read and written,
// the system synced by the caller for writes; no range is kept on these curves.
float GetAxisCurveScalar(MinMaxCurve* const curves[3], int32_t index);
void SetAxisCurveScalar(MinMaxCurve* const curves[3], int32_t index, float value);

// A module of three axis curves as its binding sees it: row 0 "enabled", rows 1-6 the curves'
// scalars, then, with a speed range, rows 7 and 8 its ends (both kept at least 0 on writes).
struct AxisCurvesProperties
{
    bool& enabled;
    MinMaxCurve* curves[3];
    Vector2f* range;  // null for a module without one

    // 0 outside the rows.
    float Get(int32_t index) const;
    // The system synced by the caller; nothing outside the rows.
    void Set(int32_t index, float value) const;
};
