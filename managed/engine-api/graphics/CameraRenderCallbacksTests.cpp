/*
 * Checks where the managed pre-cull, pre-render and post-render delegates fall relative to the
 * engine's own render steps. Each listener appends a word to the journal that RecordingComponent
 * also writes, so one string comparison covers the order of managed and engine steps together.
 * Chain builds the delegates, which are then stored in static fields of the managed camera.
 */
#include "Runtime/Camera/CameraRenderTestFixture.h"

#include "managed/engine-api/graphics/Camera.h"

namespace
{
void NoteCullFirst(VorelEngine::Camera*) { RecordingComponent::Journal() += "cull-a "; }
void NoteCullSecond(VorelEngine::Camera*) { RecordingComponent::Journal() += "cull-b "; }
void NotePreRenderThrows(VorelEngine::Camera*)
{
    // Written before the raise, so the journal proves that this listener ran even though it
    // failed.
    RecordingComponent::Journal() += "pre-a ";
    System::RaiseNew<System::InvalidOperationException>("listener failed");
}
void NotePreRenderSecond(VorelEngine::Camera*) { RecordingComponent::Journal() += "pre-b "; }
void NotePostRender(VorelEngine::Camera* camera) { RecordingComponent::Journal() += camera != nullptr ? "post " : "post:null "; }

// Starts from null and combines in argument order, so Chain(&A, &B) yields a delegate that runs A
// and then B.
template<class... F>
VorelEngine::Camera::CameraEventCallback* Chain(F*... functions)
{
    using Callback = VorelEngine::Camera::CameraEventCallback;
    OrvaneDelegate* chain = nullptr;
    for (OrvaneDelegate* single : { static_cast<OrvaneDelegate*>(OrvaneNewDelegate<Callback>(nullptr, functions))... })
        chain = OrvaneDelegateCombine(chain, single);
    return static_cast<Callback*>(chain);
}
}

// The managed camera callbacks run around cull and render; a throwing listener stops those after
// it, is logged, and the camera renders on; skipping script messages skips the render callbacks.
TEST_F(CameraRenderTest, ManagedCameraCallbacksRunAroundCullAndRender)
{
    ScopedFixtureMonoManager scripting;
    using ManagedCamera = VorelEngine::Camera;
    ManagedCamera::preCullCallback = Chain(&NoteCullFirst, &NoteCullSecond);
    ManagedCamera::preRenderCallback = Chain(&NotePreRenderThrows, &NotePreRenderSecond);
    ManagedCamera::postRenderCallback = Chain(&NotePostRender);
    {
        LogRecorder log;
        RenderOnce();
        EXPECT_EQ(RecordingComponent::Journal(), "cull-a cull-b eye:prerender pre-a perform1 eye:postrender post ");
        EXPECT_EQ(log.OfType(kLogTypeException).size(), 1u);
    }
    // Emptied so that the second comparison sees the second render alone.
    RecordingComponent::Journal().clear();
    RenderOnce(kRenderSetTargetAndViewport | kRenderNoScriptMessages);
    EXPECT_EQ(RecordingComponent::Journal(), "cull-a cull-b perform1 ");
    // These fields are static and outlive the test; left set, they would run during later renders.
    ManagedCamera::preCullCallback = nullptr;
    ManagedCamera::preRenderCallback = nullptr;
    ManagedCamera::postRenderCallback = nullptr;
}
