/*
 * Runs the layer against recording elements that log their names when drawn and answer a preset
 * hit rectangle. The fixture builds a screen, a registry and a camera with a GUI layer. Each test
 * adds elements, renders once so that the queued additions take effect, then checks the draw log
 * or hit results.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUIElementRegistry.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Names in draw order, shared by all recording elements. It is static, so the fixture clears it at
// the start of each test.
std::vector<std::string> s_Drawn;

// An element that records its draws and answers a fixed hit rectangle.
class RecordingGUIElement : public GUIElement
{
public:
    explicit RecordingGUIElement(MemLabelId label) : GUIElement(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }

    void RenderGUIElement(const Rectf&, ShaderPassContext&) override { s_Drawn.push_back(GetGameObject().GetName()); }
    // Ignores the camera rectangle, so hit tests depend only on the rectangle the test chose.
    Rectf GetHitRect(const Rectf&) const override { return hitRect; }

    Rectf hitRect;
};
TypeRecord RecordingGUIElement::s_TypeRecord {};

Object* ProduceRecordingElement(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<RecordingGUIElement>(label, label);
}

void RegisterGUILayerTestTypes()
{
    RegisterTestType(&RecordingGUIElement::s_TypeRecord, "RecordingGUIElement", 990960, &GUIElement::s_TypeRecord, ProduceRecordingElement, sizeof(RecordingGUIElement));
}
const TestTypesAtStartUp s_GUILayerTestTypes(RegisterGUILayerTestTypes);

// A 200 x 100 screen seen by a camera with a GUI layer.
class GUILayerTest : public ::testing::Test
{
protected:
    GUILayerTest() : m_Screen(200, 100)
    {
        s_Drawn.clear();
        // Must be read before the create call, which leaves an existing registry alone; afterwards
        // the two cases look the same. Only a registry made here is destroyed at the end.
        m_OwnsRegistry = GetGUIElementRegistry() == nullptr;
        CreateGUIElementRegistry();
        GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", "GUILayer", nullptr);
        m_Objects.push_back(eye);
        m_Layer = static_cast<GUILayer*>(eye->QueryComponentByType(&GUILayer::s_TypeRecord));
        m_Camera = static_cast<Camera*>(eye->QueryComponentByType(&Camera::s_TypeRecord));
    }
    ~GUILayerTest() override
    {
        // Removal is requested while the elements are still alive, because the request reads their
        // instance ids. An element a test already removed does no harm, since removing an absent
        // id is ignored.
        for (RecordingGUIElement* element : m_Elements)
            element->RemoveFromLayers();
        // Applies the removals now, so a registry that outlives this fixture keeps none of its
        // ids.
        GetGUIElementRegistry()->ApplyPending();
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object);
        if (m_OwnsRegistry)
            DestroyGUIElementRegistry();
    }

    RecordingGUIElement* AddElement(const char* name, float z, int32_t layer, const Rectf& hit)
    {
        GameObject* object = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(object);
        object->SetLayer(layer);
        object->QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, z));
        RecordingGUIElement* element = static_cast<RecordingGUIElement*>(AddComponentUnchecked(*object, &RecordingGUIElement::s_TypeRecord));
        element->hitRect = hit;
        // This only queues the id: the element neither draws nor can be hit until Render has run.
        element->AddToLayers();
        m_Elements.push_back(element);
        return element;
    }

    void Render(uint32_t mask = 0xFFFFFFFFu)
    {
        // A default context is enough, because the recording elements never read it.
        ShaderPassContext context;
        GUILayer::RenderGUILayer(mask, context, Rectf(0, 0, 200, 100));
    }

    // Declared first, so the screen exists before the constructor makes the camera and lasts until
    // the destructor body has destroyed the objects.
    ScopedScreenManager m_Screen;
    bool m_OwnsRegistry = false;
    GUILayer* m_Layer = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<RecordingGUIElement*> m_Elements;
};
}

TEST_F(GUILayerTest, ElementsDrawBackToFrontOnTheLayersTheCameraSees)
{
    AddElement("Front", 5.0f, 0, Rectf());
    AddElement("Back", -1.0f, 0, Rectf());
    AddElement("Hidden", 0.0f, 3, Rectf());
    AddElement("Middle", 1.0f, 2, Rectf());
    // Clears only the bit of layer 3, which drops Hidden. Middle, on layer 2, stays and draws
    // between z -1 and z 5.
    Render(~(1u << 3));
    EXPECT_EQ(s_Drawn, (std::vector<std::string> { "Back", "Middle", "Front" }));

    // A removal waits for the next render, which draws without it.
    m_Elements[0]->RemoveFromLayers();
    // Without this the names from the first render would still lead the log.
    s_Drawn.clear();
    Render();
    EXPECT_EQ(s_Drawn, (std::vector<std::string> { "Back", "Hidden", "Middle" }));
}

TEST_F(GUILayerTest, EqualDepthsDrawBothAndTheHitKeepsTheLowerInstanceID)
{
    RecordingGUIElement* first = AddElement("First", 1.0f, 0, Rectf(0, 0, 100, 100));
    RecordingGUIElement* second = AddElement("Second", 1.0f, 0, Rectf(50, 0, 100, 100));
    Render();
    // Only the count is checked, since elements of equal z draw in no defined order.
    EXPECT_EQ(s_Drawn.size(), 2u);
    // Creation order need not match id order, so the expected winner is worked out from the ids.
    GUIElement* lower = first->GetInstanceID() < second->GetInstanceID() ? static_cast<GUIElement*>(first) : second;
    // The rectangles cover x 0 to 100 and 50 to 150: x 60 lies in both, x 10 only in the first and
    // x 160 in neither.
    EXPECT_EQ(m_Layer->HitTest(Vector2f(60, 50)), lower);
    EXPECT_EQ(m_Layer->HitTest(Vector2f(10, 50)), first);
    EXPECT_EQ(m_Layer->HitTest(Vector2f(160, 50)), nullptr);
}

TEST_F(GUILayerTest, HitTestKeepsTheGreatestDepthAndNeverHitsLayerTwoOrTheViewportEdge)
{
    AddElement("Low", 0.0f, 0, Rectf(0, 0, 200, 100));
    RecordingGUIElement* high = AddElement("High", 2.0f, 0, Rectf(0, 0, 200, 100));
    AddElement("Ignored", 9.0f, 2, Rectf(0, 0, 200, 100));
    Render();
    EXPECT_EQ(s_Drawn.size(), 3u) << "layer 2 draws";
    // Ignored has the greatest z, 9, but sits on layer 2, so the hit falls to High at z 2.
    EXPECT_EQ(m_Layer->HitTest(Vector2f(100, 50)), high);
    EXPECT_EQ(m_Layer->HitTest(Vector2f(199.9f, 50)), high);
    EXPECT_EQ(m_Layer->HitTest(Vector2f(200, 50)), nullptr);   // viewport x of 1
    EXPECT_EQ(m_Layer->HitTest(Vector2f(100, 100)), nullptr);
    EXPECT_EQ(m_Layer->HitTest(Vector2f(-1, 50)), nullptr);
    // Removes layer 0 and leaves layer 2 in the camera's mask, so a null result also shows that
    // HitTest itself strips layer 2.
    m_Camera->SetCullingMask(~1u);
    EXPECT_EQ(m_Layer->HitTest(Vector2f(100, 50)), nullptr);
}
