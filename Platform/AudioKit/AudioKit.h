#pragma once

// The audio kit: a software mixer with a system object, channel groups, DSP units joined by
// connections, channels that play sounds or DSP units, and sounds decoded from files, memory or
// user PCM callbacks. Every call answers a result code (0 = success). Setters and getters are
// main-thread calls; MixBlock runs on whichever thread pumps the output (the device's thread, or
// a test's own thread on the no-sound output), and the two are kept apart by the system's lock.

#include <cstdint>

namespace AudioKit
{
typedef int32_t Result;

enum : Result
{
    kOK = 0,
    kErrChannelAlloc = 10,
    kErrFileBad = 19,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInvalidHandle = 33,
    kErrInternal = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,
    kErrOutputDriverCall = 60,
    kErrOutputInit = 62,
    kErrUnsupported = 80,
    kLastResultCode = 95,
};

// The text of a result code; "Unknown error." above the last code.
const char* ResultText(Result result);

// The mixer's equal-power pan law for a mono source: left and right gains for pan -1..1
// (both cos(pi/4) at the centre).
void PanGains(float pan, float* left, float* right);

// Mode bits of a sound.
enum : uint32_t
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeHardware = 0x20,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,         // carried, not read
    kModeAccurateTime = 0x4000,
    kModeMPEGSearch = 0x8000,      // carried, not read
    kModeNonBlocking = 0x10000,
    kModeIgnoreTags = 0x2000000,   // carried, not read
};

// Sound container types a creation may suggest.
enum SoundType : int32_t
{
    kSoundTypeUnknown = 0,
    kSoundTypeIT = 10,
    kSoundTypeMOD = 12,
    kSoundTypeBank = 8,      // the kit's own container of sub-sounds
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeS3M = 17,
    kSoundTypeWAV = 20,
    kSoundTypeXM = 24,
};

// PCM formats of a sound.
enum SoundFormat : int32_t
{
    kFormatNone = 0,
    kFormatPCM16 = 2,
    kFormatPCMFloat = 5,
};

enum OpenState : int32_t
{
    kOpenStateReady = 0,
    kOpenStateLoading = 1,
    kOpenStateError = 2,
};

enum OutputType : int32_t
{
    kOutputAutoDetect = 0,
    kOutputUnknown = 1,
    kOutputNoSound = 2,      // mixed only when the owner pumps MixBlock
    kOutputWavWriter = 3,    // every pumped block is also appended to a WAV file
    kOutputSDL = 4,          // SDL2's audio device pumps the mix
};

enum TimeUnit : uint32_t
{
    kTimeUnitMS = 1,
    kTimeUnitPCM = 2,
};

enum DelayType : int32_t
{
    kDelayEndMS = 0,
    kDelayDSPClockStart = 1,
    kDelayDSPClockEnd = 2,
    kDelayDSPClockPause = 3,
    kDelayTypeCount = 4,
};

enum ChannelCallbackType : int32_t
{
    kChannelCallbackEnd = 0,
};

enum SystemCallbackType : int32_t
{
    kSystemCallbackDeviceListChanged = 0,
    kSystemCallbackBadDSPConnection = 7,
};

struct Vector
{
    float x, y, z;
};

// A channel's reverb send record; kept and answered, not heard.
struct ReverbChannelProperties
{
    int32_t direct;
    int32_t room;
    uint32_t flags;
    void* connectionPoint;
};

class System;
class DSPConnection;
class Sound;
class Channel;
class ChannelGroup;
class DSP;

// File callbacks (the whole file system of the kit when installed).
typedef Result (*FileOpenCallback)(const char* name, int unicode, uint32_t* fileSize, void** handle, void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead, void* userData);
typedef Result (*FileSeekCallback)(void* handle, uint32_t position, void* userData);

// Memory callbacks for sample data; type is the kind of memory (1 and 2 stream, 4 sample, 8 extra DSP).
typedef void* (*MemoryAllocCallback)(uint32_t size, uint32_t type, const char* source);
typedef void* (*MemoryReallocCallback)(void* pointer, uint32_t size, uint32_t type, const char* source);
typedef void (*MemoryFreeCallback)(void* pointer, uint32_t type, const char* source);

typedef Result (*SystemCallback)(System* system, SystemCallbackType type, void* data1, void* data2);
typedef float (*RolloffCallback)(Channel* channel, float distance);
typedef Result (*ChannelCallback)(Channel* channel, ChannelCallbackType type, void* data1, void* data2);
typedef Result (*PCMReadCallback)(Sound* sound, void* data, uint32_t lengthBytes);
typedef Result (*PCMSetPositionCallback)(Sound* sound, int32_t subSound, uint32_t position, TimeUnit unit);

// Installs the memory callbacks used for sample data; null callbacks restore the C heap.
Result Memory_Initialize(void* pool, int32_t poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
    MemoryFreeCallback free, uint32_t typeMask);
Result System_Create(System** system);
Result Debug_GetLevel(uint32_t* level);
Result Debug_SetLevel(uint32_t level);

// What a creation from a name or memory may add; zeroed fields mean "not given".
struct CreateSoundExInfo
{
    int32_t cbsize;
    uint32_t length;              // bytes of the data to read (0: to the end)
    uint32_t fileOffset;          // where the data starts in the file
    int32_t numChannels;          // user sounds
    int32_t defaultFrequency;     // user sounds
    SoundFormat format;           // user sounds
    uint32_t decodeBufferSize;    // frames per user read
    SoundType suggestedSoundType;
    PCMReadCallback pcmReadCallback;
    PCMSetPositionCallback pcmSetPositionCallback;
    void* userData;
    // File callbacks of this sound alone, used in place of the system's when the open is set.
    FileOpenCallback fileUserOpen;
    FileCloseCallback fileUserClose;
    FileReadCallback fileUserRead;
    FileSeekCallback fileUserSeek;
};

// A DSP unit's callbacks; each answers a result, and a failing read makes the unit pass silence.
struct DSPDescription;
typedef Result (*DSPCreateCallback)(DSP* dsp);
typedef Result (*DSPReleaseCallback)(DSP* dsp);
typedef Result (*DSPResetCallback)(DSP* dsp);
typedef Result (*DSPReadCallback)(DSP* dsp, float* inBuffer, float* outBuffer, uint32_t length, int32_t inChannels, int32_t outChannels);
typedef Result (*DSPSetPositionCallback)(DSP* dsp, uint32_t position);
typedef Result (*DSPSetParameterCallback)(DSP* dsp, int32_t index, float value);
typedef Result (*DSPGetParameterCallback)(DSP* dsp, int32_t index, float* value, char* valueText);

struct DSPParameterDescription
{
    float min;
    float max;
    float defaultValue;
    char name[16];
    char label[16];
    const char* description;
};

struct DSPDescription
{
    char name[32];
    uint32_t version;
    int32_t channels;
    DSPCreateCallback create;
    DSPReleaseCallback release;
    DSPResetCallback reset;
    DSPReadCallback read;
    DSPSetPositionCallback setPosition;
    int32_t numParameters;
    DSPParameterDescription* parameterDescriptions;
    DSPSetParameterCallback setParameter;
    DSPGetParameterCallback getParameter;
    void* userData;
};

// Unit types the kit builds itself (createDSPByType); other types answer kErrUnsupported.
enum DSPType : int32_t
{
    kDSPTypeLowPass = 3,     // parameters: 0 cutoff (Hz, 10-22000, 5000), 1 resonance (Q, 1-10, 1)
    kDSPTypeReverb = 20,     // parameters: 0 decay time (s, 0.1-20, 1.5), 1 wet level (0-1, 0.33)
};

// One output driver of the host, as the kit enumerates it.
struct DriverInfo
{
    char name[64];
    uint8_t guid[16];
    int32_t speakerMode;              // 1 mono, 2 stereo, 3 quad, 4 surround, 5 5.1, 6 7.1
    int32_t controlPanelRate;
    int32_t refusedRates[2];          // software rates this driver refuses (0: none)
    Result selectResult;              // what selecting it answers (0 for success)
};

// The host's outputs as the kit sees them. The default is one stereo 48 kHz driver on every
// output type; tests replace it to stand for other machines. failingOutputs has bit n set for
// each output type n that cannot start.
struct HostAudioDevices
{
    DriverInfo drivers[8];
    int32_t driverCount;
    uint32_t failingOutputs;
    uint32_t defaultBlockLength;
    int32_t defaultRate;
    const char* wavPath;              // file of the WAV writer output
};

HostAudioDevices& GetHostAudioDevices();
void ResetHostAudioDevices();
// Tells every live system that the driver list changed; each calls its system callback in its
// next update.
void NotifyDeviceListChanged();
// Whether the automatic output takes SDL2's device (a windowed host) or the no-sound output.
void SetAutomaticOutputUsesDevice(bool useDevice);

class DSP
{
public:
    Result release();
    // Takes the unit out of the network: a unit inside a chain leaves its input joined to its outputs.
    Result remove();
    Result addInput(DSP* input, DSPConnection** connection);
    Result disconnectAll(bool inputs, bool outputs);
    Result getNumInputs(int32_t* count);
    Result getInput(int32_t index, DSP** input, DSPConnection** connection);
    Result getOutput(int32_t index, DSP** output, DSPConnection** connection);
    Result setInputMix(int32_t index, float mix);
    Result getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* configWidth, int32_t* configHeight);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result setParameter(int32_t index, float value);
    Result getParameter(int32_t index, float* value, char* valueText, int32_t valueTextLength);
    Result reset();

protected:
    DSP() = default;
    ~DSP() = default;
};

// The join of an input unit into an output unit; its mix scales what the input adds. It stays
// valid while both units live.
class DSPConnection
{
public:
    Result setMix(float mix);
    Result getMix(float* mix);
    Result getInputUnit(DSP** unit);
    Result getOutputUnit(DSP** unit);

protected:
    DSPConnection() = default;
    ~DSPConnection() = default;
};

class ChannelGroup
{
public:
    Result release();
    Result addGroup(ChannelGroup* group);
    Result addDSP(DSP* dsp, DSPConnection** connection);
    Result getDSPHead(DSP** dsp);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setPitch(float pitch);
    Result getPitch(float* pitch);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    // Peak level of the last mixed block, 0 when silent.
    Result getAudibility(float* audibility);
    // A factor the owner keeps with the group for judging how audible its channels are.
    Result setAudibilityFactor(float factor);
    Result getAudibilityFactor(float* factor);
    // The channels playing directly in the group, and the groups hung under it.
    Result getNumChannels(int32_t* count);
    Result getChannel(int32_t index, Channel** channel);
    Result getNumGroups(int32_t* count);
    Result getGroup(int32_t index, ChannelGroup** group);
    // The group this one is hung under, null for a group under none.
    Result getParentGroup(ChannelGroup** group);
    Result getName(char* name, int32_t length);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class Channel
{
public:
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    Result setMute(bool mute);
    Result setPriority(int32_t priority);
    Result setDelay(DelayType type, uint32_t high, uint32_t low);
    Result getDelay(DelayType type, uint32_t* high, uint32_t* low);
    Result setMode(uint32_t mode);
    Result setPosition(uint32_t position, TimeUnit unit);
    Result getPosition(uint32_t* position, TimeUnit unit);
    Result setChannelGroup(ChannelGroup* group);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DPanLevel(float level);
    Result set3DSpread(float degrees);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties);
    Result isPlaying(bool* playing);
    Result isVirtual(bool* isVirtual);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result setCallback(ChannelCallback callback);
    Result addDSP(DSP* dsp, DSPConnection** connection);

protected:
    Channel() = default;
    ~Channel() = default;
};

class Sound
{
public:
    Result release();
    Result getOpenState(OpenState* state, uint32_t* percentBuffered, bool* starving, bool* diskBusy);
    Result getNumSubSounds(int32_t* count);
    Result getSubSound(int32_t index, Sound** subSound);
    Result getLength(uint32_t* length, TimeUnit unit);
    Result getFormat(SoundType* type, SoundFormat* format, int32_t* channels, int32_t* bits);
    Result getDefaults(float* frequency, float* volume, float* pan, int32_t* priority);
    Result setLoopPoints(uint32_t start, TimeUnit startUnit, uint32_t end, TimeUnit endUnit);
    Result setMode(uint32_t mode);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

protected:
    Sound() = default;
    ~Sound() = default;
};

class System
{
public:
    Result release();
    Result close();
    Result update();
    Result getVersion(uint32_t* version);
    Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek, int32_t blockAlign);
    Result setStreamBufferSize(uint32_t size, uint32_t unit);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result set3DListenerAttributes(int32_t listener, const Vector* position, const Vector* velocity, const Vector* forward, const Vector* up);
    // Any output may be null.
    Result get3DListenerAttributes(int32_t listener, Vector* position, Vector* velocity, Vector* forward, Vector* up);

    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    Result getNumDrivers(int32_t* count);
    Result getDriver(int32_t* driver);
    Result setDriver(int32_t driver);
    Result getDriverInfo(int32_t driver, char* name, int32_t nameLength, uint8_t* guid);
    Result getDriverCaps(int32_t driver, uint32_t* caps, int32_t* controlPanelRate, int32_t* controlPanelSpeakerMode);
    Result setSpeakerMode(int32_t speakerMode);
    Result getSpeakerMode(int32_t* speakerMode);
    Result setDSPBufferSize(uint32_t length, int32_t count);
    Result getDSPBufferSize(uint32_t* length, int32_t* count);
    Result setSoftwareFormat(int32_t rate, SoundFormat format, int32_t outputChannels, int32_t maxInputChannels, int32_t resampler);
    Result getSoftwareFormat(int32_t* rate, SoundFormat* format, int32_t* outputChannels, int32_t* maxInputChannels, int32_t* resampler, int32_t* bits);
    Result setSoftwareChannels(int32_t count);
    Result init(int32_t maxChannels, uint32_t flags, void* driverData);

    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createDSPByType(DSPType type, DSP** dsp);
    Result createSound(const char* nameOrData, uint32_t mode, CreateSoundExInfo* exInfo, Sound** sound);
    Result playSound(int32_t channelIndex, Sound* sound, bool paused, Channel** channel);
    Result playDSP(int32_t channelIndex, DSP* dsp, bool paused, Channel** channel);
    Result getDSPClock(uint32_t* high, uint32_t* low);
    Result getChannelsPlaying(int32_t* count);

    // Mixes one block (the DSP buffer length) into out, interleaved by output channel, and
    // advances the DSP clock. The no-sound and WAV outputs mix only here; with a device output
    // the device's thread calls it. Answers kErrNotReady before init.
    Result MixBlock(float* out);
    // The output channel count of the running mix (2 for stereo).
    int32_t GetOutputChannels() const;

protected:
    System() = default;
    ~System() = default;
};
}
