/*
 * Checks how SubModule collects its sub-emitters and how it reads stored data. The fixture creates
 * real particle systems on game objects, gathers them through Collect into member arrays and
 * destroys the objects afterwards. The serialization tests use small stand-alone structs that
 * write the older layouts under the same type names; ReadOld writes such a struct and reads the
 * bytes back into a current module, so each conversion can be checked by its resulting list.
 */
#include "Runtime/ParticleSystem/modules/SubModule.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
class SubModuleTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Owners go in creation order, so a child made before its parent is also destroyed before
        // it.
        for (GameObject* owner : m_Owners)
            DestroyObjectImmediate(owner);
    }

    // Each system gets its own game object, which lets a test switch one off without touching the
    // others.
    ParticleSystem* AddSystem()
    {
        GameObject* owner = CreateGameObject("Child", "Transform", nullptr);
        m_Owners.push_back(owner);
        return static_cast<ParticleSystem*>(AddComponentUnchecked(*owner, &ParticleSystem::s_TypeRecord));
    }
    // Collects into outputs sized for the list.
    int32_t Collect()
    {
        // At least one slot is kept, so the arrays have storage even when the maximum count is 0.
        m_Systems.assign(size_t(std::max(m_Sub.MaxSubEmitterCount(), 1)), nullptr);
        // The -1 fill differs from the properties the tests store, so a slot that was not written
        // stands out.
        m_Properties.assign(m_Systems.size(), -1);
        return m_Sub.CollectSubEmitters(m_Systems.data(), m_Properties.data(), m_Counts);
    }

    SubModule m_Sub { kMemParticles };
    std::vector<GameObject*> m_Owners;
    std::vector<ParticleSystem*> m_Systems;
    std::vector<int32_t> m_Properties;
    // Starts at -1 so that the first collection has to clear every count itself.
    int32_t m_Counts[kSubEmitterTypeCount] = { -1, -1, -1, -1, -1 };
};

// Mirrors the signed id order of the module's own sort, so the expected order can be worked out
// without assuming how ids are handed out.
bool ByInstanceID(const ParticleSystem* a, const ParticleSystem* b)
{
    return int32_t(a->GetInstanceID()) < int32_t(b->GetInstanceID());
}
}

// The entries are added as death, birth, death, collision, so list order alone cannot give the
// expected result.
TEST_F(SubModuleTest, CollectionGroupsByKindThenInstanceIdWithCounts)
{
    ParticleSystem* death1 = AddSystem();
    ParticleSystem* birth = AddSystem();
    ParticleSystem* death2 = AddSystem();
    ParticleSystem* collision = AddSystem();
    m_Sub.subEmitters.push_back({ death1, kSubEmitterDeath, 1 });
    m_Sub.subEmitters.push_back({ birth, kSubEmitterBirth, 2 });
    m_Sub.subEmitters.push_back({ death2, kSubEmitterDeath, 3 });
    m_Sub.subEmitters.push_back({ collision, kSubEmitterCollision, 4 });

    EXPECT_EQ(0, Collect());  // disabled
    // Had the disabled path left counts alone, the five starting values of -1 would add up to -5.
    EXPECT_EQ(0, m_Counts[0] + m_Counts[1] + m_Counts[2] + m_Counts[3] + m_Counts[4]);

    m_Sub.enabled = true;
    ASSERT_EQ(4, Collect());
    ParticleSystem* deaths[] = { death1, death2 };
    // Which death comes first depends on the ids, so the expected pair is sorted instead of fixed.
    std::sort(deaths, deaths + 2, ByInstanceID);
    EXPECT_EQ(birth, m_Systems[0]);
    EXPECT_EQ(collision, m_Systems[1]);
    EXPECT_EQ(deaths[0], m_Systems[2]);
    EXPECT_EQ(deaths[1], m_Systems[3]);
    // Properties must move with their system: the birth entry was second in the list and carries 2
    // to index 0.
    EXPECT_EQ(2, m_Properties[0]);
    EXPECT_EQ(4, m_Properties[1]);
    const int32_t counts[] = { 1, 1, 2, 0, 0 };
    for (int kind = 0; kind < kSubEmitterTypeCount; ++kind)
        EXPECT_EQ(counts[kind], m_Counts[kind]) << kind;
}

// Eight entries go in and three come out: shared as birth, shared as death, and the manual one.
TEST_F(SubModuleTest, RepeatsInactiveEmittersAndUnknownKindsAreLeftOut)
{
    ParticleSystem* shared = AddSystem();
    ParticleSystem* inactive = AddSystem();
    ParticleSystem* underInactiveParent = AddSystem();
    // Clears the object's own flag, which alone is enough to leave the trigger entry out.
    inactive->GetGameObject().SetActive(false);
    GameObject* parent = CreateGameObject("Parent", "Transform", nullptr);
    m_Owners.push_back(parent);
    underInactiveParent->GetGameObject().QueryTransform()->SetParent(parent->QueryTransform(), false);
    // Switches off only the parent; the child's own flag stays set, so its entry is still
    // collected.
    parent->SetActive(false);

    m_Sub.enabled = true;
    m_Sub.subEmitters.push_back({ shared, kSubEmitterBirth, 0 });
    m_Sub.subEmitters.push_back({ shared, kSubEmitterBirth, 0 });
    // Not a repeat, because the kind differs from the two birth entries above.
    m_Sub.subEmitters.push_back({ shared, kSubEmitterDeath, 0 });
    m_Sub.subEmitters.push_back({ inactive, kSubEmitterTrigger, 0 });
    m_Sub.subEmitters.push_back({ underInactiveParent, kSubEmitterManual, 0 });
    // The kinds 7 and -1 lie on either side of the valid range 0 to 4, so both bounds are tested.
    m_Sub.subEmitters.push_back({ shared, 7, 0 });
    m_Sub.subEmitters.push_back({ shared, -1, 0 });
    m_Sub.subEmitters.push_back({ nullptr, kSubEmitterBirth, 0 });
    ASSERT_EQ(3, Collect());
    EXPECT_EQ(shared, m_Systems[0]);
    EXPECT_EQ(shared, m_Systems[1]);
    EXPECT_EQ(underInactiveParent, m_Systems[2]);  // its own flag is what counts
    const int32_t counts[] = { 1, 0, 1, 0, 1 };
    for (int kind = 0; kind < kSubEmitterTypeCount; ++kind)
        EXPECT_EQ(counts[kind], m_Counts[kind]) << kind;
    // Entries of unknown kinds stay in the list.
    EXPECT_EQ(8, m_Sub.GetSubEmitterCount());
}

// The count drops to 0 only for a list of exactly one unresolved entry. With a second entry the
// plain list size is returned, even though one of the two is still null.
TEST_F(SubModuleTest, TheMaximumCountIgnoresASingleUnresolvedEntry)
{
    m_Sub.subEmitters.push_back({ nullptr, kSubEmitterBirth, 0 });
    EXPECT_EQ(0, m_Sub.MaxSubEmitterCount());
    m_Sub.subEmitters[0].emitter = AddSystem();
    EXPECT_EQ(1, m_Sub.MaxSubEmitterCount());
    m_Sub.subEmitters.push_back({ nullptr, kSubEmitterBirth, 0 });
    EXPECT_EQ(2, m_Sub.MaxSubEmitterCount());
}

namespace
{
// Wraps the module with a type name and a Transfer method so it can be passed to the serialization
// helpers.
struct SubNode
{
    SubModule module { kMemParticles };
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// The version-1 module with its six fixed fields and an element list that is dropped.
struct OldSubNode
{
    int32_t version = 1;
    int32_t elementVersion = 2;
    dynamic_array<SubEmitterData> subEmitters { kMemTempAlloc };
    PPtr<ParticleSystem> fields[6];
    // When false, the six fields are absent from both the bytes and the type tree, as ReadOld
    // builds both from this struct.
    bool storesFields = true;
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(subEmitters, "subEmitters");
        const char* const names[] = { "subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1" };
        for (int field = 0; storesFields && field < 6; ++field)
            transfer.Transfer(fields[field], names[field]);
    }
};

// A version-2 module whose elements are of version 1.
struct OldSubEmitterData
{
    PPtr<ParticleSystem> emitter;
    int32_t type = 0;
    // 13 is 8 + 4 + 1, so the test can see one bit removed while the others stay.
    int32_t properties = 13;
    static const char* GetTypeString() { return "SubEmitterData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(emitter, "emitter");
        transfer.Transfer(type, "type");
        transfer.Transfer(properties, "properties");
    }
};

// Pairs a version 2 module with version 1 elements, which shows that the two versions are judged
// separately.
struct OldElementsNode
{
    dynamic_array<OldSubEmitterData> subEmitters { kMemTempAlloc };
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(subEmitters, "subEmitters");
    }
};

// Writes the old struct and describes its layout with a type tree, which the converting read then
// uses to fill the current module.
template<class Stored>
void ReadOld(Stored& stored, SubNode& read)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}
}

// First a current module goes through every serializer, then three older forms are read: six
// fields with a list, no fields at all, and version 1 elements.
TEST_F(SubModuleTest, EverySerializerKeepsTheListAndOldFormsConvert)
{
    ParticleSystem* birth = AddSystem();
    ParticleSystem* death = AddSystem();
    SubNode node;
    node.module.enabled = true;
    node.module.subEmitters.push_back({ birth, kSubEmitterBirth, 13 });
    node.module.subEmitters.push_back({ death, 9, 2 });  // an unknown kind is written back as stored
    CheckThroughEverySerializer(node, [](const SubNode& expected, const SubNode& actual) {
        EXPECT_EQ(expected.module.enabled, actual.module.enabled);
        ASSERT_EQ(2, actual.module.GetSubEmitterCount());
        for (int index = 0; index < 2; ++index)
        {
            EXPECT_EQ(expected.module.subEmitters[index].emitter, actual.module.subEmitters[index].emitter);
            EXPECT_EQ(expected.module.subEmitters[index].type, actual.module.subEmitters[index].type);
            EXPECT_EQ(expected.module.subEmitters[index].properties, actual.module.subEmitters[index].properties);
        }
    });

    OldSubNode old;
    // This trigger entry must not survive the read, since a version 1 module takes its emitters
    // from the six fields.
    old.subEmitters.push_back({ death, kSubEmitterTrigger, 0 });
    // Only the first birth field and the second death field are set. The four empty ones between
    // them are skipped, so death lands at index 1.
    old.fields[0] = birth;
    old.fields[5] = death;
    SubNode read;
    ReadOld(old, read);
    ASSERT_EQ(2, read.module.GetSubEmitterCount());
    EXPECT_EQ(birth, static_cast<ParticleSystem*>(read.module.subEmitters[0].emitter));
    EXPECT_EQ(kSubEmitterBirth, read.module.subEmitters[0].type);
    EXPECT_EQ(death, static_cast<ParticleSystem*>(read.module.subEmitters[1].emitter));
    EXPECT_EQ(kSubEmitterDeath, read.module.subEmitters[1].type);
    EXPECT_EQ(0, read.module.subEmitters[1].properties);

    OldSubNode empty;
    empty.storesFields = false;
    SubNode emptyRead;
    ReadOld(empty, emptyRead);
    // With no emitter found, the read adds one birth entry with id 0 instead of leaving the list
    // empty.
    ASSERT_EQ(1, emptyRead.module.GetSubEmitterCount());
    EXPECT_EQ(InstanceID(0), emptyRead.module.subEmitters[0].emitter.GetInstanceID());

    OldElementsNode oldElements;
    oldElements.subEmitters.push_back(OldSubEmitterData { birth, kSubEmitterBirth, 13 });
    SubNode elementsRead;
    ReadOld(oldElements, elementsRead);
    // The module itself is version 2, so its list is kept and only the element's properties are
    // converted.
    ASSERT_EQ(1, elementsRead.module.GetSubEmitterCount());
    EXPECT_EQ(5, elementsRead.module.subEmitters[0].properties);  // the lifetime bit was not stored then
}
