/*
 * Checks how class attributes on scripts are interpreted: one component per object, required
 * components, execution order and running in the editor. Small script classes form inheritance
 * chains, and the registrations at the end attach the attributes that give each chain its meaning.
 * Most tests ask AttributeHelperEngine with a managed type and compare the answer; one also asks
 * the native attribute manager, and another adds a script to a real game object to see the
 * requirement take effect. A boot configuration wrapper is tested here as well. The fixture sets
 * up a script manager for each test.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/core/attributes/AttributeHelperEngine.h"
#include "managed/engine-api/physics/Rigidbody.h"

namespace AttributeTests
{
// These classes are empty on purpose: what sets them apart is their base class and the attributes
// in their registrations.
struct Basic : VorelEngine::MonoBehaviour {};
struct Derived : Basic {};
// Has no attributes, so it serves as the negative case in several tests: null, order 0 and false.
struct Plain : VorelEngine::MonoBehaviour {};
struct NeedsBody : VorelEngine::MonoBehaviour {};
struct Middle : VorelEngine::MonoBehaviour {};
struct NeedsBodyBelow : Middle {};
struct Parent : VorelEngine::MonoBehaviour {};
struct Child : Parent {};
struct OrderedBase : VorelEngine::MonoBehaviour {};
struct OrderedChild : OrderedBase {};

// The physics module's body, which the test assemblies otherwise lack.
using Rigidbody = VorelEngine::Rigidbody;

System::Type* RigidbodyType() { return System::TypeOf<Rigidbody>(); }
System::Type* TransformType() { return System::TypeOf<VorelEngine::Transform>(); }
// Callbacks that run the constructor of a freshly made NeedsComponentsAttribute, kept as functions
// because several registrations share them.
void NeedRigidbody(OrvaneObject* attribute) { static_cast<VorelEngine::NeedsComponentsAttribute*>(attribute)->ctor(RigidbodyType()); }
void NeedTransform(OrvaneObject* attribute) { static_cast<VorelEngine::NeedsComponentsAttribute*>(attribute)->ctor(TransformType()); }
}

namespace
{
using VorelEngine::AttributeHelperEngine;
using VorelEngine::BootConfigData;

class ManagedAttributeManagerTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for every test, so this manager is made before the
    // test body and torn down after it.
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(ManagedAttributeManagerTest, OnePerObjectGivesTheMostBasicMarkedClass)
{
    // Derived carries the attribute itself, yet the answer is Basic, so the search has to go on
    // past the first marked class towards the base.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(System::TypeOf<AttributeTests::Derived>()),
        System::TypeOf<AttributeTests::Basic>());
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(System::TypeOf<AttributeTests::Plain>()), nullptr);
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(nullptr), nullptr);
}

TEST_F(ManagedAttributeManagerTest, RequiredComponentsKeepTheirShapeByDepth)
{
    // NeedsBody derives straight from MonoBehaviour and names one component. The result still has
    // three slots, with the unused two null, so callers must expect null elements.
    OrvaneArrayOf<System::Type*>* direct = AttributeHelperEngine::GetRequiredComponents(System::TypeOf<AttributeTests::NeedsBody>());
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(direct->length, 3);
    EXPECT_EQ(direct->Elements()[0], AttributeTests::RigidbodyType());
    EXPECT_EQ(direct->Elements()[1], nullptr);
    EXPECT_EQ(direct->Elements()[2], nullptr);

    // The same single requirement, but with Middle between the class and MonoBehaviour. Here the
    // array has just one element and no null padding.
    OrvaneArrayOf<System::Type*>* below = AttributeHelperEngine::GetRequiredComponents(System::TypeOf<AttributeTests::NeedsBodyBelow>());
    ASSERT_NE(below, nullptr);
    ASSERT_EQ(below->length, 1);
    EXPECT_EQ(below->Elements()[0], AttributeTests::RigidbodyType());

    // The class's own first, then its base's.
    OrvaneArrayOf<System::Type*>* both = AttributeHelperEngine::GetRequiredComponents(System::TypeOf<AttributeTests::Child>());
    ASSERT_NE(both, nullptr);
    ASSERT_EQ(both->length, 2);
    EXPECT_EQ(both->Elements()[0], AttributeTests::TransformType());
    EXPECT_EQ(both->Elements()[1], AttributeTests::RigidbodyType());

    // No requirement and no type both give null rather than an empty array.
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(System::TypeOf<AttributeTests::Plain>()), nullptr);
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(nullptr), nullptr);
}

TEST_F(ManagedAttributeManagerTest, ExecutionOrderAndEditModeCountBaseClasses)
{
    // OrderedChild has no attribute of its own; the 5 comes from OrderedBase.
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(System::TypeOf<AttributeTests::OrderedChild>()), 5);
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(System::TypeOf<AttributeTests::Plain>()), 0);
    // The native manager starts from the scripting class instead of the managed type and must
    // reach the same 5.
    EXPECT_EQ(GetManagedAttributeManager()->GetDefaultExecutionOrder(FindScriptingClass(kTestScriptImage, "AttributeTests", "OrderedChild")), 5);
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(System::TypeOf<AttributeTests::OrderedChild>()));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(System::TypeOf<AttributeTests::Plain>()));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(nullptr));
}

TEST_F(ManagedAttributeManagerTest, BootConfigurationWrapperNeedsAHandle)
{
    // rfind with position 0 can match only at the start, so this tests that the description begins
    // with the exception's name, whatever text follows.
    EXPECT_EQ(DescribeRaised([] { BootConfigData::WrapBootConfigData(nullptr); }).rfind("System.ArgumentException", 0), 0u);
    // Any address that is not null will do as a handle, since the test compares just the pointer
    // that was stored.
    int handle = 0;
    EXPECT_EQ(BootConfigData::WrapBootConfigData(&handle)->m_BootConfigHandle, &handle);
}

TEST_F(ManagedAttributeManagerTest, AddingAScriptAddsItsRequiredComponentFirst)
{
    VorelEngine::GameObject* made = OrvaneNew<VorelEngine::GameObject>();
    made->ctor(OrvaneNewString("Body"));
    ASSERT_NE(made->AddComponent<AttributeTests::NeedsBody>(), nullptr);
    ::GameObject* native = static_cast<::GameObject*>(made->m_CachedPtr);
    // Three components after a single AddComponent call: the required body at index 1, ahead of
    // the script at index 2.
    ASSERT_EQ(native->GetComponentCount(), 3u);
    EXPECT_STREQ(native->GetComponentAtIndex(1).GetTypeRecord()->className, "Rigidbody");
    // The native record names a script by its engine type, MonoBehaviour, not by the managed class
    // NeedsBody.
    EXPECT_STREQ(native->GetComponentAtIndex(2).GetTypeRecord()->className, "MonoBehaviour");
    VorelEngine::Object::DestroyImmediate(made);
}
}

ORVANE_CLASS(AttributeTests::Basic, "AttributeTests", "Basic", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_ATTRIBUTE(VorelEngine::OneComponentPerObjectAttribute);
}
// Marked like its base, so that a search stopping at the nearest marked class would give the wrong
// answer.
ORVANE_CLASS(AttributeTests::Derived, "AttributeTests", "Derived", kTestScriptImage, AttributeTests::Basic)
{
    ORVANE_ATTRIBUTE(VorelEngine::OneComponentPerObjectAttribute);
}
ORVANE_CLASS(AttributeTests::Plain, "AttributeTests", "Plain", kTestScriptImage, VorelEngine::MonoBehaviour) {}
ORVANE_CLASS(AttributeTests::NeedsBody, "AttributeTests", "NeedsBody", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_ATTRIBUTE_WITH(VorelEngine::NeedsComponentsAttribute, &AttributeTests::NeedRigidbody);
}
// Carries no attribute; it exists to add a level of inheritance above NeedsBodyBelow.
ORVANE_CLASS(AttributeTests::Middle, "AttributeTests", "Middle", kTestScriptImage, VorelEngine::MonoBehaviour) {}
ORVANE_CLASS(AttributeTests::NeedsBodyBelow, "AttributeTests", "NeedsBodyBelow", kTestScriptImage, AttributeTests::Middle)
{
    ORVANE_ATTRIBUTE_WITH(VorelEngine::NeedsComponentsAttribute, &AttributeTests::NeedRigidbody);
}
ORVANE_CLASS(AttributeTests::Parent, "AttributeTests", "Parent", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_ATTRIBUTE_WITH(VorelEngine::NeedsComponentsAttribute, &AttributeTests::NeedRigidbody);
}
// Its requirement differs from Parent's, which makes the order of the combined result visible.
ORVANE_CLASS(AttributeTests::Child, "AttributeTests", "Child", kTestScriptImage, AttributeTests::Parent)
{
    ORVANE_ATTRIBUTE_WITH(VorelEngine::NeedsComponentsAttribute, &AttributeTests::NeedTransform);
}
ORVANE_CLASS(AttributeTests::OrderedBase, "AttributeTests", "OrderedBase", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_ATTRIBUTE_WITH(VorelEngine::DefaultExecutionOrder, [](OrvaneObject* attribute) { static_cast<VorelEngine::DefaultExecutionOrder*>(attribute)->ctor(5); });
    ORVANE_ATTRIBUTE(VorelEngine::RunsInEditorAttribute);
}
// Left without attributes so that whatever is reported for it must come from OrderedBase.
ORVANE_CLASS(AttributeTests::OrderedChild, "AttributeTests", "OrderedChild", kTestScriptImage, AttributeTests::OrderedBase) {}
