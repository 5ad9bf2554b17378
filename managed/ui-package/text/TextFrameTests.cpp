#include <gtest/gtest.h>

#include <memory>

#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "managed/engine-api/text/Font.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/ui-package/rendering/effects/IMeshModifier.h"
#include "managed/ui-package/rendering/VertexHelper.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"
#include "managed/ui-package/text/Text.h"

namespace TextFrameTests
{
// Counts the geometry builds of the graphic on its object: one per upload to the renderer.
struct UploadCounter : VorelEngine::MonoBehaviour
{
    int32_t uploads;

    void ModifyMesh(VorelEngine::UI::VertexHelper*) { ++uploads; }
    void ModifyMeshOld(VorelEngine::Mesh*) {}
};

// Gives the text its next content in "Update" when one is waiting.
struct Relabel : VorelEngine::MonoBehaviour
{
    VorelEngine::UI::Text* target;
    OrvaneString* next;

    void Update()
    {
        if (next == nullptr)
            return;
        target->set_text(next);
        next = nullptr;
    }
};
}

using TextFrameTests::Relabel;
using TextFrameTests::UploadCounter;

ORVANE_CLASS(UploadCounter, "TextFrameTests", "UploadCounter", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(VorelEngine::UI::IMeshModifier);
    ORVANE_FIELD(uploads, kOrvaneFieldPublic);
    ORVANE_METHOD("ModifyMesh", &UploadCounter::ModifyMeshOld, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ModifyMesh", &UploadCounter::ModifyMesh, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(Relabel, "TextFrameTests", "Relabel", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(next, kOrvaneFieldPublic);
    ORVANE_METHOD("Update", &Relabel::Update, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using VorelEngine::UI::Text;

// A canvas with a plain graphic and a text on the size-16 bitmap test font, run frame by frame.
class TextFrameTest : public UiGraphicTests::UiGraphicTestScene
{
protected:
    void SetUp() override
    {
        UiGraphicTestScene::SetUp();
        m_Font = std::make_unique<LayoutTestFont>();
        VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
        graphic = MakeGraphic("Quad", canvas->get_gameObject());
        graphicUploads = Add<UploadCounter>(graphic->get_gameObject());
        VorelEngine::GameObject* label = MakeElement("Label", canvas->get_gameObject(), 100.0f, 40.0f);
        Add<VorelEngine::CanvasRenderer>(label);
        text = Add<Text>(label);
        text->set_font(reinterpret_cast<VorelEngine::Font*>(GetOrCreateScriptingWrapper(m_Font->font)));
        text->set_fontSize(16);
        text->set_text(OrvaneNewString("ab"));
        textUploads = Add<UploadCounter>(label);
        relabel = Add<Relabel>(label);
        relabel->target = text;
        m_UpdateCanvases = GetPlayerLoopStepTable().frameHooks[kCanvasUpdateHook - kFrameHookFirstSlot];
        ASSERT_NE(nullptr, m_UpdateCanvases);
    }
    void TearDown() override
    {
        UiGraphicTestScene::TearDown();
        m_Font.reset();
        VorelEngine::Font::textureRebuilt = nullptr;
    }

    // The player loop's script update, then its canvas update, which runs the rebuild pass
    // through the managed canvas notification and then takes the renderers' changes.
    void UiFrame()
    {
        Frame();
        m_UpdateCanvases();
    }
    int32_t DrawnTextVertices() { return static_cast<UI::CanvasRenderer*>(text->GetUiRenderer()->m_CachedPtr)->GetCountedVertices(); }

    static constexpr int32_t kCanvasUpdateHook = 226;

    std::unique_ptr<LayoutTestFont> m_Font;
    PlayerLoopFrameHook m_UpdateCanvases = nullptr;
    VorelEngine::UI::UiMaskableGraphic* graphic = nullptr;
    Text* text = nullptr;
    UploadCounter* graphicUploads = nullptr;
    UploadCounter* textUploads = nullptr;
    Relabel* relabel = nullptr;
};

TEST_F(TextFrameTest, EachChangeUploadsOnceAndASteadyFrameUploadsAndAllocatesNothing)
{
    UiFrame();
    EXPECT_EQ(1, graphicUploads->uploads);
    EXPECT_EQ(1, textUploads->uploads);
    EXPECT_EQ(8, DrawnTextVertices());

    UiFrame();  // warms the pools and caches a first steady frame may still fill
    const uint64_t allocationsBefore = OrvaneThreadAllocationCount();
    UiFrame();
    EXPECT_EQ(allocationsBefore, OrvaneThreadAllocationCount()) << "a frame without changes allocates no managed memory";
    EXPECT_EQ(1, graphicUploads->uploads);
    EXPECT_EQ(1, textUploads->uploads);

    // Two changes to one text in a frame still upload it once; the graphic is left alone.
    text->set_text(OrvaneNewString("abc"));
    text->set_alignment(4);
    UiFrame();
    EXPECT_EQ(1, graphicUploads->uploads);
    EXPECT_EQ(2, textUploads->uploads);
    graphic->SetTint(VorelEngine::Color { 1.0f, 0.0f, 0.0f, 1.0f });
    UiFrame();
    EXPECT_EQ(2, graphicUploads->uploads);
    EXPECT_EQ(2, textUploads->uploads);
}

TEST_F(TextFrameTest, ATextChangedInUpdateIsDrawnInThatFrame)
{
    UiFrame();
    ASSERT_EQ(8, DrawnTextVertices());
    relabel->next = OrvaneNewString("abcd");
    UiFrame();
    EXPECT_EQ(16, DrawnTextVertices()) << "four glyph quads";
    EXPECT_EQ(2, textUploads->uploads);
}
}
