#pragma once
// The fixture of the director's per-frame tests: a kit play scene built in code. A flat
// navigation mesh over x and z from 0 to 40; a ground box tagged TagGround whose top is the mesh;
// an untagged crate standing on it; the main camera 30 above the mesh looking straight down
// (screen right is +x, screen up is +z); and the player's rig at (10, 0, 10): director, agent,
// looping footstep source, TargetFacer and two models with their animators, the destination
// marker, the menu and mixer panels and sliders. The scene's first frame is Begin().
#include <vector>

#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/testing/StorySceneTest.h"
#include "managed/ui-package/widgets/Slider.h"

namespace GameTesting
{
class StoryPlayerRigTest : public StorySceneTest
{
protected:
    static constexpr float kCameraHeight = 30.0f;

    void SetUp() override
    {
        StorySceneTest::SetUp();
        const GameLiteral userTags[] = { TagGround, TagPropSurface, TagCaptionObject, TagSpent, TagCharacterA };
        for (int n = 0; n < static_cast<int>(std::size(userTags)); ++n)
            tags.Get().RegisterDefaultTag(TagManager::kFirstUserTag + n, Lit(userTags[n]).c_str());
        BoolParameters().push_back(AnimParamActionA);
        LoadFlatNavMesh();
        globals = MakeGlobals();
        camera = MakeMainCamera();
        camera->get_transform()->set_position(VorelEngine::Vector3 { 20, kCameraHeight, 20 });
        camera->get_transform()->set_rotation(VorelEngine::Quaternion::Euler(90, 0, 0));
        ground = Box("Ground", VorelEngine::Vector3 { 20, -0.5f, 20 }, VorelEngine::Vector3 { 40, 1, 40 });
        ground->set_tag(GameText(TagGround));
        crate = Box("Crate", VorelEngine::Vector3 { 30, 1, 30 }, VorelEngine::Vector3 { 2, 2, 2 });
        MakeRig();
    }

    void MakeRig()
    {
        player = MakeWalker(Lit(ObjectPlayer).c_str(), VorelEngine::Vector3 { 10, 0, 10 });
        player->SetActive(false);
        footsteps = Add<VorelEngine::AudioSource>(player);
        footsteps->set_clip(Audio().MakeClip());
        facer = Add<TargetFacer>(player);
        facer->range = 4.0f;
        director = Add<StoryDirector>(player);
        director->walkerModelA = Model("Walker A");
        director->walkerModelB = Model("Walker B");
        director->destinationMarker = MakeObject("Marker");
        director->destinationMarker->SetActive(false);
        director->menuPanel = MakeObject("Menu panel");
        director->mixerPanel = MakeObject("Mixer panel");
        director->mixerPanel->SetActive(false);
        director->mixerSliderA = Slider("Music");
        director->mixerSliderB = Slider("Effects");
        director->animatedProp = MakeObject("Animated prop");
        player->SetActive(true);
    }

    // The scene's first frame: the director's restore, then its first step. It makes the screen.
    void Begin() { TouchFrame({}); }

    VorelEngine::GameObject* Box(const char* name, VorelEngine::Vector3 center, VorelEngine::Vector3 size)
    {
        VorelEngine::GameObject* box = MakeObject(name);
        box->get_transform()->set_position(center);
        Add<VorelEngine::BoxCollider>(box)->set_size(size);
        return box;
    }
    VorelEngine::GameObject* Model(const char* name)
    {
        VorelEngine::GameObject* model = MakeObject(name, player);
        MakeAnimator(model);
        Add<AmbientAnimator>(model);
        return model;
    }
    VorelEngine::UI::Slider* Slider(const char* name)
    {
        VorelEngine::GameObject* object = MakeObject(name, UiRoot());
        Add<VorelEngine::RectTransform>(object);
        return Add<VorelEngine::UI::Slider>(object);
    }
    static VorelEngine::Animator* AnimatorOf(VorelEngine::GameObject* model) { return model->GetComponent<AmbientAnimator>()->animator; }
    float PlayerSpeedParameter(VorelEngine::GameObject* model) const { return AnimatorFloat(AnimatorOf(model), AnimParamSpeed); }

    // The finger of a touch frame over the world point, in view points (origin top-left).
    GameTouch Finger(VorelEngine::Vector3 world, int32_t phase, uint64_t finger = 1)
    {
        const VorelEngine::Vector3 pixels = camera->WorldToScreenPoint(world);
        const float x = pixels.x / 2.0f;
        const float y = (960.0f - pixels.y) / 2.0f;
        return GameTouch { finger, phase, x, y, x, y };
    }
    // A finger put down, held for a frame and lifted over the point; the lifted finger is gone the
    // frame after.
    void TapAt(VorelEngine::Vector3 world)
    {
        TouchFrame({ Finger(world, 0) });
        TouchFrame({ Finger(world, 2) });
        TouchFrame({ Finger(world, 3) });
        TouchFrame({});
    }
    // Frames until the agent reports the arrival, at most the count.
    void WalkFrames(int count)
    {
        for (int n = 0; n < count && director->walking; ++n)
            Frame();
    }
    static VorelEngine::Vector3 Flat(VorelEngine::Vector3 point) { return VorelEngine::Vector3 { point.x, 0.0f, point.z }; }

    ScopedManager<TagManager, kTagManagerSlot> tags;
    ScopedManager<PhysicsManager, kPhysicsManagerSlot> physics;
    StoryGlobals* globals = nullptr;
    VorelEngine::Camera* camera = nullptr;
    VorelEngine::GameObject* ground = nullptr;
    VorelEngine::GameObject* crate = nullptr;
    VorelEngine::GameObject* player = nullptr;
    VorelEngine::AudioSource* footsteps = nullptr;
    TargetFacer* facer = nullptr;
    StoryDirector* director = nullptr;
};
}
