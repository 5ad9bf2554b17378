#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Objects/ScriptingMessaging.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/game/testing/GameSceneTest.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace UiBehaviourTests
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Overrides two hooks, each calling the base hook, and nothing else.
struct Listening : VorelEngine::UI::UiBehaviourBase
{
    void OnEnable()
    {
        Heard().push_back("OnEnable");
        BaseOnEnable();
    }
    void OnCanvasGroupChanged()
    {
        Heard().push_back("OnCanvasGroupChanged");
        BaseOnCanvasGroupChanged();
    }
};
}

using UiBehaviourTests::Heard;
using UiBehaviourTests::Listening;
using VorelEngine::UI::UiBehaviourBase;

ORVANE_CLASS(Listening, "UiBehaviourTests", "Listening", kTestScriptImage, UiBehaviourBase)
{
    ORVANE_METHOD("OnEnable", &Listening::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnCanvasGroupChanged", &Listening::OnCanvasGroupChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnCanvasGroupChanged);
}

namespace
{
class UiBehaviourBaseTest : public GameTesting::GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        Heard().clear();
    }
};

TEST_F(UiBehaviourBaseTest, LiveOnlyWhenEnabledOnAnObjectActiveInTheHierarchy)
{
    const struct
    {
        bool enabled;
        bool parentActive;
        bool live;
    } cases[] = { { true, true, true }, { false, true, false }, { true, false, false } };
    for (const auto& test : cases)
    {
        VorelEngine::GameObject* parent = MakeObject("Parent");
        VorelEngine::GameObject* child = MakeObject("Child", parent);
        UiBehaviourBase* component = Add<Listening>(child);
        ASSERT_NE(component, nullptr);
        component->set_enabled(test.enabled);
        parent->SetActive(test.parentActive);
        EXPECT_EQ(component->IsLive(), test.live) << test.enabled << test.parentActive;
    }
}

TEST_F(UiBehaviourBaseTest, GoneOnceDestroyedWhileTheReferenceIsHeld)
{
    UiBehaviourBase* component = Add<Listening>(MakeObject("Holder"));
    EXPECT_FALSE(component->IsGone());
    VorelEngine::Object::DestroyImmediate(component);
    EXPECT_TRUE(component->IsGone());
}

TEST_F(UiBehaviourBaseTest, MessagesAndVirtualCallsReachTheOverrideWhichCallsTheEmptyBase)
{
    VorelEngine::GameObject* holder = MakeObject("Holder");
    UiBehaviourBase* component = Add<Listening>(holder);
    EXPECT_EQ(Heard(), (std::vector<std::string> { "OnEnable" }));
    Scripting::SendScriptingMessage(*static_cast<::GameObject*>(holder->m_CachedPtr), "OnCanvasGroupChanged", nullptr);
    component->OnCanvasGroupChanged();
    // Hooks without an override run the base, which does nothing.
    component->OnTransformParentChanged();
    Scripting::SendScriptingMessage(*static_cast<::GameObject*>(holder->m_CachedPtr), "OnCanvasHierarchyChanged", nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string> { "OnEnable", "OnCanvasGroupChanged", "OnCanvasGroupChanged" }));
}
}
