#pragma once
// The scene of the graphic and mask tests: a screen-space canvas, elements with rect transforms
// and canvas renderers under it, a plain maskable graphic that draws the default quad, and the
// frame's canvas update run on demand.
#include <string>
#include <vector>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/game/testing/GameSceneTest.h"
#include "managed/ui-package/rendering/UiMaskableGraphic.h"

namespace UiGraphicTests
{
// Draws the default quad through the vertex helper.
struct PlainGraphic : VorelEngine::UI::UiMaskableGraphic
{
    void ctor();
};

class UiGraphicTestScene : public GameTesting::GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A root overlay canvas of 100 x 100 with its pivot at the lower-left corner.
    VorelEngine::Canvas* MakeCanvas(const char* name, VorelEngine::GameObject* parent = nullptr);
    // An element of the given size, centred on its parent.
    VorelEngine::GameObject* MakeElement(const char* name, VorelEngine::GameObject* parent, float width, float height);
    // An element with a canvas renderer and a plain graphic.
    PlainGraphic* MakeGraphic(const char* name, VorelEngine::GameObject* parent, float width = 10.0f, float height = 10.0f);
    // As the engine's canvas update: the will-render notification, which runs the rebuild pass,
    // then each canvas takes its renderers' changes.
    void RunPass();

private:
    std::vector<int32_t> m_Canvases;  // instance ids of the native canvases made here
};
}
