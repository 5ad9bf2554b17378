/*
 * Exercises adding and removing components on game objects and compares the resulting component
 * order, the refusal messages and the notices that other components receive. Objects made through
 * the fixture's helper are remembered and destroyed after the test, while the test about a dying
 * object destroys its own. Expected strings list components in index order, which shows that
 * requirements were pulled in and where they were placed. The last test swaps the scripting
 * queries for a fake table, so that script classes requiring each other can be tried without a
 * managed runtime.
 */
#include "Runtime/Misc/ComponentDependencies.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Joints/HingeJoint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class ComponentDependenciesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RecordingComponent::EnsureRegistered(); }
    // The journal is shared by the whole process, so notices left by an earlier test have to go
    // before the next one compares it.
    void SetUp() override { RecordingComponent::Journal().clear(); }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject, kDontCheckDependencies);
    }

    // Creates an object with no components at all, so whatever a test finds on it later came from
    // its own adds. The fixture destroys it; a test that destroyed it as well would leave a
    // dangling pointer in m_Created.
    GameObject& MakeEmpty(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, nullptr);
        m_Created.push_back(gameObject);
        return *gameObject;
    }

    // Lists class names in component index order. Every name is followed by a space, the last one
    // too, so expected strings end in a space.
    static std::string ClassNames(const GameObject& gameObject)
    {
        std::string names;
        for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            names += std::string(gameObject.GetComponentAtIndex(i).GetTypeRecord()->className) + " ";
        return names;
    }

    std::vector<GameObject*> m_Created;
};

TEST_F(ComponentDependenciesTest, RequirementsAreCreatedFirstAndAnnounced)
{
    GameObject& gameObject = MakeEmpty("Box");
    // The recorder must be on the object before the add under test to hear about it. The journal
    // is then emptied so that it holds only what that add announces.
    AddRecording(gameObject, "r");
    RecordingComponent::Journal().clear();

    core::string error;
    Component* renderer = AddComponentByType(gameObject, &MeshRenderer::s_TypeRecord, nullptr, &error);
    ASSERT_NE(renderer, nullptr) << error.c_str();
    EXPECT_EQ(renderer->GetTypeRecord(), &MeshRenderer::s_TypeRecord);
    // Transform was created after the recorder, as the journal below shows, yet it sits at index
    // 0: a transform goes in front, while MeshRenderer is appended.
    EXPECT_EQ(ClassNames(gameObject), "Transform RecordingComponent MeshRenderer ");
    EXPECT_EQ(RecordingComponent::Journal(), "r:OnDidAddComponent(Transform) r:OnDidAddComponent(MeshRenderer) ");
    EXPECT_TRUE(GetRequiredComponentClasses(&MeshRenderer::s_TypeRecord).size() >= 1);
}

TEST_F(ComponentDependenciesTest, RefusalsNameTheReasonAndChangeNothing)
{
    struct Case
    {
        const char* existing;  // added first, by name; may be null
        const char* added;
        const char* error;
    };
    // One row for each kind of refusal: a conflicting class, a second copy of a single-use class,
    // an abstract class, a second Transform, an unknown name and a class that is no component. The
    // texts are compared in full, so a changed message has to be changed here too.
    const Case cases[] = {
        { "MeshFilter", "SpriteRenderer", "Can't add component 'SpriteRenderer' to Subject because it conflicts with the existing 'MeshFilter' derived component!" },
        { "Rigidbody", "Rigidbody", "Can't add component 'Rigidbody' to Subject because such a component is already added to the game object!" },
        { nullptr, "Collider", "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead." },
        { "Transform", "Transform", "Can't add a Transform component because one is already added." },
        { nullptr, "NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!" },
        { nullptr, "Texture2D", "Can't add component because 'Texture2D' is not derived from Component." },
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeEmpty("Subject");
        if (c.existing != nullptr)
        {
            ASSERT_NE(AddComponentByClassName(gameObject, c.existing, nullptr), nullptr) << c.existing;
        }
        // Taken after the existing component was added, so it includes whatever that component
        // required. Comparing with it later shows that a refused add leaves no half-made
        // requirements behind.
        const std::string before = ClassNames(gameObject);
        core::string error;
        EXPECT_EQ(AddComponentByClassName(gameObject, c.added, &error), nullptr) << c.added;
        EXPECT_STREQ(error.c_str(), c.error);
        EXPECT_EQ(ClassNames(gameObject), before) << c.added;
    }
}

TEST_F(ComponentDependenciesTest, ClassesAllowedSeveralTimesAndPrefixedNames)
{
    GameObject& gameObject = MakeEmpty("Crate");
    // The prefixed and the plain name lead to the same class, so this gives two BoxColliders. The
    // Transform they need is created once, by the first add.
    EXPECT_NE(AddComponentByClassName(gameObject, "VorelEngine.BoxCollider", nullptr), nullptr);
    EXPECT_NE(AddComponentByClassName(gameObject, "BoxCollider", nullptr), nullptr);
    EXPECT_EQ(ClassNames(gameObject), "Transform BoxCollider BoxCollider ");
    EXPECT_TRUE(IsComponentClassAllowedMultipleTimes(&BoxCollider::s_TypeRecord));
    EXPECT_FALSE(IsComponentClassAllowedMultipleTimes(&Rigidbody::s_TypeRecord));
}

TEST_F(ComponentDependenciesTest, RectTransformReplacesTransformAndKeepsTheChildren)
{
    GameObject& gameObject = MakeEmpty("Panel");
    AddComponentByClassName(gameObject, "Transform", nullptr);
    // The child is made while the plain Transform is still in place, so the replacement has an
    // existing parent link to carry over.
    GameObject* child = MakeGameObject("Child", &gameObject);
    EXPECT_NE(AddComponentByType(gameObject, &UI::RectTransform::s_TypeRecord, nullptr, nullptr), nullptr);
    // A count of one shows the old transform was replaced and not joined by a second one.
    ASSERT_EQ(gameObject.GetComponentCount(), 1u);
    Transform* rect = gameObject.QueryTransform();
    EXPECT_EQ(rect->GetTypeRecord(), &UI::RectTransform::s_TypeRecord);
    // The link is held on both sides, so the child's parent pointer and the new transform's child
    // list are checked separately.
    EXPECT_EQ(child->QueryTransform()->GetParent(), rect);
    EXPECT_EQ(rect->GetChildCount(), 1u);
}

TEST_F(ComponentDependenciesTest, BeingDestroyedRefusesEveryAdd)
{
    // Made without MakeEmpty because the test destroys the object itself at the end, and TearDown
    // would otherwise destroy it a second time.
    GameObject* gameObject = CreateGameObject("Dying", "Transform", nullptr);
    // Only puts the object into its being-destroyed state; the memory stays valid, so the add can
    // still be tried and refused.
    gameObject->WillDestroyGameObject();
    core::string error;
    EXPECT_EQ(AddComponentByType(*gameObject, &BoxCollider::s_TypeRecord, nullptr, &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component to object that is being destroyed.");
    DestroyGameObjectHierarchy(*gameObject);
}

TEST_F(ComponentDependenciesTest, RemovalIsRefusedWhileAnotherComponentDependsOnIt)
{
    GameObject& gameObject = MakeEmpty("Door");
    Component* body = AddComponentByClassName(gameObject, "Rigidbody", nullptr);
    AddComponentByClassName(gameObject, "HingeJoint", nullptr);
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove Rigidbody because HingeJoint depends on it");
    // The Transform was never added by name; it came in as a requirement of the components above.
    // Only part of the message is compared here.
    EXPECT_FALSE(CanRemoveComponent(*gameObject.QueryTransform(), &error));
    EXPECT_NE(std::string(error.c_str()).find("Can't destroy Transform component of 'Door'."), std::string::npos);
}

// Script classes are plain tags here; the fake answers from a small table.
struct FakeScripts
{
    // Yields distinct non-null tags, 0x1000 for index 0 and 0x1010 for index 1. They are compared
    // but must never be dereferenced.
    static ScriptingClassPtr Class(int index) { return reinterpret_cast<ScriptingClassPtr>(static_cast<uintptr_t>(0x1000 + index * 16)); }
    // A script is its class tag under another pointer type, so ScriptClass gets the class back
    // with a plain cast and no lookup.
    static MonoScript* Script(ScriptingClassPtr scriptClass) { return reinterpret_cast<MonoScript*>(scriptClass); }

    static std::map<const MonoBehaviour*, ScriptingClassPtr>& Assigned()
    {
        static std::map<const MonoBehaviour*, ScriptingClassPtr> s_Assigned;
        return s_Assigned;
    }
    // A behaviour that was never given a script answers null.
    static ScriptingClassPtr BehaviourClass(const MonoBehaviour& behaviour)
    {
        auto found = Assigned().find(&behaviour);
        return found != Assigned().end() ? found->second : nullptr;
    }
    static void SetScript(MonoBehaviour& behaviour, MonoScript*, ScriptingClassPtr scriptClass) { Assigned()[&behaviour] = scriptClass; }
    static MonoScript* FindScript(ScriptingClassPtr scriptClass) { return Script(scriptClass); }
    static ScriptingClassPtr ScriptClass(const MonoScript& script) { return reinterpret_cast<ScriptingClassPtr>(const_cast<MonoScript*>(&script)); }
    static int32_t Compiled(const MonoScript&) { return 0; }
    static const char* Name(ScriptingClassPtr scriptClass) { return scriptClass == Class(0) ? "Engine" : "Fuel"; }
    static const char* Namespace(ScriptingClassPtr) { return "Game"; }
    // Engine and Fuel require each other.
    static void Required(ScriptingClassPtr scriptClass, dynamic_array<ScriptingClassPtr>& output)
    {
        // Class(0) asks for Class(1), and any other class asks for Class(0), which closes the
        // cycle.
        output.push_back(scriptClass == Class(0) ? Class(1) : Class(0));
    }
};

TEST_F(ComponentDependenciesTest, ScriptsThatRequireEachOtherAreBothCreatedOnce)
{
    const ScriptingComponentQueries* previous = &GetScriptingComponentQueries();
    // Starts from a copy of the current table, so queries not replaced below keep their normal
    // answers.
    ScriptingComponentQueries queries = *previous;
    queries.getBehaviourScriptClass = FakeScripts::BehaviourClass;
    queries.setBehaviourScript = FakeScripts::SetScript;
    queries.findScriptForClass = FakeScripts::FindScript;
    queries.getScriptClass = FakeScripts::ScriptClass;
    queries.getScriptCompileState = FakeScripts::Compiled;
    queries.getClassName = FakeScripts::Name;
    queries.getClassNamespace = FakeScripts::Namespace;
    queries.getRequiredComponents = FakeScripts::Required;
    SetScriptingComponentQueries(&queries);

    GameObject& gameObject = MakeEmpty("Rocket");
    Component* engine = AddComponentByType(gameObject, &MonoBehaviour::s_TypeRecord, FakeScripts::Class(0), nullptr);
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and later
    // tests would then run against the fake.
    SetScriptingComponentQueries(previous);

    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(ClassNames(gameObject), "MonoBehaviour MonoBehaviour ");
    // Fuel comes first because Engine requires it and requirements are created first. Fuel's own
    // need for Engine adds no third behaviour.
    EXPECT_EQ(FakeScripts::BehaviourClass(static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(0))), FakeScripts::Class(1));
    EXPECT_EQ(&gameObject.GetComponentAtIndex(1), engine);
    // The map is keyed by address, and the fixture is about to destroy these behaviours, so stale
    // keys must not stay behind.
    FakeScripts::Assigned().clear();
}
}
