/*
 * Starts and stops the kit and follows changes of the output device. InitFMOD creates the system
 * object with the engine's memory and file hooks, lets InitOutput try the requested output, then
 * the driver's own rate, then no sound, and builds the master DSP, the channel groups and the
 * sound manager on top. ShutdownFMOD takes all of that down and closes the system but keeps the
 * object, so the next InitFMOD can reuse it. The kit calls the functions in the unnamed namespace;
 * device changes arrive there and end in a switch of driver or a reset left for the next update.
 */
#include <cstdio>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/components/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioHostState.h"
#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"

using namespace AudioKit;

namespace
{
const uint32_t kKitDebugLevel = 0x09000000;
const int32_t kNeverReducedSpeakerMode = 7;

// --- memory: kit allocations under the audio labels, aligned to 16 ---

MemLabelId LabelForKitMemory(uint32_t type)
{
    // Only the low 16 bits select the label: 0x00010004 is charged to kMemFMODSample. A
    // combination such as 3 matches no case and goes to kMemFMOD.
    switch (type & 0xffff)
    {
        case 1:
        case 2: return kMemFMODStream;
        case 4: return kMemFMODSample;
        case 8: return kMemFMODExtraDSP;
        default: return kMemFMOD;
    }
}

void* KitAllocate(uint32_t size, uint32_t type, const char*)
{
    return AllocateWithLabel(size, 16, LabelForKitMemory(type), 0, __FILE__, __LINE__);
}

void* KitReallocate(void* pointer, uint32_t size, uint32_t type, const char*)
{
    return ReallocateWithLabel(pointer, size, 16, LabelForKitMemory(type), 0, __FILE__, __LINE__);
}

void KitFree(void* pointer, uint32_t type, const char*)
{
    // The label is worked out from type again, so it matches the allocation only if the kit passes
    // the same type for both.
    FreeWithLabel(pointer, LabelForKitMemory(type));
}

// --- files: read-only through the engine's file system ---

Result KitFileOpen(const char* name, int, uint32_t* fileSize, void** handle, void**)
{
    // On success the accessor passes to the kit through handle and is deleted in KitFileClose. On
    // failure the kit gets no handle, so it is deleted here.
    FileAccessor* file = NewObjectWithLabel<FileAccessor>(kMemAudio);
    if (file == nullptr)
        return kErrMemory;
    // A clip's resource is named relative to the Data folder, the file system's current folder.
    if (!file->OpenPath(GetFileSystem().ToAbsolutePath(name).c_str(), kFileOpenRead, 0))
    {
        DeleteObjectWithLabel(file, kMemAudio);
        return kErrFileNotFound;
    }
    *fileSize = static_cast<uint32_t>(file->Size());
    *handle = file;
    return kOK;
}

Result KitFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return kErrFileBad;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    // The accessor is deleted whatever Close answers, so the handle is dead after this call even
    // when it reports kErrFileBad.
    const bool closed = file->Close();
    DeleteObjectWithLabel(file, kMemAudio);
    return closed ? kOK : kErrFileBad;
}

Result KitFileRead(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead, void*)
{
    if (handle == nullptr)
        return kErrInvalidHandle;
    uint64_t read = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(sizeBytes, buffer, read))
        return kErrFileBad;
    *bytesRead = static_cast<uint32_t>(read);
    // A short read still delivers its bytes. Asking for 4096 with 1000 left sets bytesRead to 1000
    // and answers kErrFileEOF, whereas a failed read answers kErrFileBad and leaves bytesRead
    // untouched.
    return read < sizeBytes ? kErrFileEOF : kOK;
}

Result KitFileSeek(void* handle, uint32_t position, void*)
{
    if (handle == nullptr)
        return kErrInvalidHandle;
    return static_cast<FileAccessor*>(handle)->Seek(position, kSeekBegin) ? kOK : kErrFileBad;
}

// Installed as the kit's 3D rolloff callback. The constant 1.0 ignores the distance, so the kit
// itself does not attenuate sounds.
float NoRolloff(Channel*, float)
{
    return 1.0f;
}

// Entry point for the kit's system events. A bad DSP connection is answered with an error only
// when data2 is set, and events other than a device-list change are accepted without action.
Result SystemCallbackFunction(System*, SystemCallbackType type, void*, void* data2)
{
    if (type == kSystemCallbackBadDSPConnection)
        return data2 != nullptr ? kErrInvalidParam : kOK;
    if (type != kSystemCallbackDeviceListChanged)
        return kOK;
    // The pointer form is used because an event may arrive while the manager's slot is empty.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->OnDeviceListChanged();
    return kOK;
}

// The master DSP: advances the host's DSP clock by each block and passes its input through.
int32_t MasterDSPProcess(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t)
{
    // Counts sample frames, not samples, so the channel count plays no part. The addition is
    // atomic because other threads read the clock while the mixer runs.
    state->hostState->dspClock.fetch_add(length);
    // The size follows the input channels: 1024 frames of stereo are 1024 * 2 * 4 = 8192 bytes.
    // The output channel count is ignored, so both sides need the same layout.
    std::memcpy(output, input, sizeof(float) * length * inChannels);
    return 0;
}

// Passed by address to the kit's init(), so the order and width of the fields are part of that
// contract.
struct IOSDriverData
{
    int32_t sessionCategory;
    uint8_t forceSpeakerOutput;
    uint8_t mixWithOthers;
};

IOSDriverData BuildIOSDriverData()
{
    // These values hold when there are no player settings, and equal what the branch below yields
    // with all three options off.
    IOSDriverData data { 1, 0, 1 };
    if (const PlayerSettings* settings = GetPlayerSettings())
    {
        // Recording takes precedence over muting: with both set the category is 4, while
        // mixWithOthers still becomes 0.
        data.sessionCategory = settings->prepareIOSForRecording ? 4 : (settings->muteOtherAudioSources ? 2 : 1);
        data.forceSpeakerOutput = settings->forceIOSSpeakersWhenRecording ? 1 : 0;
        data.mixWithOthers = settings->muteOtherAudioSources ? 0 : 1;
    }
    return data;
}

void LogWarning(const char* message)
{
    LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeScriptingWarning, 0);
}
}

// Unlike AUDIO_KIT_CHECK, this also keeps the error as the manager's last error. Success returns
// early and does not clear an older one.
bool AudioManager::ReportKitError(Result result, const char* message)
{
    if (result == kOK)
        return true;
    m_LastErrorText = ResultText(result);
    m_LastErrorCode = result;
    char text[512];
    std::snprintf(text, sizeof(text), "%s: \"%s\" (%d)", message, m_LastErrorText.c_str(), result);
    LogString(core::string(text), 0, __FILE__, __LINE__, kLogModeError, 0);
    return false;
}

// Used both for the first start and for the restart in ResetSoundSystem, so each step has to work
// on a new system object as well as on one that was closed. It returns true only once the groups
// and the sound manager exist.
bool AudioManager::InitFMOD(OutputType requested)
{
    if (m_DisableAudio)
        return false;
    uint32_t level = 0;
    // The chain sets the level only if it could be read and differs. The message appears solely
    // for kErrUnsupported, the answer of a kit built without debug output.
    if (Debug_GetLevel(&level) == kOK && level != kKitDebugLevel && Debug_SetLevel(kKitDebugLevel) == kErrUnsupported)
    {
        LogString(core::string("This version of FMOD does not support debug output. Please rebuild Vorel with the Debug (-D postfixed) version of "
                               "the FMOD libraries, or turn off the FMOD logging switches."),
            0, __FILE__, __LINE__, kLogModeError, 0);
    }
    // Skipped on a restart, because ShutdownFMOD leaves the object in place. The memory hooks have
    // to be installed before System_Create makes the kit's first allocations.
    if (m_FMODSystem == nullptr)
    {
        Memory_Initialize(nullptr, 0, KitAllocate, KitReallocate, KitFree, 0xffffffffu);
        if (!ReportKitError(System_Create(&m_FMODSystem), "FMOD failed to create System object ... "))
        {
            // Other methods take a non-null pointer for a usable kit, so nothing may be left in it
            // after a failed creation.
            m_FMODSystem = nullptr;
            return false;
        }
        m_FMODSystem->setFileSystem(KitFileOpen, KitFileClose, KitFileRead, KitFileSeek, -1);
    }
    uint32_t version = 0;
    AUDIO_KIT_CHECK(m_FMODSystem->getVersion(&version), "m_FMODSystem->getVersion(&version)");
    // From here on the setup sits outside the creation branch, so a reused system gets the buffer
    // size and callbacks again.
    if (!ReportKitError(m_FMODSystem->setStreamBufferSize(64000, 8), "FMOD failed to set stream buffer size ... "))
        return false;
    if (!ReportKitError(m_FMODSystem->setCallback(SystemCallbackFunction), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!ReportKitError(m_FMODSystem->set3DRolloffCallback(NoRolloff), "FMOD failed to setup 3D rolloffs ... "))
        return false;

    // Stops at the first success. The second attempt skips the project's sample rate and goes
    // straight to the driver's own.
    bool started = InitOutput(false, requested) || InitOutput(true, requested);
    if (!started)
    {
        if (!InitOutput(false, kOutputNoSound))
        {
            LogString(core::string("Unable to initalize any audio device (even FMOD nosound device), please check your audio drivers and/or "
                                   "hardware for malfunction"),
                0, __FILE__, __LINE__, kLogModeError, 0);
            ShutdownFMOD();
            m_FMODSystem->release();
            m_FMODSystem = nullptr;
            // Turns audio off for good after a total failure. AwakeFromLoad and InitFMOD then
            // return at once instead of trying the devices again.
            m_DisableAudio = true;
            return false;
        }
        // Only an interactive session is marked as running on the fallback, and SetPlayerPause
        // uses that mark to try the real devices again. Other sessions accept the no-sound output.
        if (IsInteractiveSession())
        {
            PrintToConsole("FMOD failed to initialize any audio devices, running on emulated software output with no sound. Please check your "
                           "audio drivers and/or hardware for malfunction.\n");
            m_RunningOnFallback = true;
        }
        else
            PrintToConsole("FMOD initialized on nosound output\n");
    }

    if (!ReportKitError(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), "FMOD failed to setup master channel groups ... "))
        return false;

    AudioHostState& host = GetAudioHostState();
    host.outputSampleRate = static_cast<uint32_t>(GetOutputSampleRate());
    host.mixerBlockLength = static_cast<uint32_t>(GetDSPBufferSize());
    // Seeded from the kit's clock before the master DSP exists. From then on MasterDSPProcess adds
    // each block, and a later store would wipe out blocks already counted.
    host.dspClock.store(GetDSPClock());

    // The master DSP goes through the same bridge as the effect plug-ins, which is how its
    // callback comes to find the host state in state->hostState. Its holder has to outlive it, so
    // ShutdownFMOD releases the DSP first.
    EffectPluginDescriptor master {};
    master.descriptorSize = sizeof(EffectPluginDescriptor);
    master.parameterSize = sizeof(EffectPluginParameter);
    std::strcpy(master.name, "MasterDSP");
    master.process = MasterDSPProcess;
    m_MasterDSPHolder = BuildEffectPluginHolder(master);
    m_MasterDSP = CreateEffectPluginDSP(m_MasterDSPHolder, m_FMODSystem, &host, nullptr, nullptr, nullptr);
    // A missing master DSP does not stop the start. Sound still plays, but MasterDSPProcess does
    // not run and so adds no blocks to the host clock.
    if (m_MasterDSP != nullptr)
        AUDIO_KIT_CHECK(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr), "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");

    // Each step runs only if the one before succeeded, so result ends up as the first error and a
    // single report covers the whole chain.
    Result result = m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume);
    if (result == kOK)
        result = m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume);
    if (result == kOK)
        result = m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume);
    if (result == kOK)
        result = m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume);
    // Each UseVol group hangs inside its IgnoreVol group, and both IgnoreVol groups hang on the
    // master. A filter on FX_IgnoreVol therefore covers both FX groups and misses the NoFX pair,
    // while a volume on a UseVol group leaves its parent alone.
    if (result == kOK)
        result = m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume);
    if (result == kOK)
        result = m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume);
    if (result == kOK)
        result = m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume);
    if (result == kOK)
        result = m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume);
    if (!ReportKitError(result, "FMOD failed to setup channel groups ... "))
        return false;

    RerouteGlobalReverb();

    // Copied again because InitOutput has replaced m_DSPBufferSize with the length the kit really
    // uses. With a setting of 0 and a real length of 1024, the earlier copy would still hold 0,
    // and AwakeFromLoad would take the difference for a changed setting and restart the kit.
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    m_ActiveSpeakerMode = m_SpeakerMode;

    m_SoundManager = NewObjectWithLabel<SoundManager>(kMemAudio, m_FMODSystem);
    return true;
}

// Selects one output, configures it and opens it. Any false return lets InitFMOD go on to its next
// attempt, so each call sets everything from the start. With skipCustomRate the project's rate and
// the kit's rate are passed over in favour of the driver's.
bool AudioManager::InitOutput(bool skipCustomRate, OutputType output)
{
    CheckConsistency();
    if (m_DisableAudio)
        output = kOutputNoSound;
    Result result = m_FMODSystem->setOutput(output);
    if (result != kOK)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "FMOD was unable to select requested output: %d", static_cast<int32_t>(output));
        return ReportKitError(result, message);
    }
    int32_t drivers = 0;
    // Having no drivers counts as failure too, but logs nothing, since the query itself succeeded.
    if (!ReportKitError(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... ") || drivers == 0)
        return false;
    int32_t driver = 0;
    if (!ReportKitError(m_FMODSystem->getDriver(&driver), "FMOD failed to get driver the current driver ... "))
        return false;
    uint32_t caps = 0;
    int32_t controlPanelRate = 0;
    int32_t driverSpeakerMode = 0;
    if (!ReportKitError(m_FMODSystem->getDriverCaps(driver, &caps, &controlPanelRate, &driverSpeakerMode), "FMOD failed to get driver capabilities ... "))
        return false;

    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    m_ActiveSpeakerMode = m_SpeakerMode;
    // The project's mode is lowered to what the driver reports but not raised: 6 on a driver
    // reporting 2 runs as 2, while 2 on a driver reporting 6 stays 2. Mode 7 is passed on
    // unchanged.
    if (driverSpeakerMode < m_SpeakerMode && m_SpeakerMode != kNeverReducedSpeakerMode)
        m_ActiveSpeakerMode = driverSpeakerMode;
    IOSDriverData driverData = BuildIOSDriverData();

    // The kit takes the speaker mode, block length, software format and channel count only before
    // init(), which is why init() comes last. A refused mode costs only a warning and stereo; the
    // start fails if stereo is refused as well.
    if (m_FMODSystem->setSpeakerMode(m_ActiveSpeakerMode) != kOK)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
            "FMOD could not set speaker mode to the one specified in the project settings (%d). Falling back to stereo.", m_SpeakerMode);
        LogWarning(message);
        m_ActiveSpeakerMode = 2;
        if (!ReportKitError(m_FMODSystem->setSpeakerMode(2), "FMOD failed to set speaker mode ... "))
            return false;
    }

    uint32_t blockLength = 0;
    int32_t blockCount = 0;
    if (!ReportKitError(m_FMODSystem->getDSPBufferSize(&blockLength, &blockCount), "FMOD failed to get number of DSP buffers"))
        return false;
    // Kept from the first start only, because after a restart the kit may report the length set
    // last time. If its own length is 1024 and the project used 256, a later setting of 0 gives
    // 1024 again instead of staying at 256.
    if (m_DefaultDSPBufferSize == 0)
        m_DefaultDSPBufferSize = blockLength;
    const uint32_t wantedLength = m_DSPBufferSize != 0 ? static_cast<uint32_t>(m_DSPBufferSize) : m_DefaultDSPBufferSize;
    if (!ReportKitError(m_FMODSystem->setDSPBufferSize(wantedLength, blockCount), "FMOD failed to set DSP Buffer size ... "))
        return false;

    // The format and resampler are read so that the calls below can hand them back unchanged while
    // only the rate varies.
    int32_t readRate = 0;
    SoundFormat format = kFormatNone;
    int32_t resampler = 0;
    if (!ReportKitError(m_FMODSystem->getSoftwareFormat(&readRate, &format, nullptr, nullptr, &resampler, nullptr), "FMOD failed to get software format ... "))
        return false;

    // Up to three rates are tried in turn. With a project rate of 96000, a kit rate of 48000 and a
    // driver rate of 44100 they are tried in that order, and the first two failures only warn. A
    // project rate of 0 begins with the kit's rate.
    bool rateSet = false;
    if (!skipCustomRate)
    {
        char message[256];
        if (m_ActiveSampleRate != 0)
        {
            rateSet = m_FMODSystem->setSoftwareFormat(m_ActiveSampleRate, format, 0, 8, resampler) == kOK;
            if (!rateSet)
            {
                std::snprintf(message, sizeof(message), "FMOD failed to set the software format to the custom sample rate %d, trying software fallback rate %d",
                    m_ActiveSampleRate, readRate);
                LogWarning(message);
            }
        }
        if (!rateSet)
        {
            rateSet = m_FMODSystem->setSoftwareFormat(readRate, format, 0, 8, resampler) == kOK;
            if (!rateSet)
            {
                std::snprintf(message, sizeof(message),
                    "FMOD failed to set the software format to the previously acquired software sample rate %d, trying device driver's system output rate %d",
                    readRate, controlPanelRate);
                LogWarning(message);
            }
        }
    }
    // Reached when both earlier rates failed or skipCustomRate passed them over. This is the last
    // rate available, so a failure here ends the attempt.
    if (!rateSet)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
            "Forced to initialize FMOD to to the device driver's system output rate %d, this may impact performance and/or give inconsistent "
            "experiences compared to selected sample rate %d",
            controlPanelRate, m_ActiveSampleRate != 0 ? m_ActiveSampleRate : readRate);
        LogWarning(message);
        if (!ReportKitError(m_FMODSystem->setSoftwareFormat(controlPanelRate, format, 0, 8, resampler),
                "FMOD failed to set the software format to the device driver's system output rate"))
            return false;
    }

    // The real voice count limits how many voices are mixed at once, and the virtual count given
    // to init() limits how many can play at all. The defaults are 32 and 512.
    if (!ReportKitError(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;
    if (!ReportKitError(m_FMODSystem->init(m_VirtualVoiceCount, 0, &driverData), "FMOD failed to initialize the output device."))
        return false;
    // The kit may settle on another length than the one asked for, so the setting takes over the
    // real one. InitFMOD then copies it to the active value.
    uint32_t actualLength = 0;
    if (m_FMODSystem->getDSPBufferSize(&actualLength, nullptr) == kOK)
        m_DSPBufferSize = static_cast<int32_t>(actualLength);
    return true;
}

// Moves the kit's global reverb units from beside the master group to a unit inside it, so their
// output passes through the master group like other sound. It needs the channel groups in place,
// and any failed query leaves the remaining units where they are.
void AudioManager::RerouteGlobalReverb()
{
    AUDIO_KIT_CHECK(m_FMODSystem->update(), "m_FMODSystem->update()");
    DSP* dspMaster = nullptr;
    DSP* dspMasterParent = nullptr;
    DSP* dspTarget = nullptr;
    if (!AUDIO_KIT_CHECK(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster), "m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)"))
        return;
    if (!AUDIO_KIT_CHECK(dspMaster->getOutput(0, &dspMasterParent, nullptr), "dspMaster->getOutput(0, &dspMasterParent, NULL)"))
        return;
    if (!AUDIO_KIT_CHECK(dspMaster->getInput(0, &dspTarget, nullptr), "dspMaster->getInput(0, &dspTarget, NULL)"))
        return;
    // Goes one level deeper along the first input: dspTarget was input 0 of the master's head and
    // becomes input 0 of that unit.
    if (!AUDIO_KIT_CHECK(dspTarget->getInput(0, &dspTarget, nullptr), "dspTarget->getInput(0, &dspTarget, NULL)"))
        return;
    int32_t numInputs = 0;
    if (!AUDIO_KIT_CHECK(dspMasterParent->getNumInputs(&numInputs), "dspMasterParent->getNumInputs(&numInputs)"))
        return;
    // The count shrinks as units move away. With inputs A, SFX Reverb, B, the reverb leaves at n =
    // 1, B takes position 1, and the loop looks at 1 again with two inputs left.
    for (int32_t n = 0; n < numInputs; ++n)
    {
        DSP* dspToBeRerouted = nullptr;
        if (!AUDIO_KIT_CHECK(dspMasterParent->getInput(n, &dspToBeRerouted, nullptr), "dspMasterParent->getInput(n, &dspToBeRerouted, NULL)"))
            return;
        char namebuf[32] = {};
        if (!AUDIO_KIT_CHECK(dspToBeRerouted->getInfo(namebuf, nullptr, nullptr, nullptr, nullptr), "dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)"))
            return;
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Cuts the outputs and keeps the unit's own inputs, so the reverb goes on receiving its
        // sends. Without the cut it would be heard along both paths.
        if (!AUDIO_KIT_CHECK(dspToBeRerouted->disconnectAll(false, true), "dspToBeRerouted->disconnectAll(false, true)"))
            return;
        if (!AUDIO_KIT_CHECK(dspTarget->addInput(dspToBeRerouted, nullptr), "dspTarget->addInput(dspToBeRerouted, NULL)"))
            return;
        // The unit left the parent's inputs, so the next one moved into its place.
        --n;
        --numInputs;
    }
}

// Works from the users of the kit down to the kit: sources, filters and mixers let go first, then
// groups, master DSP, clips and sound manager, and the close comes last. The system object itself
// is kept, and CleanupBeforeDestroy or a failed InitFMOD releases it.
void AudioManager::ShutdownFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // Has to run before anything is cleaned up, because the bypass state lives in units that the
    // next steps release. ResetSoundSystem writes it back.
    for (MonoBehaviour* behaviour : ScriptFilterBehaviours())
    {
        AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
        AUDIO_KIT_CHECK(filter->GetDSP()->getBypass(&filter->m_SavedBypassState), "dsp->getBypass(&customFilter->m_SavedBypassState)");
    }
    for (SafeIterator it(m_Sources); ListNode* node = it.Next();)
        static_cast<AudioSource*>(node->data)->Cleanup();
    for (SafeIterator it(m_Listeners); ListNode* node = it.Next();)
        static_cast<AudioListener*>(node->data)->ReleaseFilters();
    // A filter left on a disabled or destroyed listener still holds its unit, which the kit's
    // close frees; its bypass flag is saved above.
    for (MonoBehaviour* behaviour : ScriptFilterBehaviours())
        behaviour->GetAudioCustomFilter()->ReleaseDSP();
    // This walk reads next after the call, so ReleaseGraph must not unlink the mixer's node.
    for (ListElement* element = m_Mixers.next; element != &m_Mixers; element = element->next)
        static_cast<AudioMixerListNode*>(element)->mixer->ReleaseGraph();
    ReleaseAllProviderChannels();
    AudioKit::ChannelGroup** groups[] = { &m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume, &m_ChannelGroup_FX_UseVolume,
        &m_ChannelGroup_NoFX_UseVolume };
    for (AudioKit::ChannelGroup** group : groups)
    {
        // A group may be null when an earlier start failed halfway. Each pointer is cleared even
        // if its release fails, so a second shutdown does not touch it again.
        if (*group != nullptr)
            AUDIO_KIT_CHECK((*group)->release(), "channelGroup->release()");
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        AUDIO_KIT_CHECK(m_MasterDSP->release(), "m_MasterDSP->release()");
    m_MasterDSP = nullptr;
    if (m_MasterDSPHolder != nullptr)
        ReleaseEffectPluginHolder(m_MasterDSPHolder);
    m_MasterDSPHolder = nullptr;
    // This group was fetched from the kit, not created here, so it is dropped without a release.
    m_ChannelGroup_FMODMaster = nullptr;
    dynamic_array<Object*> clips(kMemTempAlloc);
    Object::FindAllDerivedObjects(&AudioClip::s_TypeRecord, clips, false);
    // Clips give up their sounds while the sound manager and the open system still exist.
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->Unload();
    if (m_SoundManager != nullptr)
        DeleteObjectWithLabel(m_SoundManager, kMemAudio);
    m_SoundManager = nullptr;
    AUDIO_KIT_CHECK(m_FMODSystem->close(), "m_FMODSystem->close()");
}

// Selects the output driver whose GUID matches, and answers whether that device is now in use.
// Devices are matched by GUID because a driver's index can shift when the device list changes. A
// null guid selects driver 0.
bool AudioManager::SetOutputDeviceByGUID(const uint8_t* guid)
{
    static const uint8_t kZero[16] = {};
    if (m_FMODSystem == nullptr)
        return false;
    if (guid == nullptr || std::memcmp(guid, kZero, 16) == 0)
    {
        std::memset(m_CurrentDeviceGUID, 0, sizeof(m_CurrentDeviceGUID));
        return m_FMODSystem->setDriver(0) == kOK;
    }
    int32_t drivers = 0;
    int32_t current = 0;
    if (m_FMODSystem->getNumDrivers(&drivers) != kOK || m_FMODSystem->getDriver(&current) != kOK)
        return false;
    char name[64];
    uint8_t driverGUID[16];
    // The device is already in use, so this succeeds without raising the change flags, and no
    // notification follows from here.
    if (m_FMODSystem->getDriverInfo(current, name, sizeof(name), driverGUID) == kOK && std::memcmp(driverGUID, guid, 16) == 0)
        return true;
    for (int32_t driver = 0; driver < drivers; ++driver)
    {
        if (m_FMODSystem->getDriverInfo(driver, name, sizeof(name), driverGUID) != kOK || std::memcmp(driverGUID, guid, 16) != 0)
            continue;
        const Result result = m_FMODSystem->setDriver(driver);
        if (result == kOK)
        {
            // The kit is not restarted for a switch. The flags make the next
            // NotifyConfigurationChanged call tell the handlers, with deviceWasChanged true.
            m_ConfigurationChanged = true;
            m_DeviceWasChanged = true;
            std::memcpy(m_CurrentDeviceGUID, guid, 16);
            return true;
        }
        // The driver itself refused, so the previous one is selected again and the search ends.
        // After any other error the loop goes on with the remaining drivers.
        if (result == kErrOutputDriverCall)
        {
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

// With no driver left or the query failing, everything stays as it is until the list changes
// again.
void AudioManager::OnDeviceListChanged()
{
    int32_t drivers = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getNumDrivers(&drivers) != kOK || drivers == 0)
        return;
    // The flags are set here because SetOutputDeviceByGUID succeeds without raising them when the
    // device is already current or driver 0 was chosen.
    if (SetOutputDeviceByGUID(m_CurrentDeviceGUID))
    {
        m_ConfigurationChanged = true;
        m_DeviceWasChanged = true;
        return;
    }
    LogWarning("Default audio device was changed, but the audio system failed to initialize it. Attempting to reset sound system.");
    // Only a request, since this runs inside a kit callback; Update performs the reset.
    m_ResetPending = true;
}

// Stores the GUID without switching the device. A non-null guid has to point to 16 readable bytes,
// and null clears the stored one.
void AudioManager::SetRequestedDeviceGUID(const uint8_t* guid)
{
    if (guid != nullptr)
        std::memcpy(m_RequestedDeviceGUID, guid, 16);
    else
        std::memset(m_RequestedDeviceGUID, 0, 16);
}
