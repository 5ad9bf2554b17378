/*
 * Lets callers steer a playing channel: levels, position, delays, 3D settings, group membership
 * and stopping. Apart from isPlaying, the Channel methods open with CHANNEL_GUARD, which locks the
 * owning system and turns away a slot that is not in use. Arguments are checked before the record
 * is written, so a refused call changes nothing. Stopping goes through EndChannel, which runs the
 * callback and then has FreeChannel reset the slot in place.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <cmath>

namespace AudioKit
{
namespace
{
typedef std::lock_guard<std::recursive_mutex> Guard;
}

// Declares channel and guard straight in the calling method, not in a block, so the lock lasts
// until that method returns. It is taken before inUse is read, or the slot could be freed between
// check and use.
#define CHANNEL_GUARD(channel)                   \
    ChannelImpl* channel = Impl(this);           \
    Guard guard(channel->system->lock);          \
    if (!channel->inUse)                         \
        return kErrInvalidHandle

// Takes no lock itself, so the caller must hold the system's. The group's list comes first because
// the reset clears the pointer that leads to it.
void SystemImpl::FreeChannel(ChannelImpl* channel)
{
    if (channel->group != nullptr)
    {
        auto& list = channel->group->channels;
        list.erase(std::remove(list.begin(), list.end(), channel), list.end());
    }
    SystemImpl* owner = channel->system;
    *channel = ChannelImpl();
    // CHANNEL_GUARD dereferences system even on a free slot, so without this a late call would
    // crash instead of returning kErrInvalidHandle.
    channel->system = owner;
}

// Reports the end to the owner (main thread) and frees the slot.
void SystemImpl::EndChannel(ChannelImpl* channel)
{
    ChannelCallback callback = channel->callback;
    channel->ended = true;
    // Runs before FreeChannel so the callback can still read the sound and user data; ended is
    // already set, so isPlaying answers false inside it.
    if (callback != nullptr)
        callback(channel, kChannelCallbackEnd, nullptr, nullptr);
    FreeChannel(channel);
}

Result Channel::stop()
{
    CHANNEL_GUARD(channel);
    channel->system->EndChannel(channel);
    return kOK;
}

Result Channel::setPaused(bool paused)
{
    CHANNEL_GUARD(channel);
    channel->paused = paused;
    return kOK;
}

Result Channel::getPaused(bool* paused)
{
    CHANNEL_GUARD(channel);
    if (paused == nullptr)
        return kErrInvalidParam;
    *paused = channel->paused;
    return kOK;
}

Result Channel::setVolume(float volume)
{
    CHANNEL_GUARD(channel);
    channel->volume = volume;
    return kOK;
}

Result Channel::getVolume(float* volume)
{
    CHANNEL_GUARD(channel);
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = channel->volume;
    return kOK;
}

Result Channel::setFrequency(float frequency)
{
    CHANNEL_GUARD(channel);
    // The negated comparison also refuses NaN; zero is accepted.
    if (!(frequency >= 0.0f) || !std::isfinite(frequency))
        return kErrInvalidParam;
    channel->frequency = frequency;
    return kOK;
}

Result Channel::getFrequency(float* frequency)
{
    CHANNEL_GUARD(channel);
    if (frequency == nullptr)
        return kErrInvalidParam;
    *frequency = channel->frequency;
    return kOK;
}

Result Channel::setPan(float pan)
{
    CHANNEL_GUARD(channel);
    // Out-of-range values are clamped, not refused: 1.5 becomes 1.0.
    channel->pan = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    return kOK;
}

Result Channel::setMute(bool mute)
{
    CHANNEL_GUARD(channel);
    channel->mute = mute;
    return kOK;
}

Result Channel::setPriority(int32_t priority)
{
    CHANNEL_GUARD(channel);
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    channel->priority = priority;
    return kOK;
}

Result Channel::setDelay(DelayType type, uint32_t high, uint32_t low)
{
    CHANNEL_GUARD(channel);
    if (type < 0 || type >= kDelayTypeCount)
        return kErrInvalidParam;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // are stored as 4294967301, which getDelay splits again.
    channel->delay[type] = (static_cast<uint64_t>(high) << 32) | low;
    return kOK;
}

Result Channel::getDelay(DelayType type, uint32_t* high, uint32_t* low)
{
    CHANNEL_GUARD(channel);
    if (type < 0 || type >= kDelayTypeCount || high == nullptr || low == nullptr)
        return kErrInvalidParam;
    *high = static_cast<uint32_t>(channel->delay[type] >> 32);
    *low = static_cast<uint32_t>(channel->delay[type]);
    return kOK;
}

Result Channel::setMode(uint32_t mode)
{
    CHANNEL_GUARD(channel);
    // Loop-normal wins if both bits are set; with neither, the current setting stays.
    if (mode & kModeLoopNormal)
        channel->loop = true;
    else if (mode & kModeLoopOff)
        channel->loop = false;
    return kOK;
}

Result Channel::setPosition(uint32_t position, TimeUnit unit)
{
    CHANNEL_GUARD(channel);
    SoundImpl* sound = channel->sound;
    // A channel that plays a DSP unit has no position; there is nothing to move.
    if (sound == nullptr)
        return channel->dspSource != nullptr ? kOK : kErrInvalidParam;
    if (sound->openState != kOpenStateReady)
        return kErrNotReady;
    // Worked out in 64 bits: 100000 ms at 44100 Hz gives 4410000000 before the division, more than
    // 32 bits hold. The rate is the sound's own, not the channel's playback frequency.
    uint64_t frame = position;
    if (unit == kTimeUnitMS)
        frame = static_cast<uint64_t>(position) * static_cast<uint64_t>(sound->frequency) / 1000;
    else if (unit != kTimeUnitPCM)
        return kErrInvalidParam;
    // At 44100 Hz, 1500 ms is frame 66150, which a sound of 66150 frames refuses because its last
    // frame is 66149.
    if (frame >= sound->frames)
        return kErrInvalidParam;
    // The low 32 bits are the fraction, so a seek lands exactly on a frame.
    channel->position = frame << 32;
    return kOK;
}

Result Channel::getPosition(uint32_t* position, TimeUnit unit)
{
    CHANNEL_GUARD(channel);
    if (position == nullptr)
        return kErrInvalidParam;
    // Drops the fraction; milliseconds round down too, so frame 100 at 44100 Hz gives 2. Without a
    // sound there is no rate to convert by, and only PCM frames can be answered.
    const uint64_t frame = channel->position >> 32;
    if (unit == kTimeUnitPCM)
        *position = static_cast<uint32_t>(frame);
    else if (unit == kTimeUnitMS && channel->sound != nullptr && channel->sound->frequency > 0.0f)
        *position = static_cast<uint32_t>(frame * 1000 / static_cast<uint64_t>(channel->sound->frequency));
    else
        return kErrInvalidParam;
    return kOK;
}

// Null means the master group. Leaving the old list before joining the new one keeps the channel
// listed once, even if both are the same group.
Result Channel::setChannelGroup(ChannelGroup* group)
{
    CHANNEL_GUARD(channel);
    ChannelGroupImpl* target = group != nullptr ? Impl(group) : channel->system->master;
    if (channel->group != nullptr)
    {
        auto& list = channel->group->channels;
        list.erase(std::remove(list.begin(), list.end(), channel), list.end());
    }
    channel->group = target;
    target->channels.push_back(channel);
    return kOK;
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    CHANNEL_GUARD(channel);
    // A null pointer leaves that attribute as it was.
    if (position != nullptr)
        channel->position3D = *position;
    if (velocity != nullptr)
        channel->velocity3D = *velocity;
    return kOK;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    CHANNEL_GUARD(channel);
    if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    channel->minDistance = minDistance;
    channel->maxDistance = maxDistance;
    return kOK;
}

Result Channel::set3DPanLevel(float level)
{
    CHANNEL_GUARD(channel);
    // Both ends are valid, and the negated form refuses NaN as well.
    if (!(level >= 0.0f && level <= 1.0f))
        return kErrInvalidParam;
    channel->panLevel = level;
    return kOK;
}

Result Channel::set3DSpread(float degrees)
{
    CHANNEL_GUARD(channel);
    if (!(degrees >= 0.0f && degrees <= 360.0f))
        return kErrInvalidParam;
    channel->spread = degrees;
    return kOK;
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    CHANNEL_GUARD(channel);
    if (properties == nullptr)
        return kErrInvalidParam;
    channel->reverb = *properties;
    return kOK;
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
    CHANNEL_GUARD(channel);
    if (properties == nullptr)
        return kErrInvalidParam;
    *properties = channel->reverb;
    return kOK;
}

// Does without CHANNEL_GUARD so that a free slot still writes false before kErrInvalidHandle is
// returned.
Result Channel::isPlaying(bool* playing)
{
    if (playing == nullptr)
        return kErrInvalidParam;
    ChannelImpl* channel = Impl(this);
    Guard guard(channel->system->lock);
    *playing = channel->inUse && !channel->ended;
    return channel->inUse ? kOK : kErrInvalidHandle;
}

Result Channel::isVirtual(bool* isVirtual)
{
    CHANNEL_GUARD(channel);
    if (isVirtual == nullptr)
        return kErrInvalidParam;
    *isVirtual = channel->isVirtual;
    return kOK;
}

Result Channel::setUserData(void* userData)
{
    CHANNEL_GUARD(channel);
    channel->userData = userData;
    return kOK;
}

Result Channel::getUserData(void** userData)
{
    CHANNEL_GUARD(channel);
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = channel->userData;
    return kOK;
}

Result Channel::setCallback(ChannelCallback callback)
{
    CHANNEL_GUARD(channel);
    channel->callback = callback;
    return kOK;
}

Result Channel::addDSP(DSP* dsp, DSPConnection** connection)
{
    CHANNEL_GUARD(channel);
    // Units on a channel are kept in the graph but not inserted into the channel's path.
    if (dsp == nullptr)
        return kErrInvalidParam;
    // No join is made, so the caller gets null rather than an unset pointer.
    if (connection != nullptr)
        *connection = nullptr;
    return kOK;
}
}
