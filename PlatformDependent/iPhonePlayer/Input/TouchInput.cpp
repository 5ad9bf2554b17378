/*
 * Folds platform touch events into a table of finger slots and publishes it once a frame as a
 * compact snapshot. ProcessTouches finds or takes a slot for an event, merges the event with what
 * the slot got earlier in the frame, then cancels tracked touches the platform no longer lists.
 * CommitTouchFrame settles slots without an event, copies the live table, advances the frame
 * counter and only then frees finished slots, so an end stays visible for one frame.
 * InitNativeInput has to run first, as it chooses the input paths and numbers the slots.
 */
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"

#include <cstring>
#include <map>

#include "PlatformDependent/iPhonePlayer/Input/GameControllers.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionInput.h"
#include "PlatformDependent/iPhonePlayer/Input/NativeInputBackend.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"

namespace
{
// A finger slot: the record handed out and the bookkeeping that merges a frame's events.
struct TouchSlot
{
    TouchRecord record;
    uint64_t touch;         // the platform touch; 0 marks a free slot
    uint32_t frameStamp;    // touch frame counter at the slot's last event
    double timestamp;       // platform time of the last event; never negative
    int32_t pendingEnd;     // ended or cancelled in the frame it began: reported next frame; else 0
};

// In the live table an entry below count may be free, so its touch has to be checked too; the
// frame table has no such gaps.
struct TouchTable
{
    TouchSlot slots[kMaxTouchCount];
    uint32_t count;         // live: one past the highest slot in use; frame: committed entries
};

TouchTable s_LiveTouches {};
TouchTable s_FrameTouches {};
// Starts above the 0 that a reset puts in frameStamp, so a fresh slot counts as last used in an
// earlier frame and ProcessTouch clears its record.
uint32_t s_TouchFrame = 1;
// Set by InitNativeInput alone; while false, ProcessTouches and CommitTouchFrame leave both tables
// as they are.
bool s_LegacyInput = false;
NativeInputBackend* s_NativeBackend = nullptr;  // only with the player setting for native backends

void DestroyNativeBackend()
{
    if (s_NativeBackend == nullptr)
        return;
    DeleteObjectWithLabel(s_NativeBackend, kMemInput);
    s_NativeBackend = nullptr;
}

// Views whose touches are measured in the main view, and views whose touches are skipped.
using ViewSet = std::map<const void*, std::shared_ptr<const void>>;
// Registrations outlive touch resets and shutdown; only SetViewTouchMode changes them.
ViewSet s_MainViewViews;
ViewSet s_IgnoredViews;

bool IsFinished(int32_t phase)
{
    return phase == kTouchPhaseEnded || phase == kTouchPhaseCancelled;
}

void ResetTouchTables()
{
    s_LiveTouches.count = 0;
    s_FrameTouches.count = 0;
    for (uint32_t index = 0; index < kMaxTouchCount; ++index)
    {
        TouchSlot& slot = s_LiveTouches.slots[index];
        // The finger id is the slot index and is written nowhere else in the live table, so this
        // reset must run before touches are processed.
        slot.record.fingerId = static_cast<int32_t>(index);
        slot.touch = 0;
        slot.frameStamp = 0;
        slot.record.phase = kTouchPhaseCancelled;
        slot.pendingEnd = 0;
    }
}

// The slot that already tracks touch in this frame or earlier, or a newly taken free one; null
// when all slots are in use.
TouchSlot* FindTouchSlot(uint64_t touch, uint32_t frame)
{
    for (uint32_t index = 0; index < s_LiveTouches.count; ++index)
    {
        TouchSlot& slot = s_LiveTouches.slots[index];
        // A slot that finished in this frame, or holds back an end, does not match: the same
        // identity coming again gets a slot of its own and the finished touch is still reported.
        if (slot.touch == touch && slot.pendingEnd == 0 && (slot.frameStamp < frame || !IsFinished(slot.record.phase)))
            return &slot;
    }
    // Searching from the bottom of the whole table gives the lowest free finger. With slots 0 to 2
    // in use and 1 freed, the next touch takes 1 and count stays 3.
    for (uint32_t index = 0; index < kMaxTouchCount; ++index)
    {
        TouchSlot& slot = s_LiveTouches.slots[index];
        if (slot.touch != 0)
            continue;
        slot.touch = touch;
        if (s_LiveTouches.count < index + 1)
            s_LiveTouches.count = index + 1;
        return &slot;
    }
    return nullptr;
}

// Leaves fingerId, the positions and the slot's timestamp alone; ProcessTouch still needs that
// timestamp to work out the time since the previous event.
void ResetSlot(TouchSlot& slot, int32_t phase)
{
    TouchRecord& record = slot.record;
    record.timeDelta = 0.0f;
    record.tapCount = 0;
    record.deltaX = 0.0f;
    record.deltaY = 0.0f;
    record.phase = phase;
    record.force = 1.0f;
    record.maximumPossibleForce = 1.0f;
    record.altitudeAngle = 0.0f;
    record.azimuthAngle = 0.0f;
    slot.pendingEnd = 0;
}

// Within one frame a began touch stays began (its end waits for the next frame) and a move
// outranks stationary.
void MergePhase(TouchSlot& slot, int32_t phase)
{
    int32_t& current = slot.record.phase;
    if (IsFinished(phase))
    {
        // Began and ended in one frame: the record stays began, and SettleIdleTouches turns
        // pendingEnd into the phase at the next commit.
        if (current == kTouchPhaseBegan)
            slot.pendingEnd = phase;
        else
            current = phase;
    }
    else if (phase == kTouchPhaseMoved && current == kTouchPhaseStationary)
    {
        current = kTouchPhaseMoved;
    }
}

void ProcessTouch(const PlatformTouch& touch, const TouchViewBounds& mainView)
{
    const uint32_t frame = s_TouchFrame;
    // Checked before a slot is looked up, so touches of ignored views use up no finger.
    if (touch.view != nullptr && s_IgnoredViews.count(touch.view) != 0)
        return;
    TouchSlot* slot = FindTouchSlot(touch.identity, frame);
    if (slot == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Out of free touches!");
        return;
    }
    if (touch.phase == kTouchPhaseBegan)
    {
        // Makes elapsed 0 for the begin event, so time since the slot's former touch is not
        // counted.
        slot->timestamp = touch.timestamp;
        ResetSlot(*slot, touch.phase);
    }
    else if (slot->frameStamp < frame)
    {
        // First event of a new frame: last frame's deltas and time must go before this frame's are
        // summed.
        ResetSlot(*slot, touch.phase);
    }
    else
    {
        MergePhase(*slot, touch.phase);
    }

    // Measured in the touch's own view unless that view asked for the main view.
    const bool inMainView = touch.view == nullptr || s_MainViewViews.count(touch.view) != 0;
    const TouchViewBounds& view = inMainView ? mainView : touch.viewBounds;
    // Shifts the point from the touch's view into the main view: (10, 25) in a view with its
    // origin at (20, 600) becomes (30, 625). A null view is already in main view points.
    const float offsetX = inMainView && touch.view != nullptr ? touch.viewOriginX : 0.0f;
    const float offsetY = inMainView && touch.view != nullptr ? touch.viewOriginY : 0.0f;
    TouchRecord& record = slot->record;
    record.type = touch.type;
    record.rawPositionX = touch.locationX + offsetX;
    record.rawPositionY = touch.locationY + offsetY;
    TouchPointToScreen(record.rawPositionX, record.rawPositionY, view, &record.positionX, &record.positionY);
    float previousX = 0.0f;
    float previousY = 0.0f;
    TouchPointToScreen(touch.previousLocationX + offsetX, touch.previousLocationY + offsetY, view, &previousX, &previousY);
    // Summed over the frame's events: at two pixels a point, moves from 10 to 15 and 15 to 20
    // points give 10 + 10 = 20 pixels.
    record.deltaX += record.positionX - previousX;
    record.deltaY += record.positionY - previousY;
    record.radius = touch.majorRadius;
    record.radiusVariance = touch.majorRadiusTolerance;
    record.tapCount = touch.tapCount;

    const float elapsed = static_cast<float>(touch.timestamp - slot->timestamp);
    // Events at 2.25 and 2.5 after one at 2.0 add up to 0.5; an event with an earlier time adds
    // nothing, which keeps timeDelta from going negative.
    if (elapsed > 0.0f)
        record.timeDelta += elapsed;
    slot->timestamp = touch.timestamp > 0.0 ? touch.timestamp : 0.0;
    slot->frameStamp = frame;
    // Other touch types keep the 1 that ResetSlot put in both force fields.
    if (record.type == kTouchTypeStylus)
    {
        record.force = touch.force;
        record.maximumPossibleForce = touch.maximumPossibleForce;
    }
}

bool Contains(const uint64_t* touches, uint32_t count, uint64_t touch)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        if (touches[index] == touch)
            return true;
    }
    return false;
}

// Tracked touches the platform no longer lists are cancelled.
void CancelLostTouches(const uint64_t* allTouches, uint32_t allCount)
{
    for (uint32_t index = 0; index < s_LiveTouches.count; ++index)
    {
        TouchSlot& slot = s_LiveTouches.slots[index];
        // A touch that has ended, or whose end is held back, keeps that end instead of becoming
        // cancelled.
        if (slot.touch == 0 || IsFinished(slot.record.phase) || slot.pendingEnd != 0)
            continue;
        if (allTouches == nullptr || !Contains(allTouches, allCount, slot.touch))
            slot.record.phase = kTouchPhaseCancelled;
    }
}

// Touches without an event this frame: a held-back end now, else stationary.
void SettleIdleTouches(uint32_t frame)
{
    for (uint32_t index = 0; index < s_LiveTouches.count; ++index)
    {
        TouchSlot& slot = s_LiveTouches.slots[index];
        // A stamp equal to the current frame means an event already set this slot's phase and
        // deltas.
        if (slot.frameStamp >= frame || slot.touch == 0 || IsFinished(slot.record.phase))
            continue;
        slot.record.phase = slot.pendingEnd != 0 ? slot.pendingEnd : kTouchPhaseStationary;
        slot.pendingEnd = 0;
        slot.record.deltaX = 0.0f;
        slot.record.deltaY = 0.0f;
        slot.frameStamp = frame;
    }
}

void CopyLiveToFrame()
{
    // Closes the gaps of the live table, so an index in the frame table is not a finger id: with
    // only slot 1 in use, entry 0 carries fingerId 1.
    uint32_t copied = 0;
    for (uint32_t index = 0; index < s_LiveTouches.count; ++index)
    {
        const TouchSlot& slot = s_LiveTouches.slots[index];
        if (slot.touch != 0)
            s_FrameTouches.slots[copied++] = slot;
    }
    s_FrameTouches.count = copied;
}

void FreeFinishedTouches()
{
    for (uint32_t index = 0; index < s_LiveTouches.count; ++index)
    {
        TouchSlot& slot = s_LiveTouches.slots[index];
        if (IsFinished(slot.record.phase))
            slot.touch = 0;
    }
    // Only free slots at the top are trimmed; one in the middle stays, since moving slots would
    // change the finger ids of touches still down.
    while (s_LiveTouches.count > 0 && s_LiveTouches.slots[s_LiveTouches.count - 1].touch == 0)
        --s_LiveTouches.count;
}
}

void InitNativeInput()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Initialization can run again, so an earlier backend is released before a new one may be
    // made.
    DestroyNativeBackend();
    if (settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem)
    {
        s_NativeBackend = NewObjectWithLabel<NativeInputBackend>(kMemInput);
        s_NativeBackend->RegisterTouchscreenDevice();
    }
    // Without player settings the legacy path is on and there is no native backend.
    s_LegacyInput = settings == nullptr || !settings->disableOldInputManagerSupport;
    if (!s_LegacyInput)
        return;
    s_TouchFrame = 1;
    ResetTouchTables();
    ClearAccelerationEvents();
}

NativeInputBackend* GetNativeInputBackend()
{
    return s_NativeBackend;
}

void ShutdownNativeInput()
{
    // The devices are unregistered through the backend, so this has to come before it is
    // destroyed.
    if (s_NativeBackend != nullptr)
        s_NativeBackend->UnregisterNativeDevices();
    DestroyNativeBackend();
    if (!s_LegacyInput)
        return;
    ResetTouchTables();
    ClearAccelerationEvents();
}

void ProcessTouches(const PlatformTouch* touches, uint32_t count, const uint64_t* allTouches, uint32_t allCount,
    const TouchViewBounds& mainView)
{
    if (s_NativeBackend != nullptr)
        s_NativeBackend->HandleNativeTouches(touches, count, mainView);
    if (!s_LegacyInput)
        return;
    // A null touches array processes no events, yet the lost-touch check below still runs.
    for (uint32_t index = 0; touches != nullptr && index < count; ++index)
    {
        const PlatformTouch& touch = touches[index];
        if (touch.phase < kTouchPhaseBegan || touch.phase > kTouchPhaseCancelled)
            LogFormatted(kLogModeError, 0, __LINE__, "Touch with phase %d skipped", static_cast<int>(touch.phase));
        else if (touch.identity != 0)
            ProcessTouch(touch, mainView);
    }
    // Runs after the events, so an end delivered just now already stands and is not turned into a
    // cancel when the list omits that touch. A null list cancels every unfinished touch without a
    // held-back end.
    CancelLostTouches(allTouches, allCount);
}

void SetViewTouchMode(const std::shared_ptr<const void>& view, int32_t mode)
{
    if (view == nullptr)
        return;
    // Erasing from both sets first keeps a view in at most one of them. The stored pointer keeps
    // the view alive, so its address, the key, cannot come to mean another object.
    s_MainViewViews.erase(view.get());
    s_IgnoredViews.erase(view.get());
    if (mode == kViewTouchInMainView)
        s_MainViewViews.emplace(view.get(), view);
    else if (mode == kViewTouchIgnored)
        s_IgnoredViews.emplace(view.get(), view);
}

void CommitTouchFrame()
{
    if (!s_LegacyInput)
        return;
    if (s_LiveTouches.count == 0)
    {
        // Without this the last published touches would stay visible after the live table ran
        // empty.
        s_FrameTouches.count = 0;
        ++s_TouchFrame;
    }
    else
    {
        SettleIdleTouches(s_TouchFrame);
        CopyLiveToFrame();
        ++s_TouchFrame;
        // Must follow the copy, or a finished touch would vanish before any reader saw its last
        // phase.
        FreeFinishedTouches();
    }
    if (InputManager* input = GetInputManager())
        input->EmulateMouseWithTouches(0);
    PollGameControllers();
}

void ResetTouchesForFrame()
{
    s_TouchFrame = 1;
    ResetTouchTables();
    ClearAccelerationEvents();
}

uint32_t CurrentTouchFrame()
{
    return s_TouchFrame;
}

// Scales by the view's share of the screen and flips y. For a 375 x 667 view on a 750 x 1334
// screen, (187.5, 166.75) gives 750 * 0.5 = 375 and 1334 * 0.75 = 1000.5. An empty view dimension,
// or no screen manager, gives 0.
void TouchPointToScreen(float x, float y, const TouchViewBounds& view, float* screenX, float* screenY)
{
    const ScreenManager* screen = GetScreenManager();
    const float width = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    *screenX = view.width > 0.0f ? width * (x / view.width) : 0.0f;
    *screenY = view.height > 0.0f ? height * (1.0f - y / view.height) : 0.0f;
}

uint32_t TouchRecordCount()
{
    return s_FrameTouches.count;
}

bool CopyTouchRecord(uint32_t index, TouchRecord* destination)
{
    if (index >= s_FrameTouches.count || destination == nullptr)
        return false;
    std::memcpy(destination, &s_FrameTouches.slots[index].record, sizeof(TouchRecord));
    return true;
}

uint32_t CountActiveTouches()
{
    uint32_t active = 0;
    for (uint32_t index = 0; index < s_FrameTouches.count; ++index)
    {
        const TouchRecord& record = s_FrameTouches.slots[index].record;
        if (!IsFinished(record.phase) && record.type != kTouchTypeIndirect)
            ++active;
    }
    return active;
}

void CommitTouchRecords(const TouchRecord* records, uint32_t count)
{
    if (records == nullptr)
        count = 0;
    if (count > kMaxTouchCount)
        count = kMaxTouchCount;
    // Only the records are replaced; the bookkeeping beside them in the frame table is read by
    // none of its accessors.
    for (uint32_t index = 0; index < count; ++index)
        s_FrameTouches.slots[index].record = records[index];
    s_FrameTouches.count = count;
}
