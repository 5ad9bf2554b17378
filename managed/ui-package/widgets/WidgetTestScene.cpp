/*
 * Supplies the helpers that widget tests share: placed graphics, blank event records, screen
 * points and a recorder for float events. The recorder is one list for the whole program, filled
 * by a plain listener function and read back through a reference.
 */
#include "managed/ui-package/widgets/WidgetTestScene.h"

#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace WidgetTests
{
namespace
{
std::vector<float> s_Reported;
void ReportValue(OrvaneObject*, float value) { s_Reported.push_back(value); }
}

std::vector<float>& ReportedValues() { return s_Reported; }

void ListenToValues(VorelEngine::Events::VorelEvent<float>* event, OrvaneObject* owner)
{
    // Emptied on registration, so a test sees just the values raised after this call. Listening to
    // a second event also discards what the first one reported.
    s_Reported.clear();
    event->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<float>>(owner, &ReportValue));
}

UiGraphicTests::PlainGraphic* WidgetTestScene::MakeGraphicAt(const char* name, VorelEngine::GameObject* parent, VorelEngine::Vector2 position)
{
    UiGraphicTests::PlainGraphic* graphic = MakeGraphic(name, parent);
    graphic->GetOwnRect()->set_anchoredPosition(position);
    return graphic;
}

VorelEngine::UI::UiPointerEventData* WidgetTestScene::NewPointerEvent()
{
    auto* record = OrvaneNew<VorelEngine::UI::UiPointerEventData>();
    record->ctor(nullptr);
    return record;
}

VorelEngine::UI::UiAxisEventData* WidgetTestScene::NewAxisEvent()
{
    auto* record = OrvaneNew<VorelEngine::UI::UiAxisEventData>();
    record->ctor(nullptr);
    return record;
}

VorelEngine::Vector2 WidgetTestScene::ScreenPointOf(VorelEngine::Component* component, VorelEngine::Vector2 local)
{
    // The point is taken at z = 0 in the component's own space; x and y of the world position then
    // serve directly as the screen point.
    const VorelEngine::Vector3 world = component->get_transform()->TransformPoint(VorelEngine::Vector3 { local.x, local.y, 0.0f });
    return VorelEngine::Vector2 { world.x, world.y };
}

VorelEngine::Color WidgetTestScene::RendererColour(VorelEngine::UI::Selectable* widget)
{
    return widget->GetStateGraphic()->GetUiRenderer()->GetColor();
}
}
