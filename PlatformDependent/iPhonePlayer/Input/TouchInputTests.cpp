/*
 * Drives the touch tables through their public functions and checks the published frame records.
 * Most tests send platform events with Send, commit a frame with CommitTouchFrame and read the
 * result with Frame; several commits in a row show how a touch ages from began to gone. Others
 * fill the frame table directly through CommitTouchRecords to test its readers alone. The tables
 * are static and shared by all tests, so the fixture initializes them before each test and empties
 * them after it.
 */
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Player/PlatformTouchFixture.h"

namespace
{
// A 375 x 667 point view on a 750 x 1334 pixel screen.
const TouchViewBounds kView = { 375.0f, 667.0f };

// Fields not set here are zero; positionX grows with the finger, so records of different fingers
// differ in more than their id.
TouchRecord MakeRecord(int32_t finger, int32_t phase, int32_t type)
{
    TouchRecord record {};
    record.fingerId = finger;
    record.positionX = 10.0f * static_cast<float>(finger);
    record.phase = phase;
    record.type = type;
    return record;
}

// The tracker takes movement from the previous location carried by the event, not from the slot's
// last position, so the test states both ends of the move.
PlatformTouch MoveTouch(uint64_t identity, int32_t phase, float fromX, float fromY, float x, float y, double time)
{
    PlatformTouch touch = MakePlatformTouch(identity, phase, x, y, time);
    touch.previousLocationX = fromX;
    touch.previousLocationY = fromY;
    return touch;
}

class TouchInputTest : public ::testing::Test
{
protected:
    void SetUp() override { InitNativeInput(); }
    void TearDown() override { ResetTouchesForFrame(); }

    // One platform event whose whole set is the given touches plus the others still down.
    void Send(const std::vector<PlatformTouch>& touches, std::vector<uint64_t> others = {})
    {
        // The changed touches belong to the event's whole set as well. A finger that is down but
        // in neither list gets cancelled by ProcessTouches, so tests name the idle ones in others.
        for (const PlatformTouch& touch : touches)
            others.push_back(touch.identity);
        ProcessTouches(touches.data(), static_cast<uint32_t>(touches.size()), others.data(), static_cast<uint32_t>(others.size()), kView);
    }

    std::vector<TouchRecord> Frame()
    {
        std::vector<TouchRecord> records(TouchRecordCount());
        // Each index below the count must copy successfully, so every call to Frame also checks
        // that the count and the copy agree.
        for (uint32_t index = 0; index < records.size(); ++index)
            EXPECT_TRUE(CopyTouchRecord(index, &records[index]));
        return records;
    }

    // Twice the view's size in both directions, so one point is two pixels in the expected deltas.
    ScopedScreenManager m_Screen { 750, 1334 };
};
}

// All three events fall into one frame: the move leaves the phase at began, and the end is held
// back in pendingEnd. The second commit reports it and then frees the slot, so the third has
// nothing to publish.
TEST_F(TouchInputTest, ATapWithinOneFrameIsBeganThenEndedWithoutDeltaThenFreed)
{
    Send({ MakePlatformTouch(11, kTouchPhaseBegan, 100.0f, 200.0f, 1.0) });
    Send({ MoveTouch(11, kTouchPhaseMoved, 100.0f, 200.0f, 110.0f, 200.0f, 1.01) });
    Send({ MakePlatformTouch(11, kTouchPhaseEnded, 110.0f, 200.0f, 1.02) });
    CommitTouchFrame();
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchPhaseBegan) << "a script always sees began first";
    // From 100 to 110 points is 10 points, or 20 pixels.
    EXPECT_NEAR(frame[0].deltaX, 20.0f, 1e-3f) << "the move in the same frame is included";
    EXPECT_EQ(frame[0].force, 1.0f);
    EXPECT_EQ(frame[0].maximumPossibleForce, 1.0f);

    CommitTouchFrame();
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchPhaseEnded);
    EXPECT_EQ(frame[0].fingerId, 0);
    // The settling commit clears the deltas, so the move is not reported a second time with the
    // end.
    EXPECT_EQ(frame[0].deltaX, 0.0f);
    EXPECT_EQ(frame[0].deltaY, 0.0f);

    CommitTouchFrame();
    EXPECT_EQ(TouchRecordCount(), 0u);
}

TEST_F(TouchInputTest, EventsOfOneFrameMergeIntoOneRecordWithSummedDeltas)
{
    Send({ MakePlatformTouch(5, kTouchPhaseBegan, 10.0f, 10.0f, 2.0) });
    CommitTouchFrame();

    Send({ MoveTouch(5, kTouchPhaseMoved, 10.0f, 10.0f, 15.0f, 10.0f, 2.25) });
    Send({ MoveTouch(5, kTouchPhaseMoved, 15.0f, 10.0f, 20.0f, 20.0f, 2.5) });
    CommitTouchFrame();
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchPhaseMoved);
    // Two moves of 5 points each give 10 + 10 pixels; in y only the second moves, 10 points down,
    // which is -20.
    EXPECT_FLOAT_EQ(frame[0].deltaX, 20.0f);
    EXPECT_FLOAT_EQ(frame[0].deltaY, -20.0f) << "screen y grows upwards";
    // The times run from 2.0 over 2.25 to 2.5, so 0.25 + 0.25; the begin's time is the starting
    // point although it belongs to the previous frame.
    EXPECT_FLOAT_EQ(frame[0].timeDelta, 0.5f);
    EXPECT_FLOAT_EQ(frame[0].rawPositionX, 20.0f);
    EXPECT_FLOAT_EQ(frame[0].rawPositionY, 20.0f);

    // Idle: stationary, no delta, the previous time delta kept.
    CommitTouchFrame();
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchPhaseStationary);
    EXPECT_EQ(frame[0].deltaX, 0.0f);
    EXPECT_EQ(frame[0].deltaY, 0.0f);
    EXPECT_FLOAT_EQ(frame[0].timeDelta, 0.5f);

    // A move then an end in one frame: one ended record with the move's delta.
    Send({ MoveTouch(5, kTouchPhaseMoved, 20.0f, 20.0f, 25.0f, 20.0f, 3.0) });
    Send({ MakePlatformTouch(5, kTouchPhaseEnded, 25.0f, 20.0f, 3.1) });
    CommitTouchFrame();
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    // Only a begin holds back an end. Here the phase is moved, so the end replaces it at once and
    // the slot is freed by this same commit.
    EXPECT_EQ(frame[0].phase, kTouchPhaseEnded);
    EXPECT_FLOAT_EQ(frame[0].deltaX, 10.0f);
    CommitTouchFrame();
    EXPECT_EQ(TouchRecordCount(), 0u);
}

TEST_F(TouchInputTest, ATouchTheEventNoLongerListsIsCancelledForOneFrame)
{
    Send({ MakePlatformTouch(1, kTouchPhaseBegan, 10.0f, 10.0f, 1.0), MakePlatformTouch(2, kTouchPhaseBegan, 20.0f, 20.0f, 1.0) });
    CommitTouchFrame();
    // Touch 2 moves; the event's whole set lacks touch 1.
    Send({ MoveTouch(2, kTouchPhaseMoved, 20.0f, 20.0f, 30.0f, 20.0f, 1.1) });
    CommitTouchFrame();
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[0].phase, kTouchPhaseCancelled);
    EXPECT_EQ(frame[1].phase, kTouchPhaseMoved);
    CommitTouchFrame();
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    // Touch 2 is now entry 0 of the frame but keeps finger 1, because freeing slot 0 moves no
    // other slot.
    EXPECT_EQ(frame[0].fingerId, 1);
    EXPECT_EQ(frame[0].phase, kTouchPhaseStationary);
}

TEST_F(TouchInputTest, The129thTouchIsRefusedAndNewTouchesTakeTheLowestFreeFinger)
{
    std::vector<PlatformTouch> fingers;
    // Runs to 129, one more than the table holds. Identities start at 1 since 0 means no touch, so
    // identity n lands on finger n - 1.
    for (uint64_t identity = 1; identity <= kMaxTouchCount + 1; ++identity)
        fingers.push_back(MakePlatformTouch(identity, kTouchPhaseBegan, 1.0f, 1.0f, 1.0));
    LogRecorder log;
    Send(fingers);
    ASSERT_EQ(log.WithPrefix("Out of free touches!").size(), 1u);
    EXPECT_EQ(log.WithPrefix("Out of free touches!")[0].type, kLogTypeError);
    CommitTouchFrame();
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kMaxTouchCount));
    for (int32_t index = 0; index < kMaxTouchCount; ++index)
        ASSERT_EQ(frame[index].fingerId, index);

    // Fingers 3 and 7 lift; the next two touches take 3 then 7.
    std::vector<uint64_t> down;
    // Identities 4 and 8 are fingers 3 and 7. All others are listed as still down, or they would
    // be cancelled and free their slots too.
    for (uint64_t identity = 1; identity <= kMaxTouchCount; ++identity)
        if (identity != 4 && identity != 8)
            down.push_back(identity);
    Send({ MakePlatformTouch(4, kTouchPhaseEnded, 1.0f, 1.0f, 1.1), MakePlatformTouch(8, kTouchPhaseEnded, 1.0f, 1.0f, 1.1) }, down);
    CommitTouchFrame();
    down.push_back(500);
    down.push_back(501);
    // 501 arrives first and takes finger 3, then 500 takes 7: the order of events decides, not the
    // identity. Both are already in down, so the second event does not cancel 501; listing 500
    // before it begins has no effect.
    Send({ MakePlatformTouch(501, kTouchPhaseBegan, 1.0f, 1.0f, 1.2) }, down);
    Send({ MakePlatformTouch(500, kTouchPhaseBegan, 1.0f, 1.0f, 1.2) }, down);
    CommitTouchFrame();
    frame = Frame();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kMaxTouchCount));
    EXPECT_EQ(frame[3].phase, kTouchPhaseBegan);
    EXPECT_EQ(frame[7].phase, kTouchPhaseBegan);
    // Still the one entry from the first batch: the two later touches found free slots.
    EXPECT_EQ(log.WithPrefix("Out of free touches!").size(), 1u);
}

TEST_F(TouchInputTest, ViewPointsBecomeScreenPixelsFromTheBottomLeft)
{
    // Top-left and bottom-right corners, then a point half across and a quarter down: 750 * 0.5 =
    // 375 and 1334 * 0.75 = 1000.5.
    const struct
    {
        float x, y, screenX, screenY;
    } cases[] = {
        { 0.0f, 0.0f, 0.0f, 1334.0f },
        { 375.0f, 667.0f, 750.0f, 0.0f },
        { 187.5f, 166.75f, 375.0f, 1000.5f },
    };
    for (const auto& c : cases)
    {
        // Starts at a value none of the cases expects, so an output left unwritten fails the
        // check.
        float x = -1.0f;
        float y = -1.0f;
        TouchPointToScreen(c.x, c.y, kView, &x, &y);
        EXPECT_FLOAT_EQ(x, c.screenX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(y, c.screenY) << c.x << "," << c.y;
    }
    Send({ MakePlatformTouch(9, kTouchPhaseBegan, 0.0f, 0.0f, 1.0) });
    CommitTouchFrame();
    const std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].positionX, 0.0f);
    EXPECT_EQ(frame[0].positionY, 1334.0f);
}

TEST_F(TouchInputTest, BadPhasesAreLoggedAndSkipped)
{
    LogRecorder log;
    // The phases tried are 5 and -1, the nearest values outside the valid range of 0 to 4. Each
    // logs one error and takes no slot.
    PlatformTouch bad = MakePlatformTouch(3, 5, 1.0f, 1.0f, 1.0);
    Send({ bad });
    bad.phase = -1;
    Send({ bad });
    CommitTouchFrame();
    EXPECT_EQ(TouchRecordCount(), 0u);
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 2u);
}

TEST_F(TouchInputTest, ActiveTouchesSkipEndedCancelledAndIndirectOnesWhileTheRecordCountHasAll)
{
    const TouchRecord touches[] = {
        MakeRecord(0, kTouchPhaseBegan, kTouchTypeDirect),
        MakeRecord(1, kTouchPhaseMoved, kTouchTypeStylus),
        MakeRecord(2, kTouchPhaseStationary, kTouchTypeIndirect),
        MakeRecord(3, kTouchPhaseEnded, kTouchTypeDirect),
        MakeRecord(4, kTouchPhaseCancelled, kTouchTypeDirect),
    };
    CommitTouchRecords(touches, 5);
    EXPECT_EQ(TouchRecordCount(), 5u);
    // Only the began and the moved record count; the stationary one is left out for being
    // indirect, not for its phase.
    EXPECT_EQ(CountActiveTouches(), 2u);

    TouchRecord copy {};
    ASSERT_TRUE(CopyTouchRecord(3, &copy));
    // The record is 17 four-byte fields in 68 bytes, so there is no padding that could make equal
    // records compare unequal.
    EXPECT_EQ(std::memcmp(&copy, &touches[3], sizeof(TouchRecord)), 0);

    // The reset empties the published table as well as the live one, so no commit is needed before
    // the counts read 0.
    ResetTouchesForFrame();
    EXPECT_EQ(TouchRecordCount(), 0u);
    EXPECT_EQ(CountActiveTouches(), 0u);

    // The same through processing: an indirect touch is a record but not active.
    PlatformTouch indirect = MakePlatformTouch(21, kTouchPhaseBegan, 5.0f, 5.0f, 1.0);
    indirect.type = kTouchTypeIndirect;
    Send({ indirect, MakePlatformTouch(22, kTouchPhaseBegan, 6.0f, 6.0f, 1.0) });
    CommitTouchFrame();
    EXPECT_EQ(TouchRecordCount(), 2u);
    EXPECT_EQ(CountActiveTouches(), 1u);
}

TEST_F(TouchInputTest, CopyOutsideTheFrameLeavesTheDestinationAlone)
{
    const TouchRecord touch = MakeRecord(7, kTouchPhaseBegan, kTouchTypeDirect);
    CommitTouchRecords(&touch, 1);
    TouchRecord destination = MakeRecord(99, kTouchPhaseEnded, kTouchTypeStylus);
    const TouchRecord before = destination;
    // One record was committed, so index 1 is the first one out of range.
    EXPECT_FALSE(CopyTouchRecord(1, &destination));
    EXPECT_FALSE(CopyTouchRecord(0xFFFFFFFFu, &destination));
    EXPECT_EQ(std::memcmp(&destination, &before, sizeof(TouchRecord)), 0);
    // Index 0 is valid here, so it is the null destination that makes the call fail.
    EXPECT_FALSE(CopyTouchRecord(0, nullptr));
}

TEST_F(TouchInputTest, CommitKeepsAtMostTheTableSizeAndNullCommitsNothing)
{
    // 133 records go in and 128 are kept.
    std::vector<TouchRecord> many(kMaxTouchCount + 5, MakeRecord(1, kTouchPhaseMoved, kTouchTypeDirect));
    CommitTouchRecords(many.data(), static_cast<uint32_t>(many.size()));
    EXPECT_EQ(TouchRecordCount(), static_cast<uint32_t>(kMaxTouchCount));
    EXPECT_EQ(CountActiveTouches(), static_cast<uint32_t>(kMaxTouchCount));

    // A count of 3 with no array is taken as 0, which also clears the records published just
    // before.
    CommitTouchRecords(nullptr, 3);
    EXPECT_EQ(TouchRecordCount(), 0u);
}

TEST_F(TouchInputTest, WithoutTheOldInputManagerNoTouchIsTracked)
{
    Object* previous = GetManagerFromContext(kPlayerSettingsSlot);
    PlayerSettings* settings = static_cast<PlayerSettings*>(Object::Produce(&PlayerSettings::s_TypeRecord, &PlayerSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // Stops the test before the context is changed, so a failure here leaves the shared settings
    // in place.
    ASSERT_NE(settings, nullptr);
    settings->disableOldInputManagerSupport = true;
    SetManagerInContext(kPlayerSettingsSlot, settings);
    // The setting is read only during initialization, so changing it has no effect until this
    // call.
    InitNativeInput();
    Send({ MakePlatformTouch(1, kTouchPhaseBegan, 1.0f, 1.0f, 1.0) });
    CommitTouchFrame();
    EXPECT_EQ(TouchRecordCount(), 0u);

    // The former settings go back before the temporary ones are destroyed, so the context never
    // points at a destroyed object. The final initialization turns touch tracking on or off by the
    // restored settings.
    SetManagerInContext(kPlayerSettingsSlot, previous);
    Object::DestroySingleObject(settings);
    InitNativeInput();
}

TEST_F(TouchInputTest, RegisteredViewsAreSkippedOrMeasuredInTheMainView)
{
    // A 100 x 50 point view whose origin sits at (20, 600) of the main view; the touch lies at
    // (10, 25) of it.
    auto toolbar = std::make_shared<int>(0);
    PlatformTouch touch = MakePlatformTouch(7, kTouchPhaseBegan, 10.0f, 25.0f, 1.0);
    touch.view = toolbar.get();
    touch.viewBounds = { 100.0f, 50.0f };
    touch.viewOriginX = 20.0f;
    touch.viewOriginY = 600.0f;

    struct Case { int32_t mode; bool seen; float x; float y; };
    // Mode 2 is neither of the two modes, so it only unregisters: the touch gives 75 and 667 in
    // its own view. In the main view the point becomes (30, 625), which gives 60 and 1334 * 42 /
    // 667 = 84.
    const Case cases[] = {
        { kViewTouchIgnored, false, 0.0f, 0.0f },
        { 2, true, 750.0f * 10.0f / 100.0f, 1334.0f * 0.5f },                       // its own view
        { kViewTouchInMainView, true, 750.0f * 30.0f / 375.0f, 1334.0f * (1.0f - 625.0f / 667.0f) },
    };
    for (const Case& c : cases)
    {
        // Begins each case as ignored, so a case that sees the touch also proves that the old
        // registration was removed.
        SetViewTouchMode(toolbar, kViewTouchIgnored);  // replaced by the case's mode
        SetViewTouchMode(toolbar, c.mode);
        Send({ touch });
        CommitTouchFrame();
        const std::vector<TouchRecord> frame = Frame();
        ASSERT_EQ(frame.size(), c.seen ? 1u : 0u) << c.mode;
        if (c.seen)
        {
            EXPECT_FLOAT_EQ(frame[0].positionX, c.x) << c.mode;
            EXPECT_FLOAT_EQ(frame[0].positionY, c.y) << c.mode;
        }
        // Frees the slot, so the same identity begins as a new touch in the next case.
        ResetTouchesForFrame();
    }
    SetViewTouchMode(toolbar, 2);
    // Only the local pointer is left, which shows that removing the registration released the
    // view.
    EXPECT_EQ(toolbar.use_count(), 1);
}
