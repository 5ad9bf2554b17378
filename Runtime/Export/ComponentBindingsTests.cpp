/*
 * Checks the managed GameObject and Component API end to end, by calling the managed classes as
 * script code would and comparing what comes back with the native objects behind them. A fixture
 * starts a Mono manager for each test and destroys the game objects recorded in its list
 * afterwards. Objects are built as managed wrappers, and the tests reach through m_CachedPtr to
 * the native side where the managed API offers no way in. The class descriptions at the end give
 * the runtime the script class and the list type that the tests create.
 */
#include "Runtime/Export/ComponentBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Transform/Transform.h"

namespace ComponentApiTests
{
// Adds nothing to MonoBehaviour: the tests only need a script type of their own that can be
// attached, looked up and found by name in the test script image.
struct Marker : VorelEngine::MonoBehaviour {};
}

namespace
{
using System::Collections::Generic::List;
using VorelEngine::Component;
using VorelEngine::GameObject;
using VorelEngine::Object;
using VorelEngine::Transform;

// A null string becomes visible text, so a missing name shows up as a failed comparison and is not
// handed to the converter.
std::string Utf8(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : "<null>"; }

// Allocation and construction are separate steps here: OrvaneNew only yields the object, and
// m_CachedPtr is read after the constructor has run. The caller has to destroy the result.
GameObject* NewGameObject(const char* name, GameObject* parent = nullptr)
{
    GameObject* gameObject = OrvaneNew<GameObject>();
    gameObject->ctor(OrvaneNewString(name));
    // Parenting goes through the native transforms, so a test hierarchy does not depend on the
    // managed Transform API.
    if (parent != nullptr)
        static_cast<::GameObject*>(gameObject->m_CachedPtr)->QueryTransform()->SetParent(static_cast<::GameObject*>(parent->m_CachedPtr)->QueryTransform(), false);
    return gameObject;
}

// Objects that a test makes without Make() must be added to m_Made or destroyed by the test
// itself.
class ComponentBindingsTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the Mono manager still exists while the
    // objects go.
    void TearDown() override
    {
        for (GameObject* made : m_Made)
            Object::DestroyImmediate(made);
    }

    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        m_Made.push_back(NewGameObject(name, parent));
        return m_Made.back();
    }

    // Declared first, hence constructed before the list and destroyed after it.
    ScopedFixtureMonoManager m_Manager;
    std::vector<GameObject*> m_Made;
};

// The expectations compare pointers: the generic look-up, the look-up by type and the property
// must all hand out the same managed wrapper, not just equal ones.
TEST_F(ComponentBindingsTest, NewGameObjectIsNamedAndHasATransformThatEveryLookUpFinds)
{
    GameObject* made = OrvaneNew<GameObject>();
    made->ctor();
    // Recorded by hand, because Make() always passes a name and this test needs the constructor
    // without one.
    m_Made.push_back(made);
    EXPECT_EQ(Utf8(made->get_name()), "New Game Object");
    Transform* transform = made->get_transform();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(made->GetComponent<Transform>(), transform);
    EXPECT_EQ(made->GetComponent(System::TypeOf<Transform>()), transform);
    EXPECT_EQ(transform->GetComponent<Transform>(), transform);
    EXPECT_EQ(transform->get_gameObject(), made);
    EXPECT_EQ(transform->get_transform(), transform);
    // The miss before AddComponent shows that the later hit comes from the added component.
    EXPECT_EQ(made->GetComponent<ComponentApiTests::Marker>(), nullptr);

    ComponentApiTests::Marker* marker = made->AddComponent<ComponentApiTests::Marker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(made->GetComponent<ComponentApiTests::Marker>(), marker);
    EXPECT_TRUE(marker->get_enabled());
    EXPECT_TRUE(marker->get_isActiveAndEnabled());
    // Only the component is switched off; the game object stays active, so isActiveAndEnabled has
    // to follow the component's own flag as well.
    marker->set_enabled(false);
    EXPECT_FALSE(marker->get_enabled());
    EXPECT_FALSE(marker->get_isActiveAndEnabled());
}

TEST_F(ComponentBindingsTest, RefusalsRaiseTheBindingsExceptions)
{
    GameObject* made = Make("Tagged");
    EXPECT_EQ(DescribeRaised([&] { made->GetComponent(nullptr); }), "System.ArgumentException: Type cannot be null.");
    EXPECT_EQ(DescribeRaised([&] { made->GetComponentInParent(nullptr); }), "System.ArgumentException: Type cannot be null.");

    // Set on the native object, so the number gets in without passing through set_tag. No tag name
    // belongs to 29999 here, which is what get_tag must report.
    static_cast<::GameObject*>(made->m_CachedPtr)->SetTag(29999);
    EXPECT_EQ(DescribeRaised([&] { made->get_tag(); }), "VorelEngine.VorelException: GameObject has undefined tag!");
    {
        // A refused tag name is logged, not raised. The old number must survive it, as the check
        // for 29999 after this block confirms.
        ConsoleCapture console;
        made->set_tag(OrvaneNewString(""));
        EXPECT_TRUE(console.Contains("Tag: tag name is null or empty."));
    }
    EXPECT_EQ(static_cast<::GameObject*>(made->m_CachedPtr)->GetTag(), 29999);

    // A script instance without a game object: a detached component.
    ::MonoBehaviour* detached = static_cast<::MonoBehaviour*>(
        ::Object::Produce(&::MonoBehaviour::s_TypeRecord, &::MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // Gives the native component its managed instance, which GetInstance() returns below. No game
    // object is involved at any point.
    detached->CreateScriptInstance(FindScriptingClass(kTestScriptImage, "ComponentApiTests", "Marker"), nullptr, nullptr);
    auto* wrapper = reinterpret_cast<Component*>(detached->GetInstance());
    ASSERT_NE(wrapper, nullptr);
    // The two calls refuse differently: get_transform explains that the game object is missing,
    // while the generic look-up raises a NullReferenceException with an empty message.
    EXPECT_EQ(DescribeRaised([&] { wrapper->get_transform(); }), "VorelEngine.VorelException: The component is not attached to any game object!");
    EXPECT_EQ(DescribeRaised([&] { wrapper->GetComponent<Transform>(); }), "System.NullReferenceException: ");
    ::Object::DestroySingleObject(detached);
}

// The address handed to the fast path lies one pointer beyond the slot that receives the result,
// so passing slots[1] makes slots[0] the target.
TEST_F(ComponentBindingsTest, FastPathWritesOnlyThroughAnAlignedAddressAndNullsTheSlotOfADeadObject)
{
    GameObject* made = Make("Fast");
    Transform* transform = made->get_transform();
    // Any recognisable non-null object will do; a slot that still holds it has not been written.
    OrvaneObject* sentinel = OrvaneNewString("untouched");

    struct { OrvaneObject* slots[3]; } record { { sentinel, sentinel, sentinel } };
    // One byte into the last slot. A write around this address would land inside the record, where
    // the sentinel checks can see it.
    void* const misaligned = reinterpret_cast<char*>(&record.slots[2]) + 1;
    for (void* bad : { static_cast<void*>(nullptr), misaligned })
    {
        // rfind with position 0 matches only at the start, so this fixes the exception type and
        // leaves the message open.
        EXPECT_EQ(DescribeRaised([&] { made->GetComponentFastPath(System::TypeOf<Transform>(), bad); }).rfind("System.ArgumentException", 0), 0u);
        EXPECT_EQ(record.slots[0], sentinel);
        EXPECT_EQ(record.slots[1], sentinel);
        EXPECT_EQ(record.slots[2], sentinel);
    }

    // Made without Make(), because the test destroys it itself and TearDown must not get it again.
    GameObject* doomed = NewGameObject("Doomed");
    Transform* doomedTransform = doomed->get_transform();
    Object::DestroyImmediate(doomed);
    // The slot is cleared although the call raises, so a caller that reads it afterwards finds
    // null and not the old sentinel.
    EXPECT_EQ(DescribeRaised([&] { doomedTransform->GetComponentFastPath(System::TypeOf<Transform>(), &record.slots[1]); }),
        "System.NullReferenceException: ");
    EXPECT_EQ(record.slots[0], nullptr);
    EXPECT_EQ(DescribeRaised([&] { doomedTransform->GetComponent<Transform>(); }), "System.NullReferenceException: ");
    // The failures on the dead object must leave look-ups on a live one working.
    EXPECT_EQ(transform->GetComponent<Transform>(), transform);
}

// The tree is Root with the children Inactive and Active, and UnderInactive below Inactive.
// Searching down from Root gives 2 transforms without inactive objects (Root, Active) and 4 with
// them.
TEST_F(ComponentBindingsTest, GenericSearchesPassTheirFlagSets)
{
    GameObject* root = Make("Root");
    GameObject* inactive = Make("Inactive", root);
    Make("UnderInactive", inactive);
    GameObject* active = Make("Active", root);
    inactive->SetActive(false);
    EXPECT_FALSE(inactive->get_activeSelf());
    EXPECT_TRUE(active->get_activeInHierarchy());

    OrvaneArrayOf<Transform*>* own = root->GetComponents<Transform>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->length, 1);
    // The array must have the element type that was asked for, Transform, and not a base class
    // such as Component.
    EXPECT_EQ(own->klass, OrvaneArrayClassOf(OrvaneClassOf<Transform>()));
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(false)->length, 2);
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(true)->length, 4);
    EXPECT_EQ(root->GetComponentInChildren<Transform>(), root->get_transform());

    auto* list = OrvaneNew<List<Transform*>>();
    list->ctor();
    // One list serves all the searches. Its count goes 1, 4, 2, and the drop to 2 shows that each
    // call replaces the contents instead of appending.
    root->GetComponents<Transform>(list);
    EXPECT_EQ(list->get_Count(), 1);
    root->GetComponentsInChildren<Transform>(true, list);
    EXPECT_EQ(list->get_Count(), 4);
    root->get_transform()->GetComponentsInChildren<Transform>(false, list);
    EXPECT_EQ(list->get_Count(), 2);

    // Upwards: the object itself and its active ancestors.
    active->GetComponentsInParent<Transform>(false, list);
    // Stops the test on a wrong count, since the two reads below need both items. The order is
    // fixed too: the object itself first, then its parent.
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Item(0), active->get_transform());
    EXPECT_EQ(list->get_Item(1), root->get_transform());
    EXPECT_EQ(active->get_transform()->GetComponentInParent<Transform>(), active->get_transform());
}

TEST_F(ComponentBindingsTest, FindLayerAndMessages)
{
    GameObject* made = Make("Findable");
    EXPECT_EQ(GameObject::Find(OrvaneNewString("Findable")), made);
    // Find sees active objects only, so the same name that was found a moment ago now gives null.
    // A null name gives null as well and raises nothing.
    made->SetActive(false);
    EXPECT_EQ(GameObject::Find(OrvaneNewString("Findable")), nullptr);
    EXPECT_EQ(GameObject::Find(nullptr), nullptr);
    made->set_layer(5);
    EXPECT_EQ(made->get_layer(), 5);
}
}

ORVANE_CLASS(ComponentApiTests::Marker, "ComponentApiTests", "Marker", kTestScriptImage, VorelEngine::MonoBehaviour) {}
// The test creates this closed list type with OrvaneNew, so the type needs a description of its
// own that ties it to the open List`1.
ORVANE_CLASS(List<VorelEngine::Transform*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, VorelEngine::Transform*);
    System::Collections::Generic::DescribeList<VorelEngine::Transform*>(builder);
}
