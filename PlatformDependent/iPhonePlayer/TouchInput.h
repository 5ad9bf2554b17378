#pragma once

#include <cstdint>

// One touch as the engine hands it out: the managed VorelEngine.Touch value, byte for byte.
struct TouchRecord
{
    int32_t fingerId;           // finger slot 0-127
    float positionX;            // engine screen pixels, origin bottom-left
    float positionY;
    float rawPositionX;         // points of the reference view, origin top-left
    float rawPositionY;
    float deltaX;               // movement over this frame, engine pixels
    float deltaY;
    float timeDelta;            // seconds since the previous event; never negative
    int32_t tapCount;
    int32_t phase;              // TouchPhase
    int32_t type;               // TouchType
    float force;                // 1 when not read
    float maximumPossibleForce; // 1 when not read
    float radius;
    float radiusVariance;
    float altitudeAngle;        // radians
    float azimuthAngle;         // radians
};
static_assert(sizeof(TouchRecord) == 68, "TouchRecord is the 68-byte managed Touch layout");

enum TouchPhase : int32_t
{
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCancelled = 4,
};

enum TouchType : int32_t
{
    kTouchTypeDirect = 0,
    kTouchTypeIndirect = 1,
    kTouchTypeStylus = 2,
};

enum { kMaxTouchCount = 128 };

// The frame table: the touches committed for the current frame, in finger-slot order. Main
// thread only.

// Touches of the current frame.
uint32_t TouchRecordCount();
// Copies record index of the current frame; false, leaving destination as it was, when index is
// not below TouchRecordCount.
bool CopyTouchRecord(uint32_t index, TouchRecord* destination);
// Touches of the current frame that are neither ended nor cancelled, not counting indirect ones.
uint32_t CountActiveTouches();
// Drops every touch: the frame table is empty afterwards.
void ResetTouchesForFrame();
// Publishes count records as the current frame's touches; beyond kMaxTouchCount the rest are
// dropped. Hosts that script touches, and tests, commit through this.
void CommitTouchRecords(const TouchRecord* records, uint32_t count);

// Touches the shell reported since the last frame, committed together by CommitShellTouchFrame.
// Beyond kMaxTouchCount pending touches the rest are dropped.
void QueueShellTouch(const TouchRecord& record);
// Publishes the pending touches as the current frame's (none: an empty frame) and clears them.
void CommitShellTouchFrame();
