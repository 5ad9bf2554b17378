/*
 * Checks how a PhysicMaterial reaches the physics kit and how it is stored. Each test gets a
 * registered PhysicsManager and one fresh material, changes it through the setters and calls
 * AwakeFromLoad, since the setters alone don't touch the kit. The kit side is then read back
 * through the material's own kit object or the kit's default material. The last test covers data
 * under the former field name and a round trip through the serializers.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
PhysicMaterial* MakeMaterial()
{
    return static_cast<PhysicMaterial*>(Object::Produce(&PhysicMaterial::s_TypeRecord, &PhysicMaterial::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// Material fields as data written under the former name of "bounciness".
struct OldMaterialData
{
    static const char* GetTypeString() { return "PhysicMaterial"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(bouncyness, "bouncyness");
    }
    // 0.25 and 0.75 are exact in binary, which lets the test compare them with EXPECT_EQ.
    float dynamicFriction = 0.25f;
    float bouncyness = 0.75f;
};

class PhysicMaterialTest : public ::testing::Test
{
protected:
    PhysicMaterialTest() : material(MakeMaterial()) {}
    // Runs before the members are destroyed, so the manager is still there while the material
    // goes.
    ~PhysicMaterialTest() override { Object::DestroySingleObject(material); }

    // Declared ahead of the material so that it is constructed first.
    ScopedManager<PhysicsManager, kPhysicsManagerSlot> manager;
    PhysicMaterial* material;
};

TEST_F(PhysicMaterialTest, OutOfRangeValuesAreClampedForTheKitOnly)
{
    material->SetBounciness(1.5f);
    material->SetDynamicFriction(-2.0f);
    material->SetStaticFriction(5.0f);
    material->SetFrictionCombine(3);
    material->SetBounceCombine(1);
    material->AwakeFromLoad(0);
    PhysicsKit::Material* kit = material->GetKitMaterial();
    ASSERT_NE(kit, nullptr);
    // 1.5 is cut to 1 and -2 is raised to 0, while 5 lies within the friction range and passes
    // unchanged.
    EXPECT_EQ(kit->getRestitution(), 1.0f);
    EXPECT_EQ(kit->getDynamicFriction(), 0.0f);
    EXPECT_EQ(kit->getStaticFriction(), 5.0f);
    EXPECT_EQ(kit->getFrictionCombineMode(), 3);
    EXPECT_EQ(kit->getRestitutionCombineMode(), 1);
    // The stored values stay as they were set; only the copies in the kit are clamped.
    EXPECT_EQ(material->GetBounciness(), 1.5f);
    EXPECT_EQ(material->GetDynamicFriction(), -2.0f);
}

TEST_F(PhysicMaterialTest, LoadingAgainKeepsOneKitMaterialAndCleanupReleasesIt)
{
    // Counted relative to the start, because the kit holds its default material as well.
    const uint32_t before = GetKitPhysics()->getNbMaterials();
    material->AwakeFromLoad(0);
    PhysicsKit::Material* first = material->GetKitMaterial();
    material->SetBounciness(0.5f);
    material->AwakeFromLoad(0);
    // The second load must update the kit material in place and not create another one, which the
    // count below confirms.
    EXPECT_EQ(material->GetKitMaterial(), first);
    EXPECT_EQ(first->getRestitution(), 0.5f);
    EXPECT_EQ(GetKitPhysics()->getNbMaterials(), before + 1);
    material->CleanupBeforeDestroy();
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    EXPECT_EQ(GetKitPhysics()->getNbMaterials(), before);
}

TEST_F(PhysicMaterialTest, DefaultMaterialValuesReachTheKitsFirstMaterial)
{
    manager.Get().SetDefaultMaterial(material);
    material->SetDynamicFriction(0.2f);
    material->SetBounciness(0.3f);
    material->AwakeFromLoad(0);
    EXPECT_FLOAT_EQ(GetKitDefaultMaterial()->getDynamicFriction(), 0.2f);
    // A second value shows that later loads update the default material too, not just the first.
    material->SetDynamicFriction(0.9f);
    material->AwakeFromLoad(0);
    EXPECT_FLOAT_EQ(GetKitDefaultMaterial()->getDynamicFriction(), 0.9f);
    EXPECT_FLOAT_EQ(GetKitDefaultMaterial()->getRestitution(), 0.3f);

    // Without a default material the manager puts back the neutral values.
    manager.Get().SetDefaultMaterial(PPtr<PhysicMaterial>());
    manager.Get().ApplyDefaultMaterial();
    EXPECT_FLOAT_EQ(GetKitDefaultMaterial()->getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(GetKitDefaultMaterial()->getRestitution(), 0.0f);
}

TEST_F(PhysicMaterialTest, FormerBouncinessNameLoadsAndFieldsRoundTrip)
{
    OldMaterialData old;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    // The tree describes the old layout, so the converting read can match fields by name and apply
    // the rename.
    TypeTree tree;
    BuildTypeTree(old, tree);
    ASSERT_TRUE(ReadConvertingBytes(*material, bytes, tree));
    EXPECT_EQ(material->GetBounciness(), 0.75f);
    EXPECT_EQ(material->GetDynamicFriction(), 0.25f);

    material->SetFrictionCombine(2);
    material->SetBounceCombine(3);
    // The two combine modes differ, 2 and 3, so swapping them in a serializer would change the
    // text.
    CheckObjectThroughEverySerializer(*material, MakeMaterial, [](PhysicMaterial& m) {
        return std::to_string(m.GetDynamicFriction()) + " " + std::to_string(m.GetStaticFriction()) + " " + std::to_string(m.GetBounciness()) + " " +
            std::to_string(m.GetFrictionCombine()) + " " + std::to_string(m.GetBounceCombine());
    });
}
}
