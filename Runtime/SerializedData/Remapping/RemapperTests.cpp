/*
 * Checks the id arithmetic of Remapper with small numbers that can be followed by hand: ids
 * stepping by two, no reuse after removal, a reserved range mapped in both directions, and refusal
 * of a range too large for the id type. Each test starts with a fresh Remapper, whose first id is
 * 2.
 */
#include "Runtime/SerializedData/Remapping/Remapper.h"

#include <gtest/gtest.h>

TEST(RemapperTest, IdentifiersGetEvenIdsThatAreNeverReused)
{
    Remapper remapper;
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({ 0, 7 }), 2);
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({ 1, 7 }), 4);
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({ 0, 7 }), 2);
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({ -1, 7 }), 0);

    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(4, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier { 1, 7 }));

    remapper.Remove(2);
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(2, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier { -1, 0 }));
    // The identifier was unbound from 2, but the counter stands at 4, so binding it again gives 6.
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({ 0, 7 }), 6);
}

TEST(RemapperTest, ReservedRangeMapsArithmeticallyUntilCleared)
{
    Remapper remapper;
    for (int64_t local = 1; local <= 5; ++local)
        remapper.SerializedObjectIdentifierToInstanceID({ 0, local });
    ASSERT_EQ(remapper.GetHighestID(), 10);

    const InstanceID base = remapper.ReserveRange(3, 5);
    EXPECT_EQ(base, 12);
    // Reserving moves the counter to the end of the range at once: 12 + 2 * 5 = 22.
    EXPECT_EQ(remapper.GetHighestID(), 22);
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({ 3, 1 }), 14);
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({ 3, 5 }), 22);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(14, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier { 3, 1 }));
    // Ids bound before the range keep their files.
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(10, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier { 0, 5 }));

    remapper.ClearRange();
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(14, identifier));
    // With the range gone this is an ordinary new identifier. It takes the next id after 22, not
    // its former 14.
    EXPECT_EQ(remapper.SerializedObjectIdentifierToInstanceID({ 3, 1 }), 24);
}

TEST(RemapperTest, RangesThatWouldOverflowAreRefused)
{
    Remapper remapper;
    EXPECT_TRUE(remapper.CanReserveRange(1000));
    EXPECT_FALSE(remapper.CanReserveRange(int64_t(1) << 40));
}
