/*
 * Checks what reaches the kit as listener 0 when listeners are enabled, moved and scaled. The
 * tests move a transform, run one of the listener's step methods and read the attributes back from
 * the kit, so the whole path is covered and not just the listener's own fields. The last test
 * needs no scene: it uses a bare listener to reach the extension properties of the base class.
 */
#include "Modules/Audio/Public/components/AudioListener.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class AudioListenerTest : public AudioSceneTest
{
protected:
    // The null arguments are outputs the test does not want; the same goes for the forward reader
    // below.
    AudioKit::Vector KitListenerPosition()
    {
        AudioKit::Vector position {};
        Manager().GetFMODSystem()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
        return position;
    }
    AudioKit::Vector KitListenerForward()
    {
        AudioKit::Vector forward {};
        Manager().GetFMODSystem()->get3DListenerAttributes(0, nullptr, nullptr, &forward, nullptr);
        return forward;
    }
};
}

TEST_F(AudioListenerTest, EnablingFeedsTheKitAndTheLastListenerIsCurrent)
{
    AudioListener& first = Listener(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(2.0f, KitListenerPosition().y);
    EXPECT_EQ(Manager().GetCurrentListener(), &first);
    AudioListener& second = Listener(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(Manager().GetCurrentListener(), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Manager().GetCurrentListener(), &first);
    second.SetEnabled(true);
    EXPECT_EQ(Manager().GetCurrentListener(), &second) << "re-enabling moves a listener to the end";
}

TEST_F(AudioListenerTest, UnderARigidbodyTheKitListenerMovesOnlyInTheFixedStep)
{
    GameObject* body = CreateGameObject("Body", "Transform", nullptr);
    gameObjects.push_back(body->GetInstanceID());
    AddComponentUnchecked(*body, &Rigidbody::s_TypeRecord);
    AudioListener& listener = Listener(Vector3f::zero);
    // The parent must be set before the first Update or FixedUpdate, because the listener looks
    // for a Rigidbody then and keeps the answer.
    listener.GetGameObject().QueryTransform()->SetParent(body->QueryTransform(), true);

    listener.GetGameObject().QueryTransform()->SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    listener.Update();
    EXPECT_EQ(0.0f, KitListenerPosition().x) << "Update leaves a listener under a body alone";
    listener.FixedUpdate();
    EXPECT_EQ(4.0f, KitListenerPosition().x);

    AudioListener& free = Listener(Vector3f::zero);
    // Enabling the second listener has just sent position zero to the kit. This step puts 4 back,
    // so a wrong write by the free listener's FixedUpdate would show as 7.
    listener.FixedUpdate();
    free.GetGameObject().QueryTransform()->SetPosition(Vector3f(7.0f, 0.0f, 0.0f));
    free.FixedUpdate();
    EXPECT_EQ(4.0f, KitListenerPosition().x) << "the fixed step leaves a listener without a body alone";
    free.Update();
    EXPECT_EQ(7.0f, KitListenerPosition().x);
}

TEST_F(AudioListenerTest, AZeroForwardAxisSendsAZeroVectorAndTheBlockTakesTheCurrentMatrix)
{
    AudioListener& listener = Listener(Vector3f(0.0f, 0.0f, 5.0f));
    Transform& transform = *listener.GetGameObject().QueryTransform();
    // Flattening z gives the forward axis no length, the case in which no unit vector can be made.
    transform.SetLocalScale(Vector3f(1.0f, 1.0f, 0.0f));
    listener.Update3DAttributes();
    const AudioKit::Vector forward = KitListenerForward();
    EXPECT_EQ(0.0f, forward.x);
    EXPECT_EQ(0.0f, forward.y);
    EXPECT_EQ(0.0f, forward.z);

    transform.SetLocalScale(Vector3f(1.0f, 1.0f, 3.0f));
    listener.Update3DAttributes();
    EXPECT_FLOAT_EQ(1.0f, KitListenerForward().z) << "a scaled axis is sent at unit length";
    const SpatializerBlock* block = Manager().GetSpatializerBlock();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, std::memcmp(block->listenerMatrix, listener.GetWorldToLocalMatrix().m_Data, sizeof(block->listenerMatrix)));
    // World-to-local undoes the position and then the scale, so its z offset is -5 / 3; times the
    // scale of 3 that is -5.
    EXPECT_FLOAT_EQ(-5.0f, listener.GetWorldToLocalMatrix().Get(2, 3) * 3.0f);
}

TEST(AudioBehaviourExtensions, ClearingANameRemovesEveryEntryOfIt)
{
    AudioListener* listener = static_cast<AudioListener*>(Object::Produce(&AudioListener::s_TypeRecord, &AudioListener::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // The two entries named 7 stand at both ends on purpose. Removing the first moves the last,
    // also a 7, into its place, and a scan that stepped on without looking at that place again
    // would leave it behind.
    listener->AppendExtensionProperty(7, 1, 0.5f);
    listener->AppendExtensionProperty(8, 2, 0.25f);
    listener->AppendExtensionProperty(7, 3, 0.75f);
    listener->ClearExtensionProperties(7);
    ASSERT_EQ(1, listener->GetNumExtensionProperties());
    EXPECT_EQ(8, listener->ReadExtensionName(0));
    EXPECT_EQ(2, listener->ReadExtensionPropertyName(0));
    EXPECT_EQ(0.25f, listener->ReadExtensionPropertyValue(0));
    // With one entry left, index 0 is the only valid one; these are its neighbours on either side.
    for (int32_t index : { -1, 1 })
    {
        EXPECT_EQ(0, listener->ReadExtensionName(index));
        EXPECT_EQ(0, listener->ReadExtensionPropertyName(index));
        EXPECT_EQ(0.0f, listener->ReadExtensionPropertyValue(index));
    }
    listener->Reset();
    EXPECT_EQ(0, listener->GetNumExtensionProperties());
    // The listener was never added to a game object, so nothing else destroys it.
    Object::DestroySingleObject(listener);
}
