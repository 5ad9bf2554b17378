/*
 * Fills the conversion table through a node in the static initialisation registry; until that pass
 * has run, lookups read zeros.
 */
#include "Runtime/Callbacks/FloatToHalfTable.h"

#include "Runtime/Callbacks/StaticInitRegistry.h"

static uint32_t s_FloatToHalfTable[kFloatToHalfTableSize];

static uint32_t MakeEntry(uint32_t base, uint32_t shift)
{
    return base | (shift << 16);
}

// e is the unbiased exponent, -127 .. 128.
static uint32_t ComputeEntry(int32_t e)
{
    if (e < -25)
        return MakeEntry(0, 24);
    // Subnormal halves: e = -15 gives base 1024 and shift 13, e = -25 gives base 1 and shift 23.
    if (e < -14)
        return MakeEntry(1024u >> (-e - 15), -e - 2);
    if (e <= 15)
        return MakeEntry(static_cast<uint32_t>(e + 15) << 11, 12);
    if (e < 128)
        return MakeEntry(0xf800, 24);
    // Infinity and NaN: shift 12 keeps the top 11 mantissa bits.
    return MakeEntry(0xf800, 12);
}

void InitFloatToHalfTable()
{
    for (int32_t exponentByte = 0; exponentByte < kFloatToHalfTableSize; ++exponentByte)
        s_FloatToHalfTable[exponentByte] = ComputeEntry(exponentByte - 127);
}

const uint32_t* GetFloatToHalfTable()
{
    return s_FloatToHalfTable;
}

static void InitFloatToHalfTableNode(void*)
{
    InitFloatToHalfTable();
}

static StaticInitRegistration s_FloatToHalfTableRegistration(InitFloatToHalfTableNode, nullptr, 0);
