#pragma once
// The scene of the widget tests: the graphic test scene with widgets placed on its canvas, each
// on its own element with a plain graphic that its transitions act on.
#include "managed/engine-api/math/Vector2.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"

namespace VorelEngine::UI
{
struct Selectable;
struct UiAxisEventData;
struct UiPointerEventData;
}

namespace WidgetTests
{
class WidgetTestScene : public UiGraphicTests::UiGraphicTestScene
{
protected:
    // A 10 x 10 element at the position (from its parent's centre) with a plain graphic, then the widget.
    template<class T>
    T* MakeWidget(const char* name, VorelEngine::GameObject* parent, VorelEngine::Vector2 position = VorelEngine::Vector2 { 0.0f, 0.0f })
    {
        return Add<T>(MakeGraphicAt(name, parent, position)->get_gameObject());
    }
    UiGraphicTests::PlainGraphic* MakeGraphicAt(const char* name, VorelEngine::GameObject* parent, VorelEngine::Vector2 position);
    // Records of no event system: a left-button pointer at the screen origin, a move of no direction.
    static VorelEngine::UI::UiPointerEventData* NewPointerEvent();
    static VorelEngine::UI::UiAxisEventData* NewAxisEvent();
    // The screen point over a point of the component's rectangle (from its pivot) on the overlay canvas.
    static VorelEngine::Vector2 ScreenPointOf(VorelEngine::Component* component, VorelEngine::Vector2 local);
    // The colour the widget's graphic's canvas renderer multiplies in.
    static VorelEngine::Color RendererColour(VorelEngine::UI::Selectable* widget);
};
}
