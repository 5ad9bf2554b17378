#pragma once

#include <cstdint>

// Media times: a rational value/timescale with validity flags, as the media frameworks pass them.

enum CMTimeFlags : uint32_t
{
    kCMTimeFlags_Valid = 1,
    kCMTimeFlags_HasBeenRounded = 2,
    kCMTimeFlags_PositiveInfinity = 4,
    kCMTimeFlags_NegativeInfinity = 8,
    kCMTimeFlags_Indefinite = 16,
};

struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

extern const CMTime kCMTimeZero;
extern const CMTime kCMTimeInvalid;
extern const CMTime kCMTimePositiveInfinity;
extern const CMTime kCMTimeNegativeInfinity;
extern const CMTime kCMTimeIndefinite;

// Invalid when the timescale is not positive.
CMTime CMTimeMake(int64_t value, int32_t timescale);
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
double CMTimeGetSeconds(CMTime time);
CMTime CMTimeMultiply(CMTime time, int32_t multiplier);
CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier);
// -1, 0 or 1; invalid times sort first, then negative infinity, ..., positive infinity.
int32_t CMTimeCompare(CMTime left, CMTime right);

inline bool CMTimeIsValid(CMTime time) { return (time.flags & kCMTimeFlags_Valid) != 0; }
inline bool CMTimeIsNumeric(CMTime time)
{
    return (time.flags & (kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity | kCMTimeFlags_Indefinite)) == kCMTimeFlags_Valid;
}
inline bool CMTimeIsPositiveInfinity(CMTime time) { return CMTimeIsValid(time) && (time.flags & kCMTimeFlags_PositiveInfinity) != 0; }
inline bool CMTimeIsNegativeInfinity(CMTime time) { return CMTimeIsValid(time) && (time.flags & kCMTimeFlags_NegativeInfinity) != 0; }

struct CMTimeRange
{
    CMTime start;
    CMTime duration;
};
