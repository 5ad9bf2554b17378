/*
 * Drives the real-time reflection probe queue one frame at a time on a texture test device and
 * checks when faces are captured, when a result is published and what is left queued. A test asks
 * for a capture through RenderProbe, RunFrame lets the manager do the work due in the current
 * frame, and NextFrame then moves the clock, so a request made just before RunFrame starts in its
 * own frame. RecordFace notes the frame number of each face rendered, and the tests compare those
 * notes with the probe's last updated frame and the manager's queue counts. The probe manager
 * outlives the single test, which is why the fixture releases its resources both before and after
 * each one.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/NullEnlighten.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Real-time GI whose data readiness the test sets.
class ReadinessGI : public NullEnlighten
{
public:
    bool AreSystemsDataReady() override { return ready; }
    bool ready = false;
};

// Real-time probes on their own game objects, on the texture test device, with real-time
// probes on in the quality settings, a frame clock moved by hand and no GI module. Every face
// the capture camera renders is recorded with the frame it rendered in.
class RealtimeProbeTest : public RenderTextureDeviceTest
{
protected:
    void SetUp() override
    {
        // The base sets up the device. Without one the rest of the setup is skipped, and each test
        // checks m_Device again and skips itself.
        RenderTextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        // The module in place is remembered so that TearDown can put it back. With none installed,
        // a request from an on-awake probe has no GI data to wait for.
        m_PreviousGI = GetIEnlighten();
        SetIEnlighten(nullptr);
        m_Quality.Get().Reset();
        // Each level gets the setting, so the tests do not depend on which quality level is
        // current.
        for (QualitySetting& level : m_Quality.Get().m_QualitySettings)
            level.realtimeReflectionProbes = true;
        m_Time.Get().Restart(true);
        NextFrame();
        // Records and textures left from earlier work would upset the exact record counts the
        // tests expect.
        GetReflectionProbes().ReleaseRenderingResources(true);
    }

    void TearDown() override
    {
        if (m_Device)
        {
            // The probes go first, then the manager rebuilds its data without them and lets go of
            // its textures, and last the render buffers are released. The GI module is restored
            // once nothing here renders any more.
            for (GameObject* gameObject : m_Created)
                DestroyObjectImmediate(gameObject);
            GetReflectionProbes().RebuildProbeData();
            GetReflectionProbes().ReleaseRenderingResources(true);
            GetRenderBufferManager().ReleaseAll();
            SetIEnlighten(m_PreviousGI);
        }
        RenderTextureDeviceTest::TearDown();
    }

    // A real-time probe that renders only on request.
    ReflectionProbe* MakeProbe(const char* name, int32_t resolution = 16)
    {
        GameObject* gameObject = MakeGameObject(name);
        // TearDown destroys what is listed here, so a test that destroys a probe's object itself
        // must also take it off the list.
        m_Created.push_back(gameObject);
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(AddComponentByType(*gameObject, &ReflectionProbe::s_TypeRecord, nullptr, nullptr));
        probe->m_Mode = kReflectionProbeRealtime;
        probe->m_RefreshMode = kReflectionProbeRefreshViaScripting;
        probe->m_Resolution = resolution;
        return probe;
    }

    // Only this moves the clock; RunFrame does not, so running two of them without this in between
    // would put both under one frame number.
    void NextFrame() { m_Time.Get().Update(); }
    int32_t Frame() { return m_Time.Get().GetFrameCount(); }

    // The manager's end-of-frame work, the faces it rendered recorded under the frame.
    void RunFrame()
    {
        // The camera is fetched anew each time because the manager makes another one if it was
        // destroyed. Removing the callback before adding it keeps a single registration over many
        // frames; a second one would count each face twice.
        Camera* camera = GetReflectionProbes().GetCaptureCamera();
        camera->RemoveRenderCallback(RecordFace, this);
        camera->AddRenderCallback(CameraRenderCallback { RecordFace, this, 1 });
        GetReflectionProbes().Update();
    }

    // Called once for each face the capture camera renders, from inside the manager's Update. The
    // hook therefore runs while a capture is under way, which is what the recursion test relies
    // on.
    static void RecordFace(Camera&, void* userData)
    {
        RealtimeProbeTest& test = *static_cast<RealtimeProbeTest*>(userData);
        test.m_FaceFrames.push_back(test.Frame());
        if (test.m_DuringCapture != nullptr)
            test.m_DuringCapture(test);
    }

    int32_t FacesInFrame(int32_t frame) const
    {
        int32_t count = 0;
        for (int32_t recorded : m_FaceFrames)
            count += recorded == frame ? 1 : 0;
        return count;
    }

    // The scoped managers live as long as the fixture object, so they are in place before SetUp
    // and still there when TearDown destroys the probes.
    ScopedManager<QualitySettings, kQualitySettingsSlot> m_Quality;
    ScopedManager<TimeManager, kTimeManagerSlot> m_Time;
    IEnlighten* m_PreviousGI = nullptr;
    std::vector<GameObject*> m_Created;
    std::vector<int32_t> m_FaceFrames;
    // A plain function pointer, so only a lambda without captures fits; tests pass values in and
    // out of it through static locals.
    void (*m_DuringCapture)(RealtimeProbeTest&) = nullptr;
};
}

// The same probe goes through all three slicing modes, so each case also shows that the one before
// left nothing pending. A sliced update ends with two steps that render no face: 6 + 0 + 0 takes
// three frames, six single faces and the same two steps take eight, and the unsliced mode does it
// all in one.
TEST_F(RealtimeProbeTest, TimeSlicingSpreadsAnUpdateOverItsFrames)
{
    if (!m_Device)
        GTEST_SKIP();
    struct Case
    {
        int32_t slicing;
        int32_t frames;                 // from the request's frame to the completion's, both counted
        std::vector<int32_t> faces;     // faces rendered in each of those frames
    };
    const Case cases[] = {
        { kReflectionProbeTimeSlicingAllFacesAtOnce, 3, { 6, 0, 0 } },
        { kReflectionProbeTimeSlicingIndividualFaces, 8, { 1, 1, 1, 1, 1, 1, 0, 0 } },
        { kReflectionProbeTimeSlicingNone, 1, { 6 } },
    };
    ReflectionProbe* probe = MakeProbe("Sliced");
    // Completed updates so far. The probe keeps its texture between cases, so the update count
    // goes on rising: 1 after the first case, 2 after the second, 3 after the third.
    uint32_t published = 0;
    for (const Case& c : cases)
    {
        m_FaceFrames.clear();
        const int32_t requested = Frame();
        // The id of a new request is the number of the frame it was made in.
        EXPECT_EQ(probe->RenderProbe(c.slicing), requested) << c.slicing;
        // From the second case on, the texture is still valid from the update before, so validity
        // alone would not tell that the new one is unfinished; the last updated frame has to be
        // compared too.
        EXPECT_FALSE(probe->m_RealtimeTextureValid && probe->GetLastUpdatedFrame() >= requested);
        for (int32_t step = 0; step < c.frames; ++step)
        {
            RunFrame();
            EXPECT_EQ(FacesInFrame(Frame()), c.faces[size_t(step)]) << c.slicing << " frame " << step;
            const bool done = step == c.frames - 1;
            EXPECT_EQ(probe->GetLastUpdatedFrame() == Frame(), done) << c.slicing << " frame " << step;
            // The output texture counts the completions alone.
            const RenderTexture* output = probe->GetRealtimeTexture();
            // Before the first completion there is no output texture, which counts as zero
            // updates.
            EXPECT_EQ(output != nullptr ? output->GetUpdateCount() : 0u, published + (done ? 1u : 0u)) << c.slicing << " frame " << step;
            NextFrame();
        }
        ++published;
        EXPECT_FALSE(probe->IsRefreshPending());
        EXPECT_TRUE(probe->m_RealtimeTextureValid);
        ASSERT_NE(probe->GetRealtimeTexture(), nullptr);
        EXPECT_EQ(probe->GetTextureInstanceID(), probe->GetRealtimeTexture()->GetInstanceID());
        // Completion hands the render record back to the manager, where the next case picks it up
        // again.
        EXPECT_EQ(probe->GetRenderRecord(), nullptr);
        EXPECT_EQ(GetReflectionProbes().GetTimeSlicedOpCount(), 0u);
    }
    // One record served all three updates.
    EXPECT_EQ(GetReflectionProbes().GetRenderRecordCount(), 1u);
}

// Each request queues three steps, six in all, and the queue runs one step a frame in order of
// request, so the second probe starts only when the first is complete.
TEST_F(RealtimeProbeTest, QueuedRequestsRunOneSlicedStepAFrameAndARepeatAddsNothing)
{
    if (!m_Device)
        GTEST_SKIP();
    ReflectionProbe* first = MakeProbe("First");
    ReflectionProbe* second = MakeProbe("Second");
    const int32_t requested = Frame();
    const int32_t id = first->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce);
    second->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce);
    EXPECT_EQ(GetReflectionProbes().GetTimeSlicedOpCount(), 6u);
    NextFrame();
    // Still pending: the first request's id, nothing queued.
    EXPECT_EQ(first->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce), id);
    // A pending probe turns down an unsliced request as well; it does not jump ahead through the
    // immediate queue.
    EXPECT_EQ(first->RenderProbe(kReflectionProbeTimeSlicingNone), id);
    EXPECT_EQ(GetReflectionProbes().GetTimeSlicedOpCount(), 6u);
    EXPECT_EQ(GetReflectionProbes().GetImmediateOpCount(), 0u);
    for (int32_t step = 0; step < 6; ++step)
    {
        RunFrame();
        NextFrame();
    }
    // No step ran in the frame of the requests, so the first falls in requested + 1. The first
    // probe captures there and completes at + 3; the second captures at + 4 and completes at + 6.
    EXPECT_EQ(first->GetLastUpdatedFrame(), requested + 3);
    EXPECT_EQ(second->GetLastUpdatedFrame(), requested + 6);
    EXPECT_EQ(FacesInFrame(requested + 1), 6);
    EXPECT_EQ(FacesInFrame(requested + 4), 6);
    EXPECT_EQ(m_FaceFrames.size(), 12u);

    // Two full updates of one probe in one frame queue one.
    GetReflectionProbes().ScheduleOp(kReflectionProbeOpFullUpdate, *first, kReflectionProbeAllFaces);
    // Calling ScheduleOp directly checks that the queue itself merges duplicates, apart from the
    // answer RenderProbe gives for a pending probe.
    GetReflectionProbes().ScheduleOp(kReflectionProbeOpFullUpdate, *first, kReflectionProbeAllFaces);
    EXPECT_EQ(GetReflectionProbes().GetImmediateOpCount(), 1u);
    RunFrame();
    EXPECT_EQ(FacesInFrame(Frame()), 6);
}

// Three bounces of six faces make 18 faces in one frame, and the update count of 3 shows that each
// bounce publishes its result rather than the last one alone.
TEST_F(RealtimeProbeTest, EachBounceCapturesAndPublishesAgainInTheSameFrame)
{
    if (!m_Device)
        GTEST_SKIP();
    ScopedManager<RenderSettings, kRenderSettingsSlot> settings;
    settings.Get().m_ReflectionBounces = 3;
    ReflectionProbe* probe = MakeProbe("Bouncing");
    probe->RenderProbe(kReflectionProbeTimeSlicingNone);
    RunFrame();
    EXPECT_EQ(FacesInFrame(Frame()), 18);
    EXPECT_EQ(probe->GetLastUpdatedFrame(), Frame());
    ASSERT_NE(probe->GetRealtimeTexture(), nullptr);
    EXPECT_EQ(probe->GetRealtimeTexture()->GetUpdateCount(), 3u);
}

TEST_F(RealtimeProbeTest, TexturesTakeTheClampedSizeAndWarnEachTime)
{
    if (!m_Device)
        GTEST_SKIP();
    struct Case
    {
        int32_t resolution;
        int32_t edge;
        const char* warning;
    };
    // 8 is raised to the minimum of 16 with a warning, 16 lies exactly on the limit and passes
    // silently, and 64 is taken as it is.
    const Case cases[] = {
        { 8, 16, "The minimum cubemap resolution is 16. The reflection probe 'Small' will use this resolution instead when baking the cubemap." },
        { 16, 16, nullptr },
        { 64, 64, nullptr },
    };
    for (const Case& c : cases)
    {
        ReflectionProbe* probe = MakeProbe("Small", c.resolution);
        // A recorder for each case keeps the warnings of one size out of the count for the next.
        LogRecorder log;
        probe->RenderProbe(kReflectionProbeTimeSlicingNone);
        RunFrame();
        ASSERT_NE(probe->GetRealtimeTexture(), nullptr) << c.resolution;
        EXPECT_EQ(probe->GetRealtimeTexture()->GetDataWidth(), c.edge) << c.resolution;
        EXPECT_EQ(probe->GetRealtimeTexture()->GetDimension(), 4) << c.resolution;
        EXPECT_EQ(probe->m_Resolution, c.resolution) << "the stored size stays";
        // The two intermediate textures and the probe's own one.
        EXPECT_EQ(log.WithPrefix("The minimum cubemap resolution").size(), c.warning != nullptr ? 3u : 0u) << c.resolution;
        if (c.warning != nullptr && !log.WithPrefix("The minimum").empty())
        {
            EXPECT_EQ(log.WithPrefix("The minimum")[0].message, c.warning);
        }
        DestroyObjectImmediate(probe->GetGameObjectPtr());
        // The object is already destroyed, and TearDown must not find it in the list.
        m_Created.pop_back();
    }
}

TEST_F(RealtimeProbeTest, RequestsThatCannotRunAreWarnedAboutAndDropped)
{
    if (!m_Device)
        GTEST_SKIP();
    ReflectionProbe* probe = MakeProbe("Watcher");
    ReflectionProbe* other = MakeProbe("Other");

    // Disabled: a warning, nothing queued or rendered.
    probe->SetEnabled(false);
    {
        LogRecorder log;
        probe->RenderProbe(kReflectionProbeTimeSlicingNone);
        EXPECT_EQ(log.WithPrefix("Attempting to update a disabled Reflection Probe. Action will be ignored.").size(), 1u);
    }
    RunFrame();
    EXPECT_TRUE(m_FaceFrames.empty());
    EXPECT_EQ(GetReflectionProbes().GetImmediateOpCount(), 0u);
    probe->SetEnabled(true);

    // From inside a capture: a warning and the request is dropped.
    static ReflectionProbe* s_Other = nullptr;
    // Assigned apart from the declaration because a static initialiser runs only once, while the
    // probe is a new one each time the test runs.
    s_Other = other;
    m_DuringCapture = [](RealtimeProbeTest&) { s_Other->RenderProbe(kReflectionProbeTimeSlicingNone); };
    {
        LogRecorder log;
        probe->RenderProbe(kReflectionProbeTimeSlicingNone);
        RunFrame();
        // One warning for each of the six faces, since the hook makes its request again during
        // every one of them.
        EXPECT_EQ(log.WithPrefix("Reflection Probe 'Other' cannot schedule a refresh at this point. Recursive rendering has been detected.").size(), 6u);
    }
    // Cleared before the other probe renders below; otherwise the hook would make requests from
    // inside that capture too.
    m_DuringCapture = nullptr;
    EXPECT_EQ(GetReflectionProbes().GetImmediateOpCount(), 0u);
    // The value a probe holds until its first update completes.
    EXPECT_EQ(other->GetLastUpdatedFrame(), -9999);
    // Afterwards requests are taken again.
    NextFrame();
    other->RenderProbe(kReflectionProbeTimeSlicingNone);
    RunFrame();
    EXPECT_EQ(other->GetLastUpdatedFrame(), Frame());
}

TEST_F(RealtimeProbeTest, RequestsWaitForTheQualitySettingAndOnAwakeProbesForTheGIData)
{
    if (!m_Device)
        GTEST_SKIP();
    ReflectionProbe* probe = MakeProbe("Patient");
    for (QualitySetting& level : m_Quality.Get().m_QualitySettings)
        level.realtimeReflectionProbes = false;
    // With the setting off, the three steps stay queued over four frames. Once it is on, the next
    // frame runs the capture and leaves two, so waiting loses no step.
    probe->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce);
    for (int32_t step = 0; step < 4; ++step)
    {
        RunFrame();
        NextFrame();
    }
    EXPECT_TRUE(m_FaceFrames.empty());
    EXPECT_EQ(GetReflectionProbes().GetTimeSlicedOpCount(), 3u);
    for (QualitySetting& level : m_Quality.Get().m_QualitySettings)
        level.realtimeReflectionProbes = true;
    RunFrame();
    EXPECT_EQ(m_FaceFrames.size(), 6u);
    EXPECT_EQ(GetReflectionProbes().GetTimeSlicedOpCount(), 2u);

    // A probe refreshed on awake waits while GI data is loading, and not at all without GI.
    ReadinessGI gi;
    SetIEnlighten(&gi);
    ReflectionProbe* onAwake = MakeProbe("OnAwake");
    onAwake->m_RefreshMode = kReflectionProbeRefreshOnAwake;
    onAwake->AwakeFromLoad(0);
    EXPECT_EQ(GetReflectionProbes().GetImmediateOpCount(), 1u);
    // The awake request stays queued through this frame because the module reports its data as not
    // ready; the probe is updated in the first frame run after that changes.
    NextFrame();
    RunFrame();
    EXPECT_EQ(onAwake->GetLastUpdatedFrame(), -9999);
    gi.ready = true;
    NextFrame();
    RunFrame();
    EXPECT_EQ(onAwake->GetLastUpdatedFrame(), Frame());
    // The module is a local of this test, so it must be uninstalled before it goes out of scope.
    SetIEnlighten(nullptr);
    onAwake->AwakeFromLoad(0);
    // A new frame number tells this update from the one just checked.
    NextFrame();
    RunFrame();
    EXPECT_EQ(onAwake->GetLastUpdatedFrame(), Frame());
}

TEST_F(RealtimeProbeTest, AProbeThatGoesMidUpdateDropsItsStepsAndFreesItsTextures)
{
    if (!m_Device)
        GTEST_SKIP();
    ReflectionProbe* probe = MakeProbe("Doomed");
    probe->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce);
    RunFrame();
    NextFrame();
    RunFrame();
    NextFrame();
    // Two of the three steps have run, so only the completion is left and the probe still holds
    // its record.
    EXPECT_EQ(GetReflectionProbes().GetTimeSlicedOpCount(), 1u);
    ASSERT_NE(probe->GetRenderRecord(), nullptr);
    // The manager owns the record and keeps it after the probe is gone, so the pointer can still
    // be read below to see it marked free.
    const ReflectionProbeRenderRecord* record = probe->GetRenderRecord();
    // An earlier update's texture, so there is one to free.
    probe->m_RealtimeTexture = GetReflectionProbes().CreateProbeTexture(*probe, false)->GetInstanceID();
    // The id is kept rather than the pointer, because an id can still be looked up after the
    // texture is destroyed and then gives null.
    const InstanceID texture = probe->m_RealtimeTexture;

    DestroyObjectImmediate(probe->GetGameObjectPtr());
    m_Created.clear();
    EXPECT_EQ(GetReflectionProbes().GetTimeSlicedOpCount(), 0u);
    EXPECT_EQ(record->free, 1);
    EXPECT_EQ(Object::IDToPointer(texture), nullptr);
    RunFrame();
    EXPECT_EQ(m_FaceFrames.size(), 6u);

    // The free record serves the next probe of its key; a scene change frees it.
    ReflectionProbe* next = MakeProbe("Next");
    EXPECT_EQ(GetReflectionProbes().GetOrCreateRenderRecord(*next), record);
    // The record must be handed back first, so that the purge finds it free and the count drops to
    // zero.
    GetReflectionProbes().ReleaseRenderRecord(*next);
    GetReflectionProbes().PurgeFreeRecords(true);
    EXPECT_EQ(GetReflectionProbes().GetRenderRecordCount(), 0u);
}

TEST_F(RealtimeProbeTest, TheCaptureCameraIsHiddenDisabledAndMadeAgainWhenGone)
{
    if (!m_Device)
        GTEST_SKIP();
    Camera* camera = GetReflectionProbes().GetCaptureCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetGameObjectPtr()->GetName(), "Reflection Probes Camera");
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(camera->GetCameraType(), 16);
    // Asking again gives the same camera as long as it exists.
    EXPECT_EQ(GetReflectionProbes().GetCaptureCamera(), camera);
    DestroyObjectImmediate(camera->GetGameObjectPtr());
    Camera* again = GetReflectionProbes().GetCaptureCamera();
    ASSERT_NE(again, nullptr);

    // The capture sees the probe's settings.
    ReflectionProbe* probe = MakeProbe("Settings");
    probe->GetGameObjectPtr()->QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    // The offset puts the centre of the box at (6, 2, 3), so the position check below can tell it
    // from the probe's own (1, 2, 3).
    probe->m_BoxOffset = Vector3f(5, 0, 0);
    probe->m_NearClip = 0.5f;
    probe->m_FarClip = 40.0f;
    // The alpha of 0 is deliberately unlike what the capture must use: the camera clears with
    // alpha 1 whatever the probe stores.
    probe->m_BackGroundColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.0f);
    probe->m_CullingMask = 0x30;
    probe->m_UseOcclusionCulling = false;
    static Vector3f s_Position;
    static float s_Near, s_Far, s_Alpha;
    static uint32_t s_Mask;
    static bool s_Occlusion;
    // Settings are read during the capture, when the camera holds those of the probe being
    // rendered. The hook runs for six faces, so the statics end up with the values of the last.
    m_DuringCapture = [](RealtimeProbeTest&) {
        Camera* capture = GetReflectionProbes().GetCaptureCamera();
        s_Position = capture->GetGameObjectPtr()->QueryTransform()->GetPosition();
        s_Near = capture->GetNear();
        s_Far = capture->GetFar();
        s_Alpha = capture->GetBackgroundColor().a;
        s_Mask = capture->GetCullingMask();
        s_Occlusion = capture->GetOcclusionCulling();
    };
    probe->RenderProbe(kReflectionProbeTimeSlicingNone);
    RunFrame();
    m_DuringCapture = nullptr;
    EXPECT_EQ(s_Position, Vector3f(1, 2, 3)) << "from the probe, not its box";
    EXPECT_EQ(s_Near, 0.5f);
    EXPECT_EQ(s_Far, 40.0f);
    EXPECT_EQ(s_Alpha, 1.0f);
    EXPECT_EQ(s_Mask, 0x30u);
    EXPECT_FALSE(s_Occlusion);
}

TEST_F(RealtimeProbeTest, AProbeDisabledMidUpdateRendersAgainOnItsNextRequest)
{
    if (!m_Device)
        GTEST_SKIP();
    ReflectionProbe* probe = MakeProbe("Blinking");
    probe->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce);
    RunFrame();
    NextFrame();
    // One step has run and two are queued; disabling the probe removes both.
    probe->SetEnabled(false);
    EXPECT_EQ(GetReflectionProbes().GetTimeSlicedOpCount(), 0u);
    {
        LogRecorder log;
        probe->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce);   // warned about, nothing queued
    }
    probe->SetEnabled(true);
    const int32_t requested = Frame();
    // The clock has moved since the first request, so an id equal to the current frame shows that
    // a new update was queued and the probe was not still taken as pending.
    EXPECT_EQ(probe->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce), requested);
    for (int32_t step = 0; step < 3; ++step)
    {
        RunFrame();
        NextFrame();
    }
    // The first step runs in the frame of the request itself, so three steps end two frames later.
    EXPECT_EQ(probe->GetLastUpdatedFrame(), requested + 2);
}

TEST_F(RealtimeProbeTest, AwakeTurnsHDROffWhenTheDeviceCannotRenderIt)
{
    if (!m_Device)
        GTEST_SKIP();
    ReflectionProbe* probe = MakeProbe("Bright");
    probe->m_HDR = true;
    probe->AwakeFromLoad(0);
    // The device can render the default HDR format at this point, so awake leaves the setting
    // alone.
    EXPECT_TRUE(probe->m_HDR);
    GraphicsCaps& caps = GetGraphicsCaps();
    // Clears just the render bit of that format, leaving its other uses in place, so the next
    // awake finds HDR rendering unsupported.
    caps.formatUsage[caps.GetDefaultHDRFormat()] &= ~uint32_t(kFormatUsageRender);
    LogRecorder log;
    probe->AwakeFromLoad(0);
    // The stored setting itself is changed, not only the effective one.
    EXPECT_FALSE(probe->m_HDR);
    EXPECT_EQ(log.WithPrefix("HDR Render Texture not supported, disabling HDR on reflection probe.").size(), 1u);
    EXPECT_FALSE(probe->IsHDREffective());
}
