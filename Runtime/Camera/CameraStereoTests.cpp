/*
 * Checks both halves of the stereo code: the camera queries, which must stay negative while no
 * stereo display is active, and the Begin and End pair, which must set and then clear the device
 * mode and keyword belonging to the flags. The pair runs on a local null device with a changed
 * stereo capability, so its results don't depend on the camera queries.
 */
#include "Runtime/Camera/CameraStereo.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
TEST(CameraStereo, WithoutAStereoDisplayNoCameraRendersStereo)
{
    GameObject* gameObject = CreateGameObject("Eyes", "Transform", "Camera", nullptr);
    Camera* camera = static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord));
    ASSERT_NE(camera, nullptr);
    // Type 8 is the preview type, which has its own branch in IsStereoEnabled, and eyes 3 is the
    // value with both bits set. Even these combinations stay false because the display gate is
    // tested first.
    for (const int32_t type : { 1, 2, 8 })
    {
        for (const int32_t eyes : { 0, 1, 2, 3 })
        {
            camera->SetCameraType(type);
            camera->SetTargetEye(eyes);
            EXPECT_FALSE(camera->IsStereoEnabled()) << "type " << type << " eyes " << eyes;
            EXPECT_FALSE(camera->UsesSinglePassStereo());
            EXPECT_FALSE(camera->IsFovDrivenByXR());
            EXPECT_EQ(camera->GetSinglePassStereoKind(), 0);
        }
    }
    DestroyObjectImmediate(gameObject);
}

TEST(CameraStereo, SinglePassSetsTheModeAndKeywordOfItsFlagsAndEndClearsThem)
{
    struct Case
    {
        uint32_t flags;
        int32_t mode;
        int32_t keyword;
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t savedKind = caps.stereoKind;
    // A capability of 3 differs from the fixed instancing mode 2, so the mode read back shows
    // which of the two sources Begin used.
    caps.stereoKind = 3;
    // The two rows with combined flags pin the precedence: single pass wins over instancing, and
    // instancing wins over multiview.
    const Case cases[] = {
        { kRenderSinglePassStereo, 3, kShaderKeywordSinglePassStereo },
        { kRenderSinglePassStereo | kRenderStereoInstancing, 3, kShaderKeywordSinglePassStereo },
        { kRenderStereoInstancing, 2, kShaderKeywordStereoInstancingOn },
        { kRenderStereoInstancing | kRenderStereoMultiview, 2, kShaderKeywordStereoInstancingOn },
        { kRenderStereoMultiview, 3, kShaderKeywordStereoMultiviewOn },
    };
    const int32_t keywords[] = { kShaderKeywordSinglePassStereo, kShaderKeywordStereoInstancingOn, kShaderKeywordStereoMultiviewOn };
    GfxDeviceNull device;
    for (const Case& c : cases)
    {
        // A fresh context for each case keeps a keyword enabled by one case from showing up in the
        // next.
        ShaderPassContext context;
        ASSERT_TRUE(BeginSinglePassStereo(device, context, c.flags)) << c.flags;
        EXPECT_EQ(device.GetSinglePassStereoMode(), c.mode);
        for (const int32_t keyword : keywords)
            EXPECT_EQ(context.keywords.IsEnabled(keyword), keyword == c.keyword) << "flags " << c.flags << " keyword " << keyword;
        EndSinglePassStereo(device, context, c.flags);
        EXPECT_EQ(device.GetSinglePassStereoMode(), 0);
        EXPECT_FALSE(context.keywords.IsEnabled(c.keyword));
    }

    ShaderPassContext context;
    EXPECT_FALSE(BeginSinglePassStereo(device, context, kRenderSetTargetAndViewport));
    EXPECT_EQ(device.GetSinglePassStereoMode(), 0);

    // A device without a single-pass capability still loses the keyword at the end.
    caps.stereoKind = 0;
    // Begin succeeds by the flags alone, even though the mode it sets here is 0.
    ASSERT_TRUE(BeginSinglePassStereo(device, context, kRenderSinglePassStereo));
    EndSinglePassStereo(device, context, kRenderSinglePassStereo);
    EXPECT_FALSE(context.keywords.IsEnabled(kShaderKeywordSinglePassStereo));
    caps.stereoKind = savedKind;
}
}
