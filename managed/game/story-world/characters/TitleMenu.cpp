/*
 * Drives the title screen: a delayed intro with an endless idle animation, a tap that loads the
 * saved stage, and a tap that swings the view between two poses. SetUp starts the two timed
 * coroutines, and Tick fades the canvas in and turns a tap into a ray against the scene's
 * colliders. The coroutines and Tick work together only through the component's fields:
 * fadeInCanvas starts the fade, tapBlocked holds back view taps, and loadStarted lets a single
 * load begin.
 */
#include "managed/game/story-world/characters/TitleMenu.h"

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/engine-api/physics/Physics.h"
#include "managed/engine-api/physics/RaycastHit.h"
#include "managed/engine-api/scenes/SceneManager.h"
#include "managed/engine-api/services/application/PlayerPrefs.h"
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/camera-and-effects/MaterialEffects.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/ui-package/text/Text.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
constexpr int32_t kTapCue = 3;
constexpr float kRayLength = 100.0f;
// From an alpha of 0 the fade takes about 100 frames, so its length in seconds depends on the
// frame rate.
constexpr float kFadeStep = 0.01f;  // per frame, not scaled by frame time
constexpr int32_t kTouchEnded = 3;

struct StageScene
{
    int32_t stage;
    GameLiteral scene;
};

// The scene in which each saved stage resumes. A stage without a row falls back to SceneStage03 in
// SceneOfStage, so a new stage that resumes elsewhere needs a row here.
constexpr StageScene kResumeScenes[] = {
    { kStageOrchard, SceneStage02 }, { kStageHub, SceneStage03 }, { kStageMill, SceneStage04 },
    { kStageFord, SceneStage06 }, { kStageHarbour, SceneStage07 }, { kStageCliffs, SceneStage08 },
    { kStageCave, SceneStage09 }, { kStageWalledOrchard, SceneStage11 }, { kStageWindmillHill, SceneStage12 },
    { kStageBellField, SceneStage14 }, { kStageFerryLanding, SceneStage16 }, { kStageLighthouseSteps, SceneStage17 },
    { kStageLampRoom, SceneStage18 }, { kStageGalleryWalk, SceneStage19 }, { kStageCliffPath, SceneStage27 },
    { kStageRoadsEnd, SceneStage28 },
};

void PlayTapCue(TitleMenu* self)
{
    Need(Need(self->globalsObject)->GetComponent<StoryGlobals>())->PlaySoundCue(kTapCue);
}

// The screen point of this frame's tap: one touch that ended, or with no touch a release of the
// left mouse button.
bool FindTap(Vector3* point)
{
    // Two or more touches are never a tap, and the mouse counts only while there is no touch, so
    // one finger cannot be reported by both paths.
    const int32_t touches = Input::get_touchCount();
    if (touches == 1)
    {
        const Touch touch = Input::GetTouch(0);
        if (touch.get_phase() != kTouchEnded)
            return false;
        const Vector2 position = touch.get_position();
        *point = Vector3 { position.x, position.y, 0.0f };
        return true;
    }
    if (touches == 0 && Input::GetMouseButtonUp(0))
    {
        *point = Input::get_mousePosition();
        return true;
    }
    return false;
}

// Serves both the 6 s block at the start and the 2 s cooldown after a view tap. The two do not
// overlap, because a view tap is accepted only once the flag has been cleared; otherwise the
// earlier timer would end the later block too soon.
OrvaneCoroutine BlockTapsFor(TitleMenu* self, float seconds)
{
    co_yield Game::Seconds(seconds);
    self->tapBlocked = false;
}

OrvaneCoroutine IntroAndIdle(TitleMenu* self)
{
    co_yield Game::Seconds(1.0f);
    // resumeShown keeps the text change, the progress load and the material swap from happening
    // twice.
    if (StoryGlobals::HasSavedGame() && !self->resumeShown)
    {
        Need(self->statusText)->set_text(GameText(TextResume));
        StoryGlobals::LoadLateProgress();
        if (Game::Alive(self->titleModel))
            Need(self->titleModel->GetComponent<MaterialSwapper>())->Swap();
        self->resumeShown = true;
    }
    // With the first second this makes 6 s before the idle loop, the same time at which the
    // initial tap block ends.
    co_yield Game::Seconds(5.0f);
    for (;;)
    {
        // Setting the flag and showing the intro object matter on the first pass; later passes
        // only repeat them.
        self->fadeInCanvas = true;
        Need(self->introObject)->SetActive(true);
        ModelAnimator(self->titleModel)->SetBool(GameText(self->idleStep == 0 ? AnimParamActionA : AnimParamActionB), true);
        // Alternates between 0 and 1: step 0 plays AnimParamActionA and becomes 1, then step 1
        // plays AnimParamActionB and wraps back to 0.
        self->idleStep = self->idleStep + 1 == 2 ? 0 : self->idleStep + 1;
        co_yield Game::Seconds(static_cast<float>(Random::Range(4, 8)));
    }
}

OrvaneCoroutine LoadSaved(TitleMenu* self)
{
    // The text shrinks to size 8 for the second before the load and returns to 10, which answers
    // the tap visibly.
    Need(self->statusText)->set_fontSize(8);
    if (Game::Alive(self->blinkerObject))
        Need(self->blinkerObject->GetComponent<BlinkMover>())->Recall();
    co_yield Game::Seconds(1.0f);
    self->statusText->set_fontSize(10);
    // Without a save, the game starts in SceneStage03 and no progress is read.
    if (!StoryGlobals::HasSavedGame())
    {
        SceneManagement::SceneManager::LoadScene(GameText(SceneStage03));
        co_return;
    }
    self->savedStage = StoryGlobals::LoadProgress();
    SceneManagement::SceneManager::LoadScene(GameText(TitleMenu::SceneOfStage(self->savedStage)));
}
}

// Takes the first matching row. An unknown stage gives SceneStage03, the same scene that a start
// without a save loads.
GameLiteral TitleMenu::SceneOfStage(int32_t stage)
{
    for (const StageScene& row : kResumeScenes)
        if (row.stage == stage)
            return row.scene;
    return SceneStage03;
}

void TitleMenu::SetUp()
{
    // Set before the coroutine that clears it, so view taps are refused from the first frame.
    tapBlocked = true;
    StartCoroutine(InitialTapBlock());
    // Replaces any value the scene data gave the field; the tap cue depends on this object being
    // found.
    globalsObject = GameObject::Find(GameText(ObjectGlobals));
    StartCoroutine(IntroAndIdleLoop());
}

// The fade comes first because the tap handling below returns early on a frame without a tap.
void TitleMenu::Tick()
{
    if (fadeInCanvas)
    {
        CanvasGroup* group = Need(Need(titleCanvas)->GetComponent<CanvasGroup>());
        if (group->get_alpha() < 1.0f)
            group->set_alpha(group->get_alpha() + kFadeStep);
    }
    Vector3 point;
    if (!FindTap(&point))
        return;
    RaycastHit hit;
    // Only a collider within 100 units along the ray from the main camera can be tapped; a tap on
    // empty space ends here.
    if (!Physics::Raycast(Need(Camera::get_main())->ScreenPointToRay(point), &hit, kRayLength))
        return;
    GameObject* tapped = Need(hit.get_collider())->get_gameObject();
    // Not held back by tapBlocked, so loading can start during the first 6 s. loadStarted is never
    // cleared here, so further taps on it do nothing.
    if (Game::HasTag(tapped, TagTappableA) && !loadStarted)
    {
        PlayTapCue(this);
        StartCoroutine(LoadSavedArea());
        loadStarted = true;
    }
    if (Game::HasTag(tapped, TagTappableB) && !tapBlocked)
    {
        PlayTapCue(this);
        tapBlocked = true;
        StartCoroutine(TapCooldown());
        // The old value picks the direction: the first tap swings from viewA to viewB, the next
        // from viewB back to viewA.
        const bool wasToggled = viewToggled;
        viewToggled = !wasToggled;
        SlerpRotatorA* rotator = Need(Need(viewRotatorObject)->GetComponent<SlerpRotatorA>());
        rotator->fromPose = wasToggled ? viewB : viewA;
        rotator->toPose = wasToggled ? viewA : viewB;
        // Progress is reset and both poses are set before waiting is cleared, so the rotator is
        // released with a complete new swing.
        rotator->progress = 0.0f;
        rotator->waiting = false;
    }
}

System::Collections::IEnumerator* TitleMenu::InitialTapBlock() { return BlockTapsFor(this, 6.0f); }
System::Collections::IEnumerator* TitleMenu::IntroAndIdleLoop() { return IntroAndIdle(this); }
System::Collections::IEnumerator* TitleMenu::LoadSavedArea() { return LoadSaved(this); }
System::Collections::IEnumerator* TitleMenu::TapCooldown() { return BlockTapsFor(this, 2.0f); }

// The runtime finds the methods by the quoted names, so "Start" runs SetUp and "Update" runs Tick
// each frame.
ORVANE_CLASS(TitleMenu, "", "TitleMenu", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(blinkerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(viewRotatorObject, kOrvaneFieldPublic);
    ORVANE_FIELD(viewA, kOrvaneFieldPublic);
    ORVANE_FIELD(viewB, kOrvaneFieldPublic);
    ORVANE_FIELD(titleModel, kOrvaneFieldPublic);
    ORVANE_FIELD(titleCanvas, kOrvaneFieldPublic);
    ORVANE_FIELD(introObject, kOrvaneFieldPublic);
    ORVANE_FIELD(statusText, kOrvaneFieldPublic);
    ORVANE_FIELD(globalsObject, kOrvaneFieldPublic);
    ORVANE_FIELD(loadStarted, kOrvaneFieldPublic);
    ORVANE_FIELD(viewToggled, kOrvaneFieldPublic);
    ORVANE_FIELD(savedStage, kOrvaneFieldPublic);
    ORVANE_FIELD(idleStep, kOrvaneFieldPublic);
    ORVANE_FIELD(fadeInCanvas, kOrvaneFieldPublic);
    ORVANE_FIELD(resumeShown, kOrvaneFieldPublic);
    ORVANE_FIELD(tapBlocked, kOrvaneFieldPublic);
    ORVANE_METHOD("Start", &TitleMenu::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &TitleMenu::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InitialTapBlock", &TitleMenu::InitialTapBlock, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IntroAndIdleLoop", &TitleMenu::IntroAndIdleLoop, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LoadSavedArea", &TitleMenu::LoadSavedArea, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TapCooldown", &TitleMenu::TapCooldown, kOrvaneInstance, kOrvaneNotVirtual);
}
