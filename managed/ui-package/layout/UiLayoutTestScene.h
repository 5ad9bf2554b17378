#pragma once
// The scene of the layout tests: rectangles under a canvas, scripted layout sources and drivers
// that answer set sizes and write what they were asked to do into one journal, and the layout
// queue of the rebuild registry as seen from the test.
#include <string>
#include <vector>

#include "managed/ui-package/layout/UiLayoutRebuilder.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"

namespace UiLayoutTests
{
// "<object> <operation>" lines: "measure x", "measure y", "arrange x", "arrange y".
std::vector<std::string>& Journal();

// A layout source whose six answers (least, ideal and stretch width, then height) and priority are
// set by the test; every answer starts unset (-1).
struct ScriptedSource : VorelEngine::MonoBehaviour
{
    float m_Sizes[6];
    int32_t m_Priority;

    void ctor();
    void Set(float least, float ideal, float stretch, int32_t axis);
    void MeasureHorizontal();
    void MeasureVertical();
    float get_LeastWidth() { return m_Sizes[0]; }
    float get_IdealWidth() { return m_Sizes[1]; }
    float get_StretchWidth() { return m_Sizes[2]; }
    float get_LeastHeight() { return m_Sizes[3]; }
    float get_IdealHeight() { return m_Sizes[4]; }
    float get_StretchHeight() { return m_Sizes[5]; }
    int32_t get_SourcePriority() { return m_Priority; }
};

// Drivers that only write their arranging calls into the journal.
struct ScriptedGroupDriver : VorelEngine::MonoBehaviour
{
    void ArrangeHorizontal();
    void ArrangeVertical();
};

struct ScriptedSelfDriver : VorelEngine::MonoBehaviour
{
    void ArrangeHorizontal();
    void ArrangeVertical();
};

class UiLayoutTestScene : public UiGraphicTests::UiGraphicTestScene
{
protected:
    void SetUp() override;

    static VorelEngine::RectTransform* RectOf(VorelEngine::Component* component);
    static VorelEngine::RectTransform* RectOf(VorelEngine::GameObject* object);
    // An element anchored at its parent's lower-left corner with its pivot there too.
    VorelEngine::RectTransform* MakeRect(const char* name, VorelEngine::GameObject* parent, float width, float height);
    // The rebuilders waiting in the registry's layout queue.
    static std::vector<VorelEngine::UI::UiLayoutRebuilder*> QueuedRebuilders();
};
}
