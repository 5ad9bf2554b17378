/*
 * Checks the AudioKit engine from the outside by mixing blocks by hand and comparing samples,
 * handles and result codes with worked-out values. A fixture gives each test a fresh system with
 * no sound device, and helpers build sound banks, RIFF files and encoded streams in memory. The
 * usual path is bytes to createSound, a sub-sound or sound to playSound, then Pump, whose
 * interleaved stereo floats are compared with the source samples times the gains in force. Tests
 * that need another setup release the fixture's system and store a new one in the same pointer,
 * which teardown then releases.
 */
#include "Platform/AudioKit/AudioKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>

#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "Platform/AudioKit/SoundBankLayout.h"

using namespace AudioKit;

namespace
{
// Frames per mixed block. One MixBlock call fills kBlock * 2 = 512 floats, so Pump fits only a
// system whose DSP buffer size was set to this value.
const uint32_t kBlock = 256;

// A running no-sound system at 48 kHz stereo with 256-frame blocks.
class AudioKitTest : public ::testing::Test
{
protected:
    // The device state is reset first because it lives outside the system and could carry settings
    // over from an earlier test. Output, block size and format are all chosen before init.
    void SetUp() override
    {
        ResetHostAudioDevices();
        ASSERT_EQ(kOK, System_Create(&system));
        ASSERT_EQ(kOK, system->setOutput(kOutputNoSound));
        ASSERT_EQ(kOK, system->setDSPBufferSize(kBlock, 4));
        ASSERT_EQ(kOK, system->setSoftwareFormat(48000, kFormatPCMFloat, 0, 8, 0));
        ASSERT_EQ(kOK, system->init(32, 0, nullptr));
    }
    void TearDown() override
    {
        // Releases whatever the pointer holds now, which is the replacement in tests that made
        // their own system.
        system->release();
        ResetHostAudioDevices();
    }

    // Pumps `blocks` blocks on a thread of its own, as an output device would, into one buffer.
    std::vector<float> Pump(uint32_t blocks)
    {
        // The buffer is sized before the thread starts and never grows, so the pointers handed to
        // MixBlock stay valid. Block n lands at float n * 512.
        std::vector<float> out(static_cast<size_t>(blocks) * kBlock * 2);
        std::thread pump([&] {
            for (uint32_t block = 0; block < blocks; ++block)
                system->MixBlock(out.data() + static_cast<size_t>(block) * kBlock * 2);
        });
        // Joining before the return means the mixing is over when a test reads the samples or
        // calls the system again, so calls from the two threads do not overlap.
        pump.join();
        return out;
    }

    // The length is in bytes and covers the whole container. The check is an EXPECT because an
    // ASSERT returns without a value and cannot stand in a function that returns a pointer. Many
    // callers pass a temporary that is gone once their statement ends, while the non-blocking ones
    // keep their bytes in a named vector past the update.
    Sound* MemorySound(const std::vector<uint8_t>& bytes, uint32_t mode = kModeLoopOff)
    {
        CreateSoundExInfo info {};
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(bytes.size());
        Sound* sound = nullptr;
        EXPECT_EQ(kOK, system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | kModeOpenMemory, &info, &sound));
        return sound;
    }

    System* system = nullptr;
};

// A container with one sub-sound per entry; each is mono float PCM or 16-bit PCM.
std::vector<uint8_t> Bank(const std::vector<std::vector<float>>& floats, const std::vector<std::vector<int16_t>>& shorts, uint32_t frequency)
{
    // Room for the header and the full entry table is taken up front, so sample data appended
    // later starts right behind the table and the entries can be filled in place.
    std::vector<uint8_t> bytes(sizeof(SoundBankHeader) + (floats.size() + shorts.size()) * sizeof(SoundBankEntry));
    SoundBankHeader header {};
    std::memcpy(header.magic, kSoundBankMagic, 4);
    header.version = kSoundBankVersion;
    header.subSoundCount = static_cast<uint32_t>(floats.size() + shorts.size());
    std::memcpy(bytes.data(), &header, sizeof(header));
    uint32_t index = 0;
    // The entry records the current end of the buffer as its data offset, so it has to be built
    // before the samples are appended. The table address is taken from bytes.data() anew on each
    // call because the insert may move the buffer. With 10 float frames the entry holds 10 frames
    // and 40 data bytes.
    auto add = [&](uint32_t format, const void* data, uint32_t frames, uint32_t sampleBytes) {
        SoundBankEntry entry { format, 1, frequency, frames, static_cast<uint32_t>(bytes.size()), frames * sampleBytes };
        std::memcpy(bytes.data() + sizeof(header) + index++ * sizeof(entry), &entry, sizeof(entry));
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + entry.dataBytes);
    };
    // Floats go in before shorts, which fixes the sub-sound numbers: with one of each, index 0 is
    // the float sound and index 1 the 16-bit one.
    for (const auto& samples : floats)
        add(kFormatPCMFloat, samples.data(), static_cast<uint32_t>(samples.size()), 4);
    for (const auto& samples : shorts)
        add(kFormatPCM16, samples.data(), static_cast<uint32_t>(samples.size()), 2);
    return bytes;
}

// The pitch is given per frame and not in hertz: 1/48 repeats every 48 frames, which is 1 kHz when
// played at 48 kHz.
std::vector<float> Sine(uint32_t frames, float cyclesPerFrame)
{
    std::vector<float> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = std::sin(6.28318530718f * cyclesPerFrame * i);
    return samples;
}

// A failed lookup is recorded as a test failure but does not end the test, since this returns a
// value.
Sound* SubSound(Sound* bank, int32_t index)
{
    Sound* sub = nullptr;
    EXPECT_EQ(kOK, bank->getSubSound(index, &sub));
    return sub;
}

// Global because the callback is a plain function and keeps its count outside the test body. The
// test that uses it sets it to zero before pumping.
int EndCalls = 0;
Result CountEnd(Channel*, ChannelCallbackType type, void*, void*)
{
    // Other callback types are ignored, so the count stands for ended channels alone.
    EndCalls += type == kChannelCallbackEnd ? 1 : 0;
    return kOK;
}
}

TEST_F(AudioKitTest, MonoSineAtHalfVolumeIsHeardAsTheSineTimesTheCentrePanGain)
{
    const std::vector<float> sine = Sine(kBlock * 4, 1.0f / 48.0f);
    Sound* bank = MemorySound(Bank({ sine }, {}, 48000));
    Channel* channel = nullptr;
    // Started paused so that the volume is in place before the first frame is mixed. Without that,
    // a block mixed in between would be at full volume.
    ASSERT_EQ(kOK, system->playSound(-1, SubSound(bank, 0), true, &channel));
    channel->setVolume(0.5f);
    channel->setPaused(false);
    const std::vector<float> out = Pump(4);
    float left, right;
    PanGains(0.0f, &left, &right);
    // The centre gain is the square root of one half, about 0.7071, on both sides. The sine's peak
    // of 1 therefore comes out near 1 * 0.5 * 0.7071 = 0.354.
    EXPECT_NEAR(std::sqrt(0.5f), left, 1e-6f);
    // Source and output both run at 48 kHz, so output frame n can be compared directly with source
    // sample n.
    for (uint32_t frame = 0; frame < kBlock * 4; ++frame)
    {
        ASSERT_NEAR(sine[frame] * 0.5f * left, out[frame * 2], 1e-6f) << frame;
        ASSERT_NEAR(sine[frame] * 0.5f * right, out[frame * 2 + 1], 1e-6f) << frame;
    }
}

TEST_F(AudioKitTest, StartDelayPauseAndLengthFollowTheDSPClock)
{
    const std::vector<float> ones(kBlock * 8, 1.0f);
    Sound* bank = MemorySound(Bank({ ones }, { std::vector<int16_t>(1000, 16384) }, 48000));

    // A start delay of 1000 frames: silence before frame 1000, sound from it.
    Channel* delayed = nullptr;
    ASSERT_EQ(kOK, system->playSound(-1, SubSound(bank, 0), false, &delayed));
    // Nothing has been pumped yet, so the clock stands at 0. Frame 1000 is 3 * 256 + 232, inside
    // the fourth block, which shows that the start is exact to the frame and not rounded to a
    // block.
    ASSERT_EQ(kOK, delayed->setDelay(kDelayDSPClockStart, 0, 1000));
    std::vector<float> out = Pump(8);
    EXPECT_EQ(0.0f, out[999 * 2]);
    EXPECT_GT(out[1000 * 2], 0.5f);
    // By now only 1048 of the 2048 frames have played. Left running, the rest would mix into the
    // blocks below and break the silence check on the paused channel.
    delayed->stop();

    // A pause keeps the position: the frame after the resume continues where the pause left off.
    Sound* counting = SubSound(bank, 1);
    Channel* paused = nullptr;
    ASSERT_EQ(kOK, system->playSound(-1, counting, false, &paused));
    // Moves the position to 256, so the pause falls in the middle of the sound. The 1000 frames
    // outlast the 512 played in all.
    Pump(1);
    uint32_t before = 0, after = 0;
    paused->setPaused(true);
    paused->getPosition(&before, kTimeUnitPCM);
    out = Pump(1);
    EXPECT_EQ(0.0f, out[0]);
    paused->getPosition(&after, kTimeUnitPCM);
    EXPECT_EQ(before, after);
    paused->setPaused(false);
    out = Pump(1);
    EXPECT_GT(out[0], 0.0f);
    paused->getPosition(&after, kTimeUnitPCM);
    // The sound has the same value throughout, so the samples alone could not reveal a skip or a
    // restart. The position does: 256 before the pause and 512 after one more block.
    EXPECT_EQ(before + kBlock, after);
    paused->stop();
}

TEST_F(AudioKitTest, A22050HzSoundLastsItsLengthInOutputFrames)
{
    const uint32_t frames = 5000;
    Sound* bank = MemorySound(Bank({ std::vector<float>(frames, 1.0f) }, {}, 22050));
    Channel* channel = nullptr;
    ASSERT_EQ(kOK, system->playSound(-1, SubSound(bank, 0), false, &channel));
    // The sound should last 5000 * 48000 / 22050, about 10884 output frames. 64 blocks give 16384,
    // enough to take in its end.
    const std::vector<float> out = Pump(64);
    uint32_t heard = 0;
    // The source is 1.0 throughout, so a nonzero left sample marks a frame in which the sound was
    // playing.
    for (uint32_t frame = 0; frame < 64 * kBlock; ++frame)
        heard += out[frame * 2] != 0.0f ? 1 : 0;
    const double expected = frames * 48000.0 / 22050.0;
    EXPECT_NEAR(expected, heard, 1.0);
}

TEST_F(AudioKitTest, TheEndCallbackRunsOnlyInsideUpdateOrStop)
{
    Sound* bank = MemorySound(Bank({ std::vector<float>(100, 1.0f), std::vector<float>(100, 1.0f) }, {}, 48000));
    Channel* ending = nullptr;
    Channel* stopped = nullptr;
    ASSERT_EQ(kOK, system->playSound(-1, SubSound(bank, 0), false, &ending));
    // Left paused so that it cannot run out by itself; its end can come only from the stop call
    // below.
    ASSERT_EQ(kOK, system->playSound(-1, SubSound(bank, 1), true, &stopped));
    ending->setCallback(CountEnd);
    stopped->setCallback(CountEnd);
    EndCalls = 0;
    // 512 frames are well past the 100 of the first sound, so it has finished, yet the count stays
    // at 0 until update is called on the test's own thread.
    Pump(2);
    EXPECT_EQ(0, EndCalls);
    system->update();
    EXPECT_EQ(1, EndCalls);
    stopped->stop();
    EXPECT_EQ(2, EndCalls);
    bool playing = true;
    // The handle is dead after the stop. The call reports that and still writes false, which is
    // why the flag starts as true.
    EXPECT_EQ(kErrInvalidHandle, stopped->isPlaying(&playing));
    EXPECT_FALSE(playing);
}

TEST_F(AudioKitTest, ChannelsPastTheRealVoiceCountAreVirtualByPriority)
{
    // The number of real voices is set before init, so the fixture's running system is replaced by
    // a new one with a single voice.
    system->release();
    ASSERT_EQ(kOK, System_Create(&system));
    system->setOutput(kOutputNoSound);
    system->setSoftwareChannels(1);
    ASSERT_EQ(kOK, system->init(4, 0, nullptr));
    Sound* bank = MemorySound(Bank({ std::vector<float>(4096, 1.0f) }, {}, 48000));
    Channel* low = nullptr;
    Channel* high = nullptr;
    system->playSound(-1, SubSound(bank, 0), false, &low);
    system->playSound(-1, SubSound(bank, 0), false, &high);
    // The smaller number wins the real voice: 10 beats 200, although the other channel started
    // first.
    low->setPriority(200);
    high->setPriority(10);
    uint32_t length = 0;
    // This system keeps its default block size, so the buffer is sized from the answer and Pump,
    // which assumes kBlock, is not used.
    system->getDSPBufferSize(&length, nullptr);
    std::vector<float> out(length * 2);
    system->MixBlock(out.data());
    // Each flag starts as the opposite of the expected answer, so a call that wrote nothing would
    // fail the test.
    bool lowVirtual = false, highVirtual = true;
    low->isVirtual(&lowVirtual);
    high->isVirtual(&highVirtual);
    EXPECT_TRUE(lowVirtual);
    EXPECT_FALSE(highVirtual);
    float left, right;
    PanGains(0.0f, &left, &right);
    // One voice at full level gives 0.707; if both were mixed the sample would be about 1.414.
    EXPECT_NEAR(left, out[0], 1e-6f);
    uint32_t lowPosition = 0;
    low->getPosition(&lowPosition, kTimeUnitPCM);
    // A virtual channel is silent but keeps its place in time: its position moves on by the whole
    // block.
    EXPECT_EQ(length, lowPosition);
}

TEST_F(AudioKitTest, GroupsScaleTheirChannelsAndMasterDSPSeesTheMix)
{
    ChannelGroup* master = nullptr;
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    // The chain is master, outer, inner, so a channel in the inner group is scaled by both
    // volumes: 0.5 * 0.5 = 0.25.
    master->addGroup(outer);
    outer->addGroup(inner);
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);

    // Static so that the lambda below can count without a capture; only a lambda without captures
    // converts to a plain function pointer.
    static int reads = 0;
    DSPDescription description {};
    std::strcpy(description.name, "Doubler");
    description.read = [](DSP*, float* in, float* out, uint32_t length, int32_t, int32_t channels) -> Result {
        ++reads;
        // Samples are interleaved, so one loop over length * channels reaches them all, 512 for a
        // stereo block.
        for (uint32_t i = 0; i < length * channels; ++i)
            out[i] = in[i] * 2.0f;
        return kOK;
    };
    DSP* doubler = nullptr;
    ASSERT_EQ(kOK, system->createDSP(&description, &doubler));
    ASSERT_EQ(kOK, master->addDSP(doubler, nullptr));
    DSP* head = nullptr;
    master->getDSPHead(&head);
    EXPECT_EQ(doubler, head);

    Sound* bank = MemorySound(Bank({ std::vector<float>(4096, 1.0f) }, {}, 48000));
    Channel* channel = nullptr;
    system->playSound(-1, SubSound(bank, 0), false, &channel);
    channel->setChannelGroup(inner);
    // A static keeps its value when the test is run again in the same process, so it is cleared
    // just before the block being counted.
    reads = 0;
    std::vector<float> out = Pump(1);
    float left, right;
    PanGains(0.0f, &left, &right);
    // The groups bring 0.707 down to 0.177 and the unit on the master doubles it to 0.354. One
    // block means one read, so the unit sees the finished mix and is not run per channel.
    EXPECT_NEAR(left * 0.25f * 2.0f, out[0], 1e-6f);
    EXPECT_EQ(1, reads);
    float audibility = 0.0f;
    inner->getAudibility(&audibility);
    EXPECT_NEAR(left * 0.5f, audibility, 1e-6f);

    doubler->setBypass(true);
    out = Pump(1);
    // A bypassed unit lets the signal through unchanged, leaving the group volumes alone: 0.707 *
    // 0.25 = 0.177.
    EXPECT_NEAR(left * 0.25f, out[0], 1e-6f);
    // Muting the outer group silences a channel that sits in the inner one, so the mute works down
    // the tree.
    outer->setMute(true);
    out = Pump(1);
    EXPECT_EQ(0.0f, out[0]);
}

TEST_F(AudioKitTest, OpeningSoundsFromEachSource)
{
    // Non-blocking: loading until the next update, then ready with the container's sub-sounds.
    const std::vector<uint8_t> bank = Bank({ std::vector<float>(10, 0.5f) }, { std::vector<int16_t>(20, 100) }, 44100);
    Sound* loading = MemorySound(bank, kModeNonBlocking);
    // Starts as ready so that the loading answer has to come from the call.
    OpenState state = kOpenStateReady;
    loading->getOpenState(&state, nullptr, nullptr, nullptr);
    EXPECT_EQ(kOpenStateLoading, state);
    Channel* channel = nullptr;
    EXPECT_EQ(kErrNotReady, system->playSound(-1, loading, false, &channel));
    system->update();
    loading->getOpenState(&state, nullptr, nullptr, nullptr);
    EXPECT_EQ(kOpenStateReady, state);
    int32_t count = 0;
    loading->getNumSubSounds(&count);
    EXPECT_EQ(2, count);
    uint32_t length = 0;
    SubSound(loading, 1)->getLength(&length, kTimeUnitPCM);
    EXPECT_EQ(20u, length);

    // A broken non-blocking open turns to error at the update.
    std::vector<uint8_t> broken = bank;
    // Changes one header byte. The create call still succeeds, as MemorySound expects, because a
    // non-blocking open reports its failure through the open state.
    broken[4] = 9;
    Sound* failing = MemorySound(broken, kModeNonBlocking);
    system->update();
    failing->getOpenState(&state, nullptr, nullptr, nullptr);
    EXPECT_EQ(kOpenStateError, state);

    // Tracker types and a container type suggested for other data answer 25.
    CreateSoundExInfo info {};
    // These bytes are a valid bank, so it is the suggested type alone that makes the open fail.
    info.length = static_cast<uint32_t>(bank.size());
    Sound* sound = nullptr;
    for (SoundType type : { kSoundTypeIT, kSoundTypeMOD, kSoundTypeS3M, kSoundTypeXM })
    {
        info.suggestedSoundType = type;
        EXPECT_EQ(kErrFormat, system->createSound(reinterpret_cast<const char*>(bank.data()), kModeOpenMemory, &info, &sound));
    }
    const char riff[] = "RIFF\0\0\0\0WAVEfmt ";
    // Uses sizeof because the text holds zero bytes, at which strlen would stop after 4. The count
    // of 17 includes the closing zero.
    info.length = sizeof(riff);
    info.suggestedSoundType = kSoundTypeBank;
    EXPECT_EQ(kErrFormat, system->createSound(riff, kModeOpenMemory, &info, &sound));

    // A user sound is read through its PCM callback.
    CreateSoundExInfo user {};
    user.numChannels = 1;
    user.defaultFrequency = 22050;
    user.format = kFormatPCMFloat;
    // The length is in bytes: 64 mono floats are 256 bytes, which getLength reports as 64 frames.
    user.length = 64 * sizeof(float);
    user.decodeBufferSize = 16;
    // The request comes in bytes too, so it is divided by the sample size before the floats are
    // filled.
    user.pcmReadCallback = [](Sound*, void* data, uint32_t bytes) -> Result {
        for (uint32_t i = 0; i < bytes / sizeof(float); ++i)
            static_cast<float*>(data)[i] = 0.25f;
        return kOK;
    };
    ASSERT_EQ(kOK, system->createSound(nullptr, kModeOpenUser, &user, &sound));
    sound->getLength(&length, kTimeUnitPCM);
    EXPECT_EQ(64u, length);
    EXPECT_EQ(kOK, system->playSound(-1, sound, false, &channel));
}

namespace
{
// Writes the low byte first, as RIFF requires, whatever the host's byte order: 400 becomes 0x90,
// 0x01, 0, 0.
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A RIFF file of the given chunks (id, declared size, body) after the "WAVE" tag.
std::vector<uint8_t> Riff(const std::vector<std::tuple<const char*, uint32_t, std::vector<uint8_t>>>& chunks)
{
    // The overall RIFF size stays 0, so the cases that succeed show that the reader does not
    // depend on it. Each chunk's declared size is written as given and never checked against its
    // body, which lets a case lie about it. Pad bytes must be part of the body.
    std::vector<uint8_t> bytes = { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E' };
    for (const auto& [id, size, body] : chunks)
    {
        bytes.insert(bytes.end(), id, id + 4);
        AppendU32(bytes, size);
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
    return bytes;
}

// "fmt " of mono 16-bit PCM at 8 kHz.
const std::vector<uint8_t> kMono16Format = { 1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0 };
}

TEST_F(AudioKitTest, WavChunksAreWalkedWithinTheData)
{
    const std::vector<uint8_t> samples(8, 1);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        Result result;
        uint32_t frames;
    };
    // Eight data bytes at 2 bytes per frame make 4 frames, also where 400 bytes are declared but 8
    // remain. The odd size 0xFFFFFFF7 wraps only once padded: plus 8 is 0xFFFFFFFF, and the pad
    // byte brings a 32-bit step to 0, at which a walk would never move on. Both huge chunks must
    // end the walk with a format error, even with good chunks behind them.
    const Case cases[] = {
        { "plain", Riff({ { "fmt ", 16, kMono16Format }, { "data", 8, samples } }), kOK, 4 },
        { "odd chunk padded", Riff({ { "LIST", 3, { 1, 2, 3, 0 } }, { "fmt ", 16, kMono16Format }, { "data", 8, samples } }), kOK, 4 },
        { "data cut short", Riff({ { "fmt ", 16, kMono16Format }, { "data", 400, samples } }), kOK, 4 },
        // 8 + size wraps to a step of 0 in 32 bits.
        { "chunk size near 4 GiB", Riff({ { "junk", 0xFFFFFFF8u, {} }, { "fmt ", 16, kMono16Format }, { "data", 8, samples } }), kErrFormat, 0 },
        { "odd chunk size near 4 GiB", Riff({ { "junk", 0xFFFFFFF7u, {} }, { "fmt ", 16, kMono16Format } }), kErrFormat, 0 },
        { "no data chunk", Riff({ { "fmt ", 16, kMono16Format } }), kErrFormat, 0 },
    };
    for (const Case& test : cases)
    {
        CreateSoundExInfo info {};
        info.cbsize = sizeof(info);
        info.length = static_cast<uint32_t>(test.file.size());
        Sound* sound = nullptr;
        EXPECT_EQ(test.result, system->createSound(reinterpret_cast<const char*>(test.file.data()), kModeOpenMemory, &info, &sound)) << test.name;
        // A failed open leaves no sound to measure or release.
        if (test.result != kOK)
            continue;
        uint32_t frames = 0;
        sound->getLength(&frames, kTimeUnitPCM);
        EXPECT_EQ(test.frames, frames) << test.name;
        sound->release();
    }
}

TEST_F(AudioKitTest, ResultTextsCoverEveryCode)
{
    EXPECT_STREQ("No errors.", ResultText(kOK));
    EXPECT_STRNE("Unknown error.", ResultText(kErrNotReady));
    // Numbers without a text, negative ones included, get the fallback string.
    EXPECT_STREQ("Unknown error.", ResultText(96));
    EXPECT_STREQ("Unknown error.", ResultText(-1));
}

namespace
{
// A growing in-memory file for libsndfile's writer.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

SF_VIRTUAL_IO MemoryIO()
{
    SF_VIRTUAL_IO io {};
    io.get_filelen = [](void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); };
    // The base is the start, the cursor or the end of the data. The result is not limited to the
    // current size, so the cursor may go past the end.
    io.seek = [](sf_count_t offset, int whence, void* user) {
        MemoryFile* file = static_cast<MemoryFile*>(user);
        const sf_count_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? file->position : static_cast<sf_count_t>(file->bytes.size()));
        file->position = base + offset;
        return file->position;
    };
    io.read = [](void* data, sf_count_t count, void* user) {
        MemoryFile* file = static_cast<MemoryFile*>(user);
        // Limits the read to what is left and turns a cursor beyond the end into a count of 0, not
        // a negative one.
        const sf_count_t taken = std::max<sf_count_t>(0, std::min<sf_count_t>(count, static_cast<sf_count_t>(file->bytes.size()) - file->position));
        std::memcpy(data, file->bytes.data() + file->position, static_cast<size_t>(taken));
        file->position += taken;
        return taken;
    };
    io.write = [](const void* data, sf_count_t count, void* user) {
        MemoryFile* file = static_cast<MemoryFile*>(user);
        // Grows the buffer only when the write passes its end, so going back to rewrite earlier
        // bytes keeps the rest. With 100 bytes and the cursor at 90, writing 20 makes the size
        // 110.
        if (file->position + count > static_cast<sf_count_t>(file->bytes.size()))
            file->bytes.resize(static_cast<size_t>(file->position + count));
        std::memcpy(file->bytes.data() + file->position, data, static_cast<size_t>(count));
        file->position += count;
        return count;
    };
    io.tell = [](void* user) { return static_cast<MemoryFile*>(user)->position; };
    return io;
}

// One second of a 441 Hz sine at 44.1 kHz, encoded in the given format; empty when this libsndfile
// cannot write it.
std::vector<uint8_t> Encode(int format)
{
    MemoryFile file;
    SF_VIRTUAL_IO io = MemoryIO();
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = format;
    // The writer keeps a pointer to the local file object, which therefore has to live until
    // sf_close.
    SNDFILE* writer = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (writer == nullptr)
        return {};
    std::vector<float> samples(44100);
    // One cycle takes 100 frames, since 44100 / 441 = 100.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(6.28318530718f * static_cast<float>(i) / 100.0f);
    sf_writef_float(writer, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing flushes what the encoder still holds, so the bytes are complete only after this
    // call.
    sf_close(writer);
    return file.bytes;
}
}

TEST_F(AudioKitTest, OggVorbisAndMPEGAreDecodedThroughLibsndfile)
{
    const struct
    {
        int format;
        SoundType type;
    } cases[] = { { SF_FORMAT_OGG | SF_FORMAT_VORBIS, kSoundTypeOggVorbis }, { SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kSoundTypeMPEG } };
    for (const auto& item : cases)
    {
        const std::vector<uint8_t> encoded = Encode(item.format);
        // An empty result means this libsndfile lacks the encoder, and the test then fails instead
        // of skipping the format.
        ASSERT_FALSE(encoded.empty()) << item.type;
        CreateSoundExInfo info {};
        info.length = static_cast<uint32_t>(encoded.size());
        // A container type suggested for them answers 25, as the engine's retry expects.
        info.suggestedSoundType = kSoundTypeBank;
        Sound* sound = nullptr;
        EXPECT_EQ(kErrFormat, system->createSound(reinterpret_cast<const char*>(encoded.data()), kModeOpenMemory, &info, &sound));
        info.suggestedSoundType = kSoundTypeUnknown;
        ASSERT_EQ(kOK, system->createSound(reinterpret_cast<const char*>(encoded.data()), kModeOpenMemory, &info, &sound)) << item.type;
        SoundType type = kSoundTypeUnknown;
        int32_t channels = 0;
        sound->getFormat(&type, nullptr, &channels, nullptr);
        EXPECT_EQ(item.type, type);
        EXPECT_EQ(1, channels);
        uint32_t length = 0;
        sound->getLength(&length, kTimeUnitPCM);
        // The tolerance is wide because lossy codecs may add padding at the ends of the stream.
        EXPECT_NEAR(44100.0, length, 2000.0) << item.type;
        Channel* channel = nullptr;
        ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
        float peak = 0.0f;
        // 16 blocks are 4096 frames, about 37 cycles of the tone, so its peak is certain to be
        // met. Half amplitude times the centre gain gives about 0.354. The peak covers everything
        // the system mixes, so the second format relies on the first sound being silent once
        // released.
        for (float sample : Pump(16))
            peak = std::max(peak, std::fabs(sample));
        EXPECT_NEAR(0.5f * std::sqrt(0.5f), peak, 0.05f) << item.type;
        sound->release();
    }
}

TEST_F(AudioKitTest, TheWavOutputWritesEveryPumpedBlockAtClose)
{
    system->release();
    // The process id keeps test runs going on at the same time from writing to the same file.
    const std::string path = (std::filesystem::temp_directory_path() / ("audiokit-" + std::to_string(::getpid()) + ".wav")).string();
    // Only a pointer into the local string is stored, so the string has to outlive its use, and
    // the pointer is cleared at the end of the test.
    GetHostAudioDevices().wavPath = path.c_str();
    ASSERT_EQ(kOK, System_Create(&system));
    ASSERT_EQ(kOK, system->setOutput(kOutputWavWriter));
    ASSERT_EQ(kOK, system->setDSPBufferSize(kBlock, 4));
    ASSERT_EQ(kOK, system->init(4, 0, nullptr));
    Sound* bank = MemorySound(Bank({ std::vector<float>(4096, 0.5f) }, {}, 48000));
    Channel* channel = nullptr;
    ASSERT_EQ(kOK, system->playSound(-1, SubSound(bank, 0), false, &channel));
    const std::vector<float> heard = Pump(2);
    // The file is read only after the close, which completes it. The system object remains for
    // teardown to release.
    system->close();

    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Removed before the checks, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    // A 44-byte header and then the samples: 2 blocks are 1024 floats or 4096 bytes, 4140 in all.
    // The byte comparison below means the floats are stored exactly as they were mixed.
    ASSERT_EQ(44u + heard.size() * sizeof(float), bytes.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), "RIFF", 4));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 44, heard.data(), heard.size() * sizeof(float)));
    GetHostAudioDevices().wavPath = nullptr;
}

TEST_F(AudioKitTest, AutomaticOutputWithoutADeviceSettlesForNoSound)
{
    system->release();
    SetAutomaticOutputUsesDevice(true);
    // One bit per output type; setting SDL's bit makes that output fail, as on a machine without a
    // device.
    GetHostAudioDevices().failingOutputs = 1u << kOutputSDL;
    ASSERT_EQ(kOK, System_Create(&system));
    // The refused choice does not spoil the system: init still succeeds, and getOutput goes on
    // reporting automatic detection and not the output it fell back on.
    EXPECT_EQ(kErrOutputInit, system->setOutput(kOutputSDL));
    ASSERT_EQ(kOK, system->setDSPBufferSize(kBlock, 4));
    EXPECT_EQ(kOK, system->init(4, 0, nullptr));
    OutputType output = kOutputUnknown;
    system->getOutput(&output);
    EXPECT_EQ(kOutputAutoDetect, output);
    // Set through a free function and not on the system, so it is put back for the tests that
    // follow.
    SetAutomaticOutputUsesDevice(false);
    Pump(1);
}

namespace
{
// Measures both channels over the tail of the mix, once filters and changes have settled. The mix
// has to hold at least that many blocks, or the unsigned subtraction wraps around.
float PeakOfLastBlocks(const std::vector<float>& mixed, uint32_t blocks)
{
    float peak = 0.0f;
    for (size_t i = mixed.size() - static_cast<size_t>(blocks) * kBlock * 2; i < mixed.size(); ++i)
        peak = std::max(peak, std::fabs(mixed[i]));
    return peak;
}
}

TEST_F(AudioKitTest, TheLowPassUnitKeepsLowFrequenciesAndCutsHighOnes)
{
    Sound* bank = MemorySound(Bank({ Sine(48000, 200.0f / 48000.0f), Sine(48000, 12000.0f / 48000.0f) }, {}, 48000), kModeLoopNormal);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(kOK, system->createChannelGroup("Filtered", &group));
    DSP* lowPass = nullptr;
    ASSERT_EQ(kOK, system->createDSPByType(kDSPTypeLowPass, &lowPass));
    ASSERT_EQ(kOK, lowPass->setParameter(0, 2000.0f));
    ASSERT_EQ(kOK, group->addDSP(lowPass, nullptr));
    DSP* unknown = nullptr;
    EXPECT_EQ(kErrUnsupported, system->createDSPByType(static_cast<DSPType>(1), &unknown));
    // Unfiltered, either sine would peak near 0.707. The 200 Hz one, far below the 2000 Hz
    // setting, must stay above 0.70, while the 12 kHz one must fall below 0.05, a cut of about 23
    // dB.
    const float expected[2] = { 0.70f, 0.05f };
    for (int32_t sub = 0; sub < 2; ++sub)
    {
        Channel* channel = nullptr;
        ASSERT_EQ(kOK, system->playSound(-1, SubSound(bank, sub), true, &channel));
        channel->setChannelGroup(group);
        channel->setPaused(false);
        // The first 12 blocks give the filter time to settle. The last 4 hold 1024 frames, more
        // than four cycles of the 200 Hz sine, so its peak is among them.
        const float peak = PeakOfLastBlocks(Pump(16), 4);
        if (sub == 0)
            EXPECT_GT(peak, expected[0]);
        else
            EXPECT_LT(peak, expected[1]);
        // Both sounds go through the same group, so a 200 Hz tone left playing would hide the cut
        // of the high one.
        channel->stop();
    }
}

TEST_F(AudioKitTest, ConnectionHandlesScaleWhatTheirInputAddsAndGroupsListTheirChildren)
{
    Sound* bank = MemorySound(Bank({ std::vector<float>(48000, 0.5f) }, {}, 48000), kModeLoopNormal);
    ChannelGroup* parent = nullptr;
    ChannelGroup* child = nullptr;
    ASSERT_EQ(kOK, system->createChannelGroup("Parent", &parent));
    ASSERT_EQ(kOK, system->createChannelGroup("Child", &child));
    ASSERT_EQ(kOK, parent->addGroup(child));
    int32_t count = 0;
    ChannelGroup* listed = nullptr;
    parent->getNumGroups(&count);
    ASSERT_EQ(1, count);
    parent->getGroup(0, &listed);
    EXPECT_EQ(child, listed);

    DSPDescription passDescription {};
    // Copies input to output unchanged, so a level difference seen later comes from the connection
    // and not from the unit.
    passDescription.read = [](DSP*, float* in, float* out, uint32_t length, int32_t channels, int32_t) -> Result {
        std::copy(in, in + length * channels, out);
        return kOK;
    };
    DSP* pass = nullptr;
    ASSERT_EQ(kOK, system->createDSP(&passDescription, &pass));
    ASSERT_EQ(kOK, child->addDSP(pass, nullptr));
    DSP* head = nullptr;
    DSP* output = nullptr;
    DSPConnection* connection = nullptr;
    child->getDSPHead(&head);
    // The new unit is the group's head, and its first output is the link that carries it onward.
    // The input end of that link is therefore the unit itself.
    ASSERT_EQ(kOK, head->getOutput(0, &output, &connection));
    ASSERT_NE(nullptr, connection);
    DSP* input = nullptr;
    connection->getInputUnit(&input);
    EXPECT_EQ(pass, input);

    Channel* channel = nullptr;
    ASSERT_EQ(kOK, system->playSound(-1, SubSound(bank, 0), false, &channel));
    channel->setChannelGroup(child);
    int32_t channels = 0;
    child->getNumChannels(&channels);
    EXPECT_EQ(1, channels);
    const float full = PeakOfLastBlocks(Pump(2), 1);
    // The mix scales what the unit passes on through this link. The source is a constant 0.5, so
    // the peaks before and after can be compared directly.
    ASSERT_EQ(kOK, connection->setMix(0.5f));
    float mix = 0.0f;
    connection->getMix(&mix);
    EXPECT_EQ(0.5f, mix);
    EXPECT_FLOAT_EQ(0.5f * full, PeakOfLastBlocks(Pump(2), 1));
}

TEST_F(AudioKitTest, AGroupCannotGoUnderItselfOrItsOwnSubgroup)
{
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ASSERT_EQ(kOK, system->createChannelGroup("Outer", &outer));
    ASSERT_EQ(kOK, system->createChannelGroup("Inner", &inner));
    ASSERT_EQ(kOK, outer->addGroup(inner));
    // Accepting this would close a ring, outer to inner to outer, and a walk down the tree would
    // never end.
    EXPECT_EQ(kErrInvalidParam, inner->addGroup(outer));
    EXPECT_EQ(kErrInvalidParam, outer->addGroup(outer));
    // Starts at -1 so that the 0 has to come from the call; it shows the refused calls added no
    // child.
    int32_t count = -1;
    inner->getNumGroups(&count);
    EXPECT_EQ(0, count);
    // No loop was made, so each releases cleanly.
    EXPECT_EQ(kOK, outer->release());
    // The child is still a valid group after its parent's release and needs its own.
    EXPECT_EQ(kOK, inner->release());
}
