/*
 * Checks the event sounds frame by frame through the one-shots that the audio kit records for a
 * player's source. MakePlayer builds an object with six fresh clips and remembers the number of
 * the first, Request calls one of the six methods by number, and Playing turns recorded clip
 * numbers back into sound numbers. The cases cover delays, the early stop of sound 1, silent and
 * cancelled sounds, the rolloff of the source and the error when it is gone.
 */
#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioSource.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/game/story-director/SoundPlayer.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::AudioClip;
using VorelEngine::AudioSource;
using VorelEngine::GameObject;

class SoundPlayerTest : public GameTesting::StorySceneTest
{
protected:
    // A player whose event sound n plays the kit's clip n; set up on an object without a source
    // unless one with the rolloff mode is asked for.
    SoundPlayer* MakePlayer(int existingRolloff = -1)
    {
        GameObject* object = MakeObject("Chest");
        if (existingRolloff >= 0)
        {
            AudioSource* source = Add<AudioSource>(object);
            source->set_rolloffMode(static_cast<VorelEngine::AudioRolloffMode>(existingRolloff));
        }
        // Inactive while the component is added, so SetUp, registered as Awake, waits for the
        // activation below and finds the clips assigned and an existing source in place.
        object->SetActive(false);
        SoundPlayer* player = Add<SoundPlayer>(object);
        AudioClip* clips[6];
        for (AudioClip*& clip : clips)
            clip = Audio().MakeClip();
        // Counts on the kit numbering clips from 1 in order of creation: the first player gets 1
        // to 6, the second 7 to 12. A clip made outside this method is not counted, so a player
        // made after it would get wrong numbers.
        m_FirstClips.push_back({ player, m_ClipsMade + 1 });
        m_ClipsMade += 6;
        player->sound1Clip = clips[0];
        player->sound2Clip = clips[1];
        player->sound3Clip = clips[2];
        player->sound4Clip = clips[3];
        player->sound5Clip = clips[4];
        player->sound6Clip = clips[5];
        object->SetActive(true);
        return player;
    }
    static AudioSource* Source(SoundPlayer* player) { return player->GetComponent<AudioSource>(); }
    // Reads the mode from the native source behind the managed object, so the test sees what the
    // setter really changed.
    static int Rolloff(SoundPlayer* player) { return static_cast<::AudioSource*>(Source(player)->m_CachedPtr)->GetRolloffMode(); }
    // The event sounds whose clips the player's source still plays as one-shots, oldest first.
    std::vector<int> Playing(SoundPlayer* player)
    {
        int firstClip = 0;
        for (const auto& [made, first] : m_FirstClips)
        {
            if (made == player)
                firstClip = first;
        }
        std::vector<int> sounds;
        // For a second player whose first clip is 7, a shot of clip 9 gives 9 - 7 + 1 = sound 3.
        for (const GameTesting::PlayedOneShot& shot : Audio().OneShots(Source(player)))
            sounds.push_back(shot.clip - firstClip + 1);
        return sounds;
    }
    static void Request(SoundPlayer* player, int sound)
    {
        void (SoundPlayer::*const requests[])() = { &SoundPlayer::PlayEventSound1, &SoundPlayer::PlayEventSound2, &SoundPlayer::PlayEventSound3,
            &SoundPlayer::PlayEventSound4, &SoundPlayer::PlayEventSound5, &SoundPlayer::PlayEventSound6 };
        // Chosen before the call: g++ 12's bounds check of an index used in the call is set up only on
        // the virtual-function path of the call and read unset on the other.
        void (SoundPlayer::*const request)() = requests[sound - 1];
        (player->*request)();
    }
    static constexpr float kFrame = 1.0f / 60.0f;

private:
    std::vector<std::pair<SoundPlayer*, int>> m_FirstClips;  // the kit's number of each player's sound 1 clip
    int m_ClipsMade = 0;
};

TEST_F(SoundPlayerTest, EachSoundPlaysItsClipOnceAtOnceOrAfterItsDefaultDelay)
{
    const struct
    {
        int sound;
        float delay;
    } cases[] = { { 1, 0.25f }, { 2, 0.0f }, { 3, 0.0f }, { 4, 0.0f }, { 5, 0.0f }, { 6, 0.25f } };
    for (const auto& c : cases)
    {
        SoundPlayer* player = MakePlayer();
        const float start = Time();
        Request(player, c.sound);
        // -1 means not heard yet. A sound without delay starts at 0, which skips the frame loop;
        // one that never plays keeps -1 and fails the lower bound.
        float playedAfter = c.delay > 0.0f ? -1.0f : 0.0f;
        if (c.delay == 0.0f)
        {
            EXPECT_EQ(Playing(player), std::vector<int>({ c.sound })) << "in the request itself";
        }
        // 30 frames are half a second at 60 frames a second, twice the longest delay here.
        for (int frame = 0; frame < 30 && playedAfter < 0.0f; ++frame)
        {
            Frame();
            if (!Playing(player).empty())
                playedAfter = Time() - start;
        }
        EXPECT_GE(playedAfter, c.delay) << c.sound;
        EXPECT_LE(playedAfter, c.delay + 1.5f * kFrame) << c.sound;
        EXPECT_EQ(Playing(player), std::vector<int>({ c.sound })) << "one one-shot of its own clip";
    }
}

TEST_F(SoundPlayerTest, TheCloseSoundStopsTheSourceAfterHalfItsDelayThenPlays)
{
    SoundPlayer* player = MakePlayer();
    // Gives the source something to stop, so the silent gap can be seen.
    Request(player, 2);
    const float start = Time();
    Request(player, 1);
    float stoppedAfter = -1.0f;
    float playedAfter = -1.0f;
    for (int frame = 0; frame < 30 && playedAfter < 0.0f; ++frame)
    {
        Frame();
        const std::vector<int> playing = Playing(player);
        if (stoppedAfter < 0.0f && playing.empty())
            stoppedAfter = Time() - start;
        if (playing == std::vector<int>({ 1 }))
            playedAfter = Time() - start;
    }
    EXPECT_GE(stoppedAfter, 0.125f);
    EXPECT_LE(stoppedAfter, 0.125f + 1.5f * kFrame);
    EXPECT_GE(playedAfter, 0.25f);
    EXPECT_LE(playedAfter, 0.25f + 1.5f * kFrame);

    // With no delay the stop comes first, in the same call.
    for (float delay : { 0.0f, -1.0f })
    {
        // Half of 0 or -1 is not above 0, so neither stop nor clip waits. In the second pass the
        // stop also removes the sound 1 left by the first.
        player->sound1Delay = delay;
        Request(player, 2);
        Request(player, 1);
        EXPECT_EQ(Playing(player), std::vector<int>({ 1 })) << delay;
    }
}

TEST_F(SoundPlayerTest, SoundsOfOneFrameOverlapWhileDisabledOrClipLessOnesStaySilent)
{
    SoundPlayer* player = MakePlayer();
    Request(player, 2);
    Request(player, 3);
    EXPECT_EQ(Playing(player), std::vector<int>({ 2, 3 }));

    player->sound4Enabled = false;
    player->sound5Clip = nullptr;
    Request(player, 4);
    Request(player, 5);
    player->sound6Enabled = false;
    Request(player, 6);
    // 20 frames are a third of a second, past the 0.25 s default delay of sound 6, so a late start
    // would show.
    Frames(20);
    EXPECT_EQ(Playing(player), std::vector<int>({ 2, 3 }));

    // A waiting sound belongs to the object: deactivated, it never plays.
    player->sound6Enabled = true;
    Request(player, 6);
    Frame();
    player->get_gameObject()->SetActive(false);
    Frames(30);
    player->get_gameObject()->SetActive(true);
    // By now the 0.25 s are long over, so a wait that survived the deactivation would play in
    // these frames.
    Frames(2);
    EXPECT_TRUE(Playing(player).empty());
}

TEST_F(SoundPlayerTest, OnlyACreatedSourceGetsLinearRolloff)
{
    EXPECT_EQ(Rolloff(MakePlayer()), VorelEngine::AudioRolloffMode_Linear);
    for (int kept : { VorelEngine::AudioRolloffMode_Logarithmic, VorelEngine::AudioRolloffMode_Custom })
    {
        SoundPlayer* player = MakePlayer(kept);
        EXPECT_EQ(Rolloff(player), kept);
        EXPECT_EQ(player->get_gameObject()->GetComponents<AudioSource>()->Length(), 1);
    }
}

TEST_F(SoundPlayerTest, TheStopHandlerLeavesAPlayingSourceAlone)
{
    SoundPlayer* player = MakePlayer();
    AudioSource* source = Source(player);
    source->set_clip(Audio().MakeClip());
    source->Play();
    ASSERT_TRUE(source->get_isPlaying());
    Request(player, 2);
    player->EventHandler1();
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_EQ(Playing(player), std::vector<int>({ 2 }));

    // One-shots alone count as playing too.
    source->Stop();
    Request(player, 3);
    player->EventHandler1();
    // The Stop above also ended the one-shot of sound 2, so 3 stands alone.
    EXPECT_EQ(Playing(player), std::vector<int>({ 3 }));
    source->Stop();
    player->EventHandler1();
    EXPECT_FALSE(source->get_isPlaying());
}

TEST_F(SoundPlayerTest, ARemovedSourceEndsTheRequestWithTheNullReferenceError)
{
    SoundPlayer* player = MakePlayer();
    VorelEngine::Object::DestroyImmediate(Source(player));
    ConsoleCapture console;
    // Sent as an engine message because that path catches the managed error and logs it; sound 2
    // has no delay, so the error arises inside the message.
    player->get_gameObject()->SendMessage(OrvaneNewString("PlayEventSound2"), nullptr, VorelEngine::SendMessageOptions_RequireReceiver);
    EXPECT_TRUE(console.Contains("NullReferenceException")) << console.Text();
}
}
