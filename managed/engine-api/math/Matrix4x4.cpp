/*
 * Builds, reads, compares, hashes and prints a 4x4 matrix whose sixteen floats lie in memory
 * column after column. Construction and GetColumn both rely on that layout, and equality and
 * hashing go through GetColumn, so a change to the field order in the header reaches them too.
 * ToString names the fields itself and goes row by row. The closing block registers the fields
 * with the managed runtime in memory order.
 */
#include "managed/engine-api/math/Matrix4x4.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace VorelEngine
{
void Matrix4x4::ctor(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
{
    const Vector4 columns[4] = { column0, column1, column2, column3 };
    // The copy below writes on from m00 through the other fields, so four Vector4 values must fill
    // the matrix exactly.
    static_assert(sizeof(columns) == sizeof(Matrix4x4));
    __builtin_memcpy(&m00, columns, sizeof(columns));
}

Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    if (index < 0 || index > 3)
        System::RaiseNew<System::IndexOutOfRangeException>("Invalid column index!");
    // Index 1 starts 4 floats in, at m01, and goes on to m11, m21 and m31. The range check has to
    // come first, since index 4 would point past m33.
    const float* column = &m00 + index * 4;
    return { column[0], column[1], column[2], column[3] };
}

bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    for (int32_t column = 0; column < 4; ++column)
    {
        if (!GetColumn(column).Equals(other.GetColumn(column)))
            return false;
    }
    return true;
}

bool Matrix4x4::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }

int32_t Matrix4x4::GetHashCode() const
{
    return CombineFieldHashes(GetColumn(0).GetHashCode(), GetColumn(1).GetHashCode(), GetColumn(2).GetHashCode(), GetColumn(3).GetHashCode());
}

OrvaneString* Matrix4x4::ToString() const
{
    // Arguments go in by row although storage is by column, so m03 ends the first line and the
    // translation reads down the right-hand side.
    return TextFormat::FormatValues("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
        m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}
}

ORVANE_CLASS(VorelEngine::Matrix4x4, "VorelEngine", "Matrix4x4", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_FIELD(m00, kOrvaneFieldPublic);
    ORVANE_FIELD(m10, kOrvaneFieldPublic);
    ORVANE_FIELD(m20, kOrvaneFieldPublic);
    ORVANE_FIELD(m30, kOrvaneFieldPublic);
    ORVANE_FIELD(m01, kOrvaneFieldPublic);
    ORVANE_FIELD(m11, kOrvaneFieldPublic);
    ORVANE_FIELD(m21, kOrvaneFieldPublic);
    ORVANE_FIELD(m31, kOrvaneFieldPublic);
    ORVANE_FIELD(m02, kOrvaneFieldPublic);
    ORVANE_FIELD(m12, kOrvaneFieldPublic);
    ORVANE_FIELD(m22, kOrvaneFieldPublic);
    ORVANE_FIELD(m32, kOrvaneFieldPublic);
    ORVANE_FIELD(m03, kOrvaneFieldPublic);
    ORVANE_FIELD(m13, kOrvaneFieldPublic);
    ORVANE_FIELD(m23, kOrvaneFieldPublic);
    ORVANE_FIELD(m33, kOrvaneFieldPublic);
}
