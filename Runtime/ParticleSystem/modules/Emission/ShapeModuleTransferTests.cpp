/*
 * Writes shape modules to bytes, reads them back and compares the fields, so a change to the
 * module's stored layout or upgrade rules shows up here. StoredShape stands for the current form,
 * and OlderShape writes a small set of fields under the same type name. ReadOlder joins the two:
 * it turns an OlderShape into bytes plus a type tree, then fills a StoredShape from them through
 * the converting read. The tests cover byte offsets, the limits on the shape type, and the
 * upgrades for stored versions 4, 3 and 2.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// The module as the system stores it: its own node.
struct StoredShape
{
    ShapeModule shape{kMemParticles};
    static const char* GetTypeString() { return "ShapeModule"; }
    // Forwards straight to the module, so its fields become direct children of this node with no
    // level in between.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { shape.Transfer(transfer); }
};

// Data an older version stored: a few of its fields, by name.
struct OlderShape
{
    int32_t version = 4;
    int32_t type = 0;
    float radiusThickness = 1.0f;
    // Differs from the scales the box and mesh upgrades produce, so a test can tell a kept scale
    // from a replaced one.
    Vector3f scale = Vector3f(5.0f, 5.0f, 5.0f);
    float randomDirectionAmount = 0.5f;
    // Only the fields listed here reach the data, which lets a case leave one out. The names are
    // held as pointers, so they have to outlive this object; the tests use literals.
    std::vector<std::pair<const char*, float>> floats;
    bool storeRandomDirection = false;
    bool randomDirection = false;

    static const char* GetTypeString() { return "ShapeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The read gets only the bytes and the tree, so the version has to reach it through the
        // tree.
        if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
            transfer.SetVersion(version);
        transfer.Transfer(type, "type");
        transfer.Transfer(radiusThickness, "radiusThickness");
        transfer.Transfer(scale, "m_Scale");
        transfer.Transfer(randomDirectionAmount, "randomDirectionAmount");
        for (auto& field : floats)
            transfer.Transfer(field.second, field.first);
        if (storeRandomDirection)
            transfer.Transfer(randomDirection, "randomDirection");
    }
};

// The module read from what `older` stored.
void ReadOlder(OlderShape& older, StoredShape& read)
{
    // The same Transfer produces both the bytes and the tree, so the tree describes these bytes
    // field by field. Changing `older` between the two calls could make them disagree.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(older);
    TypeTree tree;
    BuildTypeTree(older, tree);
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}

template<class T>
T ReadAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    T value;
    // Copying works at any offset, aligned for T or not. The caller must keep offset + sizeof(T)
    // within the bytes.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
}

TEST(ShapeModuleTransfer, StreamLaysFieldsAtFixedOffsetsAndReadsBackEqual)
{
    StoredShape written;
    ShapeModule& shape = written.shape;
    shape.type = kShapeDonut;
    shape.angle = 120.0f;  // stored as held, then limited to 90
    shape.radiusThickness = 0.25f;
    shape.m_Position = Vector3f(-3.0f, 1e6f, 2.0f);
    shape.m_MeshNormalOffset = -2.5f;
    shape.m_Texture = PPtr<Texture2D>(InstanceID(4242));
    shape.randomPositionAmount = 1.5f;
    shape.radius.value = 3.0f;
    shape.arc.value = 90.0f;
    shape.arc.mode = kShapeParameterModePingPong;
    shape.m_TextureBilinearFiltering = true;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    // The offsets below are fixed numbers: adding, removing or resizing a transferred field shifts
    // those after it and fails these checks.
    EXPECT_EQ(int32_t(kShapeDonut), ReadAt<int32_t>(bytes, 4));
    EXPECT_EQ(120.0f, ReadAt<float>(bytes, 8));
    // Writing also changed the module: the angle went out as 120 and was limited afterwards, so
    // the member is now 90 and the round trip below compares 90 with 90.
    EXPECT_EQ(90.0f, shape.angle);
    EXPECT_EQ(0.25f, ReadAt<float>(bytes, 28));
    EXPECT_EQ(4242, ReadAt<int32_t>(bytes, 148));
    EXPECT_EQ(1, ReadAt<uint8_t>(bytes, 174));
    EXPECT_EQ(1.5f, ReadAt<float>(bytes, 184));
    EXPECT_EQ(3.0f, ReadAt<float>(bytes, 188));

    CheckThroughEverySerializer(written, [](const StoredShape& expected, const StoredShape& actual) {
        const ShapeModule& a = expected.shape;
        const ShapeModule& b = actual.shape;
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.angle, b.angle);
        EXPECT_EQ(a.radiusThickness, b.radiusThickness);
        EXPECT_EQ(a.m_Position, b.m_Position);
        EXPECT_EQ(a.m_MeshNormalOffset, b.m_MeshNormalOffset);
        EXPECT_EQ(a.m_Texture.GetInstanceID(), b.m_Texture.GetInstanceID());
        EXPECT_EQ(a.randomPositionAmount, b.randomPositionAmount);
        EXPECT_EQ(a.radius.value, b.radius.value);
        EXPECT_EQ(a.arc.value, b.arc.value);
        EXPECT_EQ(a.arc.mode, b.arc.mode);
        EXPECT_EQ(a.m_TextureBilinearFiltering, b.m_TextureBilinearFiltering);
        EXPECT_EQ(a.m_UseMeshColors, b.m_UseMeshColors);
    });
}

TEST(ShapeModuleTransfer, TypesAreLimitedAndOnlyOldVersionsFoldShellForms)
{
    struct Case { int32_t stored; int32_t expected; };
    for (const Case& test : {Case{25, 20}, Case{-3, 0}, Case{1, 1}})
    {
        StoredShape written;
        written.shape.type = test.stored;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
        TypeTree tree;
        // The tree describes fields, not values, so a default module serves as its source.
        StoredShape treeSource;
        BuildTypeTree(treeSource, tree);
        StoredShape read;
        ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
        EXPECT_EQ(test.expected, read.shape.type) << test.stored;
        // Type 1 stays type 1 with thickness 1 because the tree carries the current version.
        // Compare type 9 at version 4 in the next test, which changes type and drops to thickness
        // 0.
        EXPECT_EQ(1.0f, read.shape.radiusThickness) << test.stored;
    }
}

TEST(ShapeModuleTransfer, OlderVersionsAreUpgradedOnAConvertingRead)
{
    {
        OlderShape older;
        // Stored type 9 is turned into the cone volume, and its stored thickness of 1 is replaced
        // by 0.
        older.type = 9;
        StoredShape read;
        ReadOlder(older, read);
        EXPECT_EQ(int32_t(kShapeConeVolume), read.shape.type);
        EXPECT_EQ(0.0f, read.shape.radiusThickness);
    }
    {
        OlderShape older;
        older.type = kShapeBoxShell;
        // There is no "boxY", so y becomes 1; the negative z is limited to 0. The stored scale of
        // 5 is not used for this type.
        older.floats = {{"boxX", 2.0f}, {"boxZ", -1.0f}};
        StoredShape read;
        ReadOlder(older, read);
        EXPECT_EQ(Vector3f(2.0f, 1.0f, 0.0f), read.shape.m_Scale);
    }
    {
        OlderShape older;
        older.type = kShapeMesh;
        StoredShape read;
        ReadOlder(older, read);
        EXPECT_EQ(Vector3f::one, read.shape.m_Scale);  // no "m_MeshScale": 1, whatever "m_Scale" held
    }
    {
        OlderShape older;
        older.version = 3;
        older.type = kShapeCone;
        older.floats = {{"radius", 0.0f}, {"arc", 400.0f}};
        StoredShape read;
        // Set away from the expected results, so the checks prove that the read resets these
        // members and does not merely leave defaults alone.
        read.shape.radius.mode = read.shape.arc.mode = kShapeParameterModeLoop;
        read.shape.arc.spread = 0.5f;
        ReadOlder(older, read);
        EXPECT_EQ(0.0001f, read.shape.radius.value);
        EXPECT_EQ(360.0f, read.shape.arc.value);
        EXPECT_EQ(int32_t(kShapeParameterModeRandom), read.shape.radius.mode);
        EXPECT_EQ(int32_t(kShapeParameterModeRandom), read.shape.arc.mode);
        EXPECT_EQ(0.0f, read.shape.arc.spread);
        EXPECT_EQ(Vector3f(5.0f, 5.0f, 5.0f), read.shape.m_Scale);  // other types keep the stored scale
    }
    // When the flag is stored, true becomes an amount of 1. When it is left out, the amount is 0
    // although the flag is true in memory. The stored amount of 0.5 survives in neither case.
    for (bool stored : {true, false})
    {
        OlderShape older;
        older.version = 2;
        older.storeRandomDirection = stored;
        older.randomDirection = true;
        StoredShape read;
        ReadOlder(older, read);
        EXPECT_EQ(stored ? 1.0f : 0.0f, read.shape.randomDirectionAmount) << stored;
    }
}
