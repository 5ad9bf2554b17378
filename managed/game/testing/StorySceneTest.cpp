/*
 * Builds and tears down the small worlds the story tests run in: a manager with its audio, UI
 * labels, animators, a flat navigation mesh, characters and a camera. Scripting objects come from
 * the base fixture's MakeObject and Add, while tags, canvas mode and animator controllers are set
 * on the native objects behind them. Components that read their fields at start-up are added to an
 * inactive object, filled in, and then activated. Controllers and navigation data are remembered
 * by instance id, and TearDown destroys them after the scene objects that use them.
 */
#include "managed/game/testing/StorySceneTest.h"

#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshManager.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/UI/Canvas.h"
#include "Tools/DataBuilder/Animation/AnimatorControllerWriter.h"
#include "Tools/DataBuilder/Navigation/NavMeshDataWriter.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/ui-package/text/Text.h"

namespace GameTesting
{
void StorySceneTest::SetUp()
{
    GameSceneTest::SetUp();
    OrvaneEnsureClassInitialized(OrvaneClassOf<StoryGlobals>());
    // Called directly as well, so each test starts from freshly set static fields even when the
    // class was initialised by an earlier test.
    StoryGlobals::StaticInit();
    BuildGenericBindingNames();
    // MakeAnimator reads both lists when it is called, so a parameter added later does not reach
    // animators already made.
    m_FloatParameters = { AnimParamSpeed, AnimParamGestureA, AnimParamGestureB, AnimParamGestureD };
    m_BoolParameters = { AnimParamActionC, AnimParamActionD, AnimParamActionE };
}

void StorySceneTest::TearDown()
{
    // Objects go first because their animators and agents still refer to the controllers and
    // navigation data destroyed below. The two cached pointers are cleared with them, since they
    // point into destroyed objects.
    DestroyObjects();
    m_UiRoot = nullptr;
    m_Globals = nullptr;
    GetDirectorManager().ProcessChanges();
    for (int32_t id : m_Controllers)
    {
        // Looking the id up again lets a controller that no longer exists be skipped.
        if (::Object* controller = ::Object::IDToPointer(id))
            ::Object::DestroySingleObject(controller);
    }
    m_Controllers.clear();
    DestroyGenericBindingNames();
    if (::Object* data = ::Object::IDToPointer(m_NavMeshData))
    {
        ::Object::DestroySingleObject(data);
        // Runs only when a test loaded a mesh and its data still exists, and only after that data
        // is destroyed.
        GetNavMeshManager()->CleanupRuntimeMesh();
    }
    m_NavMeshData = 0;
    m_Audio.reset();
    // Resets the static fields again while the base fixture is still up, so values a test stored
    // there do not outlive it.
    StoryGlobals::StaticInit();
    GameSceneTest::TearDown();
}

// The kit is made on first use and dropped in TearDown, so tests without sound never create one.
// The reference must not be kept past the test.
GameAudioKit& StorySceneTest::Audio()
{
    if (m_Audio == nullptr)
        m_Audio = std::make_unique<GameAudioKit>();
    return *m_Audio;
}

StoryGlobals* StorySceneTest::MakeGlobals()
{
    VorelEngine::GameObject* object = MakeObject(Lit(ObjectGlobals).c_str());
    Add<VorelEngine::AudioSource>(object);
    // Fields are assigned before the set-up runs, as the scene data does.
    object->SetActive(false);
    StoryGlobals* globals = Add<StoryGlobals>(object);
// Expands to one assignment per number in the list, for example globals->clip7 =
// Audio().MakeClip(), so the order of the list is the order in which the kit makes the clips.
#define STORY_TEST_CLIP(n) globals->clip##n = Audio().MakeClip();
    STORY_CLIP_NUMBERS(STORY_TEST_CLIP)
#undef STORY_TEST_CLIP
    m_Mixer = Audio().MakeMixer({ Lit(TextMixerParamA), Lit(TextMixerParamB) }, 5);
    globals->mixer = m_Mixer.mixer;
    // Five snapshots are requested because index 0 is the starting one; A to D take indices 1 to
    // 4.
    globals->snapshotA = m_Mixer.snapshots[1];
    globals->snapshotB = m_Mixer.snapshots[2];
    globals->snapshotC = m_Mixer.snapshots[3];
    globals->snapshotD = m_Mixer.snapshots[4];
    object->SetActive(true);
    m_Globals = globals;
    // The new manager has its own audio source, so counting restarts at the beginning of that
    // source's list.
    m_SeenShots = 0;
    return globals;
}

// Returns only the tail of the one-shot list. With 2 already seen and 5 in the list, it returns
// the clips at indices 2, 3 and 4 and then remembers 5, so an immediate second call returns
// nothing.
std::vector<int> StorySceneTest::NewClips()
{
    std::vector<int> clips;
    const auto shots = Audio().OneShots(m_Globals != nullptr ? m_Globals->audioSource : nullptr);
    for (size_t index = m_SeenShots; index < shots.size(); ++index)
        clips.push_back(shots[index].clip);
    m_SeenShots = shots.size();
    return clips;
}
}

namespace GameTesting
{
// Later calls return the same canvas until TearDown clears the pointer, so labels made without a
// parent share one root.
VorelEngine::GameObject* StorySceneTest::UiRoot()
{
    if (m_UiRoot == nullptr)
    {
        m_UiRoot = MakeObject("Canvas");
        Add<VorelEngine::RectTransform>(m_UiRoot);
        auto* canvas = Add<VorelEngine::Canvas>(m_UiRoot);
        static_cast<UI::Canvas*>(canvas->m_CachedPtr)->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    }
    return m_UiRoot;
}

VorelEngine::UI::Text* StorySceneTest::MakeLabel(const char* name, VorelEngine::GameObject* parent)
{
    VorelEngine::GameObject* object = MakeObject(name, parent != nullptr ? parent : UiRoot());
    Add<VorelEngine::RectTransform>(object);
    Add<VorelEngine::CanvasRenderer>(object);
    return Add<VorelEngine::UI::Text>(object);
}

std::string StorySceneTest::Shown(VorelEngine::UI::Text* label)
{
    return Utf8(label->get_text());
}

// Finds copies by name: a source called "Rock" is counted through objects called "Rock(Clone)".
// Destruction must be immediate, because a deferred one would let Find return the same copy again
// and the loop would not end.
int StorySceneTest::NewCopies(VorelEngine::GameObject* source)
{
    const std::string name = Utf8(source->get_name()) + "(Clone)";
    int count = 0;
    while (VorelEngine::GameObject* copy = VorelEngine::GameObject::Find(OrvaneNewString(name.c_str())))
    {
        VorelEngine::Object::DestroyImmediate(copy);
        ++count;
    }
    return count;
}
}

namespace GameTesting
{
// Writes a textual controller description with one line per parameter and a single default state,
// builds the controller from it, and attaches an animator that refers to it by id. Returns null,
// with a recorded test failure, when the description is rejected.
VorelEngine::Animator* StorySceneTest::MakeAnimator(VorelEngine::GameObject* object)
{
    std::string text;
    for (GameLiteral name : m_FloatParameters)
        text += "parameter \"" + Lit(name) + "\" float\n";
    for (GameLiteral name : m_BoolParameters)
        text += "parameter \"" + Lit(name) + "\" bool\n";
    text += "layer Base\nstate Idle default\n";
    std::string error;
    AnimatorController* controller = CreateAnimatorController("Story", text, {}, error);
    // EXPECT_NE does not stop the test, so the null check below is still needed.
    EXPECT_NE(controller, nullptr) << error;
    if (controller == nullptr)
        return nullptr;
    controller->AwakeFromLoad(0);
    m_Controllers.push_back(controller->GetInstanceID());
    auto* native = static_cast<::GameObject*>(object->m_CachedPtr);
    const bool active = native->IsSelfActive();
    // The object is held inactive so that the animator has its controller before it becomes
    // active. The object's own active flag is then restored, which leaves an inactive object
    // inactive.
    native->SetActive(false);
    auto* animator = static_cast<::Animator*>(AddComponentByType(*native, &::Animator::s_TypeRecord, nullptr, nullptr));
    animator->m_Controller = controller->GetInstanceID();
    native->SetActive(active);
    return reinterpret_cast<VorelEngine::Animator*>(GetOrCreateScriptingWrapper(animator));
}

// Reads through the controller playable using the hash of the parameter's name. A missing native
// animator or playable reads as 0, so a zero alone does not prove that the parameter was set.
float StorySceneTest::AnimatorFloat(VorelEngine::Animator* animator, GameLiteral name)
{
    float value = 0.0f;
    auto* native = static_cast<::Animator*>(animator->m_CachedPtr);
    if (native != nullptr && native->GetControllerPlayable() != nullptr)
        native->GetControllerPlayable()->GetFloat(HashParameterName(Lit(name).c_str()), value);
    return value;
}

// Works as AnimatorFloat does, with false as the result when there is no native animator or
// playable.
bool StorySceneTest::AnimatorBool(VorelEngine::Animator* animator, GameLiteral name)
{
    uint8_t value = 0;
    auto* native = static_cast<::Animator*>(animator->m_CachedPtr);
    if (native != nullptr && native->GetControllerPlayable() != nullptr)
        native->GetControllerPlayable()->GetBool(HashParameterName(Lit(name).c_str()), value);
    return value != 0;
}
}

namespace GameTesting
{
void StorySceneTest::LoadFlatNavMesh()
{
    NavMeshDataSource source;
    source.name = "Flat";
    // One tile of four 20 x 20 quads: a target moving inside a quad keeps the agent's path.
    source.settings.cellSize = 1.0f;
    // 40 cells of size 1 span 40 units, which matches the 2 x 2 grid of 20-unit quads below.
    // Changing one of these numbers means changing the others.
    source.settings.tileSize = 40;
    source.tiles.push_back(MakeQuadGridTile(0, 0, 2, 20.0f, 0.0f));
    NavMeshData* data = CreateNavMeshData(source);
    m_NavMeshData = data->GetInstanceID();
    GetNavMeshManager()->AddSceneNavMeshData(90, data);
}

VorelEngine::GameObject* StorySceneTest::MakeWalker(const char* name, VorelEngine::Vector3 position)
{
    VorelEngine::GameObject* object = MakeObject(name);
    // The position is set before the agent is added, so the agent is created where the walker
    // stands.
    object->get_transform()->set_position(position);
    Add<VorelEngine::AI::NavMeshAgent>(object);
    return object;
}

NavCharacter* StorySceneTest::MakeNavCharacter(const char* name, VorelEngine::Vector3 position)
{
    VorelEngine::GameObject* object = MakeWalker(name, position);
    // The walker is switched off before NavCharacter is added, so model and startPoint are filled
    // in before the character is activated. The model is parented to the inactive object and so
    // stays inactive in the hierarchy until then.
    object->SetActive(false);
    NavCharacter* character = Add<NavCharacter>(object);
    VorelEngine::GameObject* model = MakeObject("Model", object);
    // The animator goes on before AmbientAnimator, so it is already present when that component is
    // added and activated.
    MakeAnimator(model);
    Add<AmbientAnimator>(model);
    character->model = model;
    // This is the character's own transform, not a separate marker, so the start point moves
    // whenever the character does.
    character->startPoint = object->get_transform();
    object->SetActive(true);
    return character;
}

VorelEngine::Vector3 StorySceneTest::Position(VorelEngine::GameObject* object)
{
    return object->get_transform()->get_position();
}
}

namespace GameTesting
{
VorelEngine::Camera* StorySceneTest::MakeMainCamera(const char* name)
{
    VorelEngine::GameObject* object = MakeObject(name);
    // The tag is set on the native object before the camera component is added.
    static_cast<::GameObject*>(object->m_CachedPtr)->SetTag(kMainCameraTag);
    VorelEngine::Camera* camera = Add<VorelEngine::Camera>(object);
    camera->set_fieldOfView(60.0f);
    return camera;
}
}
