#include "managed/engine-api/ui/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/OrvaneDelegate.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/CanvasRendererBindings.h"
#include "Runtime/UI/UITestScene.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/ICanvasHitFilter.h"
#include "managed/engine-api/ui/RectTransformUtility.h"

namespace
{
using VorelEngine::Vector2;
using VorelEngine::Vector3;

std::vector<std::string> s_Heard;
void HearFirst() { s_Heard.push_back("first"); }
void HearSecond() { s_Heard.push_back("second"); }

class ManagedCanvasTest : public UITestScene
{
protected:
    ManagedCanvasTest()
    {
        RegisterCanvasBindings();
        RegisterCanvasRendererBindings();
        s_Heard.clear();
        VorelEngine::Canvas::willRenderCanvases = nullptr;
    }
    ~ManagedCanvasTest() override { VorelEngine::Canvas::willRenderCanvases = nullptr; }

    template<class Managed>
    static Managed* Wrap(Object& native)
    {
        return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(&native));
    }

    using Listener = VorelEngine::Canvas::WillRenderCanvases;
    static Listener* Make(void (*function)()) { return OrvaneNewDelegate<Listener>(nullptr, function); }

    // As the canvas manager does once per frame: the method found by name, invoked without arguments.
    static void EngineSendsWillRender()
    {
        ScriptingInvocation invocation(GetOrBuildUIScriptingClasses().Method(0));
        InvokeScriptingTableMethod(invocation, nullptr);
    }
};
}

TEST_F(ManagedCanvasTest, EngineNotificationReachesSubscribersInOrderUntilRemoved)
{
    Listener* first = Make(&HearFirst);
    VorelEngine::Canvas::add_willRenderCanvases(first);
    VorelEngine::Canvas::add_willRenderCanvases(Make(&HearSecond));
    EngineSendsWillRender();
    VorelEngine::Canvas::remove_willRenderCanvases(first);
    VorelEngine::Canvas::ForceUpdateCanvases();
    const std::vector<std::string> expected = { "first", "second", "second" };
    EXPECT_EQ(expected, s_Heard);
}

TEST_F(ManagedCanvasTest, WrappersReadAndWriteTheNativeCanvasGroupAndRenderer)
{
    GameObject& rootObject = Element("Root");
    UI::Canvas& root = Add<UI::Canvas>(rootObject);
    root.SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    GameObject& childObject = Element("Child", &rootObject);
    UI::Canvas& child = Add<UI::Canvas>(childObject);
    UI::CanvasGroup& group = Add<UI::CanvasGroup>(childObject);
    UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(childObject);

    auto* managedChild = Wrap<VorelEngine::Canvas>(child);
    ASSERT_EQ(managedChild->klass, OrvaneClassOf<VorelEngine::Canvas>());
    EXPECT_EQ(Wrap<VorelEngine::Canvas>(root), managedChild->get_rootCanvas());
    EXPECT_FALSE(managedChild->get_isRootCanvas());
    managedChild->set_overrideSorting(true);
    EXPECT_TRUE(child.GetOverrideSorting());
    EXPECT_EQ(VorelEngine::RenderMode_ScreenSpaceOverlay, Wrap<VorelEngine::Canvas>(root)->get_renderMode());

    // The group answers the hit filter with its blocks-raycasts flag, whatever the point.
    auto* filter = Wrap<VorelEngine::ICanvasHitFilter>(group);
    group.SetBlocksRaycasts(false);
    EXPECT_FALSE(filter->AcceptsHit(Vector2 { 1.0f, 2.0f }, nullptr));
    group.SetBlocksRaycasts(true);
    EXPECT_TRUE(filter->AcceptsHit(Vector2 { -5.0f, 9.0f }, nullptr));

    auto* managedRenderer = Wrap<VorelEngine::CanvasRenderer>(renderer);
    const VorelEngine::Color red { 1.0f, 0.0f, 0.0f, 0.5f };
    managedRenderer->SetColor(red);
    EXPECT_EQ(0.5f, managedRenderer->GetColor().a);
    managedRenderer->set_cull(true);
    EXPECT_TRUE(renderer.GetCull());
    // The texture form makes room for one material and fills slot 0.
    managedRenderer->SetMaterial(static_cast<VorelEngine::Material*>(nullptr), static_cast<VorelEngine::Texture*>(nullptr));
    EXPECT_EQ(1, managedRenderer->get_materialCount());
}

TEST_F(ManagedCanvasTest, OverlayScreenPointMeetsARectangleFacingTheScreen)
{
    GameObject& element = Element("Element");
    auto* rect = Wrap<VorelEngine::RectTransform>(*element.QueryTransform());
    const VorelEngine::Ray ray = VorelEngine::RectTransformUtility::ScreenPointToRay(nullptr, Vector2 { 10.0f, 20.0f });
    EXPECT_EQ(-100.0f, ray.m_Origin.z);
    Vector3 world {};
    ASSERT_TRUE(VorelEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2 { 10.0f, 20.0f }, nullptr, &world));
    EXPECT_EQ(10.0f, world.x);
    EXPECT_EQ(20.0f, world.y);
    EXPECT_EQ(0.0f, world.z);
    Vector2 local {};
    EXPECT_TRUE(VorelEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2 { 10.0f, 20.0f }, nullptr, &local));
    EXPECT_EQ(10.0f, local.x);
    const std::string raised = DescribeRaised([&] {
        VorelEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(nullptr, Vector2 {}, nullptr, &world);
    });
    EXPECT_EQ("System.NullReferenceException", raised.substr(0, raised.find(':')));
}

TEST_F(ManagedCanvasTest, MirroringKeepsTheRootsPositionButMirrorsEveryRectChild)
{
    GameObject& rootObject = Element("Root");
    GameObject& childObject = Element("Child", &rootObject);
    auto* root = Wrap<VorelEngine::RectTransform>(*rootObject.QueryTransform());
    auto* child = Wrap<VorelEngine::RectTransform>(*childObject.QueryTransform());
    for (VorelEngine::RectTransform* rect : { root, child })
    {
        rect->set_anchorMin(Vector2 { 0.2f, 0.1f });
        rect->set_anchorMax(Vector2 { 0.5f, 0.3f });
        rect->set_anchoredPosition(Vector2 { 4.0f, 6.0f });
        rect->set_pivot(Vector2 { 0.25f, 0.5f });
    }
    VorelEngine::RectTransformUtility::MirrorLayoutAlongAxis(root, 0, true, true);
    EXPECT_EQ(root->get_pivot().x, 0.75f);
    EXPECT_EQ(root->get_anchoredPosition().x, 4.0f);
    EXPECT_EQ(root->get_anchorMin().x, 0.2f);
    EXPECT_EQ(child->get_pivot().x, 0.75f);
    EXPECT_EQ(child->get_anchoredPosition().x, -4.0f);
    EXPECT_FLOAT_EQ(child->get_anchorMin().x, 0.5f);
    EXPECT_FLOAT_EQ(child->get_anchorMax().x, 0.8f);
    EXPECT_EQ(child->get_anchorMin().y, 0.1f);

    VorelEngine::RectTransformUtility::SwapLayoutAxes(child, false, false);
    EXPECT_EQ(child->get_pivot().y, 0.75f);
    EXPECT_EQ(child->get_anchoredPosition().x, 6.0f);
    EXPECT_EQ(child->get_anchorMin().y, 0.5f);

    const std::string raised = DescribeRaised([&] { VorelEngine::RectTransformUtility::MirrorLayoutAlongAxis(root, 2, false, false); });
    EXPECT_EQ("System.IndexOutOfRangeException", raised.substr(0, raised.find(':')));
}
