#include "managed/game/testing/GameSceneTest.h"

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneMetadata.h"
#include "Platform/iOS/ApplicationHost.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/GizmoBindings.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingMessaging.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"

namespace GameTesting
{
namespace
{
std::vector<std::string> s_GuiJournal;
std::string s_ClickedButton;

std::string Text(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : std::string(); }

void GuiLabel(OrvaneString* text) { s_GuiJournal.push_back("label:" + Text(text)); }
bool GuiButton(OrvaneString* text)
{
    s_GuiJournal.push_back("button:" + Text(text));
    return !s_ClickedButton.empty() && s_ClickedButton == Text(text);
}
void GuiBeginHorizontal() { s_GuiJournal.push_back("begin"); }
void GuiEndHorizontal() { s_GuiJournal.push_back("end"); }

// Bindings are resolved once per process and then cached, so the test stand-ins go in first.
void InstallBindingsOnce()
{
    static bool s_Installed = false;
    if (s_Installed)
        return;
    s_Installed = true;
    RegisterAllInternalCalls();
    orvane_add_internal_call("VorelEngine.GUILayout::DoLabel(System.String)", reinterpret_cast<const void*>(&GuiLabel));
    orvane_add_internal_call("VorelEngine.GUILayout::DoButton(System.String)", reinterpret_cast<const void*>(&GuiButton));
    orvane_add_internal_call("VorelEngine.GUILayout::BeginHorizontal()", reinterpret_cast<const void*>(&GuiBeginHorizontal));
    orvane_add_internal_call("VorelEngine.GUILayout::EndHorizontal()", reinterpret_cast<const void*>(&GuiEndHorizontal));
}
}

std::vector<std::string>& GuiJournal() { return s_GuiJournal; }
std::string& GuiClickedButton() { return s_ClickedButton; }

void GameSceneTest::SetUp()
{
    InstallBindingsOnce();
    ASSERT_TRUE(LoadGameLiterals(m_DataFolder.Path()));
    s_GuiJournal.clear();
    s_ClickedButton.clear();
    ClearOpenedURLs();
    GetGlobalRandom().SetSeed(kRandomSeed);
    m_Clock = std::make_unique<GameFrameClock>();
    m_GizmoLinesAtStart = GetGizmoLinesRequested();
}

void GameSceneTest::DestroyObjects()
{
    for (int32_t id : m_Roots)
    {
        if (::Object* object = ::Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
    m_Roots.clear();
}

void GameSceneTest::TearDown()
{
    DestroyObjects();
    m_Clock.reset();
    OrvaneLoadMetadata(std::string());
}

VorelEngine::GameObject* GameSceneTest::MakeObject(const char* name, VorelEngine::GameObject* parent)
{
    ::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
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

void GameSceneTest::GuiPass()
{
    for (int32_t id : m_Roots)
    {
        auto* gameObject = static_cast<::GameObject*>(::Object::IDToPointer(id));
        if (gameObject != nullptr)
            Scripting::SendScriptingMessage(*gameObject, "OnGUI", nullptr);
    }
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
