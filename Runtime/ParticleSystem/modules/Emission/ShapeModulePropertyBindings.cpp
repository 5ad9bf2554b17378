/*
 * Exposes the shape module's settings as numbered float values that can be read and written by
 * property name. The row table gives each name a type and an index, GetShapeProperty and
 * SetShapeProperty switch on that same index, and kShapeProperties ties the three to the module
 * member they act on. Bools and the integer material index travel as floats and are converted on
 * the way in and out. Bounded fields are clamped on write, and a write to a speed curve also
 * rebuilds the curve. An index must therefore mean the same field in the table and in both
 * switches.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeModulePropertyBindings.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// The third column is the index both switches select on. A new row needs a case in each of them:
// without one it would read as 0, and its writes would land in the clip threshold, which is the
// setter's default.
const ModulePropertyRow kShapeRows[] = {
    { "ShapeModule.enabled", &PlainTypes::Bool, 0 },
    { "ShapeModule.radius.value", &PlainTypes::Float, 1 },
    { "ShapeModule.radius.spread", &PlainTypes::Float, 2 },
    { "ShapeModule.radius.speed.scalar", &PlainTypes::Float, 3 },
    { "ShapeModule.radius.speed.minScalar", &PlainTypes::Float, 4 },
    { "ShapeModule.radiusThickness", &PlainTypes::Float, 5 },
    { "ShapeModule.angle", &PlainTypes::Float, 6 },
    { "ShapeModule.length", &PlainTypes::Float, 7 },
    { "ShapeModule.boxThickness.x", &PlainTypes::Float, 8 },
    { "ShapeModule.boxThickness.y", &PlainTypes::Float, 9 },
    { "ShapeModule.boxThickness.z", &PlainTypes::Float, 10 },
    { "ShapeModule.arc.value", &PlainTypes::Float, 11 },
    { "ShapeModule.arc.spread", &PlainTypes::Float, 12 },
    { "ShapeModule.arc.speed.scalar", &PlainTypes::Float, 13 },
    { "ShapeModule.arc.speed.minScalar", &PlainTypes::Float, 14 },
    { "ShapeModule.m_MeshMaterialIndex", &PlainTypes::Float, 15 },
    { "ShapeModule.m_MeshNormalOffset", &PlainTypes::Float, 16 },
    { "ShapeModule.alignToDirection", &PlainTypes::Bool, 17 },
    { "ShapeModule.randomDirectionAmount", &PlainTypes::Float, 18 },
    { "ShapeModule.sphericalDirectionAmount", &PlainTypes::Float, 19 },
    { "ShapeModule.randomPositionAmount", &PlainTypes::Float, 20 },
    { "ShapeModule.m_UseMeshMaterialIndex", &PlainTypes::Bool, 21 },
    { "ShapeModule.m_UseMeshColors", &PlainTypes::Bool, 22 },
    { "ShapeModule.m_Position.x", &PlainTypes::Float, 23 },
    { "ShapeModule.m_Position.y", &PlainTypes::Float, 24 },
    { "ShapeModule.m_Position.z", &PlainTypes::Float, 25 },
    { "ShapeModule.m_Rotation.x", &PlainTypes::Float, 26 },
    { "ShapeModule.m_Rotation.y", &PlainTypes::Float, 27 },
    { "ShapeModule.m_Rotation.z", &PlainTypes::Float, 28 },
    { "ShapeModule.m_Scale.x", &PlainTypes::Float, 29 },
    { "ShapeModule.m_Scale.y", &PlainTypes::Float, 30 },
    { "ShapeModule.m_Scale.z", &PlainTypes::Float, 31 },
    { "ShapeModule.m_TextureClipThreshold", &PlainTypes::Float, 32 },
};
// Derived from the array, so the count handed to kShapeProperties follows when a row is added.
constexpr int32_t kShapeRowCount = int32_t(sizeof(kShapeRows) / sizeof(kShapeRows[0]));

// The integer part of `value`, with its sign, then at least 0; NaN gives 0 and values past the
// 32-bit range the largest index.
int32_t MaterialIndexFromValue(float value)
{
    // Written as a negated comparison because NaN fails every ordering test; `value <= 0` would
    // let NaN through to the cast, where the conversion is undefined.
    if (!(value > 0.0f))
        return 0;
    // 2147483648 is 2^31, one more than INT32_MAX, which a float can't hold exactly. Casting a
    // float outside the int32_t range is undefined, so the test has to come before the cast. 2.9
    // passes and is truncated to 2.
    return value >= 2147483648.0f ? INT32_MAX : int32_t(value);
}

// Every component of a triple held in its range: after any one is written, the others too.
void ClampTriple(Vector3f& value, ClampedFieldRange range)
{
    for (int axis = 0; axis < 3; ++axis)
        value[axis] = ClampToRange(value[axis], range);
}

// Returns the stored value without clamping, so a field that was set directly to something out of
// range reads back as it is.
float GetShapeProperty(ParticleSystem&, ShapeModule& shape, int32_t index)
{
    switch (index)
    {
        case 0: return PropertyBoolToValue(shape.enabled);
        case 1: return shape.radius.value;
        case 2: return shape.radius.spread;
        case 3: return shape.radius.speed.scalar;
        case 4: return shape.radius.speed.minScalar;
        case 5: return shape.radiusThickness;
        case 6: return shape.angle;
        case 7: return shape.length;
        // Neighbouring indices become axes by subtracting the first one: index 9 reads axis 1,
        // which is y. The x, y and z rows must stay adjacent and in that order.
        case 8: case 9: case 10: return shape.boxThickness[index - 8];
        case 11: return shape.arc.value;
        case 12: return shape.arc.spread;
        case 13: return shape.arc.speed.scalar;
        case 14: return shape.arc.speed.minScalar;
        // A float holds whole numbers exactly up to 2^24, so a material index above 16777216 may
        // read back rounded.
        case 15: return float(shape.m_MeshMaterialIndex);
        case 16: return shape.m_MeshNormalOffset;
        case 17: return PropertyBoolToValue(shape.alignToDirection);
        case 18: return shape.randomDirectionAmount;
        case 19: return shape.sphericalDirectionAmount;
        case 20: return shape.randomPositionAmount;
        case 21: return PropertyBoolToValue(shape.m_UseMeshMaterialIndex);
        case 22: return PropertyBoolToValue(shape.m_UseMeshColors);
        case 23: case 24: case 25: return shape.m_Position[index - 23];
        case 26: case 27: case 28: return shape.m_Rotation[index - 26];
        case 29: case 30: case 31: return shape.m_Scale[index - 29];
        case 32: return shape.m_TextureClipThreshold;
        default: return 0.0f;
    }
}

// Relies on the index having been checked against the row count beforehand, because the default
// case stores into the clip threshold rather than ignoring an unknown index.
void SetShapeProperty(ParticleSystem&, ShapeModule& shape, int32_t index, float value)
{
    // Stores one of the curve's two constants as given, without a clamp.
    auto setSpeed = [&](MinMaxCurve& curve, bool minScalar) {
        (minScalar ? curve.minScalar : curve.scalar) = value;
        // The curve's built form depends on its constants, so it is rebuilt after the store;
        // otherwise evaluation could go on using the old scalar. What BuildCurves returns decides
        // whether the curve counts as optimized.
        curve.SetOptimized(curve.BuildCurves());
    };
    switch (index)
    {
        case 0: shape.enabled = PropertyValueToBool(value); break;
        // The lower limit is a small positive number, not 0: writing 0 or -5 stores 0.0001.
        case 1: shape.radius.value = ClampToRange(value, kClampMinimum); break;
        case 2: shape.radius.spread = ClampToRange(value, kClampUnit); break;
        case 3: setSpeed(shape.radius.speed, false); break;
        case 4: setSpeed(shape.radius.speed, true); break;
        case 5: shape.radiusThickness = ClampToRange(value, kClampUnit); break;
        case 6: shape.angle = ClampToRange(value, kClampAngle); break;
        case 7: shape.length = ClampToRange(value, kClampNonNegative); break;
        case 8: case 9: case 10:
            // Stored before the clamp, so that one pass covers the new value and its two
            // neighbours.
            shape.boxThickness[index - 8] = value;
            ClampTriple(shape.boxThickness, kClampUnit);
            break;
        case 11: shape.arc.value = ClampToRange(value, kClampDegrees); break;
        case 12: shape.arc.spread = ClampToRange(value, kClampUnit); break;
        case 13: setSpeed(shape.arc.speed, false); break;
        case 14: setSpeed(shape.arc.speed, true); break;
        case 15: shape.m_MeshMaterialIndex = MaterialIndexFromValue(value); break;
        case 16: shape.m_MeshNormalOffset = value; break;
        case 17: shape.alignToDirection = PropertyValueToBool(value); break;
        case 18: shape.randomDirectionAmount = ClampToRange(value, kClampUnit); break;
        case 19: shape.sphericalDirectionAmount = ClampToRange(value, kClampUnit); break;
        case 20: shape.randomPositionAmount = ClampToRange(value, kClampNonNegative); break;
        case 21: shape.m_UseMeshMaterialIndex = PropertyValueToBool(value); break;
        case 22: shape.m_UseMeshColors = PropertyValueToBool(value); break;
        case 23: case 24: case 25:
            // Positions and rotations are kept as given, so a negative offset or a rotation of 720
            // degrees survives unchanged.
            shape.m_Position[index - 23] = value;
            break;
        case 26: case 27: case 28:
            shape.m_Rotation[index - 26] = value;
            break;
        case 29: case 30: case 31:
            shape.m_Scale[index - 29] = value;
            ClampTriple(shape.m_Scale, kClampNonNegative);
            break;
        // Index 32 has no case of its own and is handled here.
        default: shape.m_TextureClipThreshold = ClampToRange(value, kClampUnit); break;
    }
}
}

// A const object at namespace scope has internal linkage by default. The extern declaration in the
// included header gives this one external linkage, which lets other sources name it as the
// template argument of ShapeModulePropertyBindings.
const ModulePropertyTable<ShapeModule> kShapeProperties = {
    &ParticleSystemModules::shape, kShapeRows, kShapeRowCount, 0, GetShapeProperty, SetShapeProperty,
};
