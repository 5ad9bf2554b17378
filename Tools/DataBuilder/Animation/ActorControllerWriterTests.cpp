#include "Tools/DataBuilder/Animation/ActorControllerWriter.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimatorSceneTestFixture.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Tools/DataBuilder/Animation/CharacterRig.h"

namespace
{
// A figure with the child Body, animated by the actor controller.
class ActorControllerTest : public AnimatorSceneTest
{
protected:
    void SetUp() override
    {
        AnimatorSceneTest::SetUp();
        std::string error;
        ActorControllerObjects actor = CreateActorController([]() { return InstanceID(0); }, error);
        ASSERT_NE(actor.controller, nullptr) << error;
        m_Objects.insert(m_Objects.end(), actor.clips.begin(), actor.clips.end());
        m_Controllers.push_back(actor.controller);
        actor.controller->AwakeFromLoad(0);

        GameObject* figure = MakeGameObject("Figure");
        m_GameObjects.push_back(figure->GetInstanceID());
        body = MakeGameObject("Body", figure)->QueryTransform();
        figure->SetActive(false);
        animator = static_cast<Animator*>(AddComponentByType(*figure, &Animator::s_TypeRecord, nullptr, nullptr));
        animator->m_Controller = actor.controller->GetInstanceID();
        figure->SetActive(true);
    }

    uint32_t State(int32_t which = AnimatorControllerPlayable::kCurrentStateInfo) const
    {
        AnimationClipStateInfo info;
        AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
        return playable != nullptr && playable->GetLayerStateInfo(0, which, info) ? info.m_NameID : 0;
    }

    // Frames of a tenth of a second; the highest Body rose and the largest turn it made.
    void Run(int32_t frames, float* highest = nullptr, float* turned = nullptr)
    {
        for (int32_t frame = 0; frame < frames; ++frame)
        {
            Frame(0.1f);
            const Quaternionf rotation = body->GetLocalRotation();
            if (highest != nullptr)
                *highest = std::max(*highest, body->GetLocalPosition().y);
            if (turned != nullptr)
                *turned = std::max(*turned, std::fabs(rotation.y));
        }
    }

    static uint32_t Hash(const char* name) { return HashParameterName(name); }

    Animator* animator = nullptr;
    Transform* body = nullptr;
};
}

// Speed above 0.5 walks, bobbing Body; below it the figure idles with Body back at rest.
TEST_F(ActorControllerTest, SpeedSwitchesBetweenIdleAndWalk)
{
    Run(2);
    EXPECT_EQ(State(), Hash("Idle"));
    EXPECT_EQ(animator->SetFloatString(Hash("Speed"), 1.0f), 1);
    float highest = 0.0f;
    Run(10, &highest);
    EXPECT_EQ(State(), Hash("Walk"));
    EXPECT_GT(highest, 0.04f) << "the walk bobs Body";

    EXPECT_EQ(animator->SetFloatString(Hash("Speed"), 0.0f), 1);
    Run(5);
    EXPECT_EQ(State(), Hash("Idle"));
    EXPECT_NEAR(body->GetLocalPosition().y, 0.0f, 1e-4f);
}

// Story code sets an action's trigger with SetBool: the transition into the action consumes it,
// the action plays once, and the figure returns to Idle and stays there.
TEST_F(ActorControllerTest, SetBoolOnAnActionTriggerPlaysTheActionOnce)
{
    Run(1);
    EXPECT_EQ(animator->SetBoolString(Hash("ActionC"), 1), 1);
    Run(1);
    uint8_t trigger = 1;
    ASSERT_NE(animator->GetControllerPlayable(), nullptr);
    EXPECT_EQ(animator->GetControllerPlayable()->GetBool(Hash("ActionC"), trigger), 1);
    EXPECT_EQ(trigger, 0) << "the transition consumed the trigger";
    EXPECT_TRUE(State() == Hash("ActionC") || State(AnimatorControllerPlayable::kNextStateInfo) == Hash("ActionC"));

    float highest = 0.0f, turned = 0.0f;
    Run(7, &highest, &turned);
    EXPECT_GT(highest, 0.1f) << "ActionC hops";
    EXPECT_GT(turned, 0.5f) << "and turns";
    bool returned = State() == Hash("Idle");
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        Run(1);
        EXPECT_NE(State(), Hash("ActionC")) << "frame " << frame;
        EXPECT_NE(State(AnimatorControllerPlayable::kNextStateInfo), Hash("ActionC")) << "frame " << frame;
        returned = returned || State() == Hash("Idle");
    }
    EXPECT_TRUE(returned);
    EXPECT_EQ(State(), Hash("Idle"));
}

// Every parameter the story's literals name exists with its kind: SetBool on a float fails.
TEST_F(ActorControllerTest, GesturesAreFloatsAndActionsTriggers)
{
    for (const char* gesture : { "GestureA", "GestureB", "GestureC", "GestureD" })
        EXPECT_EQ(animator->SetFloatString(Hash(gesture), 0.5f), 1) << gesture;
    for (char action = 'A'; action <= 'O'; ++action)
    {
        const std::string name = std::string("Action") + action;
        EXPECT_EQ(animator->SetTriggerString(Hash(name.c_str())), 1) << name;
    }
    EXPECT_NE(animator->SetBoolString(Hash("GestureA"), 1), 1);
    EXPECT_NE(animator->SetFloatString(Hash("ActionP"), 1.0f), 1);
}

namespace
{
// The figure with the skinned figures' skeleton below its Body.
class CharacterWalkTest : public ActorControllerTest
{
protected:
    void SetUp() override
    {
        ActorControllerTest::SetUp();
        GameObject& figure = body->GetParent()->GetGameObject();
        figure.SetActive(false);
        std::vector<GameObject*> bones;
        for (const CharacterBone& bone : GetCharacterSkeleton())
        {
            bones.push_back(MakeGameObject(bone.name, bone.parent < 0 ? body->GetGameObjectPtr() : bones[size_t(bone.parent)]));
            bones.back()->QueryTransform()->SetLocalPosition(bone.position);
            if (std::string(bone.name) == "FootL")
                foot = bones.back()->QueryTransform();
            if (std::string(bone.name) == "HandR")
                hand = bones.back()->QueryTransform();
        }
        figure.SetActive(true);
    }

    // How far the bone ranges forward and back in Body's space over frames of a tenth of a second.
    float Reach(Transform& bone, int32_t frames)
    {
        float lowest = 1e9f, highest = -1e9f;
        for (int32_t frame = 0; frame < frames; ++frame)
        {
            Frame(0.1f);
            const float z = body->InverseTransformPoint(bone.GetPosition()).z;
            lowest = std::min(lowest, z);
            highest = std::max(highest, z);
        }
        return highest - lowest;
    }

    Transform* foot = nullptr;
    Transform* hand = nullptr;
};
}

// While the figure walks its foot and hand swing back and forth under Body; while it idles they
// barely move.
TEST_F(CharacterWalkTest, WalkSwingsTheFeetAndHandsIdleKeepsThemNearRest)
{
    ASSERT_TRUE(foot != nullptr && hand != nullptr);
    Run(1);
    EXPECT_LT(Reach(*foot, 10), 0.05f);
    EXPECT_LT(Reach(*hand, 10), 0.08f);
    EXPECT_EQ(animator->SetFloatString(Hash("Speed"), 1.0f), 1);
    Run(2);
    EXPECT_GT(Reach(*foot, 10), 0.3f);
    EXPECT_GT(Reach(*hand, 10), 0.3f);
}
