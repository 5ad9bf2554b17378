/*
 * Limits numeric fields to named ranges and passes vectors and bools through serialization. The
 * vector functions describe a field to a type tree build as a parent with one child per component,
 * while the bool function reads a stored field and converts it if its type differs. Clamping is
 * separate from transfer, so a caller has to ask for both.
 */
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"

#include <algorithm>

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
constexpr int32_t kVector3fMetaFlags = 0x200000;
constexpr float kMinimumSize = 0.0001f;
}

float ClampToRange(float value, ClampedFieldRange range)
{
    switch (range)
    {
        case kClampUnit: return ClampNaNToLow(value, 0.0f, 1.0f);
        // Zero and negative sizes become 0.0001, so the result stays above zero.
        case kClampMinimum: return ClampNaNToLow(value, kMinimumSize, __builtin_huge_valf());
        case kClampAngle: return ClampNaNToLow(value, 0.0f, 90.0f);
        case kClampDegrees: return ClampNaNToLow(value, 0.0f, 360.0f);
        // kClampNonNegative ends up here: a floor of 0 and no upper limit.
        default: return ClampNaNToLow(value, 0.0f, __builtin_huge_valf());
    }
}

// A value of 5 becomes 3 for kClampFourWay but stays 5 for kClampEightWay. Ranges without a case
// here, such as kClampAngle, only get the floor of 0.
int32_t ClampToRange(int32_t value, ClampedFieldRange range)
{
    switch (range)
    {
        case kClampFourWay: return std::clamp(value, 0, 3);
        case kClampEightWay: return std::clamp(value, 0, 7);
        default: return std::max(value, 0);
    }
}

void TransferVector3fField(TypeTreeBuild& transfer, Vector3f& value, const char* name)
{
    transfer.BeginTransfer(name, "Vector3f", &value, kVector3fMetaFlags);
    transfer.Transfer(value.x, "x");
    transfer.Transfer(value.y, "y");
    transfer.Transfer(value.z, "z");
    transfer.EndTransfer();
}

void TransferVector2fField(TypeTreeBuild& transfer, Vector2f& value, const char* name)
{
    transfer.BeginTransfer(name, "Vector2f", &value, kVector3fMetaFlags);
    transfer.Transfer(value.x, "x");
    transfer.Transfer(value.y, "y");
    transfer.EndTransfer();
}

// Each end is clamped on its own and the two are not reordered: (-1, 3) becomes (0, 3), and (5, 2)
// stays.
void ClampSpeedRange(Vector2f& range)
{
    range.x = ClampToRange(range.x, kClampNonNegative);
    range.y = ClampToRange(range.y, kClampNonNegative);
}

void TransferBoolField(ConvertingBinaryRead& transfer, bool& value, const char* name)
{
    ConversionFunction converter = nullptr;
    const int32_t result = transfer.BeginTransfer(name, "bool", &converter);
    // An absent field leaves value as it was and returns without EndTransfer; both other outcomes
    // reach it.
    if (result == kConvertingFieldAbsent)
        return;
    if (result == kConvertingFieldOtherType)
    {
        // Without a converter value stays unchanged, but the field is still closed below.
        if (converter != nullptr)
            converter(&value, transfer);
    }
    else
    {
        transfer.ReadStoredValue(value);
    }
    transfer.EndTransfer();
}
