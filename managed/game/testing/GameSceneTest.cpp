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
#include "managed/engine-api/imgui/GUILayoutUtility.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"

namespace GameTesting
{
namespace
{
// Bindings are resolved once per process and then cached, so they go in before any script runs.
void InstallBindingsOnce()
{
    static bool s_Installed = false;
    if (s_Installed)
        return;
    s_Installed = true;
    InstallGUIPassBindings();
}
}

void GameSceneTest::SetUp()
{
    InstallBindingsOnce();
    ASSERT_TRUE(LoadGameLiterals(m_DataFolder.Path()));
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

void GameSceneTest::GuiPass(int32_t eventType, float mouseX, float mouseY)
{
    for (int32_t id : m_Roots)
    {
        auto* gameObject = static_cast<::GameObject*>(::Object::IDToPointer(id));
        if (gameObject != nullptr)
            RunGUIPass(id, eventType, [&] { Scripting::SendScriptingMessage(*gameObject, "OnGUI", nullptr); }, true, Vector2f(mouseX, mouseY));
    }
}

void GameSceneTest::GuiClick(float mouseX, float mouseY)
{
    GuiPass(kInputEventMouseDown, mouseX, mouseY);
    GuiPass(kInputEventMouseUp, mouseX, mouseY);
}

VorelEngine::GUILayoutGroup* GameSceneTest::GuiLayoutOf(VorelEngine::GameObject* gameObject)
{
    VorelEngine::GUILayoutUtility::LayoutCache* cache = nullptr;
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
