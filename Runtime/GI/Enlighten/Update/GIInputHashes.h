#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/Hash128.h"

class Material;
struct Matrix4x4f;
struct Vector3f;

// The building blocks of GI change detection: every hash is the 128-bit SpookyHash chained over
// quantised inputs, the current pair serving as the seeds of the next bytes.

// Feeds the bytes into hash.
void FeedHash128(Hash128& hash, const void* bytes, size_t length);
// Feeds the value's bytes.
template<class Value>
void FeedHashValue(Hash128& hash, const Value& value)
{
    FeedHash128(hash, &value, sizeof(value));
}
Hash128 ZeroHash128();
// From the seed: a's 16 bytes, then b's.
Hash128 CombineHash128(const Hash128& seed, const Hash128& a, const Hash128& b);
// trunc(value x 1000 + 0.5) toward zero, in single precision.
int32_t QuantizeGIValue(float value);
// The sixteen quantised floats in memory order, from zero.
Hash128 HashQuantizedMatrix(const Matrix4x4f& matrix);
Hash128 HashQuantizedVector3(const Vector3f& vector);
// The material's saved textures, floats and colours in any order, its lightmap flags,
// keywords, the active colour space and the albedo boost; {0, 0} for null.
Hash128 HashMaterialForGI(const Material* material);
// Flags AND 5 equal 1.
bool IsRealtimeEmissive(const Material& material);
// Flags AND 6 equal 2.
bool IsBakedEmissive(const Material& material);
