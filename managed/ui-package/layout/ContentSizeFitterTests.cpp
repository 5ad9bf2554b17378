/*
 * Checks that ContentSizeFitter applies the size chosen for each axis in a layout pass, and that a
 * setter given the stored value queues no rebuild. Both tests build one rectangle under a canvas
 * and run a pass first, so that rebuilds queued by the setup don't blur what the setters do.
 */
#include "managed/ui-package/layout/ContentSizeFitter.h"

#include <gtest/gtest.h>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/layout/LayoutElement.h"
#include "managed/ui-package/layout/UiLayoutTestScene.h"

namespace
{
using VorelEngine::RectTransform;
using namespace VorelEngine::UI;

class ContentSizeFitterTest : public UiLayoutTests::UiLayoutTestScene
{
};

TEST_F(ContentSizeFitterTest, EachAxisTakesTheChosenSizeInTheLayoutPass)
{
    RectTransform* rect = MakeRect("Fitted", MakeCanvas("Canvas")->get_gameObject(), 10.0f, 10.0f);
    auto* element = Add<LayoutElement>(rect->get_gameObject());
    element->set_LeastWidth(30.0f);
    element->set_IdealWidth(70.0f);
    element->set_LeastHeight(20.0f);
    auto* fitter = Add<ContentSizeFitter>(rect->get_gameObject());
    RunPass();
    EXPECT_EQ(rect->get_rect().get_width(), 10.0f);

    fitter->set_WidthFit(FitPreferred);
    fitter->set_HeightFit(FitMinimum);
    EXPECT_EQ(rect->get_rect().get_width(), 10.0f);
    // Both setters marked the same rectangle, yet one rebuilder is queued, and the width stays at
    // 10 until it runs.
    ASSERT_EQ(QueuedRebuilders().size(), 1u);
    RunPass();
    EXPECT_EQ(rect->get_rect().get_width(), 70.0f);
    EXPECT_EQ(rect->get_rect().get_height(), 20.0f);
}

TEST_F(ContentSizeFitterTest, AFitSetToItsValueQueuesNothing)
{
    RectTransform* rect = MakeRect("Fitted", MakeCanvas("Canvas")->get_gameObject(), 10.0f, 10.0f);
    auto* fitter = Add<ContentSizeFitter>(rect->get_gameObject());
    RunPass();
    fitter->set_WidthFit(FitNone);
    fitter->set_HeightFit(FitNone);
    EXPECT_TRUE(QueuedRebuilders().empty());
    // With no fit on either axis the fitter leaves a hand-set size alone, so 15 survives the pass.
    RectOf(fitter)->set_sizeDelta(VorelEngine::Vector2 { 15.0f, 15.0f });
    RunPass();
    EXPECT_EQ(rect->get_rect().get_width(), 15.0f);
}
}
