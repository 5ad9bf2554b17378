/*
 * Exercises the registry on a ten-class tree and on small registries of its own: numbering,
 * derivation, lookup, placeholders, id conflicts, callback order and the size limit. The fixture
 * registers the tree plus one plain type and finishes registration before each test body. The
 * resulting indices are Object 0, EditorExtension 1, Component 2, Collider 3, BoxCollider 4,
 * SphereCollider 5, Joint 6, Rigidbody 7, GameObject 8, GameManager 9 and int 10.
 */
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
struct TypeSpec
{
    const char* name;
    PersistentTypeID id;
    int base;  // index of the base in this table, -1 for none
    bool isAbstract;
};

// A small class tree shaped like the engine's.
const TypeSpec kTypes[] = {
    { "Object", 0, -1, true },
    { "EditorExtension", 18, 0, true },
    { "GameManager", 9, 0, true },
    { "Component", 2, 1, false },
    { "Rigidbody", 54, 3, false },
    { "Joint", 57, 3, true },
    { "Collider", 56, 3, true },
    { "SphereCollider", 135, 6, false },
    { "BoxCollider", 65, 6, false },
    { "GameObject", 1, 1, false },
};
constexpr int kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

// Records are members because the registry keeps their addresses; a base pointer may be taken
// before its record is filled, as only the numbering follows it.
class TypeRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kTypeCount; ++i)
            Register(kTypes[i], &m_Records[i], kTypes[i].base >= 0 ? &m_Records[kTypes[i].base] : nullptr);
        m_Registry.RegisterPlainType(100000, &m_Int, "int", "");
        m_Registry.FinishRegistration();
    }

    void Register(const TypeSpec& spec, TypeRecord* storage, const TypeRecord* base)
    {
        TypeRegistrationDesc desc {};
        desc.init.base = base;
        desc.init.className = spec.name;
        desc.init.classNamespace = "";
        desc.init.moduleName = "Core";
        desc.init.persistentTypeID = spec.id;
        // The {} above would leave 0 here, which is a valid index.
        desc.init.runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
        desc.init.isAbstract = spec.isAbstract;
        desc.storage = storage;
        m_Registry.Register(desc);
    }

    const TypeRecord* Named(const char* name) { return m_Registry.FindTypeByName(name, 0); }

    TypeRegistry m_Registry;
    TypeRecord m_Records[kTypeCount] {};
    TypeRecord m_Int {};
};

TEST_F(TypeRegistryTest, NumbersObjectFirstWithChildrenInNameOrder)
{
    const TypeRecord* object = Named("Object");
    EXPECT_EQ(object->runtimeTypeIndex, 0u);
    // The count includes the class itself, so the root covers all ten.
    EXPECT_EQ(object->descendantCount, static_cast<uint32_t>(kTypeCount));
    EXPECT_EQ(Named("EditorExtension")->runtimeTypeIndex, 1u);
    // Registered as Rigidbody, Joint, Collider, so this order can only come from the sorting by
    // name.
    EXPECT_LT(Named("Collider")->runtimeTypeIndex, Named("Joint")->runtimeTypeIndex);
    EXPECT_LT(Named("Joint")->runtimeTypeIndex, Named("Rigidbody")->runtimeTypeIndex);
    EXPECT_EQ(Named("Collider")->descendantCount, 3u);
    // The plain type is a root of its own after the object tree.
    EXPECT_EQ(m_Int.runtimeTypeIndex, static_cast<uint32_t>(kTypeCount));
    EXPECT_EQ(m_Registry.GetRuntimeTypeCount(), static_cast<uint32_t>(kTypeCount + 1));
    // The table and the records must agree in both directions, without gaps.
    for (uint32_t index = 0; index < m_Registry.GetRuntimeTypeCount(); ++index)
        EXPECT_EQ(m_Registry.GetRuntimeType(index)->runtimeTypeIndex, index);
}

TEST_F(TypeRegistryTest, DerivationIsOneRangeTest)
{
    for (const TypeRecord& record : m_Records)
    {
        // Starts at the record itself, since a class counts as derived from itself: the difference
        // is 0 and the count at least 1.
        for (const TypeRecord* base = &record; base != nullptr; base = base->base)
            EXPECT_TRUE(record.IsDerivedFrom(base)) << record.className << " from " << base->className;
    }
    // 7 - 3 = 4 is not below Collider's count of 3.
    EXPECT_FALSE(Named("Rigidbody")->IsDerivedFrom(Named("Collider")));
    // 2 - 4 wraps round to a huge unsigned value, so a base fails against its subclass without a
    // second compare.
    EXPECT_FALSE(Named("Component")->IsDerivedFrom(Named("BoxCollider")));
    EXPECT_FALSE(Named("GameObject")->IsDerivedFrom(Named("GameManager")));
    // The plain type sits just past the tree: 10 - 0 is not below 10.
    EXPECT_FALSE(m_Int.IsDerivedFrom(Named("Object")));
}

TEST_F(TypeRegistryTest, FindsByNameExactlyOrIgnoringCase)
{
    EXPECT_EQ(m_Registry.FindTypeByName("gameobject", 1), Named("GameObject"));
    EXPECT_EQ(m_Registry.FindTypeByName("gameobject", 0), nullptr);
    EXPECT_EQ(m_Registry.FindTypeByName("NoSuchClass", 1), nullptr);
    EXPECT_EQ(m_Registry.FindTypeByPersistentID(65), Named("BoxCollider"));
    EXPECT_EQ(m_Registry.FindTypeByPersistentID(12345), nullptr);
}

TEST_F(TypeRegistryTest, UnknownIdsGetOneSharedPlaceholder)
{
    const TypeRecord* first = m_Registry.GetPlaceholderType(4242);
    const TypeRecord* second = m_Registry.GetPlaceholderType(4242);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first->className, "[UNREGISTERED]");
    EXPECT_EQ(first->runtimeTypeIndex, 0x80000000u);
    EXPECT_EQ(first->persistentTypeID, 4242);
    // The large index minus 0 is far above Object's count, so placeholders fail derivation tests
    // without a special case.
    EXPECT_FALSE(first->IsDerivedFrom(Named("Object")));
    EXPECT_NE(m_Registry.GetPlaceholderType(4243), first);
}

TEST_F(TypeRegistryTest, SecondClassOnUsedIdIsReportedAndWins)
{
    TypeRecord duplicate {};
    // Must exist before the registration that logs the error.
    ConsoleCapture console;
    // Record 3 is Component, the base that Rigidbody has too.
    Register({ "RigidbodyTwo", 54, 3, false }, &duplicate, &m_Records[3]);
    EXPECT_TRUE(console.Contains("ClassID 54 (RigidbodyTwo) conflicts with that of another class (Rigidbody). Please resolve the conflict."));
    EXPECT_EQ(m_Registry.FindTypeByPersistentID(54), &duplicate);
}

TEST_F(TypeRegistryTest, FindsDerivedTypesInIndexOrder)
{
    dynamic_array<const TypeRecord*> concrete;
    m_Registry.FindAllDerivedTypes(Named("Collider"), concrete, true);
    ASSERT_EQ(concrete.size(), 2u);
    // BoxCollider was registered after SphereCollider but has the lower index, 4 against 5.
    EXPECT_EQ(concrete[0], Named("BoxCollider"));
    EXPECT_EQ(concrete[1], Named("SphereCollider"));

    dynamic_array<const TypeRecord*> all;
    m_Registry.FindAllDerivedTypes(Named("Collider"), all, false);
    ASSERT_EQ(all.size(), 3u);
    // Without the filter the abstract base itself comes first.
    EXPECT_EQ(all[0], Named("Collider"));
}

TEST(TypeRegistryCallbacks, RunByPersistentIdUpAndDownAgain)
{
    // Static, because the callbacks are plain function pointers and their lambdas cannot capture a
    // local. Being static it keeps its content between runs, hence the clear.
    static std::vector<std::string> calls;
    calls.clear();
    TypeRegistry registry;
    TypeRecord records[2] {};
    TypeRegistrationDesc later {};
    later.init = { nullptr, nullptr, "Later", "", "Core", 20, 0, kRuntimeTypeIndexUnassigned, 0, 0, 0, nullptr, 0 };
    later.storage = &records[0];
    later.callbacks = { [] { calls.push_back("init 20"); }, nullptr, [] { calls.push_back("cleanup 20"); } };
    TypeRegistrationDesc earlier = later;
    earlier.init.className = "Earlier";
    earlier.init.persistentTypeID = 4;
    earlier.storage = &records[1];
    earlier.callbacks = { [] { calls.push_back("init 4"); }, [] { calls.push_back("post 4"); }, [] { calls.push_back("cleanup 4"); } };
    // The higher id is registered first, so the expected order cannot come from registration
    // order.
    registry.Register(later);
    registry.Register(earlier);

    registry.InitializeAllClasses();
    registry.PostInitializeAllClasses();
    registry.CleanupAllClasses();
    // Later has no post-initialise callback, so that pass adds only one entry.
    EXPECT_EQ(calls, (std::vector<std::string> { "init 4", "init 20", "post 4", "cleanup 20", "cleanup 4" }));
}

TEST(TypeRegistryLimits, TypeBeyondRuntimeTableRoomIsRefused)
{
    TypeRegistry registry;
    // Both vectors get their full size at once: the registry holds pointers to the records and to
    // the characters of the names, which growth would move.
    std::vector<TypeRecord> records(kMaxRuntimeTypeCount + 1);
    std::vector<std::string> names(kMaxRuntimeTypeCount + 1);
    ConsoleCapture console;
    for (uint32_t i = 0; i <= kMaxRuntimeTypeCount; ++i)
    {
        names[i] = "Type" + std::to_string(i);
        TypeRegistrationDesc desc {};
        // All but the first derive from record 0, giving one root whose range fills the whole
        // table.
        desc.init.base = i == 0 ? nullptr : &records[0];
        desc.init.className = names[i].c_str();
        desc.init.classNamespace = "";
        desc.init.moduleName = "Core";
        desc.init.persistentTypeID = static_cast<PersistentTypeID>(i);
        desc.init.runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
        desc.storage = &records[i];
        registry.Register(desc);
    }
    // Ids 0 to 1023 take the 1024 places, so the last one finds the table full.
    EXPECT_TRUE(console.Contains("Type1024 (ClassID 1024) is not registered"));
    EXPECT_EQ(registry.FindTypeByPersistentID(1024), nullptr);

    registry.FinishRegistration();
    EXPECT_EQ(registry.GetRuntimeTypeCount(), static_cast<uint32_t>(kMaxRuntimeTypeCount));
    EXPECT_EQ(records[0].descendantCount, static_cast<uint32_t>(kMaxRuntimeTypeCount));
}
}

// Runs on the numbered fixture tree, so the second FinishRegistration also has to cope with
// indices left from the first.
TEST_F(TypeRegistryTest, ClassesWithoutAPersistentIDJoinTheTreeButAreNotFound)
{
    const TypeSpec spec = { "[UNREGISTERED]", -1, 6, false };
    TypeRecord treeOnly {};
    Register(spec, &treeOnly, Named("Collider"));
    // The same storage again, which must not add a second entry.
    Register(spec, &treeOnly, Named("Collider"));
    m_Registry.FinishRegistration();

    EXPECT_TRUE(treeOnly.IsDerivedFrom(Named("Collider")));
    EXPECT_TRUE(treeOnly.IsDerivedFrom(Named("Component")));
    EXPECT_FALSE(treeOnly.IsDerivedFrom(Named("Rigidbody")));
    // Collider, its two subclasses and the new class make 4.
    EXPECT_EQ(Named("Collider")->descendantCount, 4u) << "registered once";
    // Ten classes, the plain type and the new class.
    EXPECT_EQ(m_Registry.GetRuntimeTypeCount(), static_cast<uint32_t>(kTypeCount + 2));
    EXPECT_EQ(m_Registry.GetRuntimeType(treeOnly.runtimeTypeIndex), &treeOnly);
    EXPECT_EQ(m_Registry.FindTypeByPersistentID(-1), nullptr);
    // Neither the class nor the placeholder name is entered in the name table.
    EXPECT_EQ(Named("[UNREGISTERED]"), nullptr);
}
