#pragma once

#include <cstdint>
#include <memory>

class NativeInputBackend;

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

// The size in points of the view a touch is measured in.
struct TouchViewBounds
{
    float width;
    float height;
};

// One platform touch as the view hands it over.
struct PlatformTouch
{
    uint64_t identity;          // the platform's touch object, the same while the finger is down; 0 is none
    float locationX;            // points in the touch's own view, origin top-left
    float locationY;
    float previousLocationX;    // where the touch was at its previous event
    float previousLocationY;
    double timestamp;           // seconds
    int32_t phase;              // TouchPhase; others are refused
    int32_t tapCount;
    int32_t type;               // TouchType
    float force;                // read for stylus touches only
    float maximumPossibleForce;
    float majorRadius;
    float majorRadiusTolerance;
    // The view the touch lies in, its size and where its origin sits in the main view, in
    // points; a null view is the main view itself.
    const void* view;
    TouchViewBounds viewBounds;
    float viewOriginX;
    float viewOriginY;
};

// Touch input of the platform layer: the view's touch events fold into a live table of 128
// finger slots; once a frame CommitTouchFrame publishes it as the frame table, which the input
// manager and the managed input bindings read. Fixed tables in static storage: processing and
// committing allocate nothing. Main thread only.

// Starts the legacy touch path unless the player settings disable the old input manager, and
// the native input backend when the player settings enable it.
void InitNativeInput();
// The native input backend, or null.
NativeInputBackend* GetNativeInputBackend();
// Player quit: drops every touch.
void ShutdownNativeInput();

// Folds the changed touches of one platform event into the live table; allTouches lists every
// touch the event still knows (a tracked touch missing from it is cancelled). mainView is the
// size of the main view, in which touches of views registered with mode 1 are measured; touches
// of views registered with mode 0 are skipped.
void ProcessTouches(const PlatformTouch* touches, uint32_t count, const uint64_t* allTouches, uint32_t allCount,
    const TouchViewBounds& mainView);

enum ViewTouchMode : int32_t
{
    kViewTouchIgnored = 0,      // the view's touches are not processed
    kViewTouchInMainView = 1,   // the view's touches are measured in the main view
};
// Registers view (held alive while registered) for mode, replacing an earlier registration;
// any other mode only removes it.
void SetViewTouchMode(const std::shared_ptr<const void>& view, int32_t mode);
// The per-frame commit: publishes the live table as the frame table, lets the input manager
// emulate the mouse with the new frame's touches, then polls the game controllers.
void CommitTouchFrame();
// Drops every touch and the frame's acceleration samples (first frame, focus change, scene
// integration).
void ResetTouchesForFrame();
// The touch frame counter: 1 after a reset, one more at every commit.
uint32_t CurrentTouchFrame();

// A point of a view (points, origin top-left) in screen pixels (origin bottom-left).
void TouchPointToScreen(float x, float y, const TouchViewBounds& view, float* screenX, float* screenY);

// Touches of the current frame.
uint32_t TouchRecordCount();
// Copies record index of the current frame; false, leaving destination as it was, when index is
// not below TouchRecordCount.
bool CopyTouchRecord(uint32_t index, TouchRecord* destination);
// Touches of the current frame that are neither ended nor cancelled, not counting indirect ones.
uint32_t CountActiveTouches();
// Publishes count records as the current frame's touches, bypassing the live table; beyond
// kMaxTouchCount the rest are dropped. Tests of the frame table's readers set it through this.
void CommitTouchRecords(const TouchRecord* records, uint32_t count);
