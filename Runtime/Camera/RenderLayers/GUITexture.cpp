/*
 * Draws a texture into a GUI rectangle, either as one quad or as a nine-part grid whose borders
 * keep their size. A draw snaps the rectangle to pixels, builds vertices and indices on the stack,
 * copies them into a dynamic vertex buffer chunk, writes the material's properties and then draws
 * the chunk once per chosen pass. The two built-in materials are shared by all draws and made on
 * demand. The snapping uses the state held by the GUI drawing functions, so matrices and screen
 * size must be set beforehand.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <algorithm>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Images/PixelAccess.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// The channels a GUI vertex carries; a draw never asks for a declaration with others.
const uint32_t kGUIVertexChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
const uint32_t kGUIMaterialHideFlags = 61;
const int32_t kGUITextureDimension2D = 2;
const int32_t kGUILinearColorSpace = 1;

// Held as object references rather than raw pointers, so a material that has been destroyed reads
// as null and MakeMaterial builds a new one.
PPtr<Material> s_TextureMaterial;
PPtr<Material> s_RoundedRectMaterial;

struct GUITextureProperties
{
    FastPropertyName mainTex, mainTexST, rect, borderWidths, cornerRadii, manualSRGB;

    GUITextureProperties()
    {
        mainTex.Init("_MainTex");
        mainTexST.Init("_MainTex_ST");
        rect.Init("_Rect");
        borderWidths.Init("_BorderWidths");
        cornerRadii.Init("_CornerRadiuses");
        manualSRGB.Init("_ManualTex2SRGB");
    }
};

const GUITextureProperties& Properties()
{
    // Built on first use, so the names are initialised once, by the first draw that writes
    // properties.
    static const GUITextureProperties s_Properties;
    return s_Properties;
}

Material* MakeMaterial(PPtr<Material>& slot, const char* shaderName)
{
    if (Material* material = slot)
        return material;
    Shader* shader = ScriptMapper::FindShader(shaderName);
    // The slot stays empty when the shader is not found, so the next call searches again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    slot = PPtr<Material>(material);
    return material;
}

void EnsureGUIMaterials()
{
    MakeMaterial(s_TextureMaterial, "Hidden/Internal-GUITexture");
    MakeMaterial(s_RoundedRectMaterial, "Hidden/Internal-GUIRoundedRect");
}

Vector2f Snapped(float x, float y)
{
    Vector2f pixel;
    return GUIPointToPixelSnapped(Vector2f(x, y), pixel);
}

uint8_t ToLinearByte(uint8_t value)
{
    const float linear = std::clamp(GammaToLinearSpace(float(value) / 255.0f), 0.0f, 1.0f);
    // Adding 0.5 makes the cast round to nearest: 0.5 becomes 128. The clamp above keeps the
    // result within a byte.
    return uint8_t(linear * 255.0f + 0.5f);
}

// The Metal back end takes vertex colours as they are; in linear space they are converted here
// unless the shader converts by hand.
PackedColorRGBA VertexColor(PackedColorRGBA color, bool manualSRGB)
{
    if (GetGfxDevice().GetRenderer() != kGfxRendererMetal || GetActiveColorSpace() != kGUILinearColorSpace || manualSRGB)
        return color;
    // Alpha is not gamma-encoded and passes through unchanged.
    return PackedColorRGBA(ToLinearByte(color.r), ToLinearByte(color.g), ToLinearByte(color.b), color.a);
}

// Non-power-of-two data padded into a larger GPU texture that the device cannot sample at its
// own size: the shader scales into the data part.
Vector2f MainTextureScale(const Texture& texture)
{
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const bool powerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    const int32_t support = GetGraphicsCaps().nonPowerOfTwoLevel[0];
    // Level 2 counts as full support, level 1 as support only for textures without mipmaps.
    const bool native = support == 2 || (support == 1 && !texture.HasMipMap());
    if (texture.GetDimension() != kGUITextureDimension2D || powerOfTwo || native || texture.GetLightmapFormat() == 6)
        return Vector2f(1.0f, 1.0f);
    // The limit halves both sizes once per step, and applies only to textures with mipmaps.
    const int32_t limit = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    const int32_t gpuWidth = texture.GetGPUWidth() >> limit, gpuHeight = texture.GetGPUHeight() >> limit;
    // Data of 100 x 50 in a 128 x 64 GPU texture scales by 0.78125 on both axes. A GPU size
    // shifted down to 0 gives 1 instead of a division by zero.
    return Vector2f(gpuWidth < 1 ? 1.0f : float(width >> limit) / float(gpuWidth), gpuHeight < 1 ? 1.0f : float(height >> limit) / float(gpuHeight));
}

void WriteMaterialProperties(Material& material, Texture& texture, const Rectf& snapped, const Vector4f& borderWidths, const Vector4f& cornerRadii, bool manualSRGB)
{
    const GUITextureProperties& names = Properties();
    material.SetTextureProperty(names.mainTex.index, &texture);
    material.SetFloat(names.manualSRGB.index, manualSRGB && GetActiveColorSpace() == kGUILinearColorSpace ? 1.0f : 0.0f);
    // The scale is written only if the material declares the texture property, since a caller's
    // own material may not.
    if (material.HasProperty(names.mainTex.index))
        material.SetTextureScaleAndOffset(names.mainTex.index, MainTextureScale(texture), Vector2f(0.0f, 0.0f));
    const float width = std::max(snapped.width, 0.0f), height = std::max(snapped.height, 0.0f);
    const float rect[4] = { snapped.x, snapped.y, width, height };
    material.SetSheetVector(names.rect.index, rect);
    // Radii are clamped before the border widths, because the width limits are measured against
    // the clamped radii.
    const Vector4f radii = ClampGUICornerRadii(cornerRadii, snapped.width, snapped.height);
    const float radiiValues[4] = { radii.x, radii.y, radii.z, radii.w };
    material.SetSheetVector(names.cornerRadii.index, radiiValues);
    const Vector4f widths = ClampGUIBorderWidths(borderWidths, radii, snapped.width, snapped.height);
    const float widthValues[4] = { widths.x, widths.y, widths.z, widths.w };
    material.SetSheetVector(names.borderWidths.index, widthValues);
}
}

MeshVertexFormat& GetGUIVertexFormat()
{
    VertexChannelsInfo layout = {};
    // The offsets must match GUIVertex: three position floats fill bytes 0 to 11, four colour
    // bytes 12 to 15, and the two texture coordinates start at 16.
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatUNorm8, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat32, 2};
    return GetMeshVertexFormat(layout);
}

Vector4f ClampGUICornerRadii(const Vector4f& radii, float width, float height)
{
    // Half the shorter side keeps two corners on one side from overlapping: at 100 x 40 a radius
    // of 30 becomes 20. The outer max keeps the limit from going below 0, which std::clamp needs
    // to have a valid range.
    const float limit = std::max(std::min(width, height) * 0.5f, 0.0f);
    return Vector4f(std::clamp(radii.x, 0.0f, limit), std::clamp(radii.y, 0.0f, limit), std::clamp(radii.z, 0.0f, limit), std::clamp(radii.w, 0.0f, limit));
}

Vector4f ClampGUIBorderWidths(const Vector4f& widths, const Vector4f& radii, float width, float height)
{
    // Four zero widths mean a filled rectangle, so the borders are made as large as the rectangle
    // itself. One non-zero width is enough to leave this case, and the others then stay 0.
    if (widths.x == 0.0f && widths.y == 0.0f && widths.z == 0.0f && widths.w == 0.0f)
        return Vector4f(width, height, width, height);
    auto clampTo = [](float value, float limit) { return std::clamp(value, 0.0f, std::max(limit, 0.0f)); };
    // The x and z widths are limited by the rectangle's width, y and w by its height, each less
    // one radius. With width 100 and radius 20, a border of 90 becomes 80.
    return Vector4f(clampTo(widths.x, width - radii.x), clampTo(widths.y, height - radii.y), clampTo(widths.z, width - radii.z), clampTo(widths.w, height - radii.w));
}

// Fills the caller's geometry and sets both counts; entries past the counts are left unwritten.
// The rectangle should already be snapped, as its outer edges are used as they are. Borders are
// ordered left, right, top, bottom.
void BuildGUITextureGeometry(const Rectf& rect, float uMin, float uMax, float vMin, float vMax, const Vector2f& texelSize, const int32_t borders[4],
    PackedColorRGBA color, GUITextureGeometry& geometry)
{
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    const int32_t left = borders[0], right = borders[1], top = borders[2], bottom = borders[3];
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        // Vertices start at y1, the lower edge in y-down GUI coordinates, which takes vMin; the
        // top edge takes vMax.
        geometry.vertices[0] = { x0, y1, 0.0f, color, uMin, vMin };
        geometry.vertices[1] = { x1, y1, 0.0f, color, uMax, vMin };
        geometry.vertices[2] = { x0, y0, 0.0f, color, uMin, vMax };
        geometry.vertices[3] = { x1, y0, 0.0f, color, uMax, vMax };
        // Winds the same way as the grid cells below, so both forms face the same side.
        const uint16_t quad[6] = { 0, 2, 1, 1, 2, 3 };
        std::copy(quad, quad + 6, geometry.indices);
        geometry.vertexCount = 4;
        geometry.indexCount = 6;
        return;
    }
    // Inner columns and rows snapped like the rectangle, from its bottom-left and top-right insets.
    const Vector2f innerLow = Snapped(x0 + left, y1 - bottom);
    const Vector2f innerHigh = Snapped(x1 - right, y0 + top);
    const float xs[4] = { x0, innerLow.x, innerHigh.x, x1 };
    // A border counts once as GUI units in the position and once as texels here, so it is not
    // stretched with the rectangle. With a left border of 4 and a texel size of 1/64, the inner
    // column starts 0.0625 past uMin.
    const float us[4] = { uMin, uMin + left * texelSize.x, uMax - right * texelSize.x, uMax };
    const float ys[4] = { y1, innerLow.y, innerHigh.y, y0 };
    const float vs[4] = { vMin, vMin + bottom * texelSize.y, vMax - top * texelSize.y, vMax };
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            geometry.vertices[row * 4 + column] = { xs[column], ys[row], 0.0f, color, us[column], vs[row] };
    int32_t index = 0;
    for (int32_t row = 0; row < 3; ++row)
    {
        for (int32_t column = 0; column < 3; ++column)
        {
            const uint16_t k = uint16_t(row * 4 + column);
            // Two triangles join vertex k to its right neighbour k + 1 and to the next row at k +
            // 4. The last cell has k 10 and ends at vertex 15.
            const uint16_t cell[6] = { k, uint16_t(k + 4), uint16_t(k + 1), uint16_t(k + 1), uint16_t(k + 4), uint16_t(k + 5) };
            std::copy(cell, cell + 6, geometry.indices + index);
            index += 6;
        }
    }
    geometry.vertexCount = 16;
    // Nine cells of six indices each.
    geometry.indexCount = 54;
}

// Draws with the caller's material, or the default one if that is null. A pass of -1 draws all
// passes; another negative value matches none and draws nothing. A null texture or a pass beyond
// the last logs an error, while a missing device, context, default material or buffer chunk ends
// the draw silently.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, const int32_t borders[4], PackedColorRGBA color,
    const Vector4f& borderWidths, const Vector4f& cornerRadii, Material* material, int32_t pass)
{
    EnsureGUIMaterials();
    if (texture == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "DrawGUITexture: texture is null");
        return;
    }
    Material* drawn = material != nullptr ? material : static_cast<Material*>(s_TextureMaterial);
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (drawn == nullptr || context == nullptr || !IsGfxDevice())
        return;

    const Vector2f texel = texture->GetTexelSize();
    // Scales the source rectangle from a share of the data to texture coordinates; the factor is 1
    // when the texel size is one over the data width.
    const float sx = texel.x * float(texture->GetDataWidth());
    const float sy = texel.y * float(texture->GetDataHeight());
    Rectf pixels;
    const Rectf snapped = GUIRectToPixelSnapped(screenRect, pixels);
    const bool manualSRGB = false;   // nothing in the engine turns the hand conversion on
    GUITextureGeometry geometry;
    // Colours are converted at this point, so the geometry builder copies one finished value into
    // each vertex.
    BuildGUITextureGeometry(snapped, sourceRect.x * sx, (sourceRect.x + sourceRect.width) * sx, sourceRect.y * sy, (sourceRect.y + sourceRect.height) * sy,
        texel, borders, VertexColor(color, manualSRGB), geometry);

    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (vbo == nullptr || !vbo->GetChunk16(sizeof(GUIVertex), geometry.vertexCount, geometry.indexCount, kPrimitiveTriangles, &chunk))
        return;
    std::copy(geometry.vertices, geometry.vertices + geometry.vertexCount, static_cast<GUIVertex*>(chunk.vbPtr));
    std::copy(geometry.indices, geometry.indices + geometry.indexCount, static_cast<uint16_t*>(chunk.ibPtr));
    // The chunk's pointers are written only before this release; the draws below refer to it by
    // handle.
    vbo->ReleaseChunk(chunk, geometry.vertexCount, geometry.indexCount);

    // Written before SetPass so the passes see the new values. They go into the material itself,
    // so a caller's material keeps them after the draw.
    WriteMaterialProperties(*drawn, *texture, snapped, borderWidths, cornerRadii, manualSRGB);
    const int32_t passCount = drawn->GetPassCount();
    if (pass >= passCount)
    {
        LogFormatted(kLogModeError, drawn->GetInstanceID(), __LINE__, "Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass, drawn->GetName(),
            passCount);
        return;
    }
    for (int32_t index = 0; index < passCount; ++index)
    {
        if (pass != -1 && pass != index)
            continue;
        const int32_t channels = drawn->SetPass(index, *context);
        // A negative result means the pass could not be set, and the remaining passes are still
        // tried.
        if (channels < 0)
            continue;
        // Keeps the channels the pass reads that a GUI vertex has. If none remain, the declaration
        // falls back to all three.
        const uint32_t needed = uint32_t(channels) & kGUIVertexChannels;
        // Each pass draws the same chunk, so the geometry is uploaded once however many passes
        // there are.
        vbo->DrawChunk(chunk, GetGUIVertexFormat().GetVertexDeclaration(device, needed != 0 ? needed : kGUIVertexChannels), nullptr, 0);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
    const ColorRGBAf& color, Material* material, int32_t pass)
{
    const int32_t borders[4] = { leftBorder, rightBorder, topBorder, bottomBorder };
    // Uses the whole texture as source. Zero radii give square corners, and the zero border widths
    // are turned into a full fill by ClampGUIBorderWidths.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), borders, ToColorRGBA32(color), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), material, pass);
}

Material* GetDefaultGUITextureMaterial()
{
    EnsureGUIMaterials();
    // Null when the shader was not found, so callers need to check.
    return s_TextureMaterial;
}

Material* GetGUIRoundedRectMaterial()
{
    // Either getter makes both materials, so the order in which they are called does not matter.
    EnsureGUIMaterials();
    return s_RoundedRectMaterial;
}
