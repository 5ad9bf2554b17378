/*
 * Holds back the settings for a sound until the audio kit has given it a channel, then passes them
 * on and cleans up when that channel ends. SoundChannel::Create makes the instance, and callers
 * keep counted weak references to it. Setters store into m_Buffer and either mark a dirty flag or
 * call the kit at once, depending on whether m_FMODChannel is set. SetFMODChannel attaches the kit
 * channel and flushes the buffer, with volume, pitch and pause applied last. The instance ends
 * through Stop or the kit's end callback, so a pointer to it must not be used after Stop.
 */
#include "Modules/Audio/Public/sound/SoundChannel.h"

#include <algorithm>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioKitResult.h"
#include "Runtime/Allocator/Memory.h"

using namespace AudioKit;

namespace
{
const char kChannelTypeText[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";

// Returns from the calling function, so it has to stand before any work is done. A void function
// passes an empty second argument, which leaves a bare return.
#define CHANNEL_THREAD_CHECK(signature, neutral) \
    if (!CheckSoundMainThread(signature))        \
    return neutral

Result KitCall(Result result, const char* callText)
{
    AUDIO_KIT_CHECK(result, callText);
    return result;
}
}

// --- SoundChannel ---

SoundChannel::SoundChannel(SharedData* data)
    : m_Data(data)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundChannel::SoundChannel(const SoundChannel& other)
    : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // The new data is retained before the old is released, so assigning a channel to itself cannot
    // bring the count to zero in between.
    if (other.m_Data != nullptr)
        other.m_Data->Retain();
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = other.m_Data;
    return *this;
}

SoundChannel::~SoundChannel()
{
    if (m_Data != nullptr)
        m_Data->Release();
}

// The returned reference does not own the instance. The instance holds its own reference to its
// weak data, so dropping every SoundChannel leaves it running; Stop or the kit's end callback
// deletes it.
SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    SoundChannelInstance* instance = NewObjectWithLabel<SoundChannelInstance>(kMemAudio, handle, paused);
    return SoundChannel(instance->GetWeakData());
}

SoundChannelInstance* SoundChannel::operator->() const
{
    CHANNEL_THREAD_CHECK("SoundChannelInstance *SoundChannel::operator->() const", nullptr);
    return m_Data != nullptr ? m_Data->GetTarget() : nullptr;
}

bool SoundChannel::IsValid() const
{
    return m_Data != nullptr && m_Data->GetTarget() != nullptr;
}

// --- SoundChannelInstance ---

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_OwnerVolume(1.0f)
    , m_OneShotVolumeScale(1.0f)
    , m_DistanceVolume(1.0f)
    , m_Pitch(1.0f)
    , m_DopplerPitch(1.0f)
    , m_Paused(paused)
    , m_Flags(0)
    , m_UserData { GetChannelInstanceUserDataTag(), this, kChannelTypeText }
    , m_FMODChannel(nullptr)
    , m_Sound(sound)
    , m_BaseFrequency(1.0f)
    , m_AmbisonicDecoder(nullptr)
    , m_WeakData(NewObjectWithLabel<SoundChannel::SharedData>(kMemAudio, kMemAudio, this))
{
    if (SoundManager* manager = GetSoundManager())
        manager->AddChannel(this);
}

// Undoes the links in order: decoder, manager list, the sound's lists, then the weak data. m_Sound
// is held through the whole body and drops its reference only afterwards, as a member, which may
// then queue the sound for disposal.
SoundChannelInstance::~SoundChannelInstance()
{
    if (m_AmbisonicDecoder != nullptr)
        m_AmbisonicDecoder->release();
    if (SoundManager* manager = GetSoundManager())
        manager->RemoveChannel(this);
    SoundHandle::Instance* sound = m_Sound.GetInstance();
    if (sound != nullptr)
    {
        sound->RemoveChannel(this);
        // An ended stream is opened afresh by the clip's next play.
        if ((sound->m_Mode & kModeCreateStream) && sound->m_Resource.m_Size != 0)
        {
            // The clip's handle is released only while it still points at this sound; a clip that
            // has moved on to another instance keeps its own. The sound outlives the release
            // because m_Sound still counts as a reference.
            AudioClip* clip = sound->GetClip();
            if (clip != nullptr && clip->GetSoundHandle().GetInstance() == sound)
                clip->GetSoundHandle().Release();
        }
    }
    // Clearing the target first makes surviving SoundChannel copies read null; the data block
    // itself stays until the last of them releases it.
    m_WeakData->ClearTarget();
    m_WeakData->Release();
}

// Attaches the kit channel and brings it up to date. A null channel only detaches: later setters
// buffer again and nothing is sent.
void SoundChannelInstance::SetFMODChannel(Channel* channel)
{
    CHANNEL_THREAD_CHECK("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)", );
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    if (m_AmbisonicDecoder != nullptr)
        channel->addDSP(m_AmbisonicDecoder, nullptr);
    // The record goes in before the callback is installed, because FMODChannelCallback finds its
    // owner through it.
    AUDIO_KIT_CHECK(channel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    AUDIO_KIT_CHECK(channel->setCallback(FMODChannelCallback), "fmodchannel->setCallback(FMODChannelCallback)");
    // Has to be read before the buffered parameters are applied: UpdatePitch multiplies by it, and
    // the value from the constructor is only 1.
    AUDIO_KIT_CHECK(channel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

// Sends what was stored while no kit channel existed. The flagged settings go out only if
// something is pending, but volume, pitch and pause are sent on every call that finds a kit
// channel, since they have no flags.
void SoundChannelInstance::ApplyBufferedParameters()
{
    CHANNEL_THREAD_CHECK("void SoundChannelInstance::ApplyBufferedParameters()", );
    Channel* channel = m_FMODChannel;
    if (channel == nullptr)
        return;
    ChannelParameterBuffer& buffer = m_Buffer;
    if (buffer.pending)
    {
        buffer.pending = false;
        // Tests a flag and clears it in the same step, so a buffered setting is not sent again
        // until it is marked anew.
        auto take = [&buffer](uint32_t flag) {
            const bool set = (buffer.dirty & flag) != 0;
            buffer.dirty &= ~flag;
            return set;
        };
        if (take(ChannelParameterBuffer::kMute))
            AUDIO_KIT_CHECK(channel->setMute(buffer.mute), "channel->setMute(mute)");
        if (take(ChannelParameterBuffer::kLoop))
            channel->setMode(buffer.loop ? kModeLoopNormal : kModeLoopOff);
        if (take(ChannelParameterBuffer::kPositionPCM))
            AUDIO_KIT_CHECK(channel->setPosition(buffer.positionPCM, kTimeUnitPCM), "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
        if (take(ChannelParameterBuffer::kGroup))
            AUDIO_KIT_CHECK(channel->setChannelGroup(buffer.group), "channel->setChannelGroup(group)");
        if (take(ChannelParameterBuffer::kPriority))
            AUDIO_KIT_CHECK(channel->setPriority(buffer.priority), "channel->setPriority(priority)");
        if (take(ChannelParameterBuffer::kReverb))
            AUDIO_KIT_CHECK(channel->setReverbProperties(&buffer.reverb), "channel->setReverbProperties(&reverbproperties)");
        static const char* const kDelayTexts[] = {
            "",
            "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])",
            "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])",
            "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])",
        };
        // The kDelayEndMS flag is cleared without a kit call; the loop then sends the DSP clock
        // types. Each type has its own bit: type 2 is 64 << 2 = 256, which is bit 8. Bit 10
        // belongs to the PCM position, so types must stay below 4.
        take(ChannelParameterBuffer::kDelayFirst << kDelayEndMS);
        for (int32_t type = kDelayDSPClockStart; type <= kDelayDSPClockPause; ++type)
        {
            if (take(ChannelParameterBuffer::kDelayFirst << type))
                AUDIO_KIT_CHECK(channel->setDelay(static_cast<DelayType>(type), buffer.delayHigh[type], buffer.delayLow[type]), kDelayTexts[type]);
        }
        if (take(ChannelParameterBuffer::kPan))
            AUDIO_KIT_CHECK(channel->setPan(buffer.pan), "channel->setPan(pan)");
        if (take(ChannelParameterBuffer::kPosition3D))
        {
            // One kit call carries both vectors, so the velocity flag is taken along with the
            // position's.
            take(ChannelParameterBuffer::kVelocity3D);
            AUDIO_KIT_CHECK(channel->set3DAttributes(&buffer.position, &buffer.velocity), "channel->set3DAttributes(&pos, &vel)");
        }
        if (take(ChannelParameterBuffer::kMinMaxDistance))
            AUDIO_KIT_CHECK(channel->set3DMinMaxDistance(buffer.minDistance, buffer.maxDistance), "channel->set3DMinMaxDistance(minDist, maxDist)");
        if (take(ChannelParameterBuffer::kPanLevel))
            AUDIO_KIT_CHECK(channel->set3DPanLevel(buffer.panLevel), "channel->set3DPanLevel(panlevel)");
        if (take(ChannelParameterBuffer::kSpread))
            AUDIO_KIT_CHECK(channel->set3DSpread(buffer.spread), "channel->set3DSpread(spread)");
    }
    // Pause has to come last: PlayOnKit starts the kit channel paused, so nothing is heard until
    // the settings, volume and pitch are in place.
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

// The buffered setter pattern: store; without a kit channel mark the value pending and answer 0,
// with one call the kit at once.
#define BUFFERED_SETTER(flag, store, call, callText)  \
    store;                                           \
    if (m_FMODChannel == nullptr)                    \
    {                                                \
        m_Buffer.dirty |= (flag);                    \
        m_Buffer.pending = true;                     \
        return kOK;                                  \
    }                                                \
    m_Buffer.dirty &= ~(flag);                       \
    return KitCall(call, callText)

// Either vector may be null, which leaves that half of the buffer and its flag alone. The values
// are stored before the macro, so the macro gets an empty store.
Result SoundChannelInstance::set3DAttributes(const Vector* position, const Vector* velocity)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)", kErrInvalidParam);
    if (position != nullptr)
        m_Buffer.position = *position;
    if (velocity != nullptr)
        m_Buffer.velocity = *velocity;
    const uint32_t flags = (position != nullptr ? ChannelParameterBuffer::kPosition3D : 0u) | (velocity != nullptr ? ChannelParameterBuffer::kVelocity3D : 0u);
    BUFFERED_SETTER(flags, (void)0, m_FMODChannel->set3DAttributes(position, velocity), "m_FMODChannel->set3DAttributes(pos, vel)");
}

Result SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)", kErrInvalidParam);
    // The comparison turns NaN into 0 as well as negatives. The maximum is then raised to the
    // minimum: (-3, 10) gives 0 and 10, (5, 2) gives 5 and 5.
    const float low = minDistance > 0.0f ? minDistance : 0.0f;
    const float high = std::max(low, maxDistance);
    BUFFERED_SETTER(ChannelParameterBuffer::kMinMaxDistance, m_Buffer.minDistance = low; m_Buffer.maxDistance = high,
        m_FMODChannel->set3DMinMaxDistance(low, high), "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

Result SoundChannelInstance::set3DPanLevel(float level)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)", kErrInvalidParam);
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    BUFFERED_SETTER(ChannelParameterBuffer::kPanLevel, m_Buffer.panLevel = clamped, m_FMODChannel->set3DPanLevel(clamped), "m_FMODChannel->set3DPanLevel(panlevel)");
}

Result SoundChannelInstance::set3DSpread(float spread)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::set3DSpread(float)", kErrInvalidParam);
    const float clamped = std::clamp(spread, 0.0f, 360.0f);
    BUFFERED_SETTER(ChannelParameterBuffer::kSpread, m_Buffer.spread = clamped, m_FMODChannel->set3DSpread(clamped), "m_FMODChannel->set3DSpread(spread)");
}

Result SoundChannelInstance::setChannelGroup(ChannelGroup* group)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)", kErrInvalidParam);
    // Only the pointer is buffered, so the group has to live until a kit channel arrives and takes
    // it.
    BUFFERED_SETTER(ChannelParameterBuffer::kGroup, m_Buffer.group = group, m_FMODChannel->setChannelGroup(group), "m_FMODChannel->setChannelGroup(group)");
}

Result SoundChannelInstance::setDelay(DelayType type, uint32_t high, uint32_t low)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)", kErrInvalidParam);
    // The type serves below as a shift count and an array index, so a value outside the range is
    // refused before either.
    if (type < 0 || type >= kDelayTypeCount)
        return kErrInvalidParam;
    BUFFERED_SETTER(ChannelParameterBuffer::kDelayFirst << type, m_Buffer.delayHigh[type] = high; m_Buffer.delayLow[type] = low,
        m_FMODChannel->setDelay(type, high, low), "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

Result SoundChannelInstance::setMute(bool mute)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::setMute(bool)", kErrInvalidParam);
    BUFFERED_SETTER(ChannelParameterBuffer::kMute, m_Buffer.mute = mute, m_FMODChannel->setMute(mute), "m_FMODChannel->setMute(mute)");
}

Result SoundChannelInstance::setPan(float pan)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::setPan(float)", kErrInvalidParam);
    BUFFERED_SETTER(ChannelParameterBuffer::kPan, m_Buffer.pan = pan, m_FMODChannel->setPan(pan), "m_FMODChannel->setPan(pan)");
}

Result SoundChannelInstance::setPriority(int32_t priority)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::setPriority(int)", kErrInvalidParam);
    BUFFERED_SETTER(ChannelParameterBuffer::kPriority, m_Buffer.priority = priority, m_FMODChannel->setPriority(priority), "m_FMODChannel->setPriority(priority)");
}

Result SoundChannelInstance::setReverbProperties(const ReverbChannelProperties* properties)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)", kErrInvalidParam);
    // Refused before the macro, whose store dereferences the pointer. The struct is copied, so the
    // caller's may go once this returns.
    if (properties == nullptr)
        return kErrInvalidParam;
    BUFFERED_SETTER(ChannelParameterBuffer::kReverb, m_Buffer.reverb = *properties, m_FMODChannel->setReverbProperties(properties),
        "m_FMODChannel->setReverbProperties(reverbproperties)");
}

Result SoundChannelInstance::SetLoop(bool loop)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::SetLoop(bool)", kErrInvalidParam);
    BUFFERED_SETTER(ChannelParameterBuffer::kLoop, m_Buffer.loop = loop, m_FMODChannel->setMode(loop ? kModeLoopNormal : kModeLoopOff),
        "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

// Does not use the macro because a seek can be refused for the moment: kErrNotReady puts the flag
// back and Update tries again later. Other failures go to the check, and the caller still gets
// kOK.
Result SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)", kErrInvalidParam);
    m_Buffer.positionPCM = position;
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.dirty |= ChannelParameterBuffer::kPositionPCM;
        m_Buffer.pending = true;
        return kOK;
    }
    m_Buffer.dirty &= ~ChannelParameterBuffer::kPositionPCM;
    const Result result = m_FMODChannel->setPosition(position, kTimeUnitPCM);
    if (result == kErrNotReady)
    {
        m_Buffer.dirty |= ChannelParameterBuffer::kPositionPCM;
        m_Buffer.pending = true;
    }
    else
        AUDIO_KIT_CHECK(result, "result");
    return kOK;
}

// Answers from the buffer, not from the kit. setDelay stores there even when a kit channel is
// attached, so the last values set are returned, or 0 for a type that was not set.
Result SoundChannelInstance::getDelay(DelayType type, uint32_t* high, uint32_t* low) const
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *) const", kErrInvalidParam);
    if (type < 0 || type >= kDelayTypeCount || high == nullptr || low == nullptr)
        return kErrInvalidParam;
    *high = m_Buffer.delayHigh[type];
    *low = m_Buffer.delayLow[type];
    return kOK;
}

Result SoundChannelInstance::getReverbProperties(ReverbChannelProperties* properties) const
{
    CHANNEL_THREAD_CHECK("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *) const", kErrInvalidParam);
    if (properties == nullptr)
        return kErrInvalidParam;
    *properties = m_Buffer.reverb;
    // The buffered copy is already in the caller's struct: without a kit channel it is the answer,
    // with one the kit is asked to fill the struct.
    return m_FMODChannel != nullptr ? KitCall(m_FMODChannel->getReverbProperties(properties), "m_FMODChannel->getReverbProperties(reverbproperties)") : kOK;
}

bool SoundChannelInstance::isPlaying() const
{
    CHANNEL_THREAD_CHECK("bool SoundChannelInstance::isPlaying() const", false);
    bool playing = false;
    return m_FMODChannel != nullptr && m_FMODChannel->isPlaying(&playing) == kOK && playing;
}

bool SoundChannelInstance::isVirtual() const
{
    CHANNEL_THREAD_CHECK("bool SoundChannelInstance::isVirtual() const", true);
    bool isVirtual = true;
    // Leans the other way from isPlaying, where doubt reads as false: no channel, a failed query
    // or a call off the main thread all count as virtual.
    return m_FMODChannel == nullptr || m_FMODChannel->isVirtual(&isVirtual) != kOK || isVirtual;
}

void SoundChannelInstance::UpdateVolume()
{
    CHANNEL_THREAD_CHECK("void SoundChannelInstance::UpdateVolume()", );
    if (m_FMODChannel == nullptr)
        return;
    // The factors multiply, and the one-shot scale joins only when bit 0 of m_Flags is set:
    // distance 0.5, owner 0.8 and scale 0.5 give 0.2 with the bit and 0.4 without.
    float mixVolume = m_DistanceVolume * m_OwnerVolume;
    if (m_Flags & 1u)
        mixVolume *= m_OneShotVolumeScale;
    AUDIO_KIT_CHECK(m_FMODChannel->setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    CHANNEL_THREAD_CHECK("void SoundChannelInstance::UpdatePitch()", );
    if (m_FMODChannel == nullptr)
        return;
    // Both factors scale the rate read on attach: 48000 Hz at pitch 0.5 and Doppler 1.1 gives
    // 26400 Hz.
    AUDIO_KIT_CHECK(m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency), "m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    CHANNEL_THREAD_CHECK("void SoundChannelInstance::UpdatePauseState()", );
    if (m_FMODChannel == nullptr)
        return;
    AUDIO_KIT_CHECK(m_FMODChannel->setPaused(m_Paused), "m_FMODChannel->setPaused(paused)");
}

void SoundChannelInstance::Stop()
{
    CHANNEL_THREAD_CHECK("void SoundChannelInstance::Stop()", );
    if (m_AmbisonicDecoder != nullptr)
    {
        m_AmbisonicDecoder->release();
        m_AmbisonicDecoder = nullptr;
    }
    // Without a kit channel no end callback will come, so the instance deletes itself here.
    if (m_FMODChannel == nullptr)
    {
        DeleteObjectWithLabel(this, kMemAudio);
        return;
    }
    // The kit calls the end callback from inside stop, which destroys this instance.
    AUDIO_KIT_CHECK(m_FMODChannel->stop(), "m_FMODChannel->stop()");
}

// Retries a seek the kit was not ready for. A failure of any kind keeps the flag for the next
// round; without a kit channel the seek waits for ApplyBufferedParameters.
void SoundChannelInstance::Update()
{
    CHANNEL_THREAD_CHECK("void SoundChannelInstance::Update()", );
    if (m_FMODChannel == nullptr || !(m_Buffer.dirty & ChannelParameterBuffer::kPositionPCM))
        return;
    if (m_FMODChannel->setPosition(m_Buffer.positionPCM, kTimeUnitPCM) == kOK)
        m_Buffer.dirty &= ~ChannelParameterBuffer::kPositionPCM;
}

Result SoundChannelInstance::FMODChannelCallback(Channel* channel, ChannelCallbackType type, void*, void*)
{
    void* userData = nullptr;
    AUDIO_KIT_CHECK(channel->getUserData(&userData), "fmodchannel->getUserData((void**)&userData)");
    SoundUserDataGeneric* record = static_cast<SoundUserDataGeneric*>(userData);
    // Callbacks other than the end are ignored, and the tag is compared before the owner pointer
    // is cast.
    if (record == nullptr || record->tag != GetChannelInstanceUserDataTag() || type != kChannelCallbackEnd || record->owner == nullptr)
        return kOK;
    // The record lives inside the owner, so the kit must let go of it before the delete. A further
    // callback on this channel then finds null and returns.
    AUDIO_KIT_CHECK(channel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
    SoundChannelInstance* owner = static_cast<SoundChannelInstance*>(record->owner);
    owner->m_FMODChannel = nullptr;
    DeleteObjectWithLabel(owner, kMemAudio);
    return kOK;
}
