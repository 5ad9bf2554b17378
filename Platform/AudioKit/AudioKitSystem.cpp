/*
 * Manages the audio system's settings and lifetime, and mixes channels, groups and effect units
 * into interleaved float blocks. Output, rate, block size and speaker mode can be set only before
 * init builds the channel slots, output unit and master group; close takes these down, and release
 * also destroys the sounds. MixBlock pulls recursively from the output unit, adding group channels
 * on the way, then advances a frame clock that also times starts, stops and pauses. Mixing just
 * marks finished channels, so update has to run regularly to free their slots and settle loading
 * sounds. One recursive lock per system covers mixing and channel changes.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
typedef std::lock_guard<std::recursive_mutex> Guard;

const uint32_t kVersion = 0x00044400;
const uint32_t kDefaultDebugLevel = 0;
uint32_t s_DebugLevel = kDefaultDebugLevel;

// Guards the list of live systems, which is shared by the whole process. It is separate from the
// lock inside each system.
std::mutex s_LiveLock;
std::vector<SystemImpl*> s_LiveSystems;
HostAudioDevices s_Devices;
// Lets the first call to GetHostAudioDevices fill in the defaults, with no set-up call needed
// beforehand.
bool s_DevicesSet = false;
bool s_AutomaticUsesDevice = false;

// Gives the channel count of a speaker mode, and stereo for a mode outside the table.
int32_t SpeakerModeChannels(int32_t mode)
{
    static const int32_t kChannels[] = { 2, 1, 2, 4, 5, 6, 8, 2 };
    return mode >= 0 && mode < 8 ? kChannels[mode] : 2;
}

float Length(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}

// Returns the shared table itself, not a copy, so a change made through the reference affects
// later driver queries, new systems and init.
HostAudioDevices& GetHostAudioDevices()
{
    if (!s_DevicesSet)
        ResetHostAudioDevices();
    return s_Devices;
}

// Replaces the whole table, which also clears driver refusals and failing outputs set earlier.
// Systems that already exist keep the block length and rate they took from it at creation.
void ResetHostAudioDevices()
{
    s_DevicesSet = true;
    s_Devices = HostAudioDevices {};
    DriverInfo& driver = s_Devices.drivers[0];
    CopyName(driver.name, sizeof(driver.name), "Stereo Output");
    for (int32_t i = 0; i < 16; ++i)
        driver.guid[i] = static_cast<uint8_t>(0xA0 + i);
    driver.speakerMode = 2;
    driver.controlPanelRate = 48000;
    s_Devices.driverCount = 1;
    s_Devices.defaultBlockLength = 1024;
    s_Devices.defaultRate = 48000;
}

// Only raises a flag on each live system. The user's callback follows from that system's next
// update, on the thread that calls update.
void NotifyDeviceListChanged()
{
    std::lock_guard<std::mutex> live(s_LiveLock);
    for (SystemImpl* system : s_LiveSystems)
        system->deviceListChanged = true;
}

// Read by init when the output is left on automatic detection, so a change has no effect on a
// system already running.
void SetAutomaticOutputUsesDevice(bool useDevice)
{
    s_AutomaticUsesDevice = useDevice;
}

// Constant-power pan: the range -1 to 1 maps to an angle from 0 to a quarter turn, so the squares
// of both gains add up to 1. Centre gives about 0.707 on each side, and -1 gives 1 and 0.
void PanGains(float pan, float* left, float* right)
{
    const float clamped = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    const float angle = (clamped + 1.0f) * 0.78539816339744831f;
    *left = std::cos(angle);
    *right = std::sin(angle);
}

Result Debug_GetLevel(uint32_t* level)
{
    if (level == nullptr)
        return kErrInvalidParam;
    *level = s_DebugLevel;
    return kOK;
}

Result Debug_SetLevel(uint32_t level)
{
    s_DebugLevel = level;
    return kOK;
}

Result System_Create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    SystemImpl* created = new SystemImpl();
    // Starting values come from the device table; setDSPBufferSize and setSoftwareFormat can
    // replace them until init.
    created->blockLength = GetHostAudioDevices().defaultBlockLength;
    created->rate = GetHostAudioDevices().defaultRate;
    {
        std::lock_guard<std::mutex> live(s_LiveLock);
        s_LiveSystems.push_back(created);
    }
    *system = created;
    return kOK;
}


// Stops everything, withdraws the system from the live list, then destroys its remaining sounds.
// The pointer and the sounds made from it are invalid afterwards.
Result System::release()
{
    SystemImpl* system = Impl(this);
    close();
    {
        // The system leaves the list before it is deleted, so that NotifyDeviceListChanged cannot
        // reach a freed object.
        std::lock_guard<std::mutex> live(s_LiveLock);
        s_LiveSystems.erase(std::remove(s_LiveSystems.begin(), s_LiveSystems.end(), system), s_LiveSystems.end());
    }
    // Loops over a copy, because DestroySoundImpl erases the sound from system->sounds and would
    // disturb a loop over the original.
    for (SoundImpl* sound : std::vector<SoundImpl*>(system->sounds))
        DestroySoundImpl(sound);
    delete system;
    return kOK;
}

Result System::close()
{
    SystemImpl* system = Impl(this);
    // Comes before the lock is taken. Closing an SDL device waits for its callback, and that
    // callback may be waiting for this lock in MixBlock, so the opposite order could deadlock. It
    // also needs the initialised flag and the format, to write a pending WAV.
    StopOutputDevice(system);
    Guard guard(system->lock);
    // Channels are ended while their groups and units still exist, since a group lists its
    // channels and a channel points back at its group.
    for (ChannelImpl& channel : system->channelSlots)
    {
        if (channel.inUse)
            system->EndChannel(&channel);
    }
    system->channelSlots.clear();
    for (ChannelGroupImpl* group : system->groups)
        delete group;
    system->groups.clear();
    system->connections.clear();
    for (DSPImpl* unit : system->units)
        delete unit;
    system->units.clear();
    // These pointed at objects just deleted. getMasterChannelGroup tests master for null, and
    // createChannelGroup relies on null when init builds the next master.
    system->master = nullptr;
    system->outputUnit = nullptr;
    system->reverbUnit = nullptr;
    system->initialised = false;
    system->clock = 0;
    return kOK;
}

// Carries out what loading and mixing leave pending. Without regular calls, non-blocking sounds
// stay in the loading state and finished channels keep their slots.
Result System::update()
{
    SystemImpl* system = Impl(this);
    Guard guard(system->lock);
    for (SoundImpl* sound : system->sounds)
    {
        if (sound->openState == kOpenStateLoading)
            sound->openState = sound->failOnOpen ? kOpenStateError : kOpenStateReady;
    }
    for (ChannelImpl& channel : system->channelSlots)
    {
        // The mixer sets ended while it is walking a group's channel list, so giving the channel
        // back waits until here, outside that walk.
        if (channel.inUse && channel.ended)
            system->EndChannel(&channel);
    }
    if (system->deviceListChanged)
    {
        // Cleared before the callback, so a change announced while it runs is kept for the next
        // update.
        system->deviceListChanged = false;
        if (system->systemCallback != nullptr)
            system->systemCallback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
    }
    return kOK;
}

Result System::getVersion(uint32_t* version)
{
    if (version == nullptr)
        return kErrInvalidParam;
    *version = kVersion;
    return kOK;
}

// A null open callback brings back reading through the C library, as that pointer alone is tested
// when a file is opened. Sounds with callbacks of their own do not use these.
Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek, int32_t)
{
    SystemImpl* system = Impl(this);
    system->fileOpen = open;
    system->fileClose = close;
    system->fileRead = read;
    system->fileSeek = seek;
    return kOK;
}

Result System::setStreamBufferSize(uint32_t size, uint32_t)
{
    return size == 0 ? kErrInvalidParam : kOK;
}

Result System::setCallback(SystemCallback callback)
{
    Impl(this)->systemCallback = callback;
    return kOK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    Impl(this)->rolloffCallback = callback;
    return kOK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return kErrInvalidParam;
    return kOK;
}

Result System::set3DListenerAttributes(int32_t listener, const Vector* position, const Vector* velocity, const Vector* forward, const Vector* up)
{
    SystemImpl* system = Impl(this);
    // There is a single listener, so index 0 is the only valid one.
    if (listener != 0)
        return kErrInvalidParam;
    Guard guard(system->lock);
    // A null pointer leaves that attribute unchanged, so a caller can move the listener without
    // repeating its orientation.
    if (position != nullptr)
        system->listenerPosition = *position;
    if (velocity != nullptr)
        system->listenerVelocity = *velocity;
    if (forward != nullptr)
        system->listenerForward = *forward;
    if (up != nullptr)
        system->listenerUp = *up;
    return kOK;
}

Result System::get3DListenerAttributes(int32_t listener, Vector* position, Vector* velocity, Vector* forward, Vector* up)
{
    SystemImpl* system = Impl(this);
    if (listener != 0)
        return kErrInvalidParam;
    Guard guard(system->lock);
    if (position != nullptr)
        *position = system->listenerPosition;
    if (velocity != nullptr)
        *velocity = system->listenerVelocity;
    if (forward != nullptr)
        *forward = system->listenerForward;
    if (up != nullptr)
        *up = system->listenerUp;
    return kOK;
}

// Fixed once init has run. An output listed as failing is refused here already, while automatic
// detection can still fall back during init.
Result System::setOutput(OutputType output)
{
    SystemImpl* system = Impl(this);
    if (system->initialised)
        return kErrInvalidParam;
    if (output < kOutputAutoDetect || output > kOutputSDL || output == kOutputUnknown)
        return kErrInvalidParam;
    if (GetHostAudioDevices().failingOutputs & (1u << output))
        return kErrOutputInit;
    system->output = output;
    return kOK;
}

Result System::getOutput(OutputType* output)
{
    if (output == nullptr)
        return kErrInvalidParam;
    *output = Impl(this)->output;
    return kOK;
}

Result System::getNumDrivers(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = GetHostAudioDevices().driverCount;
    return kOK;
}

Result System::getDriver(int32_t* driver)
{
    if (driver == nullptr)
        return kErrInvalidParam;
    *driver = Impl(this)->driver;
    return kOK;
}

Result System::setDriver(int32_t driver)
{
    const HostAudioDevices& devices = GetHostAudioDevices();
    if (driver < 0 || driver >= devices.driverCount)
        return kErrInvalidParam;
    // A driver can be listed and still refuse selection; its own result is passed on and the
    // previous choice stays.
    if (devices.drivers[driver].selectResult != kOK)
        return devices.drivers[driver].selectResult;
    Impl(this)->driver = driver;
    return kOK;
}

Result System::getDriverInfo(int32_t driver, char* name, int32_t nameLength, uint8_t* guid)
{
    const HostAudioDevices& devices = GetHostAudioDevices();
    if (driver < 0 || driver >= devices.driverCount)
        return kErrInvalidParam;
    CopyName(name, nameLength, devices.drivers[driver].name);
    if (guid != nullptr)
        std::memcpy(guid, devices.drivers[driver].guid, 16);
    return kOK;
}

Result System::getDriverCaps(int32_t driver, uint32_t* caps, int32_t* controlPanelRate, int32_t* controlPanelSpeakerMode)
{
    const HostAudioDevices& devices = GetHostAudioDevices();
    if (driver < 0 || driver >= devices.driverCount)
        return kErrInvalidParam;
    if (caps != nullptr)
        *caps = 0;
    if (controlPanelRate != nullptr)
        *controlPanelRate = devices.drivers[driver].controlPanelRate;
    if (controlPanelSpeakerMode != nullptr)
        *controlPanelSpeakerMode = devices.drivers[driver].speakerMode;
    return kOK;
}

Result System::setSpeakerMode(int32_t speakerMode)
{
    SystemImpl* system = Impl(this);
    if (system->initialised || speakerMode < 0 || speakerMode > 7)
        return kErrInvalidParam;
    system->speakerMode = speakerMode;
    return kOK;
}

Result System::getSpeakerMode(int32_t* speakerMode)
{
    if (speakerMode == nullptr)
        return kErrInvalidParam;
    *speakerMode = Impl(this)->speakerMode;
    return kOK;
}

Result System::setDSPBufferSize(uint32_t length, int32_t count)
{
    SystemImpl* system = Impl(this);
    // Refused while running, since the unit buffers, the device and the clock all work with this
    // block length.
    if (system->initialised || length == 0 || length > 16384 || count < 1)
        return kErrInvalidParam;
    system->blockLength = length;
    system->blockCount = count;
    return kOK;
}

Result System::getDSPBufferSize(uint32_t* length, int32_t* count)
{
    SystemImpl* system = Impl(this);
    if (length != nullptr)
        *length = system->blockLength;
    if (count != nullptr)
        *count = system->blockCount;
    return kOK;
}

Result System::setSoftwareFormat(int32_t rate, SoundFormat, int32_t, int32_t, int32_t)
{
    SystemImpl* system = Impl(this);
    if (system->initialised || rate < 8000 || rate > 192000)
        return kErrInvalidParam;
    const HostAudioDevices& devices = GetHostAudioDevices();
    // The selected driver may turn down particular rates. Its index is tested again because the
    // device table can change after setDriver.
    if (system->driver < devices.driverCount && (devices.drivers[system->driver].refusedRates[0] == rate || devices.drivers[system->driver].refusedRates[1] == rate))
        return kErrFormat;
    system->rate = rate;
    return kOK;
}

Result System::getSoftwareFormat(int32_t* rate, SoundFormat* format, int32_t* outputChannels, int32_t* maxInputChannels, int32_t* resampler, int32_t* bits)
{
    SystemImpl* system = Impl(this);
    if (rate != nullptr)
        *rate = system->rate;
    if (format != nullptr)
        *format = kFormatPCMFloat;
    // Before init the count is derived from the chosen speaker mode; afterwards it is the value
    // init fixed for the mixer.
    if (outputChannels != nullptr)
        *outputChannels = system->initialised ? system->outputChannels : SpeakerModeChannels(system->speakerMode);
    if (maxInputChannels != nullptr)
        *maxInputChannels = 8;
    if (resampler != nullptr)
        *resampler = 1;
    if (bits != nullptr)
        *bits = 32;
    return kOK;
}

// Sets how many channels may be heard at once, apart from how many exist. Zero is accepted and
// makes every playing channel virtual.
Result System::setSoftwareChannels(int32_t count)
{
    SystemImpl* system = Impl(this);
    if (system->initialised || count < 0 || count > 4096)
        return kErrInvalidParam;
    system->softwareChannels = count;
    return kOK;
}

// Picks the output, creates the channel slots, builds the small unit graph and starts the device
// last. The lock is held throughout, so a device thread cannot mix a half-built system.
Result System::init(int32_t maxChannels, uint32_t, void*)
{
    SystemImpl* system = Impl(this);
    Guard guard(system->lock);
    if (system->initialised || maxChannels < 1 || maxChannels > 4095)
        return kErrInvalidParam;
    // A local copy: system->output keeps the request, which decides further down whether a
    // fallback is permitted.
    OutputType type = system->output;
    if (type == kOutputAutoDetect)
        type = s_AutomaticUsesDevice ? kOutputSDL : kOutputNoSound;
    const uint32_t failing = GetHostAudioDevices().failingOutputs;
    if (failing & (1u << type))
    {
        // An output chosen explicitly fails outright. Automatic detection moves to no sound,
        // unless that is marked as failing as well.
        if (system->output != kOutputAutoDetect || (failing & (1u << kOutputNoSound)))
            return kErrOutputInit;
        type = kOutputNoSound;
    }
    system->runningOutput = type;
    system->outputChannels = SpeakerModeChannels(system->speakerMode);
    // Pointers to these slots are given out as channels and stored in groups, so the vector must
    // not change size until close.
    system->channelSlots.assign(maxChannels, ChannelImpl());
    for (ChannelImpl& channel : system->channelSlots)
        channel.system = system;
    system->outputUnit = system->NewUnit("SoundCard Unit");
    system->reverbUnit = system->NewUnit("SFX Reverb");
    // Pull returns nothing for a silent unit, so this one stays in the graph without adding to the
    // mix.
    system->reverbUnit->silent = true;
    ChannelGroup* master = nullptr;
    // Set early because createChannelGroup refuses to work on a system that is not initialised.
    system->initialised = true;
    // system->master is still null here, so the new group is not attached to a parent and becomes
    // the root.
    createChannelGroup("master", &master);
    system->master = Impl(master);
    // The output unit is where MixBlock starts pulling, and the master group's unit is its way to
    // all the other groups.
    Connect(system->outputUnit, system->master->unit);
    Connect(system->outputUnit, system->reverbUnit);
    system->clock = 0;
    if ((type == kOutputSDL || type == kOutputWavWriter) && !StartOutputDevice(system, type))
    {
        // Detection settles for the no-sound output when the host has no device to open.
        if (system->output == kOutputAutoDetect && !(GetHostAudioDevices().failingOutputs & (1u << kOutputNoSound)))
        {
            system->runningOutput = kOutputNoSound;
            return kOK;
        }
        // Undoes the units, groups and slots built above. The lock is already held, which works
        // because the mutex is recursive, and no device is running that close would have to wait
        // for.
        close();
        return kErrOutputInit;
    }
    return kOK;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    SystemImpl* system = Impl(this);
    if (group == nullptr)
        return kErrInvalidParam;
    if (system->master == nullptr)
        return kErrNotReady;
    *group = system->master;
    return kOK;
}

// Creates a group with its own unit and hangs it under the master, so its sound also passes
// through the master's volume. The system owns the group and frees it in close.
Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    SystemImpl* system = Impl(this);
    if (group == nullptr)
        return kErrInvalidParam;
    Guard guard(system->lock);
    if (!system->initialised)
        return kErrNotReady;
    ChannelGroupImpl* created = new ChannelGroupImpl();
    created->system = system;
    created->name = name != nullptr ? name : "";
    created->unit = system->NewUnit("ChannelGroup");
    // This link makes Pull add the group's channels and apply its volume when it reaches the unit.
    created->unit->group = created;
    // The parent is connected to top, which for a new group is the group's own unit.
    created->top = created->unit;
    system->groups.push_back(created);
    if (system->master != nullptr)
    {
        Connect(system->master->unit, created->top);
        created->parent = system->master;
        system->master->children.push_back(created);
    }
    *group = created;
    return kOK;
}

Result System::createDSPByType(DSPType type, DSP** dsp)
{
    SystemImpl* system = Impl(this);
    if (dsp == nullptr)
        return kErrInvalidParam;
    Guard guard(system->lock);
    if (!system->initialised)
        return kErrNotReady;
    DSPImpl* unit = system->NewUnit("");
    // If the type has no built-in unit, the blank one is taken out again and dsp is not written.
    if (!SetUpBuiltinUnit(unit, type, system->rate))
    {
        system->DestroyUnit(unit);
        return kErrUnsupported;
    }
    *dsp = unit;
    return kOK;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    SystemImpl* system = Impl(this);
    if (description == nullptr || dsp == nullptr)
        return kErrInvalidParam;
    Guard guard(system->lock);
    DSPImpl* unit = system->NewUnit(description->name);
    // The description is copied, so the caller's structure may go away; the functions it names
    // have to stay valid as long as the unit.
    unit->description = *description;
    // Set before create runs, so that the callback can already use it.
    unit->userData = description->userData;
    if (description->create != nullptr)
    {
        const Result created = description->create(unit);
        if (created != kOK)
        {
            system->DestroyUnit(unit);
            return created;
        }
    }
    *dsp = unit;
    return kOK;
}

namespace
{
// Returns a slot for a new sound, or null. An explicit index takes that slot even if it is playing
// and ends what was there; a negative index takes the first free slot and interrupts nothing.
ChannelImpl* ClaimChannel(SystemImpl* system, int32_t index)
{
    if (index >= 0)
    {
        if (index >= static_cast<int32_t>(system->channelSlots.size()))
            return nullptr;
        ChannelImpl* channel = &system->channelSlots[index];
        if (channel->inUse)
            system->EndChannel(channel);
        return channel;
    }
    for (ChannelImpl& channel : system->channelSlots)
    {
        // A channel that has ended but has not been through update still counts as in use here.
        if (!channel.inUse)
            return &channel;
    }
    return nullptr;
}
}

Result System::playSound(int32_t channelIndex, Sound* sound, bool paused, Channel** channel)
{
    SystemImpl* system = Impl(this);
    if (sound == nullptr || channel == nullptr)
        return kErrInvalidParam;
    Guard guard(system->lock);
    if (!system->initialised)
        return kErrNotReady;
    SoundImpl* played = static_cast<SoundImpl*>(sound);
    if (played->openState == kOpenStateLoading)
        return kErrNotReady;
    // A bank container has no samples of its own and is refused here; play one of its sub-sounds
    // instead.
    if (played->openState == kOpenStateError || played->data == nullptr || played->frames == 0)
        return kErrFormat;
    ChannelImpl* claimed = ClaimChannel(system, channelIndex);
    if (claimed == nullptr)
        return kErrChannelAlloc;
    claimed->inUse = true;
    claimed->sound = played;
    // Frequency and loop choice are copied, so later changes on this channel or on the sound do
    // not affect each other.
    claimed->frequency = played->frequency;
    claimed->paused = paused;
    claimed->loop = (played->mode & kModeLoopNormal) != 0;
    // 3D sounds begin with panning taken fully from their position, others with the plain pan
    // value.
    claimed->panLevel = (played->mode & kMode3D) ? 1.0f : 0.0f;
    claimed->group = system->master;
    // The master's list is what gets the channel mixed. Without this entry it would hold a slot
    // but make no sound.
    system->master->channels.push_back(claimed);
    *channel = claimed;
    return kOK;
}

Result System::playDSP(int32_t channelIndex, DSP* dsp, bool paused, Channel** channel)
{
    SystemImpl* system = Impl(this);
    if (dsp == nullptr || channel == nullptr)
        return kErrInvalidParam;
    Guard guard(system->lock);
    if (!system->initialised)
        return kErrNotReady;
    ChannelImpl* claimed = ClaimChannel(system, channelIndex);
    if (claimed == nullptr)
        return kErrChannelAlloc;
    claimed->inUse = true;
    claimed->dspSource = Impl(dsp);
    // A unit produces its samples at the mix rate, so no resampling takes place for this channel.
    claimed->frequency = static_cast<float>(system->rate);
    claimed->paused = paused;
    claimed->group = system->master;
    system->master->channels.push_back(claimed);
    *channel = claimed;
    return kOK;
}

// The clock counts mixed frames in 64 bits and is split into two halves. The lock keeps both
// halves from the same moment, since a mix could otherwise advance it in between.
Result System::getDSPClock(uint32_t* high, uint32_t* low)
{
    if (high == nullptr || low == nullptr)
        return kErrInvalidParam;
    SystemImpl* system = Impl(this);
    Guard guard(system->lock);
    *high = static_cast<uint32_t>(system->clock >> 32);
    *low = static_cast<uint32_t>(system->clock);
    return kOK;
}

Result System::getChannelsPlaying(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    SystemImpl* system = Impl(this);
    Guard guard(system->lock);
    int32_t playing = 0;
    // Channels that have finished but still await update are left out, so this can be lower than
    // the number of occupied slots.
    for (const ChannelImpl& channel : system->channelSlots)
        playing += channel.inUse && !channel.ended ? 1 : 0;
    *count = playing;
    return kOK;
}

int32_t System::GetOutputChannels() const
{
    return static_cast<const SystemImpl*>(this)->outputChannels;
}

// --- the mixer ---

namespace
{
// Scales 16-bit samples to the float range: -32768 becomes -1.0 and 16384 becomes 0.5. The float
// overload lets the templates below treat both formats alike.
inline float SampleAt(const int16_t* data, uint32_t index) { return data[index] * (1.0f / 32768.0f); }
inline float SampleAt(const float* data, uint32_t index) { return data[index]; }

// The common case of MixSource, a mono source into stereo, kept free of per-frame layout tests.
template<class T>
bool MixMonoToStereo(const T* data, bool loop, uint32_t loopStart, uint32_t last, uint64_t& channelPosition, uint64_t step,
    float gainLeft, float gainRight, float* out, uint32_t begin, uint32_t end)
{
    // A local position stays in a register; the channel's is written back once.
    uint64_t position = channelPosition;
    // The loop length in 32.32 form, with both ends included. A loop from 100 to 299 spans 200
    // frames, so index 305 wraps to 105 with its fraction kept.
    const uint64_t span = static_cast<uint64_t>(last - loopStart + 1) << 32;
    for (uint32_t frame = begin; frame < end; ++frame)
    {
        uint32_t index = static_cast<uint32_t>(position >> 32);
        if (index > last)
        {
            if (!loop)
            {
                // The position is stored on this early exit too, as the caller's copy is otherwise
                // not updated.
                channelPosition = position;
                return false;
            }
            // A large step over a short loop can overshoot by more than one length, hence a loop
            // and not a single subtraction.
            while (index > last)
            {
                position -= span;
                index = static_cast<uint32_t>(position >> 32);
            }
        }
        const bool atEnd = index >= last;
        const uint32_t next = atEnd ? loopStart : index + 1;
        // The low 32 bits divided by 2^32. A position of 0x280000000 means index 2 with fraction
        // 0.5, halfway between samples 2 and 3.
        const float fraction = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
        const float a = SampleAt(data, index);
        // At the last frame a loop blends into its first frame, which avoids a step at the seam. A
        // one-shot blends towards zero.
        const float b = atEnd && !loop ? 0.0f : SampleAt(data, next);
        const float sample = a + (b - a) * fraction;
        out[frame * 2] += sample * gainLeft;
        out[frame * 2 + 1] += sample * gainRight;
        position += step;
    }
    channelPosition = position;
    return true;
}

// Mixes frames [begin, end) of one mono or stereo source into an interleaved output, resampling
// linearly from a 32.32 position; answers false when a one-shot source ran out.
template<class T>
bool MixSource(const T* data, int32_t sourceChannels, uint32_t frames, bool loop, uint32_t loopStart, uint32_t loopEnd,
    uint64_t& position, uint64_t step, float gainLeft, float gainRight, float* out, int32_t outChannels, uint32_t begin, uint32_t end)
{
    // A one-shot runs to the end of its data and ignores the loop points.
    const uint32_t last = loop ? loopEnd : frames - 1;
    if (sourceChannels == 1 && outChannels == 2)
        return MixMonoToStereo(data, loop, loopStart, last, position, step, gainLeft, gainRight, out, begin, end);
    for (uint32_t frame = begin; frame < end; ++frame)
    {
        uint32_t index = static_cast<uint32_t>(position >> 32);
        if (index > last)
        {
            if (!loop)
                return false;
            const uint32_t span = last - loopStart + 1;
            // Wraps any overshoot in one step and puts the fraction back. With a loop from 100 to
            // 299, index 505 gives 100 + 405 % 200 = 105.
            index = loopStart + (index - loopStart) % span;
            position = (static_cast<uint64_t>(index) << 32) | (position & 0xffffffffu);
        }
        const uint32_t next = index < last ? index + 1 : (loop ? loopStart : index);
        const float fraction = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
        float* target = out + static_cast<size_t>(frame) * outChannels;
        if (sourceChannels == 1)
        {
            float a = SampleAt(data, index);
            float b = index < last || loop ? SampleAt(data, next) : 0.0f;
            const float sample = a + (b - a) * fraction;
            // For a mono output both gains are joined and scaled so that a centred source keeps
            // its level: (0.707 + 0.707) * 0.707 is about 1.
            if (outChannels == 1)
                target[0] += sample * (gainLeft + gainRight) * 0.70710678f;
            else
            {
                // With more than two output channels the sound goes into the first two, and the
                // others are left as they were.
                target[0] += sample * gainLeft;
                target[1] += sample * gainRight;
            }
        }
        else
        {
            const uint32_t i0 = index * sourceChannels;
            const uint32_t i1 = next * sourceChannels;
            const bool hasNext = index < last || loop;
            const float l0 = SampleAt(data, i0);
            const float r0 = SampleAt(data, i0 + 1);
            const float l1 = hasNext ? SampleAt(data, i1) : 0.0f;
            const float r1 = hasNext ? SampleAt(data, i1 + 1) : 0.0f;
            const float left = l0 + (l1 - l0) * fraction;
            const float right = r0 + (r1 - r0) * fraction;
            // Averaged, so that two full-scale sides do not add up to double the level in a mono
            // output.
            if (outChannels == 1)
                target[0] += (left * gainLeft + right * gainRight) * 0.5f;
            else
            {
                target[0] += left * gainLeft;
                target[1] += right * gainRight;
            }
        }
        position += step;
    }
    return true;
}
}

// Decides before each block which channels are heard. Those beyond the limit become virtual:
// MixChannel gives them zero volume but still advances their position, so they return at the right
// place.
void SystemImpl::ChooseRealVoices()
{
    mixList.clear();
    for (ChannelImpl& channel : channelSlots)
    {
        channel.isVirtual = false;
        if (channel.inUse && !channel.ended && !channel.paused)
            mixList.push_back(&channel);
    }
    if (static_cast<int32_t>(mixList.size()) <= softwareChannels)
        return;
    // A lower number is more important. The stable sort keeps slot order among equals, so they do
    // not swap from block to block: with room for 2 and priorities 128, 0, 128, the third slot
    // becomes virtual.
    std::stable_sort(mixList.begin(), mixList.end(), [](const ChannelImpl* a, const ChannelImpl* b) { return a->priority < b->priority; });
    for (size_t i = softwareChannels; i < mixList.size(); ++i)
        mixList[i]->isVirtual = true;
}

// Adds one channel to a block. The clock delays first narrow the block to frames [begin, end),
// then gains are worked out and the source is mixed, and last the pause or end found on the way
// takes effect.
void SystemImpl::MixChannel(ChannelImpl* channel, float* out)
{
    if (channel->ended || channel->paused)
        return;
    const uint64_t blockStart = clock;
    const uint64_t blockEnd = clock + blockLength;
    uint32_t begin = 0;
    uint32_t end = blockLength;
    const uint64_t start = channel->delay[kDelayDSPClockStart];
    // A start in a later block leaves the channel untouched. With the clock at 2048, blocks of
    // 1024 and a start at 2560, mixing begins at frame 512.
    if (start > blockStart)
    {
        if (start >= blockEnd)
            return;
        begin = static_cast<uint32_t>(start - blockStart);
    }
    bool endsHere = false;
    bool pausesHere = false;
    const uint64_t stopAt = channel->delay[kDelayDSPClockEnd];
    // Zero means that no stop is set. A stop time already past gives an end of 0, so the channel
    // ends without a further frame.
    if (stopAt != 0 && stopAt < blockEnd)
    {
        end = stopAt > blockStart ? static_cast<uint32_t>(stopAt - blockStart) : 0;
        endsHere = true;
    }
    const uint64_t pauseAt = channel->delay[kDelayDSPClockPause];
    if (pauseAt != 0 && pauseAt < blockEnd)
    {
        const uint32_t pauseFrame = pauseAt > blockStart ? static_cast<uint32_t>(pauseAt - blockStart) : 0;
        // Whichever comes first wins, and at the same frame the stop does. A pause that comes
        // first cancels the stop for this block, as the channel has to survive.
        if (pauseFrame < end)
        {
            end = pauseFrame;
            pausesHere = true;
            endsHere = false;
        }
    }
    // A stop or pause before the delayed start leaves an empty range, not a reversed one.
    if (begin > end)
        begin = end;

    float pan = channel->pan;
    if (channel->panLevel > 0.0f)
    {
        const Vector relative { channel->position3D.x - listenerPosition.x, channel->position3D.y - listenerPosition.y,
            channel->position3D.z - listenerPosition.z };
        // Up crossed with forward gives the listener's right. With up (0, 1, 0) and forward (0, 0,
        // 1) the result is (1, 0, 0).
        const Vector right { listenerUp.y * listenerForward.z - listenerUp.z * listenerForward.y,
            listenerUp.z * listenerForward.x - listenerUp.x * listenerForward.z,
            listenerUp.x * listenerForward.y - listenerUp.y * listenerForward.x };
        const float distance = Length(relative);
        const float rightLength = Length(right);
        // The cosine of the angle between the source and the right-hand direction. A source at (3,
        // 0, 4) from that listener is 5 away and gives 3 / 5 = 0.6. A source at the listener's own
        // place is centred, which avoids a division by zero.
        const float pan3D = distance > 0.0f && rightLength > 0.0f
            ? (relative.x * right.x + relative.y * right.y + relative.z * right.z) / (distance * rightLength) : 0.0f;
        // Blends from the plain pan to the 3D one: pan 0, pan3D 0.6 and a level of 0.5 give 0.3.
        pan += (pan3D - pan) * channel->panLevel;
    }
    const float volume = channel->mute || channel->isVirtual ? 0.0f : channel->volume;
    float gainLeft, gainRight;
    if (channel->sound != nullptr && channel->sound->channels == 2)
    {
        // A stereo source is balanced, not panned: the far side is turned down and the near side
        // stays at full level. Pan 0.25 gives gains of 0.75 and 1.
        gainLeft = pan <= 0.0f ? 1.0f : 1.0f - pan;
        gainRight = pan >= 0.0f ? 1.0f : 1.0f + pan;
    }
    else
        PanGains(pan, &gainLeft, &gainRight);
    gainLeft *= volume;
    gainRight *= volume;

    bool running = true;
    if (channel->dspSource != nullptr)
    {
        // Pulled even at zero volume, so a muted or virtual unit keeps running in step with the
        // clock.
        const float* source = Pull(channel->dspSource);
        if (source != nullptr && volume != 0.0f)
        {
            for (uint32_t frame = begin; frame < end; ++frame)
                for (int32_t c = 0; c < outputChannels; ++c)
                    out[frame * outputChannels + c] += source[frame * outputChannels + c] * volume;
        }
    }
    else if (channel->sound != nullptr)
    {
        SoundImpl* sound = channel->sound;
        const float pitch = channel->group != nullptr ? channel->group->pitch : 1.0f;
        // Source frames to advance per output frame, in 32.32 form. At 44100 Hz into a 48000 Hz
        // mix with pitch 1 that is 0.91875, or 3946001203.
        const uint64_t step = static_cast<uint64_t>(static_cast<double>(channel->frequency) * pitch / rate * 4294967296.0);
        // A stored loop end of zero or one past the data means the last frame. The start is then
        // checked against it, since the mixing loops count on start <= end.
        const uint32_t loopEnd = sound->loopEnd != 0 && sound->loopEnd < sound->frames ? sound->loopEnd : sound->frames - 1;
        const uint32_t loopStart = sound->loopStart <= loopEnd ? sound->loopStart : 0;
        if (sound->format == kFormatPCM16)
            running = MixSource(static_cast<const int16_t*>(sound->data), sound->channels, sound->frames, channel->loop, loopStart, loopEnd,
                channel->position, step, gainLeft, gainRight, out, outputChannels, begin, end);
        else
            running = MixSource(static_cast<const float*>(sound->data), sound->channels, sound->frames, channel->loop, loopStart, loopEnd,
                channel->position, step, gainLeft, gainRight, out, outputChannels, begin, end);
    }
    if (pausesHere)
    {
        channel->paused = true;
        // Cleared once used; otherwise the time would lie in the past and pause the channel again
        // as soon as it is resumed.
        channel->delay[kDelayDSPClockPause] = 0;
    }
    if (!running || endsHere)
        channel->ended = true;
}

void SystemImpl::MixGroupChannels(ChannelGroupImpl* group, float* out)
{
    for (ChannelImpl* channel : group->channels)
        MixChannel(channel, out);
}

// The unit's output of the current block: its inputs summed with their mixes (and, for a group's
// unit, the group's channels and volume), then its read callback unless bypassed. Null for a unit
// that produced nothing this block.
const float* SystemImpl::Pull(DSPImpl* unit)
{
    // The clock serves as a stamp for the block. A unit reached along several paths runs once and
    // hands the same buffer to each, so its read callback does not advance twice.
    if (unit->mixedAt == clock)
        return unit->produced ? unit->buffer.data() : nullptr;
    // Stamped before the inputs are visited. If the connections form a loop, the inner visit finds
    // the stamp with nothing produced and returns null, which ends the recursion.
    unit->mixedAt = clock;
    unit->produced = false;
    if (!unit->active || unit->silent)
        return nullptr;
    const size_t samples = static_cast<size_t>(blockLength) * outputChannels;
    if (unit->buffer.size() != samples)
        unit->buffer.resize(samples);
    float* buffer = unit->buffer.data();
    std::fill(buffer, buffer + samples, 0.0f);
    bool any = false;
    for (const Connection& connection : unit->inputs)
    {
        const float* input = Pull(connection.unit);
        if (input == nullptr)
            continue;
        any = true;
        const float mix = connection.mix;
        for (size_t i = 0; i < samples; ++i)
            buffer[i] += input[i] * mix;
    }
    if (unit->group != nullptr)
    {
        ChannelGroupImpl* group = unit->group;
        if (!group->channels.empty())
        {
            any = true;
            MixGroupChannels(group, buffer);
        }
        // Applied after inputs and channels are summed, so it also scales the groups below this
        // one. Muting works as a volume of zero and leaves the channels running.
        const float volume = group->mute ? 0.0f : group->volume;
        float peak = 0.0f;
        if (any)
        {
            for (size_t i = 0; i < samples; ++i)
            {
                buffer[i] *= volume;
                peak = std::max(peak, std::fabs(buffer[i]));
            }
        }
        // The loudest sample of the block after volume, and 0 when nothing was mixed.
        group->audibility = peak;
    }
    if (unit->description.read != nullptr && !unit->bypass)
    {
        if (unit->scratch.size() != samples)
            unit->scratch.resize(samples);
        // The output starts as the input, so a read that leaves it alone passes the block through.
        std::copy(buffer, buffer + samples, unit->scratch.data());
        const Result read = unit->description.read(unit, buffer, unit->scratch.data(), blockLength, outputChannels, outputChannels);
        // After the swap the local buffer pointer refers to the scratch memory, which is why the
        // result is taken from unit->buffer again at the end. A failed read silences the block.
        if (read == kOK)
            unit->buffer.swap(unit->scratch);
        else
            std::fill(buffer, buffer + samples, 0.0f);
        // A unit with a read callback counts as producing even without inputs, which lets
        // generators start a signal.
        any = true;
    }
    unit->produced = any;
    return any ? unit->buffer.data() : nullptr;
}

// Produces one block of blockLength frames into out, which needs room for that many times the
// output channels. Voices are chosen first, since MixChannel reads the virtual flags during the
// pull.
Result System::MixBlock(float* out)
{
    SystemImpl* system = Impl(this);
    if (out == nullptr)
        return kErrInvalidParam;
    Guard guard(system->lock);
    if (!system->initialised)
        return kErrNotReady;
    system->ChooseRealVoices();
    const size_t samples = static_cast<size_t>(system->blockLength) * system->outputChannels;
    const float* mixed = system->Pull(system->outputUnit);
    if (mixed != nullptr)
        std::copy(mixed, mixed + samples, out);
    else
        std::fill(out, out + samples, 0.0f);
    if (system->runningOutput == kOutputWavWriter)
        system->wavSamples.insert(system->wavSamples.end(), out, out + samples);
    // Advanced last, since the delays and the unit stamps refer to the start of this block.
    // Without the step the next call would find the stamps current and repeat the same audio.
    system->clock += system->blockLength;
    return kOK;
}
}
