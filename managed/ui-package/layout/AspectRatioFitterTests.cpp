/*
 * Checks the sizes the fitter gives a rectangle under a 400 by 200 parent, using values small
 * enough to work out by hand. Each test builds its own canvas, parent and fitted rectangle through
 * MakeFitted, adds the fitter, changes its properties and reads the rectangle back. Property
 * changes on an enabled fitter are expected to show at once, while enabling needs a Frame call
 * first.
 */
#include "managed/ui-package/layout/AspectRatioFitter.h"

#include <gtest/gtest.h>

#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/layout/UiLayoutTestScene.h"

namespace
{
using VorelEngine::RectTransform;
using VorelEngine::Vector2;
using namespace VorelEngine::UI;

class AspectRatioFitterTest : public UiLayoutTests::UiLayoutTestScene
{
protected:
    RectTransform* MakeFitted(float width, float height)
    {
        RectTransform* parent = MakeRect("Parent", MakeCanvas("Canvas")->get_gameObject(), 400.0f, 200.0f);
        return MakeRect("Fitted", parent->get_gameObject(), width, height);
    }
};

// Each step starts from the size the previous one left: 200 / 2 = 100 high, then 100 * 2 = 200
// wide, then 100 * 0.5 = 50 wide.
TEST_F(AspectRatioFitterTest, OneSideFollowsTheOtherKeepingTheAnchors)
{
    RectTransform* rect = MakeFitted(200.0f, 50.0f);
    auto* fitter = Add<AspectRatioFitter>(rect->get_gameObject());
    fitter->set_Ratio(2.0f);
    fitter->set_FitMode(HeightFollowsWidth);
    EXPECT_EQ(rect->get_rect().get_height(), 100.0f);
    EXPECT_EQ(rect->get_anchorMax().x, 0.0f);

    fitter->set_FitMode(WidthFollowsHeight);
    EXPECT_EQ(rect->get_rect().get_width(), 200.0f);
    fitter->set_Ratio(0.5f);
    EXPECT_EQ(rect->get_rect().get_width(), 50.0f);
}

TEST_F(AspectRatioFitterTest, InsideAndCoverParentFitTheRatioToTheParentRectangle)
{
    RectTransform* rect = MakeFitted(10.0f, 10.0f);
    auto* fitter = Add<AspectRatioFitter>(rect->get_gameObject());
    struct Case
    {
        UiAspectFitMode mode;
        Vector2 sizeDelta;
        Vector2 size;
    };
    // No ratio is set, and the expected squares correspond to a ratio of 1. With stretched anchors
    // the size delta is added to the parent's size: 400 - 200 = 200 wide inside, 200 + 200 = 400
    // high when covering.
    for (const Case& c : { Case { InsideParent, { -200.0f, 0.0f }, { 200.0f, 200.0f } }, Case { CoverParent, { 0.0f, 200.0f }, { 400.0f, 400.0f } } })
    {
        fitter->set_FitMode(c.mode);
        EXPECT_EQ(rect->get_sizeDelta().x, c.sizeDelta.x) << c.mode;
        EXPECT_EQ(rect->get_sizeDelta().y, c.sizeDelta.y) << c.mode;
        EXPECT_EQ(rect->get_rect().get_width(), c.size.x) << c.mode;
        EXPECT_EQ(rect->get_rect().get_height(), c.size.y) << c.mode;
        EXPECT_EQ(rect->get_anchorMax().x, 1.0f) << c.mode;
    }
}

TEST_F(AspectRatioFitterTest, EnablingTakesEffectAtTheNextUpdate)
{
    RectTransform* rect = MakeFitted(200.0f, 50.0f);
    auto* fitter = Add<AspectRatioFitter>(rect->get_gameObject());
    fitter->set_enabled(false);
    // The mode is stored while disabled but must not resize anything, so the height stays 50 until
    // the frame after enabling.
    fitter->set_FitMode(HeightFollowsWidth);
    EXPECT_EQ(rect->get_rect().get_height(), 50.0f);
    fitter->set_enabled(true);
    EXPECT_EQ(rect->get_rect().get_height(), 50.0f);
    Frame();
    EXPECT_EQ(rect->get_rect().get_height(), 200.0f);
}
}
