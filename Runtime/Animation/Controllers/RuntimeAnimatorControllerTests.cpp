/*
 * Checks how a controller's links to its animation clips are rebuilt and how they are taken apart
 * on clean-up. Two small object types are registered at start-up: a controller with a settable
 * clip list, and a user that records what it sees when notified. The suite hooks the notification
 * to that user once, before the first test. Each test then makes its objects through the fixture,
 * which remembers them and destroys them afterwards.
 */
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

namespace
{
// A controller whose dependency clips the test sets.
class ListedClipsController : public RuntimeAnimatorController
{
public:
    explicit ListedClipsController(MemLabelId label) : RuntimeAnimatorController(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }

    const AnimationClipVector& GetAnimationClips() override { return clips; }

    AnimationClipVector clips { kMemDynamicArray };
};

// Notes, on "OnDidModifyAnimatorController", how many links the controller still had.
class ControllerUser : public Object
{
public:
    explicit ControllerUser(MemLabelId label) : Object(label), users(this) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }

    UserList users;
    ListedClipsController* watched = nullptr;
    std::vector<uint32_t> dependencyLinksSeen;
};

TypeRecord ListedClipsController::s_TypeRecord {};
TypeRecord ControllerUser::s_TypeRecord {};

void RegisterControllerTestTypes()
{
    RegisterTestType(&ListedClipsController::s_TypeRecord, "ListedClipsController", 990892, &RuntimeAnimatorController::s_TypeRecord,
        [](MemLabelId label, ObjectCreationMode) -> Object* { return NewObjectWithLabel<ListedClipsController>(label, label); });
    RegisterTestType(&ControllerUser::s_TypeRecord, "RuntimeControllerUser", 990893, &Object::s_TypeRecord,
        [](MemLabelId label, ObjectCreationMode) -> Object* { return NewObjectWithLabel<ControllerUser>(label, label); });
}
const TestTypesAtStartUp s_ControllerTestTypes(RegisterControllerTestTypes);

class RuntimeAnimatorControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The callback reads the controller through watched without a null check, so a test must
        // set watched before the controller can notify the user. It is registered before
        // Initialize is called on the handler.
        GetMessageHandler().RegisterMessageCallback(&ControllerUser::s_TypeRecord, kDidModifyAnimatorController, [](void* receiver, int32_t, MessageData&) {
            ControllerUser& user = *static_cast<ControllerUser*>(receiver);
            user.dependencyLinksSeen.push_back(user.watched->GetDependencies().GetSize());
        }, nullptr);
        GetMessageHandler().Initialize();
    }

    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    template<class T>
    T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
        // Inserting at the front makes TearDown destroy the newest object first. With a
        // controller, a clip and two users made in that order, the users go first and the
        // controller last, so no user outlives what it watches.
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }

    std::vector<Object*> m_Objects;
};
}

TEST_F(RuntimeAnimatorControllerTest, RelinkingLinksEachLiveClipOnceAndSkipsDeadOnes)
{
    ListedClipsController* controller = Make<ListedClipsController>();
    AnimationClip* walk = Make<AnimationClip>();
    AnimationClip* run = Make<AnimationClip>();
    controller->clips.push_back(PPtr<AnimationClip>(walk));
    // No object in this test is made with this ID, so the entry stands for a clip that is gone. It
    // sits between two live ones to show that relinking carries on after it.
    controller->clips.push_back(PPtr<AnimationClip>(InstanceID(987654321)));
    controller->clips.push_back(PPtr<AnimationClip>(run));

    controller->RelinkDependencies();
    // The second call must replace the links and not add to them; otherwise the controller would
    // hold four links and each clip two users.
    controller->RelinkDependencies();
    EXPECT_EQ(2u, controller->GetDependencies().GetSize());
    EXPECT_EQ(1u, walk->GetUserList().GetSize());
    EXPECT_EQ(1u, run->GetUserList().GetSize());
}

TEST_F(RuntimeAnimatorControllerTest, DestructionTellsEveryUserBeforeCuttingLinks)
{
    ListedClipsController* controller = Make<ListedClipsController>();
    AnimationClip* clip = Make<AnimationClip>();
    controller->clips.push_back(PPtr<AnimationClip>(clip));
    controller->RelinkDependencies();
    ControllerUser* first = Make<ControllerUser>();
    ControllerUser* second = Make<ControllerUser>();
    for (ControllerUser* user : { first, second })
    {
        // Set before joining the user list, because the callback follows this pointer.
        user->watched = controller;
        controller->GetUserList().AddUser(user->users);
    }

    controller->CleanupBeforeDestroy();
    // One entry means one notification, and its value 1 means the clip link still existed then.
    // Had the links been cut first, the entry would be 0.
    EXPECT_EQ(std::vector<uint32_t> { 1u }, first->dependencyLinksSeen);
    EXPECT_EQ(std::vector<uint32_t> { 1u }, second->dependencyLinksSeen);
    EXPECT_EQ(0u, controller->GetDependencies().GetSize());
    EXPECT_EQ(0u, controller->GetUserList().GetSize());
    EXPECT_EQ(0u, clip->GetUserList().GetSize());
}
