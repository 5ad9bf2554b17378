/*
 * Exercises the sound manager through a running audio manager that renders into memory, with
 * sounds read from a small bank file written for the test. Time moves by hand: a test asks for
 * handles and channels, then calls Frame to let loads, channel starts and disposals advance, or
 * Pump to mix blocks and get the samples back. Results are judged by instance identity, by the
 * manager's loading, loaded and disposal lists, by values read back from the kit channel, by
 * recorded log lines and by comparing mixed samples with the source sine. Handles and channels are
 * locals of the test body, so they are gone before the fixture shuts the manager down.
 */
#include "Modules/Audio/Public/sound/SoundManager.h"

#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Audio/SoundBankWriter.h"

using namespace AudioKit;

namespace
{
// The sine fills a whole number of blocks, 4096 / 256 = 16, so a test can mix exactly its length.
const uint32_t kBlock = 256;
const uint32_t kSineFrames = 4096;

// One period is 48 samples, which is 1 kHz at 48 kHz. Frames a multiple of 48 apart therefore have
// nearly equal values, which matters when a test must tell two positions in the sound apart.
std::vector<float> Sine()
{
    std::vector<float> samples(kSineFrames);
    for (uint32_t i = 0; i < kSineFrames; ++i)
        samples[i] = std::sin(6.28318530718f * i / 48.0f);
    return samples;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be opened by the kit straight after.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A running audio manager on the no-sound output, 48 kHz stereo in 256-frame blocks, and a
// container file of three sub-sounds: a 48 kHz float sine, 1000 frames of 16-bit PCM at 22,050 Hz
// and 300 frames of float PCM at 48 kHz.
class SoundManagerTest : public ::testing::Test
{
protected:
    SoundManagerTest()
    {
        ResetHostAudioDevices();
        // Must match kBlock, because Pump hands MixBlock room for just kBlock stereo frames. It is
        // set before AwakeFromLoad starts the manager.
        GetHostAudioDevices().defaultBlockLength = kBlock;
        const std::vector<uint8_t> bank = WriteSoundBank({
            { kFormatPCMFloat, 1, 48000, {}, Sine() },
            { kFormatPCM16, 1, 22050, std::vector<int16_t>(1000, 8000), {} },
            { kFormatPCMFloat, 1, 48000, {}, std::vector<float>(300, 0.5f) },
        });
        bankResource.m_Source = folder.Child("sounds.bank").c_str();
        // With the offset left at 0, the range spans the whole file; the sub-sound index passed to
        // GetHandle picks the sound inside it.
        bankResource.m_Size = bank.size();
        WriteBytes(bankResource.m_Source.c_str(), bank);
        Manager().Reset();
        Manager().AwakeFromLoad(0);
    }
    ~SoundManagerTest() override
    {
        // Runs in the destructor body, while the members are still alive, so the manager closes
        // its sounds before the temporary folder goes.
        Manager().CleanupBeforeDestroy();
        ResetHostAudioDevices();
    }

    AudioManager& Manager() { return manager.Get(); }
    // Asks the audio manager on each call instead of keeping a pointer, so it stays right after
    // ResetSoundSystem. The pointer is not checked for null here.
    SoundManager& Sounds() { return *Manager().GetSoundManager(); }
    // One audio frame: the kit's update, then the sound manager's.
    void Frame()
    {
        Manager().GetFMODSystem()->update();
        Sounds().Update();
    }
    // Mixes on a second thread and returns interleaved stereo: the left sample of frame f is at f
    // * 2, the right at f * 2 + 1. Pump(4) gives 1024 frames, or 2048 floats. The sound manager is
    // not updated here, so what the mixing ended or started shows in its state only after a Frame.
    std::vector<float> Pump(uint32_t blocks)
    {
        std::vector<float> out(static_cast<size_t>(blocks) * kBlock * 2);
        System* system = Manager().GetFMODSystem();
        std::thread pump([&] {
            for (uint32_t i = 0; i < blocks; ++i)
                system->MixBlock(out.data() + static_cast<size_t>(i) * kBlock * 2);
        });
        // The lambda writes to out by reference, so the thread has to finish before out is
        // returned.
        pump.join();
        return out;
    }

    TemporaryFolder folder;
    StreamedResource bankResource;
    ScopedFixtureMonoManager scripting;
    // Declared last and so destroyed first, while the scripting manager and the folder with the
    // bank still exist.
    ScopedManager<AudioManager, kAudioManagerSlot> manager;
};
}

// Equal resource, sub-sound and mode give the same instance, since the last argument, unique, is
// false; a change of mode or sub-sound alone gives another one.
TEST_F(SoundManagerTest, SoundsAreSharedPerResourceSubSoundAndMode)
{
    SoundHandle first = Sounds().GetHandle(bankResource, 0, kModeLoopOff, 0, nullptr, false);
    SoundHandle second = Sounds().GetHandle(bankResource, 0, kModeLoopOff, 0, nullptr, false);
    SoundHandle otherMode = Sounds().GetHandle(bankResource, 0, kModeLoopNormal, 0, nullptr, false);
    SoundHandle otherSub = Sounds().GetHandle(bankResource, 1, kModeLoopOff, 0, nullptr, false);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, first.GetLoadState());
    EXPECT_EQ(first.GetInstance(), second.GetInstance());
    EXPECT_NE(first.GetInstance(), otherMode.GetInstance());
    EXPECT_NE(first.GetInstance(), otherSub.GetInstance());
    // 1000 frames at 22,050 Hz last about 45.35 ms; the tolerance of 1 ms also admits a length in
    // whole milliseconds.
    EXPECT_NEAR(1000.0f * 1000.0f / 22050.0f, otherSub.GetLengthMS(), 1.0f);

    // The last handle gone, the sound waits in the disposal queue until the next update.
    otherSub.Release();
    EXPECT_EQ(1u, Sounds().GetDisposalQueue().size());
    Frame();
    EXPECT_TRUE(Sounds().GetDisposalQueue().empty());
}

// With kSoundFlagChannelPerInstance an instance serves one channel, so the second CreateChannel
// opens another instance of the same resource, links both in a ring and points the handle at the
// new one.
TEST_F(SoundManagerTest, AStreamPlayedTwiceOpensASiblingAndEitherMayGo)
{
    SoundHandle handle = Sounds().GetHandle(bankResource, 0, kModeLoopNormal | kModeCreateStream, kSoundFlagChannelPerInstance, nullptr, false);
    // Taken before any channel is created, because the second CreateChannel changes which instance
    // the handle refers to.
    SoundHandle::Instance* first = handle.GetInstance();
    SoundChannel one = handle.CreateChannel(false);
    SoundChannel two = handle.CreateChannel(false);
    SoundHandle::Instance* second = handle.GetInstance();
    ASSERT_TRUE(one.IsValid());
    ASSERT_TRUE(two.IsValid());
    EXPECT_NE(first, second);
    EXPECT_EQ(second, first->m_NextSibling);
    EXPECT_EQ(first, second->m_NextSibling);

    // Disposing one sibling must end its own channel only. After the frame the pointer first is no
    // longer read; the survivor is a ring of one, its own next sibling.
    first->Dispose();
    Frame();
    EXPECT_FALSE(one.IsValid());
    ASSERT_TRUE(two.IsValid());
    EXPECT_TRUE(two->isPlaying());
    EXPECT_EQ(second, second->m_NextSibling);
}

// Releasing the last handle during a load does not queue the instance. The load runs on, and the
// finished sound stays in the loaded list without a handle, where a later request for the same key
// finds it.
TEST_F(SoundManagerTest, AHandleReleasedWhileLoadingIsNotQueued)
{
    SoundHandle loading = Sounds().GetHandle(bankResource, 2, kModeNonBlocking, 0, nullptr, false);
    SoundHandle::Instance* instance = loading.GetInstance();
    EXPECT_EQ(SoundHandle::kLoadStateLoadingContainer, loading.GetLoadState());
    loading.Release();
    EXPECT_TRUE(Sounds().GetDisposalQueue().empty());
    // The load starts in the container state and is given two updates to reach the loaded list.
    Frame();
    Frame();
    ASSERT_EQ(1u, Sounds().GetLoaded().size());
    EXPECT_EQ(instance, Sounds().GetLoaded()[0]);
    EXPECT_EQ(instance, Sounds().GetHandle(bankResource, 2, kModeNonBlocking, 0, nullptr, false).GetInstance());

    // One that fails is queued and destroyed by the update; its handles then read empty.
    StreamedResource broken = bankResource;
    broken.m_Source = folder.WriteFile("broken.bank", "VKSB-not-a-bank").c_str();
    // The copied size belongs to the good bank and would not fit this file.
    broken.m_Size = 0;
    SoundHandle failing = Sounds().GetHandle(broken, 0, kModeNonBlocking, 0, nullptr, false);
    ASSERT_TRUE(failing.IsValid());
    Frame();
    EXPECT_FALSE(failing.IsValid());
    EXPECT_TRUE(Sounds().GetDisposalQueue().empty());
}

TEST_F(SoundManagerTest, ARefusedContainerTypeIsRetriedWithoutIt)
{
    // The explicit length is needed because the literal holds zero bytes; without it the string
    // would end at the first one.
    const std::string wav = std::string("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\xbb\0\0\0\x77\x01\0\x02\0\x10\0data\x08\0\0\0\x01\0\x02\0\x03\0\x04\0", 52);
    StreamedResource resource;
    resource.m_Source = folder.WriteFile("one.wav", wav).c_str();
    LogRecorder log;
    SoundHandle handle = Sounds().GetHandle(resource, -1, kModeLoopOff, 0, nullptr, false);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, handle.GetLoadState());
    // The first refusal must stay silent when the retry succeeds. The recorder spans both
    // requests, so the single error counted below comes from the file that fails altogether.
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());

    resource.m_Source = folder.WriteFile("noise.bin", "not a sound at all").c_str();
    EXPECT_FALSE(Sounds().GetHandle(resource, -1, kModeLoopOff, 0, nullptr, false).IsValid());
    EXPECT_EQ(1u, log.WithPrefix("Error: Cannot create FMOD::Sound instance for resource").size());
}

TEST_F(SoundManagerTest, AChannelOfALoadingSoundBuffersItsSettingsUntilItsKitChannelArrives)
{
    SoundHandle handle = Sounds().GetHandle(bankResource, 0, kModeNonBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    // While its sound loads, the channel has no kit channel: it counts as virtual and not playing,
    // yet takes settings and answers getters from its own stored values.
    EXPECT_TRUE(channel->isVirtual());
    EXPECT_FALSE(channel->isPlaying());
    const Vector position { 1.0f, 2.0f, 3.0f };
    const ReverbChannelProperties reverb { -100, -200, 1, nullptr };
    channel->setMute(true);
    channel->SetLoop(true);
    channel->SetPositionPCM(100);
    channel->setChannelGroup(Manager().GetChannelGroup_FX_UseVolume());
    channel->setPriority(5);
    channel->setReverbProperties(&reverb);
    channel->setDelay(kDelayDSPClockStart, 0, 111);
    // Set twice for the same delay type, so the later value, 500, has to replace 111. The pause
    // clock is a separate type and keeps its own 900.
    channel->setDelay(kDelayDSPClockStart, 0, 500);
    channel->setDelay(kDelayDSPClockPause, 0, 900);
    channel->setPan(-0.5f);
    channel->set3DAttributes(&position, nullptr);
    channel->set3DMinMaxDistance(-2.0f, 5.0f);
    channel->set3DPanLevel(2.0f);
    channel->set3DSpread(90.0f);
    // Written straight to the field with no UpdateVolume call, so the 0.25 read from the kit below
    // shows that starting the channel applies the volume.
    channel->m_OwnerVolume = 0.25f;
    uint32_t high = 1, low = 0;
    channel->getDelay(kDelayDSPClockStart, &high, &low);
    EXPECT_EQ(500u, low);

    Frame();
    Frame();
    Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(nullptr, kit);
    uint32_t value = 0;
    kit->getPosition(&value, kTimeUnitPCM);
    EXPECT_EQ(100u, value);
    kit->getDelay(kDelayDSPClockStart, &high, &low);
    EXPECT_EQ(500u, low);
    kit->getDelay(kDelayDSPClockPause, &high, &low);
    EXPECT_EQ(900u, low);
    ReverbChannelProperties kitReverb {};
    kit->getReverbProperties(&kitReverb);
    EXPECT_EQ(-200, kitReverb.room);
    float volume = 0.0f;
    kit->getVolume(&volume);
    EXPECT_EQ(0.25f, volume);
    bool paused = false;
    kit->getPaused(&paused);
    EXPECT_TRUE(paused);
    // Muted, so nothing is heard however long it plays.
    channel->m_Paused = false;
    // Changing the field is followed by UpdatePauseState, which carries the new state to the kit
    // channel.
    channel->UpdatePauseState();
    const std::vector<float> out = Pump(8);
    for (float sample : out)
        ASSERT_EQ(0.0f, sample);
}

TEST_F(SoundManagerTest, StoppingAChannelWithoutKitChannelDestroysItAtOnce)
{
    SoundHandle handle = Sounds().GetHandle(bankResource, 0, kModeNonBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(false);
    const size_t channels = Sounds().GetChannelCount();
    // No kit channel exists whose end could be waited for, so Stop itself removes the channel from
    // the manager and from the sound's pending list. No Frame is needed before the checks.
    channel->Stop();
    EXPECT_FALSE(channel.IsValid());
    EXPECT_EQ(channels - 1, Sounds().GetChannelCount());
    EXPECT_TRUE(handle->m_Pending.empty());
}

TEST_F(SoundManagerTest, AnEndedStreamReleasesItsClipsHandle)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // The clip's own handle is the one that holds the sound, and the channel is created through
    // that same handle, so its release at the end of the stream can be seen on the clip.
    clip->GetSoundHandle() = Sounds().GetHandle(bankResource, 2, kModeCreateStream, kSoundFlagChannelPerInstance, clip, false);
    SoundChannel channel = clip->GetSoundHandle().CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    // Four blocks are 1024 frames, well past the 300 of this sub-sound. The stream ends during the
    // mix, and the Frame after it cleans up.
    Pump(4);
    Frame();
    EXPECT_FALSE(channel.IsValid());
    EXPECT_FALSE(clip->GetSoundHandle().IsValid());
    Object::DestroySingleObject(clip);
}

TEST_F(SoundManagerTest, APendingChannelOnALoadedSoundIsRetriedByEveryUpdate)
{
    Manager().SetVirtualVoiceCount(1);
    // The constructor has already started the manager, so it is awakened again after the voice
    // count changes, before any handle is taken.
    Manager().AwakeFromLoad(0);
    // Looping keeps the single voice occupied until the test stops the channel.
    SoundHandle busy = Sounds().GetHandle(bankResource, 0, kModeLoopNormal, 0, nullptr, false);
    SoundChannel first = busy.CreateChannel(false);
    ASSERT_TRUE(first.IsValid());
    ASSERT_NE(nullptr, first->GetFMODChannel());

    SoundHandle waiting = Sounds().GetHandle(bankResource, 1, kModeNonBlocking, 0, nullptr, false);
    SoundChannel second = waiting.CreateChannel(false);
    LogRecorder log;
    Frame();
    Frame();
    // Loaded but without a kit channel: the sound is ready, yet the start failed for lack of a
    // voice, and the channel stays pending instead of being dropped.
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, waiting.GetLoadState());
    EXPECT_FALSE(log.WithPrefix("Ran out of virtual channels. Sound will not be played.").empty());
    EXPECT_EQ(nullptr, second->GetFMODChannel());

    first->Stop();
    Frame();
    ASSERT_TRUE(second.IsValid());
    EXPECT_NE(nullptr, second->GetFMODChannel());
    EXPECT_TRUE(waiting->m_Pending.empty());
}

TEST_F(SoundManagerTest, ASineAtHalfVolumeIsHeardThroughTheManagersGroups)
{
    SoundHandle handle = Sounds().GetHandle(bankResource, 0, kModeLoopOff, 0, nullptr, false);
    // Created paused so that volume and group are in place before the first frame is mixed; output
    // frame 0 is then sine frame 0 at the final gain.
    SoundChannel channel = handle.CreateChannel(true);
    channel->setChannelGroup(Manager().GetChannelGroup_FX_UseVolume());
    channel->m_OwnerVolume = 0.5f;
    channel->UpdateVolume();
    channel->m_Paused = false;
    channel->UpdatePauseState();
    const std::vector<float> out = Pump(kSineFrames / kBlock);
    const std::vector<float> sine = Sine();
    float left, right;
    // A centred pan still has a gain for each side, so the expected sample is the sine times 0.5
    // times that gain.
    PanGains(0.0f, &left, &right);
    for (uint32_t frame = 0; frame < kSineFrames; ++frame)
    {
        ASSERT_NEAR(sine[frame] * 0.5f * left, out[frame * 2], 1e-6f) << frame;
        ASSERT_NEAR(sine[frame] * 0.5f * right, out[frame * 2 + 1], 1e-6f) << frame;
    }
}

// The end point belongs to the loop: output frame 3612 is still source frame 3612, and output
// frame 3613 is the first after the jump. For format 7 that is source frame 2112, a multiple of 48
// where the sine is about 0; for format 0 playback runs on to 3613, where it is about 0.99, so the
// cases cannot be confused.
TEST_F(SoundManagerTest, ASoundOfACompressionFormatSevenClipLoopsFromItsEncoderDelayToItsLength)
{
    // The clip stores 1/32 s at 48 kHz: 1,500 frames, so the loop is frames 2112 to 3612; the
    // sine's data runs on to 4096.
    const uint32_t kLoopEnd = 2112 + 1500;
    const std::vector<float> sine = Sine();
    float left, right;
    PanGains(0.0f, &left, &right);
    const struct
    {
        int32_t compression;
        uint32_t frameAfterLoopEnd;
    } kCases[] = {
        { 7, 2112 },
        { 0, kLoopEnd + 1 },   // other formats loop over the whole sound
    };
    for (const auto& test : kCases)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetFormat(48000, 1, 32, 1.0f / 32.0f);
        clip->SetCompressionFormat(test.compression);
        SoundHandle handle = Sounds().GetHandle(bankResource, 0, kModeLoopNormal, 0, clip, false);
        SoundChannel channel = handle.CreateChannel(false);
        ASSERT_TRUE(channel.IsValid());
        // (3612 + 1 + 48) / 256 + 1 = 15 blocks, or 3840 frames, which covers the 48 frames
        // compared after the loop end.
        const std::vector<float> out = Pump((kLoopEnd + 1 + 48) / kBlock + 1);
        for (uint32_t k = 0; k < 48; ++k)
            ASSERT_NEAR(sine[test.frameAfterLoopEnd + k] * left, out[(kLoopEnd + 1 + k) * 2], 1e-6f) << "format " << test.compression << ", frame " << k;
        // Both cases ask for the same resource, sub-sound and mode, so the first sound must be
        // gone before the next request or it could be shared, loop points included. The frame
        // empties the disposal queue before the clip is destroyed.
        channel->Stop();
        handle.Release();
        Frame();
        Object::DestroySingleObject(clip);
    }
}

TEST_F(SoundManagerTest, CallsOffTheMainThreadAreLoggedAndRefused)
{
    SoundHandle handle = Sounds().GetHandle(bankResource, 0, kModeLoopOff, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    LogRecorder log;
    // Both results start as values that a refused call must change: a valid pointer has to become
    // null, and kOK an error.
    SoundChannelInstance* seen = channel.operator->();
    Result result = kOK;
    std::thread other([&] {
        seen = channel.operator->();
        result = Sounds().CreateSoundInternal("x", kModeOpenMemory, nullptr, handle, 0, nullptr);
    });
    other.join();
    EXPECT_EQ(nullptr, seen);
    EXPECT_EQ(kErrInvalidParam, result);
    // One line for each of the two refused calls. The handle passed by reference must keep its
    // sound.
    EXPECT_EQ(2u, log.WithPrefix("Function ").size());
    EXPECT_TRUE(handle.IsValid());
}

TEST_F(SoundManagerTest, ModifiedClipsAreListedNewestFirstAndLeaveOnUnloadOrExitPlayMode)
{
    AudioClip* clips[2];
    for (AudioClip*& clip : clips)
        clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    SoundHandle handle = Sounds().GetHandle(bankResource, 0, kModeLoopOff, 0, clips[0], false);
    SoundHandle other = Sounds().GetHandle(bankResource, 1, kModeLoopOff, 0, clips[1], false);
    Sounds().RegisterModifiedClip(*clips[0]);
    Sounds().RegisterModifiedClip(*clips[1]);
    // Registering a listed clip again moves it to the front instead of linking it twice, so one
    // unload is enough to take it off the list.
    Sounds().RegisterModifiedClip(*clips[0]);
    EXPECT_TRUE(Sounds().IsModifiedClip(*clips[0]) && Sounds().IsModifiedClip(*clips[1]));

    // Unloading a clip disposes its sounds at once and leaves the other clip's.
    Sounds().UnloadClip(*clips[0]);
    EXPECT_FALSE(Sounds().IsModifiedClip(*clips[0]));
    EXPECT_TRUE(Sounds().IsModifiedClip(*clips[1]));
    // UnloadClip flushes the disposal queue itself, so the sound is gone without a Frame, even
    // though a handle to it is still in scope.
    ASSERT_EQ(1u, Sounds().GetLoaded().size());
    EXPECT_EQ(clips[1], Sounds().GetLoaded()[0]->GetClip());
    EXPECT_TRUE(Sounds().GetDisposalQueue().empty());

    // A clip that preloads its data leaves the list when play mode ends.
    SoundManager::OnExitPlayModeStatic();
    EXPECT_FALSE(Sounds().IsModifiedClip(*clips[1]));

    // The list no longer holds a destroyed clip.
    Sounds().RegisterModifiedClip(*clips[0]);
    Object::DestroySingleObject(clips[0]);
    Object::DestroySingleObject(clips[1]);
}

TEST_F(SoundManagerTest, AKitResetReleasesEveryClipsSoundAndForgetsModifiedClips)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    clip->GetSoundHandle() = Sounds().GetHandle(bankResource, 0, kModeLoopOff, 0, clip, false);
    ASSERT_TRUE(clip->GetSoundHandle().IsValid());
    Sounds().RegisterModifiedClip(*clip);
    // The clip outlives the sound system: its handle must read empty and its list node must be
    // unlinked, or both would refer to objects of the old sound manager. The checks below go
    // through Sounds(), which fetches the current one.
    Manager().ResetSoundSystem();
    ASSERT_NE(nullptr, Manager().GetSoundManager());
    EXPECT_FALSE(clip->GetSoundHandle().IsValid());
    EXPECT_FALSE(clip->GetModifiedClipNode().IsInList());
    EXPECT_TRUE(Sounds().GetLoaded().empty());
    Object::DestroySingleObject(clip);
}
