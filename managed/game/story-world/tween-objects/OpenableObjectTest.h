#pragma once
// The fixture of the openable-object tests: a chest with a hinge child and the collider helper,
// animator, sound player and item helper as a test asks for them, the event sounds as they reach
// the audio kit, and the chest's scale and hinge angle read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/game/story-director/SoundPlayer.h"
#include "managed/game/story-world/tween-objects/TweenAnimator.h"
#include "managed/game/story-world/tween-objects/TweenColliderHelper.h"
#include "managed/game/story-world/tween-objects/TweenTransformHelper.h"
#include "managed/game/testing/StorySceneTest.h"
#include "managed/game/tween/Tweener.h"

// The parts of a test chest.
struct ChestParts
{
    bool colliderHelper = true;
    bool soundPlayer = true;
    bool itemHelper = false;
    const char* hingeName = "Lid Hinge";  // null: no hinge child
};

class OpenableObjectTest : public GameTesting::StorySceneTest
{
protected:
    using Parts = ChestParts;

    void SetUp() override
    {
        StorySceneTest::SetUp();
        GameTween::Tweener::Registry()->Clear();
    }
    void TearDown() override
    {
        GameTween::Tweener::Registry()->Clear();
        StorySceneTest::TearDown();
    }

    // A chest at the position with the parts, set up as a scene sets it up, before its first frame.
    void MakeChest(const Parts& parts = Parts(), VorelEngine::Vector3 position = VorelEngine::Vector3 { 0, 0, 0 })
    {
        chest = MakeObject("Chest");
        chest->get_transform()->set_position(position);
        chest->SetActive(false);
        if (parts.hingeName != nullptr)
            hinge = MakeObject(parts.hingeName, chest);
        if (parts.colliderHelper)
            helper = Add<TweenColliderHelper>(chest);
        animator = Add<TweenAnimator>(chest);
        if (parts.soundPlayer)
        {
            sounds = Add<SoundPlayer>(chest);
            VorelEngine::AudioClip** clips[] = { &sounds->sound1Clip, &sounds->sound2Clip, &sounds->sound3Clip, &sounds->sound4Clip,
                &sounds->sound5Clip, &sounds->sound6Clip };
            m_FirstClip = m_ClipsMade + 1;
            for (VorelEngine::AudioClip** clip : clips)
                *clip = Audio().MakeClip();
            m_ClipsMade += 6;
        }
        if (parts.itemHelper)
            items = Add<TweenTransformHelper>(chest);
    }
    void Activate() { chest->SetActive(true); }

    // A frame, noting the event sounds that started in it.
    void Step(int count = 1)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            Frame();
            Listen();
        }
    }
    // Notes the event sounds started since the last look: one-shots past those seen before, or all
    // of them after a stop.
    void Listen()
    {
        if (sounds == nullptr)
            return;
        std::vector<int> now;
        for (const GameTesting::PlayedOneShot& shot : Audio().OneShots(sounds->GetComponent<VorelEngine::AudioSource>()))
            now.push_back(shot.clip - m_FirstClip + 1);
        const bool kept = now.size() >= m_Seen.size() && std::equal(m_Seen.begin(), m_Seen.end(), now.begin());
        for (size_t index = kept ? m_Seen.size() : 0; index < now.size(); ++index)
            heard.push_back(now[index]);
        m_Seen = now;
    }
    VorelEngine::Vector3 Scale() const { return chest->get_transform()->get_localScale(); }
    bool AtRest() const { return Scale() == VorelEngine::Vector3 { 1, 1, 1 }; }
    static bool Turned(VorelEngine::GameObject* object, float degrees)
    {
        return VorelEngine::Quaternion::op_Equality(object->get_transform()->get_localRotation(),
            VorelEngine::Quaternion::AngleAxis(degrees, VorelEngine::Vector3 { 1, 0, 0 }));
    }
    // Steps until the chest's scale has stood at rest for a second; the time of the last frame
    // it was away from rest (-1 when it never left), and its widest squash in x.
    struct Rattle
    {
        float lastAway = -1.0f;
        float widest = 0.0f;
    };
    Rattle WatchRattle(float since, int maxFrames = 240)
    {
        Rattle rattle;
        int restingFrames = 0;
        for (int frame = 0; frame < maxFrames && restingFrames < 60; ++frame)
        {
            Step();
            if (AtRest())
            {
                ++restingFrames;
                continue;
            }
            restingFrames = 0;
            rattle.lastAway = Time() - since;
            rattle.widest = std::max(rattle.widest, Scale().x - 1.0f);
        }
        return rattle;
    }

    VorelEngine::GameObject* chest = nullptr;
    VorelEngine::GameObject* hinge = nullptr;
    TweenColliderHelper* helper = nullptr;
    TweenAnimator* animator = nullptr;
    SoundPlayer* sounds = nullptr;
    TweenTransformHelper* items = nullptr;
    std::vector<int> heard;  // event sound numbers, in the order they started

private:
    std::vector<int> m_Seen;
    int m_FirstClip = 0;   // the kit's number of the chest's sound 1 clip
    int m_ClipsMade = 0;   // clips made here; the test makes none elsewhere
};
