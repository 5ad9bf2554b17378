/*
 * Builds the objects the graphic tests work on and runs the canvas update whenever a test asks for
 * it. MakeCanvas records each native canvas, and RunPass first sends the engine-wide update, then
 * updates the recorded canvases one by one. MakeGraphic builds on MakeElement, which sizes the
 * rectangle. Set-up and tear-down both run a pass, so queued work does not leak from one test into
 * the next.
 */
#include "managed/ui-package/rendering/UiGraphicTestScene.h"

#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/UI/Canvas.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/rendering/masking/UiStencilMaterialCache.h"

namespace UiGraphicTests
{
void PlainGraphic::ctor()
{
    // Must run before the assignment below, so that false holds whatever the base constructor
    // leaves in m_OldMeshPath.
    UiMaskableGraphic::ctor();
    m_OldMeshPath = false;
}

void UiGraphicTestScene::SetUp()
{
    GameSceneTest::SetUp();
    UI::Canvas::InstallRendererHost();
    // Each test starts with whatever earlier tests left in the pass and in the cache cleared.
    RunPass();
    VorelEngine::UI::UiStencilMaterialCache::ReleaseAll();
}

void UiGraphicTestScene::TearDown()
{
    // The order matters: with the objects destroyed and the ids cleared, the pass below only
    // drains what is still queued and updates no canvas of this test.
    DestroyObjects();
    m_Canvases.clear();
    RunPass();
    GameSceneTest::TearDown();
}

VorelEngine::Canvas* UiGraphicTestScene::MakeCanvas(const char* name, VorelEngine::GameObject* parent)
{
    VorelEngine::GameObject* object = MakeElement(name, parent, 100.0f, 100.0f);
    auto* canvas = Add<VorelEngine::Canvas>(object);
    auto* native = static_cast<UI::Canvas*>(canvas->m_CachedPtr);
    native->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    // Keeps the id, not the pointer, because a test may destroy its canvas. RunPass looks each id
    // up again and skips those that no longer resolve.
    m_Canvases.push_back(native->GetInstanceID());
    return canvas;
}

void UiGraphicTestScene::RunPass()
{
    VorelEngine::Canvas::ForceUpdateCanvases();
    for (int32_t id : m_Canvases)
    {
        if (auto* canvas = static_cast<UI::Canvas*>(::Object::IDToPointer(id)))
            canvas->UpdateCanvas();
    }
}

VorelEngine::GameObject* UiGraphicTestScene::MakeElement(const char* name, VorelEngine::GameObject* parent, float width, float height)
{
    VorelEngine::GameObject* object = MakeObject(name, parent);
    auto* rect = Add<VorelEngine::RectTransform>(object);
    // sizeDelta equals the size only while the anchors coincide; with stretched anchors it would
    // be added to the parent's extent.
    rect->set_sizeDelta(VorelEngine::Vector2 { width, height });
    return object;
}

PlainGraphic* UiGraphicTestScene::MakeGraphic(const char* name, VorelEngine::GameObject* parent, float width, float height)
{
    VorelEngine::GameObject* object = MakeElement(name, parent, width, height);
    // Added before the graphic, so the renderer is already there when the graphic first looks for
    // it.
    Add<VorelEngine::CanvasRenderer>(object);
    return Add<PlainGraphic>(object);
}
}

ORVANE_CLASS(UiGraphicTests::PlainGraphic, "UiGraphicTests", "PlainGraphic", kTestScriptImage, VorelEngine::UI::UiMaskableGraphic)
{
    ORVANE_METHOD(".ctor", &UiGraphicTests::PlainGraphic::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
