/*
 * Records the layout calls of scripted components as text lines and gives tests ready-made
 * rectangles and a view of the layout queue. Each scripted measuring or arranging method goes
 * through Write into the one journal, which SetUp empties before a test. The class descriptions at
 * the end declare which layout interface each component implements.
 */
#include "managed/ui-package/layout/UiLayoutTestScene.h"

#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/ui-package/layout/IUiLayoutGroupDriver.h"
#include "managed/ui-package/layout/IUiLayoutSelfDriver.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"

namespace UiLayoutTests
{
namespace
{
// Puts the owning object's name before the operation, so "measure x" on an object named Root gives
// "Root measure x". Objects with the same name can't be told apart in the journal.
void Write(VorelEngine::Component* component, const char* operation)
{
    Journal().push_back(OrvaneStringToUTF8(component->get_gameObject()->get_name()) + " " + operation);
}
}

std::vector<std::string>& Journal()
{
    // Created on first use and kept for the whole run, so lines outlive a test unless they are
    // cleared.
    static std::vector<std::string> journal;
    return journal;
}

void ScriptedSource::ctor()
{
    for (float& size : m_Sizes)
        size = -1.0f;
}

// Sets one axis and leaves the other as it was: axis 0 fills elements 0 to 2, axis 1 fills 3 to 5,
// so Set(10, 20, 1, 1) makes the least height 10. Other axis values would index outside the array.
void ScriptedSource::Set(float least, float ideal, float stretch, int32_t axis)
{
    m_Sizes[axis * 3] = least;
    m_Sizes[axis * 3 + 1] = ideal;
    m_Sizes[axis * 3 + 2] = stretch;
}

void ScriptedSource::MeasureHorizontal() { Write(this, "measure x"); }
void ScriptedSource::MeasureVertical() { Write(this, "measure y"); }
void ScriptedGroupDriver::ArrangeHorizontal() { Write(this, "arrange x"); }
void ScriptedGroupDriver::ArrangeVertical() { Write(this, "arrange y"); }
// Writes fit instead of arrange, so that a group driver and a self driver on one object leave
// different lines.
void ScriptedSelfDriver::ArrangeHorizontal() { Write(this, "fit x"); }
void ScriptedSelfDriver::ArrangeVertical() { Write(this, "fit y"); }

void UiLayoutTestScene::SetUp()
{
    UiGraphicTestScene::SetUp();
    // Comes after the base set-up so that lines written during it are dropped too.
    Journal().clear();
}

VorelEngine::RectTransform* UiLayoutTestScene::RectOf(VorelEngine::Component* component)
{
    return OrvaneCast<VorelEngine::RectTransform>(component->get_transform());
}

VorelEngine::RectTransform* UiLayoutTestScene::RectOf(VorelEngine::GameObject* object)
{
    return OrvaneCast<VorelEngine::RectTransform>(object->get_transform());
}

VorelEngine::RectTransform* UiLayoutTestScene::MakeRect(const char* name, VorelEngine::GameObject* parent, float width, float height)
{
    VorelEngine::RectTransform* rect = RectOf(MakeElement(name, parent, width, height));
    // Both anchors sit at one point, so the rectangle doesn't stretch with its parent.
    rect->set_anchorMin(VorelEngine::Vector2 { 0.0f, 0.0f });
    rect->set_anchorMax(VorelEngine::Vector2 { 0.0f, 0.0f });
    rect->set_pivot(VorelEngine::Vector2 { 0.0f, 0.0f });
    return rect;
}

// Returns a copy in queue order, but the rebuilders in it are the pooled ones: m_Root is null
// again once a pass has released them, so read it before RunPass.
std::vector<VorelEngine::UI::UiLayoutRebuilder*> UiLayoutTestScene::QueuedRebuilders()
{
    std::vector<VorelEngine::UI::UiLayoutRebuilder*> queued;
    auto* queue = VorelEngine::UI::UiRebuildRegistry::Shared()->m_LayoutQueue;
    for (int32_t i = 0; i < queue->get_Count(); ++i)
    {
        // Entries of another type give null here and are left out.
        if (auto* rebuilder = OrvaneAs<VorelEngine::UI::UiLayoutRebuilder>(queue->get_Item(i)))
            queued.push_back(rebuilder);
    }
    return queued;
}
}

using namespace UiLayoutTests;

ORVANE_CLASS(ScriptedSource, "UiLayoutTests", "ScriptedSource", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSource);
    ORVANE_METHOD(".ctor", &ScriptedSource::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureHorizontal", &ScriptedSource::MeasureHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureVertical", &ScriptedSource::MeasureVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastWidth", &ScriptedSource::get_LeastWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealWidth", &ScriptedSource::get_IdealWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchWidth", &ScriptedSource::get_StretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastHeight", &ScriptedSource::get_LeastHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealHeight", &ScriptedSource::get_IdealHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchHeight", &ScriptedSource::get_StretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_SourcePriority", &ScriptedSource::get_SourcePriority, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ScriptedGroupDriver, "UiLayoutTests", "ScriptedGroupDriver", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutGroupDriver);
    ORVANE_METHOD("ArrangeHorizontal", &ScriptedGroupDriver::ArrangeHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeVertical", &ScriptedGroupDriver::ArrangeVertical, kOrvaneInstance, kOrvaneNotVirtual);
}

// Has the same two methods as ScriptedGroupDriver; the interface declared here is what makes it a
// self driver, which the arrange walk calls first.
ORVANE_CLASS(ScriptedSelfDriver, "UiLayoutTests", "ScriptedSelfDriver", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSelfDriver);
    ORVANE_METHOD("ArrangeHorizontal", &ScriptedSelfDriver::ArrangeHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ArrangeVertical", &ScriptedSelfDriver::ArrangeVertical, kOrvaneInstance, kOrvaneNotVirtual);
}
