/*
 * Checks handle equality over a table of pairs, then Equals and the hash on single handles. A
 * second, independent test converts layer masks to the value type and back.
 */
#include "managed/engine-api/core/TrackedReference.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/ValueTypes.h"

namespace
{
using VorelEngine::TrackedReference;

// Makes a handle on an invented address. The tests compare the pointer but do not read through it.
TrackedReference* Tracking(uintptr_t pointer)
{
    auto* reference = OrvaneNew<TrackedReference>();
    reference->m_Ptr = reinterpret_cast<void*>(pointer);
    return reference;
}

TEST(TrackedReferenceTest, EqualityComparesNativePointersAndAGoneRecordEqualsNull)
{
    StartManagedTestRuntime();
    TrackedReference* gone = Tracking(0);
    TrackedReference* alsoGone = Tracking(0);
    TrackedReference* live = Tracking(0x1000);
    TrackedReference* sameLive = Tracking(0x1000);
    TrackedReference* other = Tracking(0x2000);
    // Pairs of null and a handle come in both orders, because op_Equality tests its two sides in
    // separate branches.
    const struct
    {
        TrackedReference* a;
        TrackedReference* b;
        bool equal;
    } cases[] = {
        { nullptr, nullptr, true },  { gone, nullptr, true },  { nullptr, alsoGone, true }, { gone, alsoGone, true },
        { live, sameLive, true },    { live, nullptr, false }, { nullptr, live, false },    { live, other, false },
        { gone, live, false },
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(TrackedReference::op_Equality(test.a, test.b), test.equal);
        EXPECT_EQ(TrackedReference::op_Inequality(test.a, test.b), !test.equal);
    }
    EXPECT_TRUE(live->Equals(sameLive));
    EXPECT_FALSE(live->Equals(other));
    EXPECT_TRUE(gone->Equals(nullptr));
    // An object of another class compares as null.
    EXPECT_TRUE(gone->Equals(OrvaneNewString("x")));
    // The string becomes null in the cast, and a live record does not equal null.
    EXPECT_FALSE(live->Equals(OrvaneNewString("x")));
    // The hash is the pointer cut to 32 bits, so this small address comes back whole.
    EXPECT_EQ(live->GetHashCode(), 0x1000);
}

TEST(TrackedReferenceTest, LayerMaskConvertsToAndFromItsMask)
{
    // No bit, one bit and all bits, the last covering the sign bit too.
    for (int32_t mask : { 0, 1 << 8, -1 })
    {
        const VorelEngine::LayerMask layers = VorelEngine::LayerMask::op_Implicit(mask);
        EXPECT_EQ(layers.m_Mask, mask);
        EXPECT_EQ(VorelEngine::LayerMask::op_Implicit(layers), mask);
    }
}
}
