/*
 * Does arithmetic and ordering on rational times, where the flags decide whether value and
 * timescale mean a number. Each operation deals with the non-numeric times first, then works on
 * the value.
 */
#include "Platform/iOS/Media/CoreMedia.h"

#include <cmath>
#include <limits>

// The infinities and the indefinite time are also flagged valid but have timescale 0, so validity
// alone does not make a time fit to divide.
const CMTime kCMTimeZero = { 0, 1, kCMTimeFlags_Valid, 0 };
const CMTime kCMTimeInvalid = { 0, 0, 0, 0 };
const CMTime kCMTimePositiveInfinity = { 0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0 };
const CMTime kCMTimeNegativeInfinity = { 0, 0, kCMTimeFlags_Valid | kCMTimeFlags_NegativeInfinity, 0 };
const CMTime kCMTimeIndefinite = { 0, 0, kCMTimeFlags_Valid | kCMTimeFlags_Indefinite, 0 };

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    if (timescale <= 0)
        return kCMTimeInvalid;
    return { value, timescale, kCMTimeFlags_Valid, 0 };
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
{
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    if (std::isinf(seconds))
        return seconds > 0 ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    // Rounds to the nearest tick, halves away from zero: 1.5 seconds at timescale 600 gives
    // 900/600.
    return CMTimeMake(static_cast<int64_t>(std::llround(seconds * preferredTimescale)), preferredTimescale);
}

double CMTimeGetSeconds(CMTime time)
{
    if (CMTimeIsPositiveInfinity(time))
        return std::numeric_limits<double>::infinity();
    if (CMTimeIsNegativeInfinity(time))
        return -std::numeric_limits<double>::infinity();
    // Invalid and indefinite times both end here as NaN, before the division by their timescale.
    if (!CMTimeIsNumeric(time))
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(time.value) / time.timescale;
}

CMTime CMTimeMultiply(CMTime time, int32_t multiplier)
{
    if (!CMTimeIsNumeric(time))
        return time;
    CMTime result = time;
    result.value = time.value * multiplier;
    return result;
}

CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier)
{
    if (!CMTimeIsNumeric(time))
        return time;
    CMTime result = time;
    // The timescale stays, so the result is rounded to its ticks: 3/2 times 0.5 gives 1.5 ticks,
    // stored as 2/2.
    result.value = static_cast<int64_t>(std::llround(static_cast<double>(time.value) * multiplier));
    return result;
}

int32_t CMTimeCompare(CMTime left, CMTime right)
{
    // Ranks the kinds of time, with 2 for numbers; an indefinite time sorts after positive
    // infinity.
    auto rank = [](CMTime time) {
        if (!CMTimeIsValid(time))
            return 0;
        if (CMTimeIsNegativeInfinity(time))
            return 1;
        if (CMTimeIsPositiveInfinity(time))
            return 3;
        if (time.flags & kCMTimeFlags_Indefinite)
            return 4;
        return 2;
    };
    const int leftRank = rank(left);
    const int rightRank = rank(right);
    // Two times of the same non-numeric kind compare equal, even two invalid ones.
    if (leftRank != rightRank || leftRank != 2)
        return leftRank < rightRank ? -1 : (leftRank > rightRank ? 1 : 0);
    // Cross-multiplied in long double to keep large values apart.
    const long double a = static_cast<long double>(left.value) * right.timescale;
    const long double b = static_cast<long double>(right.value) * left.timescale;
    // For 1/2 against 300/600 both products are 600, so the times are equal. The order holds for
    // positive timescales, and epochs are not compared.
    return a < b ? -1 : (a > b ? 1 : 0);
}
