/*
 * Checks the values the scaler writes to a real canvas for each scaling mode, and when it leaves
 * the canvas alone. MakeScaler puts canvas and scaler on one object; the tests then replace the
 * screen with a scoped one of a chosen size, or write to the canvas directly, and call Update by
 * hand instead of running frames. The expected numbers rest on the default 800 by 600 design
 * resolution and 96 sprite dpi.
 */
#include "managed/ui-package/layout/CanvasScaler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/layout/UiLayoutTestScene.h"

namespace
{
using VorelEngine::Canvas;
using VorelEngine::Vector2;
using namespace VorelEngine::UI;

class CanvasScalerTest : public UiLayoutTests::UiLayoutTestScene
{
protected:
    // The scaler is added before its mode is set, so the mode first counts at the next Update.
    CanvasScaler* MakeScaler(UiCanvasScalingMode mode)
    {
        m_Canvas = MakeCanvas("Canvas");
        auto* scaler = Add<CanvasScaler>(m_Canvas->get_gameObject());
        scaler->set_ScalingMode(mode);
        return scaler;
    }

    Canvas* m_Canvas = nullptr;
};

TEST_F(CanvasScalerTest, FollowingTheScreenScalesByTheRuleOfTheAspect)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        UiScreenAspectRule rule;
        float blend;
        float scale;
    };
    // The first two screens match the design's shape, so both ratios are 2 and neither rule nor
    // blend matters. At 1600 by 600 the ratios are 2 and 1, which tells the rules apart; the blend
    // of 1.5 checks the clamp to 1.
    const Case cases[] = {
        { 1600, 1200, BlendWidthHeight, 0.3f, 2.0f },
        { 1600, 1200, CropArea, 0.0f, 2.0f },
        { 1600, 600, BlendWidthHeight, 0.0f, 2.0f },
        { 1600, 600, BlendWidthHeight, 0.5f, std::sqrt(2.0f) },
        { 1600, 600, BlendWidthHeight, 1.0f, 1.0f },
        { 1600, 600, BlendWidthHeight, 1.5f, 1.0f },
        { 1600, 600, ExtendArea, 0.0f, 1.0f },
        { 1600, 600, CropArea, 0.0f, 2.0f },
    };
    CanvasScaler* scaler = MakeScaler(FollowScreenSize);
    for (const Case& c : cases)
    {
        ScopedScreenManager screen(c.width, c.height);
        scaler->set_AspectRule(c.rule);
        scaler->set_MatchWidthOrHeight(c.blend);
        // No case expects 7, so setting both the canvas and the remembered scale to it forces a
        // write each time. Otherwise a case with the same result as the one before would skip the
        // push.
        m_Canvas->set_scaleFactor(7.0f);
        scaler->m_LastScale = 7.0f;
        scaler->Update();
        EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), c.scale) << c.width << "x" << c.height << " rule " << c.rule << " blend " << c.blend;
    }
}

TEST_F(CanvasScalerTest, AScreenWithoutWidthOrHeightKeepsTheLastScale)
{
    CanvasScaler* scaler = MakeScaler(FollowScreenSize);
    {
        ScopedScreenManager screen(1600, 1200);
        scaler->Update();
    }
    // The zero width must end the step before any push, leaving 1600 / 800 = 2 from the earlier
    // update.
    ScopedScreenManager empty(0, 1200);
    scaler->Update();
    EXPECT_EQ(m_Canvas->get_scaleFactor(), 2.0f);
}

// The host's device has a 326-dpi screen; without a screen manager the density is unknown.
TEST_F(CanvasScalerTest, PhysicalSizeUsesTheScreenDensityOrTheFallback)
{
    CanvasScaler* scaler = MakeScaler(FixedPhysicalSize);
    scaler->set_FallbackScreenDPI(96.0f);
    ScopedScreenManager screen(750, 1334);
    scaler->Update();
    // The unit is still the default point, 72 to the inch, and the reference pixels are 100 * 72 /
    // 96 = 75.
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 326.0f / 72.0f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 75.0f);

    scaler->set_PhysicalUnit(Cm);
    scaler->Update();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 326.0f / 2.54f);

    // Without a manager the reported density is 0, so the scaler turns to the fallback of 96.
    ReleaseScreenManager();
    scaler->Update();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 96.0f / 2.54f);
    InitializeScreenManager();
}

TEST_F(CanvasScalerTest, SettersKeepTheirValuesInRange)
{
    CanvasScaler* scaler = MakeScaler(FixedPixelSize);
    scaler->set_ReferenceResolution(Vector2 { 0.0f, 600.0f });
    EXPECT_EQ(scaler->get_ReferenceResolution().x, 0.00001f);
    EXPECT_EQ(scaler->get_ReferenceResolution().y, 600.0f);
    // A tiny negative component keeps its sign when moved away from zero.
    scaler->set_ReferenceResolution(Vector2 { -0.000001f, 600.0f });
    EXPECT_EQ(scaler->get_ReferenceResolution().x, -0.00001f);
    scaler->set_ScaleFactor(0.0f);
    EXPECT_EQ(scaler->get_ScaleFactor(), 0.01f);
    scaler->set_DefaultSpriteDPI(0.0f);
    EXPECT_EQ(scaler->get_DefaultSpriteDPI(), 1.0f);
}

TEST_F(CanvasScalerTest, OnlyChangedValuesAreWrittenAndDisablingPutsTheDefaultsBack)
{
    CanvasScaler* scaler = MakeScaler(FixedPixelSize);
    // The remembered defaults are not written.
    m_Canvas->set_scaleFactor(3.0f);
    scaler->Update();
    EXPECT_EQ(m_Canvas->get_scaleFactor(), 3.0f);

    scaler->set_ScaleFactor(2.0f);
    scaler->Update();
    EXPECT_EQ(m_Canvas->get_scaleFactor(), 2.0f);
    // The computed scale is still 2, equal to the remembered one, so the 5 written behind the
    // scaler's back survives the update.
    m_Canvas->set_scaleFactor(5.0f);
    scaler->Update();
    EXPECT_EQ(m_Canvas->get_scaleFactor(), 5.0f);

    // A world-space root takes the dynamic pixels per unit, whatever the mode.
    static_cast<UI::Canvas*>(m_Canvas->m_CachedPtr)->SetRenderMode(UI::kRenderModeWorldSpace);
    scaler->set_DynamicPixelsPerUnit(4.0f);
    scaler->set_ReferencePixelsPerUnit(50.0f);
    scaler->Update();
    EXPECT_EQ(m_Canvas->get_scaleFactor(), 4.0f);
    EXPECT_EQ(m_Canvas->get_referencePixelsPerUnit(), 50.0f);

    // Disabling pushes 1 and 100, which differ from the remembered 4 and 50 and are therefore
    // written.
    scaler->set_enabled(false);
    EXPECT_EQ(m_Canvas->get_scaleFactor(), 1.0f);
    EXPECT_EQ(m_Canvas->get_referencePixelsPerUnit(), 100.0f);
}
}
