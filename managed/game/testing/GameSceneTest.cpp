/*
 * The base of the game's script tests: it sets up literals, a fixed random seed and a frame clock,
 * makes objects, feeds touches and GUI events, and cleans up afterwards. SetUp notes which root
 * objects already exist, so that DestroyObjects can later remove whatever else turned up at the
 * root. Touches are handed to the input code before a frame is run, while GUI events go straight
 * to the objects without one. Scene loads and preference calls are collected in journals that live
 * for the whole process and are cleared at each SetUp.
 */
#include "managed/game/testing/GameSceneTest.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/GizmoBindings.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Objects/ScriptingMessaging.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/PreferenceCallJournal.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine-api/imgui/GUILayoutUtility.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"

namespace GameTesting
{
namespace
{
// A null string reads as empty, so a scene load without a name still leaves an entry in the
// journal.
std::string Text(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : std::string(); }

std::vector<std::string> s_SceneLoads;
OrvaneObject* (*s_EngineLoadScene)(OrvaneString*, int32_t, bool, bool) = nullptr;

OrvaneObject* LoadScene(OrvaneString* name, int32_t buildIndex, bool additive, bool completeNextFrame)
{
    // Recorded before the engine is called, so the request is listed whatever the load returns.
    s_SceneLoads.push_back(Text(name));
    return s_EngineLoadScene != nullptr ? s_EngineLoadScene(name, buildIndex, additive, completeNextFrame) : nullptr;
}

// Bindings are resolved once per process and then cached, so the test stand-ins go in first.
void InstallBindingsOnce()
{
    static bool s_Installed = false;
    if (s_Installed)
        return;
    s_Installed = true;
    InstallGUIPassBindings();
    InstallPreferenceCallJournal();
    InterceptInternalCall("VorelEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)",
        s_EngineLoadScene, &LoadScene);
}
}

std::vector<std::string>& PrefsJournal() { return PreferenceCallJournal(); }
std::vector<std::string>& SceneLoads() { return s_SceneLoads; }

namespace
{
// The game objects alive at the root, by instance id.
std::set<int32_t> RootGameObjects()
{
    dynamic_array<::Object*> objects(kMemTempAlloc);
    ::Object::FindAllDerivedObjects(&::GameObject::s_TypeRecord, objects, false);
    std::set<int32_t> roots;
    for (::Object* object : objects)
    {
        ::Transform* transform = static_cast<::GameObject*>(object)->QueryTransform();
        // An object without a transform cannot have a parent and counts as a root.
        if (transform == nullptr || transform->GetParent() == nullptr)
            roots.insert(object->GetInstanceID());
    }
    return roots;
}
}

void GameSceneTest::SetUp()
{
    // Taken before the test makes anything; objects in this set are left alone at the end.
    m_RootsAtStart = RootGameObjects();
    InstallBindingsOnce();
    ASSERT_TRUE(LoadGameLiterals(m_DataFolder.Path()));
    PreferenceCallJournal().clear();
    s_SceneLoads.clear();
    ClearOpenedURLs();
    // The same seed for each test makes its random draws repeat, whichever tests ran before it.
    GetGlobalRandom().SetSeed(kRandomSeed);
    m_Clock = std::make_unique<GameFrameClock>();
    // The engine's count carries on from test to test, so GizmoLines reports the difference from
    // this mark.
    m_GizmoLinesAtStart = GetGizmoLinesRequested();
}

void GameSceneTest::DestroyObjects()
{
    // Ids are kept instead of pointers because a script may already have destroyed the object;
    // such an id finds nothing.
    for (int32_t id : m_Roots)
    {
        if (::Object* object = ::Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
    m_Roots.clear();
    // What the scripts made at the root (copies, spawned objects) goes too, or later tests find it.
    for (int32_t id : RootGameObjects())
    {
        if (m_RootsAtStart.count(id) != 0)
            continue;
        // The set of roots was gathered once, before the loop, so destroying one object may have
        // taken another with it; the lookup skips those.
        if (::Object* object = ::Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
}

void GameSceneTest::TearDown()
{
    ResetTouchesForFrame();
    // The objects go while the clock's managers are still in place, since destroying them can
    // still reach the scripts and their delayed calls.
    DestroyObjects();
    m_Screen.reset();
    m_Clock.reset();
    OrvaneLoadMetadata(std::string());
}

VorelEngine::GameObject* GameSceneTest::MakeObject(const char* name, VorelEngine::GameObject* parent)
{
    ::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    // Only an object without a parent is recorded, since a child is destroyed along with its
    // parent. The recorded ids also decide which objects GuiPass visits.
    if (parent != nullptr)
        gameObject->QueryTransform()->SetParent(static_cast<::GameObject*>(parent->m_CachedPtr)->QueryTransform(), false);
    else
        m_Roots.push_back(gameObject->GetInstanceID());
    return reinterpret_cast<VorelEngine::GameObject*>(GetOrCreateScriptingWrapper(gameObject));
}

void GameSceneTest::Frame()
{
    m_Clock->Frame();
}

void GameSceneTest::Frames(int count)
{
    for (int frame = 0; frame < count; ++frame)
        Frame();
}

void GameSceneTest::LongFrame(double seconds)
{
    m_Clock->Frame(seconds);
}

void GameSceneTest::TouchFrame(const std::vector<GameTouch>& touches)
{
    // Touches are given in a view of 320 by 480 on a screen of 640 by 960 pixels, a scale of 2:
    // the middle of the view, (160, 240), is the pixel (320, 480).
    static constexpr TouchViewBounds kView = { 320.0f, 480.0f };
    // The screen and the input are set up at the first touch frame and kept until TearDown, so a
    // finger can be followed over several frames.
    if (m_Screen == nullptr)
    {
        m_Screen = std::make_unique<ScopedScreenManager>(640, 960);
        InitNativeInput();
        ResetTouchesForFrame();
    }
    std::vector<PlatformTouch> events;
    std::vector<uint64_t> down;
    for (const GameTouch& touch : touches)
    {
        PlatformTouch event {};
        event.identity = touch.finger;
        event.phase = touch.phase;
        event.locationX = touch.x;
        event.locationY = touch.y;
        event.previousLocationX = touch.previousX;
        event.previousLocationY = touch.previousY;
        event.timestamp = Time();
        event.tapCount = 1;
        events.push_back(event);
        // An ended or cancelled touch still sends its event but is no longer down: with finger 1
        // moving and finger 2 ending, there are two events and only finger 1 is in this list.
        if (touch.phase != kTouchPhaseEnded && touch.phase != kTouchPhaseCancelled)
            down.push_back(touch.finger);
    }
    ProcessTouches(events.data(), static_cast<uint32_t>(events.size()), down.data(), static_cast<uint32_t>(down.size()), kView);
    // Committed before the frame runs, so the scripts' updates in that frame see these touches.
    CommitTouchFrame();
    Frame();
}

void GameSceneTest::GuiPass(int32_t eventType, float mouseX, float mouseY)
{
    for (int32_t id : m_Roots)
    {
        auto* gameObject = static_cast<::GameObject*>(::Object::IDToPointer(id));
        // Sends OnGUI to this object alone, so scripts on children and on objects spawned by
        // scripts are not reached. The object's id also names the pass, which is how GuiLayoutOf
        // finds its layout.
        if (gameObject != nullptr)
            RunGUIPass(id, eventType, [&] { Scripting::SendScriptingMessage(*gameObject, "OnGUI", nullptr); }, true, Vector2f(mouseX, mouseY));
    }
}

void GameSceneTest::GuiClick(float mouseX, float mouseY)
{
    // A button answers on the release and needs the press first, so both passes use the same
    // position.
    GuiPass(kInputEventMouseDown, mouseX, mouseY);
    GuiPass(kInputEventMouseUp, mouseX, mouseY);
}

VorelEngine::GUILayoutGroup* GameSceneTest::GuiLayoutOf(VorelEngine::GameObject* gameObject)
{
    // Stays null when no layout is stored under the object's id, and the result is then null too.
    VorelEngine::GUILayoutUtility::LayoutCache* cache = nullptr;
    // Makes sure the cache table exists before it is read below.
    VorelEngine::GUILayoutUtility::EnsureStatics();
    VorelEngine::GUILayoutUtility::s_LayoutCaches->TryGetValue(static_cast<::GameObject*>(gameObject->m_CachedPtr)->GetInstanceID(), &cache);
    return cache != nullptr ? cache->m_TopLevel : nullptr;
}

uint64_t GameSceneTest::GizmoLines() const
{
    return GetGizmoLinesRequested() - m_GizmoLinesAtStart;
}

float GameSceneTest::Time() const
{
    return static_cast<float>(m_Clock->Time());
}
}
