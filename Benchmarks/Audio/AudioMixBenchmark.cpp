/*
 * Times the audio kit mixing a block against a hand-written mixer, and separately the loading and
 * refreshing of audio sources. StartScene draws random channel setups, packs their samples into a
 * sound bank in memory, installs an audio manager and starts one channel per sub-sound; StopScene
 * undoes this. Both mixers depend on s_Scene, the kit through its playing channels and the plain
 * one by reading the setups, so neither can run before StartScene. PrintLimits also mixes a few
 * blocks with both and compares the output, which shows whether they did the same work.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/SoundBankLayout.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

// The kit mixing 32 channels (mono 16-bit at 22,050 Hz, each with its own volume, pitch and 3D
// position) through the manager's four groups and the master DSP into one 1,024-frame 48 kHz
// stereo block, beside a plain loop that mixes the same buffers with the same resampling and pan
// law into one float buffer.
namespace
{
const int32_t kChannels = 32;
const uint32_t kBlock = 1024;
const int32_t kOutputRate = 48000;
// Two seconds at 22,050 Hz, or 44,100 frames. Both mixers loop over this length.
const uint32_t kSoundFrames = 22050 * 2;

// Everything that defines one channel, read by the kit's setup and by PlainMixer alike, so that
// the two cannot drift apart.
struct MixChannelSetup
{
    std::vector<int16_t> samples;
    float volume;
    float frequency;
    AudioKit::Vector position;
};

struct MixScene
{
    std::vector<MixChannelSetup> setups;
    std::vector<uint8_t> bank;
    AudioManager* manager = nullptr;
    AudioKit::Sound* sound = nullptr;
    // Kept so that LargestDifference can rewind the channels.
    std::vector<AudioKit::Channel*> channels;
};

MixScene s_Scene;

// Lays out the bank as a header, a table with one entry per sub-sound, then the sample data in the
// same order. Each setup must hold kSoundFrames samples, as that many are copied unchecked.
std::vector<uint8_t> BuildBank(const std::vector<MixChannelSetup>& setups)
{
    const uint32_t count = static_cast<uint32_t>(setups.size());
    // Header and table get their full size up front, so bytes.size() is the offset of the next
    // sample data throughout the loop.
    std::vector<uint8_t> bytes(sizeof(AudioKit::SoundBankHeader) + count * sizeof(AudioKit::SoundBankEntry));
    AudioKit::SoundBankHeader header {};
    std::memcpy(header.magic, AudioKit::kSoundBankMagic, 4);
    header.version = AudioKit::kSoundBankVersion;
    header.subSoundCount = count;
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t dataBytes = kSoundFrames * 2;
        // The current size is taken before the samples are appended, so it is where they will
        // start. Each sound takes 44,100 * 2 = 88,200 bytes, which puts every entry's data that
        // far behind the one before.
        AudioKit::SoundBankEntry entry { AudioKit::kFormatPCM16, 1, 22050, kSoundFrames, static_cast<uint32_t>(bytes.size()), dataBytes };
        // The address is taken from the vector anew each time, because the insert below may move
        // its buffer.
        std::memcpy(bytes.data() + sizeof(header) + i * sizeof(entry), &entry, sizeof(entry));
        const uint8_t* data = reinterpret_cast<const uint8_t*>(setups[i].samples.data());
        bytes.insert(bytes.end(), data, data + dataBytes);
    }
    return bytes;
}

void StartScene()
{
    // A fixed seed, so that every run mixes the same sounds and settings.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    s_Scene.setups.resize(kChannels);
    for (MixChannelSetup& setup : s_Scene.setups)
    {
        setup.samples.resize(kSoundFrames);
        // The peak of 20,000 stays within the 16-bit range, so the cast cannot overflow.
        for (int16_t& sample : setup.samples)
            sample = static_cast<int16_t>(unit(random) * 20000.0f);
        // The draw plus 1 runs from 0 to 2, which gives volumes from 0.2 to 1.0.
        setup.volume = 0.2f + 0.4f * (unit(random) + 1.0f);
        // By the same shift the rate lies between 0.75 and 1.25 times 22,050, so 16,537.5 to
        // 27,562.5 Hz. This stays below the output rate, and PlainMixer relies on that when it
        // wraps.
        setup.frequency = 22050.0f * (0.75f + 0.25f * (unit(random) + 1.0f));
        setup.position = { unit(random) * 10.0f, unit(random), unit(random) * 10.0f };
    }
    s_Scene.bank = BuildBank(s_Scene.setups);

    // The host device's block length and rate are set before the manager wakes, and match what the
    // manager is asked for below.
    AudioKit::ResetHostAudioDevices();
    AudioKit::GetHostAudioDevices().defaultBlockLength = kBlock;
    AudioKit::GetHostAudioDevices().defaultRate = kOutputRate;
    s_Scene.manager = static_cast<AudioManager*>(Object::Produce(&AudioManager::s_TypeRecord, &AudioManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInContext(kAudioManagerSlot, s_Scene.manager);
    AudioManager& manager = *s_Scene.manager;
    manager.Reset();
    manager.SetSampleRate(kOutputRate);
    manager.SetDSPBufferSizeSetting(kBlock);
    // One real voice for each channel, so that none has to go without.
    manager.SetRealVoiceCount(kChannels);
    manager.AwakeFromLoad(0);
    AudioKit::System* system = manager.GetFMODSystem();

    AudioKit::CreateSoundExInfo info {};
    info.cbsize = sizeof(info);
    // The sound is given as a bare memory address, so its size has to be passed along.
    info.length = static_cast<uint32_t>(s_Scene.bank.size());
    system->createSound(reinterpret_cast<const char*>(s_Scene.bank.data()), AudioKit::kModeOpenMemory | AudioKit::kModeLoopNormal, &info, &s_Scene.sound);
    AudioKit::ChannelGroup* groups[] = { manager.GetChannelGroup_FX_UseVolume(), manager.GetChannelGroup_NoFX_UseVolume(),
        manager.GetChannelGroup_FX_IgnoreVolume(), manager.GetChannelGroup_NoFX_IgnoreVolume() };
    for (int32_t i = 0; i < kChannels; ++i)
    {
        AudioKit::Sound* sub = nullptr;
        s_Scene.sound->getSubSound(i, &sub);
        AudioKit::Channel* channel = nullptr;
        // Started paused, so that group, volume, rate and position are all in place before the
        // first sample is mixed; setPaused below releases the channel.
        system->playSound(-1, sub, true, &channel);
        // Deals the channels out in turn, eight to each of the four groups.
        channel->setChannelGroup(groups[i % 4]);
        channel->setMode(AudioKit::kModeLoopNormal);
        channel->setVolume(s_Scene.setups[i].volume);
        channel->setFrequency(s_Scene.setups[i].frequency);
        // Full 3D panning, so that the position alone decides the pan, as in PlainMixer.
        channel->set3DPanLevel(1.0f);
        channel->set3DAttributes(&s_Scene.setups[i].position, nullptr);
        channel->setPaused(false);
        s_Scene.channels.push_back(channel);
    }
}

void StopScene()
{
    // The slot is cleared before the manager is destroyed, so that it never points at a dead
    // object. The samples, the bank and the stale pointers go last, with the assignment of an
    // empty scene.
    SetManagerInContext(kAudioManagerSlot, nullptr);
    Object::DestroySingleObject(s_Scene.manager);
    s_Scene = MixScene();
}

// The pan of a source at position against a listener at the origin facing +z with +y up: the
// cosine between the source's direction and the listener's right.
float PanOf(const AudioKit::Vector& position)
{
    const float distance = std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z);
    // A source at the listener has no direction and is panned to the centre, which also avoids
    // dividing by zero. A source at (3, 0, 4) is 5 away and gets 0.6.
    return distance > 0.0f ? position.x / distance : 0.0f;
}

// The plain loop: every channel resampled linearly from its 32.32 position and panned into one
// interleaved stereo float buffer.
struct PlainMixer
{
    // One read position per channel, with the source frame in the upper 32 bits and the fraction
    // in the lower. They carry over from block to block, so the sound continues without a jump.
    std::vector<uint64_t> positions = std::vector<uint64_t>(kChannels, 0);
    std::vector<float> out = std::vector<float>(kBlock * 2);

    // Clears the block, then adds the channels one after the other. The setups do not change, so
    // gains and step are worked out once per channel and block.
    void Mix()
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int32_t c = 0; c < kChannels; ++c)
        {
            const MixChannelSetup& setup = s_Scene.setups[c];
            float left, right;
            AudioKit::PanGains(PanOf(setup.position), &left, &right);
            left *= setup.volume;
            right *= setup.volume;
            // Source frames to advance per output frame, in 32.32 form. A rate of 24,000 Hz gives
            // 0.5, stored as 2,147,483,648. The division is done in double, as a float would lose
            // low bits of the step.
            const uint64_t step = static_cast<uint64_t>(static_cast<double>(setup.frequency) / kOutputRate * 4294967296.0);
            const int16_t* data = setup.samples.data();
            const uint32_t last = kSoundFrames - 1;
            uint64_t position = positions[c];
            for (uint32_t frame = 0; frame < kBlock; ++frame)
            {
                uint32_t index = static_cast<uint32_t>(position >> 32);
                // One subtraction is enough, because a step is less than one source frame (at most
                // 27,562.5 / 48,000 = 0.57). Only whole frames are taken off the position, so the
                // fraction survives the wrap.
                if (index > last)
                {
                    index -= kSoundFrames;
                    position -= static_cast<uint64_t>(kSoundFrames) << 32;
                }
                // The last frame blends into the first, which keeps the loop point smooth.
                const uint32_t next = index < last ? index + 1 : 0;
                // The cast keeps just the low 32 bits; scaled by 2^-32 they give a fraction from 0
                // to 1, with 0x80000000 becoming 0.5.
                const float fraction = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
                const float a = data[index] * (1.0f / 32768.0f);
                const float b = data[next] * (1.0f / 32768.0f);
                const float sample = a + (b - a) * fraction;
                out[frame * 2] += sample * left;
                out[frame * 2 + 1] += sample * right;
                position += step;
            }
            // May already lie past the end of the sound; the check on the next block's first frame
            // brings it back.
            positions[c] = position;
        }
    }
};

void AudioMix_Kit(benchmark::State& state)
{
    AudioKit::System* system = s_Scene.manager->GetFMODSystem();
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        system->MixBlock(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one output frame of one channel, 1,024 * 32 = 32,768 per block, counted alike for
    // both mixers.
    state.SetItemsProcessed(state.iterations() * kBlock * kChannels);
}

void AudioMix_PlainLoop(benchmark::State& state)
{
    // A new mixer starts every channel at frame 0 and is set up outside the timing. The kit's
    // channels instead play on from wherever they were.
    PlainMixer mixer;
    for (auto _ : state)
    {
        mixer.Mix();
        benchmark::DoNotOptimize(mixer.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock * kChannels);
}

BENCHMARK(AudioMix_Kit)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioMix_PlainLoop)->Unit(benchmark::kMicrosecond);

// A scene's worth of audio sources, each with a three-key roll-off, for the source rows.
const int32_t kSources = 100;

// The caller owns the sources and must hand them to DestroySources.
std::vector<AudioSource*> MakeSources()
{
    std::vector<AudioSource*> sources;
    for (int32_t i = 0; i < kSources; ++i)
    {
        AudioSource* source = static_cast<AudioSource*>(Object::Produce(&AudioSource::s_TypeRecord, &AudioSource::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // Comes before the volume and the extra key, so that it cannot undo them.
        source->Reset();
        // From 0.5 up to 0.896, so that no two sources share a volume.
        source->SetVolume(0.5f + 0.004f * static_cast<float>(i));
        source->GetCustomCurve(0).AddKey(Keyframe(0.5f, 0.25f));
        sources.push_back(source);
    }
    return sources;
}

void DestroySources(const std::vector<AudioSource*>& sources)
{
    for (AudioSource* source : sources)
        Object::DestroySingleObject(source);
}

// Reading the sources' stored forms back as the loader does, consistency check included.
void AudioSource_StoredLoad(benchmark::State& state)
{
    const std::vector<AudioSource*> sources = MakeSources();
    // The stored bytes are made before the loop, so that only reading them back is timed. Each
    // source is loaded from its own bytes and so ends every pass with the same values.
    std::vector<std::vector<uint8_t>> stored;
    for (AudioSource* source : sources)
        stored.push_back(SerializedObjectBytes(*source));
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kSources; ++i)
            LoadStoredObject(*sources[i], stored[i]);
        benchmark::DoNotOptimize(sources.data());
    }
    DestroySources(sources);
}

// The per-frame parameter refresh of every source: curves, reverb level, Doppler, attenuation.
void AudioSource_RefreshParameters(benchmark::State& state)
{
    const std::vector<AudioSource*> sources = MakeSources();
    for (auto _ : state)
    {
        for (AudioSource* source : sources)
            source->RefreshParameterCache();
        benchmark::DoNotOptimize(sources.data());
    }
    DestroySources(sources);
}

BENCHMARK(AudioSource_StoredLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioSource_RefreshParameters)->Unit(benchmark::kMicrosecond);

// Both mixers from their first frame: the largest difference of one sample over four blocks.
float LargestDifference()
{
    // The benchmarks have left the kit's channels at arbitrary positions. Rewinding them matches
    // the new PlainMixer, which starts at 0; otherwise the two would mix different stretches of
    // the sounds.
    for (AudioKit::Channel* channel : s_Scene.channels)
        channel->setPosition(0, AudioKit::kTimeUnitPCM);
    PlainMixer plain;
    std::vector<float> kit(kBlock * 2);
    float largest = 0.0f;
    for (int32_t block = 0; block < 4; ++block)
    {
        // Both mixers advance one block per turn and so stay in step for all 4,096 frames.
        s_Scene.manager->GetFMODSystem()->MixBlock(kit.data());
        plain.Mix();
        for (uint32_t i = 0; i < kBlock * 2; ++i)
            largest = std::max(largest, std::fabs(kit[i] - plain.out[i]));
    }
    return largest;
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("32 channels into one 1,024-frame block", "AudioMix_PlainLoop", "AudioMix_Kit", 1.5);
    // Mixes further blocks and moves the kit's channels, so it runs after the times have been
    // collected. The result is only printed; a missed limit changes nothing else here.
    const float difference = LargestDifference();
    std::printf("  largest difference per sample: %.3g (limit 1e-5: %s)\n", difference, difference <= 1e-5f ? "met" : "MISSED");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = StartScene;
    program.limits = PrintLimits;
    program.beforeStop = StopScene;
    return RunBenchmarks(argc, argv, program);
}
