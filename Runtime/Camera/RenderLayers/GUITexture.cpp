#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const uint32_t kPositionColorUVChannels = 25;

void DrawSlices(GfxDevice& device, const float xs[4], const float ys[4], const float us[4], const float vs[4], const ColorRGBAf& color)
{
    device.ImmediateBegin(kPrimitiveQuads, kPositionColorUVChannels);
    for (int32_t row = 0; row < 3; ++row)
    {
        for (int32_t column = 0; column < 3; ++column)
        {
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                continue;
            const int32_t corners[4][2] = { { column, row }, { column, row + 1 }, { column + 1, row + 1 }, { column + 1, row } };
            for (const int32_t* corner : corners)
            {
                device.ImmediateColor(color.r, color.g, color.b, color.a);
                device.ImmediateTexCoord(0, us[corner[0]], vs[corner[1]], 0.0f);
                device.ImmediateVertex(xs[corner[0]], ys[corner[1]], 0.0f);
            }
        }
    }
    device.ImmediateEnd();
}
}

void DrawGUITexture(const Rectf& rect, Texture* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
    const ColorRGBAf& color, Material* material, int32_t pass)
{
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (texture == nullptr || material == nullptr || context == nullptr || !IsGfxDevice())
        return;
    const float width = static_cast<float>(texture->GetDataWidth());
    const float height = static_cast<float>(texture->GetDataHeight());
    if (width <= 0.0f || height <= 0.0f)
        return;

    // GUI y runs down, texture v up: the top edge of the rectangle samples v = 1.
    const float xs[4] = { rect.x, rect.x + leftBorder, rect.x + rect.width - rightBorder, rect.x + rect.width };
    const float ys[4] = { rect.y, rect.y + topBorder, rect.y + rect.height - bottomBorder, rect.y + rect.height };
    const float us[4] = { 0.0f, leftBorder / width, 1.0f - rightBorder / width, 1.0f };
    const float vs[4] = { 1.0f, 1.0f - topBorder / height, bottomBorder / height, 0.0f };

    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    material->SetTextureProperty(mainTex.index, texture);
    GfxDevice& device = GetGfxDevice();
    const int32_t first = pass < 0 ? 0 : pass;
    const int32_t last = pass < 0 ? material->GetPassCount() : pass + 1;
    for (int32_t index = first; index < last; ++index)
    {
        if (material->SetPass(index, *context) != -1)
            DrawSlices(device, xs, ys, us, vs, color);
    }
}
