/*
 * Clears, folds and prints a 128-bit hash, reading the same 16 bytes through different union
 * members.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Strings/StringUtility.h"

void Hash128::Reset()
{
    hashData.u64[0] = 0;
    hashData.u64[1] = 0;
}

uint32_t Hash128::Fold32() const
{
    return hashData.u32[0] ^ hashData.u32[1] ^ hashData.u32[2] ^ hashData.u32[3];
}

core::string Hash128ToString(const Hash128& hash)
{
    char text[32];
    BytesToHexString(hash.hashData.bytes, sizeof(hash.hashData.bytes), text);
    // The buffer has no terminator, so its length is passed.
    return core::string(text, sizeof(text));
}
