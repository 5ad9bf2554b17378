/*
 * Keeps touches in two fixed tables. Shell touches gather in the pending one until
 * CommitShellTouchFrame publishes them to the frame table, which the counting and copying calls
 * read; CommitTouchRecords fills the frame table directly. In both, count alone says which records
 * are valid, so clearing leaves old ones in place.
 */
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <cstring>

namespace
{
struct FrameTouchTable
{
    TouchRecord records[kMaxTouchCount];
    uint32_t count;
};

FrameTouchTable s_FrameTouches {};
FrameTouchTable s_PendingTouches {};
}

uint32_t TouchRecordCount()
{
    return s_FrameTouches.count;
}

bool CopyTouchRecord(uint32_t index, TouchRecord* destination)
{
    if (index >= s_FrameTouches.count || destination == nullptr)
        return false;
    std::memcpy(destination, &s_FrameTouches.records[index], sizeof(TouchRecord));
    return true;
}

uint32_t CountActiveTouches()
{
    uint32_t active = 0;
    for (uint32_t index = 0; index < s_FrameTouches.count; ++index)
    {
        const TouchRecord& record = s_FrameTouches.records[index];
        if (record.phase == kTouchPhaseEnded || record.phase == kTouchPhaseCancelled)
            continue;
        // Stylus touches count along with direct ones.
        if (record.type != kTouchTypeIndirect)
            ++active;
    }
    return active;
}

void ResetTouchesForFrame()
{
    s_FrameTouches.count = 0;
}

void CommitTouchRecords(const TouchRecord* records, uint32_t count)
{
    // A null array gives an empty frame whatever count says.
    if (records == nullptr)
        count = 0;
    // Keeps the copy below inside the table: 133 records are cut to the first 128.
    if (count > kMaxTouchCount)
        count = kMaxTouchCount;
    if (count > 0)
        std::memcpy(s_FrameTouches.records, records, count * sizeof(TouchRecord));
    s_FrameTouches.count = count;
}

void QueueShellTouch(const TouchRecord& record)
{
    if (s_PendingTouches.count < kMaxTouchCount)
        s_PendingTouches.records[s_PendingTouches.count++] = record;
}

void CommitShellTouchFrame()
{
    CommitTouchRecords(s_PendingTouches.records, s_PendingTouches.count);
    s_PendingTouches.count = 0;
}
