#pragma once

#include <cstddef>
#include <cstdint>

struct Matrix4x4f;
struct RenderNode;
struct ShadowCasterPassItem;

// One (caster, shadow-caster pass) to draw into a shadow map tile, ordered by its key.
// 16 bytes, so a slice of up to 124 keys fits in 2000 bytes of stack.
struct ShadowCasterKey
{
    uint64_t key;
    uint32_t casterIndex;   // in the job's caster slice
    uint32_t passIndex;     // in the header's pass array
};
static_assert(sizeof(ShadowCasterKey) == 16);

// Bits of a caster key, lowest first: the draw order within one state (static-batch index, or
// the caster's depth through worldToClip in 14 bits), the pass's sub-mesh (8 bits; 0 for a static
// batch), the mesh (15 bits), then the state that ends a batch: mirrored transform (bit 39), the
// material (22 bits from 40) and two-sided casting (bit 63, so two-sided casters draw last).
enum ShadowCasterKeyBits : uint64_t
{
    kShadowCasterKeyMirrored = 1ull << 39,
    kShadowCasterKeyTwoSided = 1ull << 63,
    kShadowCasterKeyStateMask = ~((1ull << 39) - 1),   // bits 39-63: equal state, one batch
};

uint64_t MakeShadowCasterKey(const RenderNode& node, const ShadowCasterPassItem& pass, const Matrix4x4f& worldToClip);

// Sorts ascending by key (unsigned), in place; keys of equal value keep no particular order.
void SortShadowCasterKeys(ShadowCasterKey* keys, size_t count);
