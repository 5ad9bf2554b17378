/*
 * Measures and draws one styled GUI element: a background, text and an image inside a padded
 * rectangle. DrawControl turns mouse, capture and keyboard focus into flags, and Draw uses them to
 * choose a look, then lays out, clips and paints the content. The Calc methods answer size queries
 * from the same text mesh and image size helpers that Draw uses, so measured and drawn text agree.
 * Colours, the enabled flag and the clip stack come from the GUIState passed in, and results are
 * in GUI units with padding included unless a fixed size replaces them.
 */
#include "Modules/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyleResources.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Modules/TextRendering/ITextRendering.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/RenderLayers/GUIDrawing.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using TextRendering::Font;
using TextRendering::TextMeshEntry;

namespace
{
// Upper limit on the style's font size when LineHeight scales the line spacing.
const float kMaxFontSize = 500.0f;
const uint32_t kTextMeshChannels = 25;  // position, colour, uv0
// Word-wrapped text may shrink to this width, before image and padding are added.
const float kMinWrappedWidth = 32.0f;


// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, so rounding does not change
// direction at zero.
float Round(float value)
{
    return std::floor(value + 0.5f);
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

ColorRGBAf HalveAlphaWhenDisabled(ColorRGBAf color, const GUIState& state)
{
    if (state.m_Enabled == 0)
        color.a *= 0.5f;
    return color;
}

// Nothing is clamped: a width of 10 with 8 on both sides gives -6, so callers have to cope with
// negative sizes.
Rectf Inset(const Rectf& rect, const RectOffset& offset)
{
    return Rectf(rect.x + offset.left, rect.y + offset.top, rect.width - offset.left - offset.right, rect.height - offset.top - offset.bottom);
}

Rectf Snapped(const Rectf& rect)
{
    Rectf pixels;
    return GUIRectToPixelSnapped(rect, pixels);
}

// Gives null for id 0 and for an id whose texture no longer exists, so callers must test the
// result.
Texture* ResolveTexture(int32_t instanceID)
{
    return instanceID != 0 ? static_cast<Texture*>(PPtr<Texture>(instanceID)) : nullptr;
}

// A zero size stands for "no image" in all the layout code below, whether the style is text-only,
// no image is set or the texture is gone.
Vector2f ImageSize(const GUIContent& content, int32_t imagePosition)
{
    Texture* image = imagePosition != kGUITextOnly ? ResolveTexture(content.m_Image) : nullptr;
    if (image == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight()));
}

uint8_t ToByte(float value)
{
    // Clamping first keeps the cast in range; adding 0.5 rounds to nearest, so 0.5 becomes 128.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

PackedColorRGBA Pack(const ColorRGBAf& color)
{
    return PackedColorRGBA(ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
}

// The width an image-left image takes inside the inner rectangle, fitted to it.
float FittedImageWidth(const Vector2f& image, float innerWidth, float innerHeight)
{
    if (image.x <= 0.0f || image.y <= 0.0f)
        return 0.0f;
    // The smaller ratio keeps the aspect and the cap at 1 prevents enlarging. A 64x32 image in
    // 100x16 has ratios 1.5625 and 0.5, so it takes a width of 32.
    const float scale = std::clamp(std::min(innerWidth / image.x, innerHeight / image.y), 0.0f, 1.0f);
    return Round(image.x * scale);
}

// The cached mesh of the content's text laid out for the style in rect: wrapped at the inner
// width with word wrap (less an image on the left), unwrapped otherwise. Null without text,
// for image-only styles and without a font.
TextMeshEntry* GetStyleTextMesh(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
    const ColorRGBAf& color, bool allowWrap = true)
{
    if (!content.HasText() || style.m_ImagePosition == kGUIImageOnly)
        return nullptr;
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text == nullptr)
        return nullptr;
    Font* font = style.GetCurrentFont();
    if (font == nullptr)
        return nullptr;

    // Zero asks for unwrapped text.
    float wrapWidth = 0.0f;
    if (style.m_WordWrap != 0 && allowWrap)
    {
        // The edges are rounded, not the width, so wrapping follows whole-unit borders: x 10.4,
        // width 100 and padding 4 on both sides give 14 and 106, a wrap width of 92.
        const float left = Round(rect.x + style.m_Padding.left);
        const float right = Round(rect.x + rect.width - style.m_Padding.right);
        const float top = Round(rect.y + style.m_Padding.top);
        const float bottom = Round(rect.y + rect.height - style.m_Padding.bottom);
        wrapWidth = right - left;
        // The text's width is not known yet, so the image is fitted to the full inner rectangle
        // here, whereas FitImage later also leaves room for the text.
        if (style.m_ImagePosition == kGUIImageLeft && content.HasImage())
            wrapWidth -= FittedImageWidth(ImageSize(content, style.m_ImagePosition), right - left, bottom - top);
        // Nothing left to wrap in lays the text out unwrapped.
        wrapWidth = std::max(wrapWidth, 0.0f);
    }

    TextRendering::TextMeshRequest request;
    request.text = content.m_Text.GetText();
    request.length = content.m_Text.GetLength();
    request.font = font;
    request.anchor = style.m_Alignment;
    request.richText = style.m_RichText != 0;
    // The colour goes into the mesh request, so the tint is part of the mesh and the material has
    // to stay white when it is drawn.
    request.color = Pack(color);
    request.fontSize = style.m_FontSize;
    request.fontStyle = style.m_FontStyle;
    request.wrapWidth = wrapWidth;
    // Includes the clip stack's scale, so the text is requested at the scale it is shown at.
    request.pixelScale = state.m_PixelsPerPoint * state.GetClipStack().GetScale();
    return text->GetTextMeshEntry(request);
}

// A null entry counts as zero size, so callers need no separate path for content without text.
Vector2f MeshSize(const TextMeshEntry* entry)
{
    return entry != nullptr ? Vector2f(entry->bounds.width, entry->bounds.height) : Vector2f(0.0f, 0.0f);
}

// The colour text is drawn and measured in: the state's text colour tinted by the GUI.
ColorRGBAf TextColor(const GUIStyleState& styleState, const GUIState& state)
{
    return HalveAlphaWhenDisabled(Multiply(styleState.textColor, Multiply(state.m_Color, state.m_ContentColor)), state);
}

void DrawTextMesh(const Rectf& textRect, const TextMeshEntry& entry, Font& font)
{
    Material* material = GetGUITextMaterial();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (material == nullptr || context == nullptr || entry.mesh == nullptr || !IsGfxDevice())
        return;
    FastPropertyName color, mainTex;
    color.Init("_Color");
    mainTex.Init("_MainTex");
    // White, because the mesh vertices already carry the tinted text colour; another colour here
    // would tint the text twice.
    material->SetColor(color.index, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetTextureProperty(mainTex.index, ResolveTexture(font.GetGlyphTextureID()));

    Vector2f pixel;
    // The origin is snapped to the pixel grid so that glyphs do not land between pixels and blur.
    const Vector2f origin = GUIPointToPixelSnapped(TextRendering::GetTextMeshOrigin(entry, textRect), pixel);
    Matrix4x4f translation = Matrix4x4f::identity;
    translation.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A pass that reports -1 could not be set up, so nothing is drawn for it.
        if (material->SetPass(pass, *context) != -1)
            DrawUtil::DrawMeshWithMatrix(kTextMeshChannels, *entry.mesh, -1, translation, 0);
    }
    // Puts back the view matrix saved before the passes, so later GUI drawing starts from the same
    // one.
    device.SetViewMatrix(savedView);
}

// One line of the font at the style's size.
float LineHeight(const GUIStyle& style)
{
    Font* font = style.GetCurrentFont();
    if (font == nullptr)
        return 0.0f;
    float height = font->GetLineSpacing();
    // Spacing scales with the ratio of the sizes: spacing 18 in a font of size 16 gives 36 at
    // style size 32. A style size of 0 means the font's own size, and a font size of 0 would
    // divide by zero, so both keep the spacing as it is.
    if (style.m_FontSize != 0 && font->GetFontSize() != 0)
        height = std::min(static_cast<float>(style.m_FontSize), kMaxFontSize) * height / static_cast<float>(font->GetFontSize());
    return height;
}

// The share of the free space put before the content. Alignments run row by row, three to a row: 5
// gives 1.0 across and 0.5 down, which is middle right. Values outside 0-8 act as top left.
float Fraction(int32_t alignment, bool horizontal)
{
    if (alignment < 0 || alignment > 8)
        return 0.0f;
    const int32_t step = horizontal ? alignment % 3 : alignment / 3;
    return static_cast<float>(step) * 0.5f;
}

// The image's scale to fit, at most 1.
float Fit(float available, float size)
{
    // The ratio may exceed 1 here; FitImage applies the cap. A size of zero puts no limit on the
    // scale.
    return size > 0.0f ? available / size : 1.0f;
}

// Scales the image into what the text leaves free, keeping its aspect. With the image left in a
// 100x20 rectangle beside text 70 wide, a 40x40 image has ratios 0.5 and 0.75 and becomes 20x20.
// If the text leaves no room the scale is 0 and the image disappears.
Vector2f FitImage(const Rectf& rect, const Vector2f& image, const Vector2f& text, int32_t imagePosition)
{
    float scale = 1.0f;
    if (imagePosition == kGUIImageLeft)
        scale = std::clamp(std::min(Fit(rect.height, image.y), Fit(rect.width - text.x, image.x)), 0.0f, 1.0f);
    else if (imagePosition == kGUIImageAbove)
        scale = std::clamp(std::min(Fit(rect.width, image.x), Fit(rect.height - text.y, image.y)), 0.0f, 1.0f);
    else if (imagePosition == kGUIImageOnly)
        scale = std::min(std::min(Fit(rect.height, image.y), Fit(rect.width, image.x)), 1.0f);
    return Vector2f(Round(image.x * scale), Round(image.y * scale));
}
}

// Picks a look in rising priority: hover, then focus, then press. A pick counts only if the
// control is enabled and that state has a background; otherwise the result is the "on" normal
// state if it has a background, else plain normal. A pressed control without an active background
// therefore shows normal, not hover.
GUIStyleStateIndex GUIStyle::ChooseState(bool enabled, bool hover, bool active, bool on, bool focused) const
{
    // The hover, active and focused values are used as offsets from the base, so the "on" states
    // must keep the same order as the others.
    const int32_t base = on ? kGUIStyleOnNormal : kGUIStyleNormal;
    int32_t pick = -1;
    if (hover)
        pick = base + kGUIStyleHover;
    // Without a focused background the hover look stands in for focus, even when the mouse is
    // elsewhere.
    if (focused)
    {
        if (m_States[base + kGUIStyleFocused].background != 0)
            pick = base + kGUIStyleFocused;
        else if (m_States[base + kGUIStyleHover].background != 0)
            pick = base + kGUIStyleHover;
    }
    // Needs hover too, so a captured control loses its pressed look while the mouse is off it.
    if (hover && active)
        pick = base + kGUIStyleActive;
    const bool valid = enabled && pick != -1 && m_States[pick].background != 0;
    if (valid)
        return static_cast<GUIStyleStateIndex>(pick);
    if (on && m_States[kGUIStyleOnNormal].background != 0)
        return kGUIStyleOnNormal;
    return kGUIStyleNormal;
}

// Tries the style's font, then the default font, then the built-in one; an id that no longer
// resolves falls through like no font at all. Callers must handle null, which they treat as no
// text or zero height.
Font* GUIStyle::GetCurrentFont() const
{
    if (Font* font = m_Font != 0 ? static_cast<Font*>(PPtr<Font>(m_Font)) : nullptr)
        return font;
    if (Font* font = GetGUIDefaultFont())
        return font;
    if (Font* font = GetGUIBuiltinFont())
        return font;
    LogFormatted(kLogModeLog, 0, __LINE__, "Couldn't load default font or font material!");
    return nullptr;
}

void GUIStyle::DrawControl(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on)
{
    const InputEvent& event = state.GetEvent();
    GUIGlobalState& global = *state.m_GlobalState;
    const bool enabled = state.m_Enabled != 0;
    const bool mouseInRect = GUIRectContains(rect, event.mousePosition);
    bool hover = false, tooltipAllowed = false;
    if (mouseInRect && state.m_MouseInClip)
    {
        // Set even if the control is disabled or another one holds the mouse: it records that
        // something was under the pointer, not that it reacts.
        state.m_MouseOverGUI = 1;
        // While another control has captured the mouse, the ones it is dragged across show no
        // hover.
        hover = global.hotControl == controlID || global.hotControl == 0;
        tooltipAllowed = true;
    }
    const bool active = global.hotControl == controlID && mouseInRect && enabled;
    const bool focused = state.m_KeyboardControl == controlID && enabled && state.m_ShowKeyboardFocus != 0;
    // With hoverAllowed cleared the pressed look goes too, since ChooseState wants hover and
    // active together.
    Draw(state, rect, content, hover && global.hoverAllowed != 0, active, on, focused);

    if (!content.HasTooltip())
        return;
    // The control that holds the mouse keeps offering its tooltip when the pointer leaves it.
    // Among overlapping controls the one drawn last wins, because each copy replaces the one
    // before.
    if (global.hotControl == controlID || tooltipAllowed)
        state.m_MouseTooltip.Copy(content.m_Tooltip, kMemEditorGui);
    if (focused)
        state.m_KeyboardTooltip.Copy(content.m_Tooltip, kMemEditorGui);
}

// Paints back to front: background, text, then image. The text mesh is made before placement
// because its size decides where text and image go, and the same mesh is then drawn.
void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool hover, bool active, bool on, bool focused)
{
    // Fixed sizes replace the given ones before snapping, so background, wrapping and padding all
    // work from the final rectangle.
    Rectf area = rect;
    if (m_FixedWidth != 0.0f)
        area.width = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        area.height = m_FixedHeight;
    area = Snapped(area);

    const GUIStyleState& chosen = m_States[ChooseState(state.m_Enabled != 0, hover, active, on, focused)];
    const Rectf visible = state.GetClipStack().GetVisibleRect();
    // The background is limited only by the clip stack; the tighter content clip comes later.
    SetGUIDeviceClipRect(visible);
    if (Texture* background = ResolveTexture(chosen.background))
    {
        const ColorRGBAf tint = HalveAlphaWhenDisabled(Multiply(state.m_Color, state.m_BackgroundColor), state);
        // Overflow enlarges the background only, not the content area: x 10 and width 100 with
        // overflow 2 left and 3 right draws from 8 with width 105.
        const Rectf grown(area.x - m_Overflow.left, area.y - m_Overflow.top, area.width + m_Overflow.left + m_Overflow.right,
            area.height + m_Overflow.top + m_Overflow.bottom);
        DrawGUITexture(grown, background, m_Border.left, m_Border.right, m_Border.top, m_Border.bottom, tint, GetGUITextureMaterial());
    }

    const ColorRGBAf imageTint = HalveAlphaWhenDisabled(Multiply(state.m_Color, state.m_ContentColor), state);
    // Gets the unpadded area, as the wrap width calculation subtracts the padding itself.
    const TextMeshEntry* textMesh = GetStyleTextMesh(*this, state, area, content, TextColor(chosen, state));
    const Vector2f textSize = MeshSize(textMesh);
    const Vector2f imageSize = ImageSize(content, m_ImagePosition);
    const Rectf contentRect = Snapped(Inset(area, m_Padding));
    GUIContentPlacement placement = PlaceGUIContent(contentRect, imageSize, textSize, m_ImagePosition, m_Alignment,
        Vector2f(m_ContentOffset[0], m_ContentOffset[1]), false);
    placement.textRect = Snapped(placement.textRect);

    // The extent from the content corner to the furthest right and bottom edges, so the content
    // offset counts: text 120 wide at the left with an offset of 5 gives 125.
    const Vector2f contentSize(std::max(placement.imageRect.x + placement.imageRect.width, placement.textRect.x + placement.textRect.width) - contentRect.x,
        std::max(placement.imageRect.y + placement.imageRect.height, placement.textRect.y + placement.textRect.height) - contentRect.y);
    Rectf clip;
    const bool clipped = GetGUIContentClipRect(*this, contentRect, contentSize, visible, clip);
    if (clipped)
    {
        // Returning here is fine for the device clip, which is still the visible rectangle.
        if (clip.width <= 0.0f || clip.height <= 0.0f)
            return;
        SetGUIDeviceClipRect(clip);
    }
    if (textMesh != nullptr && placement.textRect.width > 0.0f)
    {
        if (Font* font = GetCurrentFont())
            DrawTextMesh(placement.textRect, *textMesh, *font);
    }
    if (placement.imageRect.width > 0.0f)
        DrawGUITexture(placement.imageRect, ResolveTexture(content.m_Image), 0, 0, 0, 0, imageTint, GetGUITextureMaterial());
    // Undoes the content clip so that it does not carry over to whatever is drawn next.
    if (clipped)
        SetGUIDeviceClipRect(visible);
}

// Treats image and text as one block, aligns the block in the content rectangle, then places both
// parts inside it. A part with no size gets no rectangle. With imageSizeFixed the image size is
// used as passed instead of being fitted.
GUIContentPlacement PlaceGUIContent(const Rectf& contentRect, Vector2f imageSize, const Vector2f& textSize, int32_t imagePosition,
    int32_t alignment, const Vector2f& contentOffset, bool imageSizeFixed)
{
    GUIContentPlacement placement;
    if (!imageSizeFixed && imageSize.x > 0.0f && imageSize.y > 0.0f)
        imageSize = FitImage(contentRect, imageSize, textSize, imagePosition);

    Vector2f total(0.0f, 0.0f);
    switch (imagePosition)
    {
        case kGUIImageLeft: total = Vector2f(imageSize.x + textSize.x, std::max(imageSize.y, textSize.y)); break;
        case kGUIImageAbove: total = Vector2f(std::max(imageSize.x, textSize.x), imageSize.y + textSize.y); break;
        case kGUIImageOnly: total = imageSize; break;
        case kGUITextOnly: total = textSize; break;
        // An unknown image position returns the placement as constructed, with no rectangle
        // assigned.
        default: return placement;
    }
    // Free space is shared out by alignment. In a width of 100, centred, an image 20 wide and text
    // 40 wide total 60, so the block starts at 20. Content larger than the rectangle makes the
    // free space negative, and centred content then spills over both sides.
    const float x = contentOffset.x + contentRect.x + Fraction(alignment, true) * (contentRect.width - total.x);
    const float y = contentOffset.y + contentRect.y + Fraction(alignment, false) * (contentRect.height - total.y);

    Vector2f imageAt(0.0f, 0.0f), textAt(0.0f, 0.0f);
    switch (imagePosition)
    {
        case kGUIImageLeft:
            imageAt = Vector2f(x, y + (total.y - imageSize.y) / 2.0f);
            // Text follows the image after a gap of 1 that the total does not include: in the
            // example above it starts at 41. Without an image there is no gap.
            textAt = Vector2f(imageSize.x > 0.0f ? x + imageSize.x + 1.0f : x, y + (total.y - textSize.y) / 2.0f);
            break;
        case kGUIImageAbove:
            // Centring can give half units, so the image's x is rounded.
            imageAt = Vector2f(Round(x + (total.x - imageSize.x) / 2.0f), y);
            textAt = Vector2f(x + (total.x - textSize.x) / 2.0f, y + imageSize.y);
            break;
        case kGUIImageOnly:
            imageAt = Vector2f(Round(x + (total.x - imageSize.x) / 2.0f), y);
            break;
        default:
            textAt = Vector2f(x, y);
            break;
    }
    if (imageSize.x > 0.0f && imageSize.y > 0.0f && imagePosition != kGUITextOnly)
        placement.imageRect = Rectf(imageAt.x, imageAt.y, imageSize.x, imageSize.y);
    if (textSize.x > 0.0f && textSize.y > 0.0f && imagePosition != kGUIImageOnly)
        placement.textRect = Rectf(textAt.x, textAt.y, textSize.x, textSize.y);
    return placement;
}

// Gives true, and writes clip, only when the style clips and the content is larger than its
// rectangle; otherwise the caller's clip rectangle stays as it was.
bool GetGUIContentClipRect(const GUIStyle& style, const Rectf& contentRect, const Vector2f& contentSize, const Rectf& visible, Rectf& clip)
{
    if (style.m_TextClipping != 1 || (contentSize.x <= contentRect.width && contentSize.y <= contentRect.height))
        return false;
    // The content rectangle, moved by both offsets, is cut to the visible one: content from 10 to
    // 110 with visible 0 to 80 gives 10 to 80, width 70.
    const float left = std::max(contentRect.x + style.m_ContentOffset[0] + style.m_ClipOffset[0], visible.x);
    const float top = std::max(contentRect.y + style.m_ContentOffset[1] + style.m_ClipOffset[1], visible.y);
    const float right = std::min(contentRect.x + style.m_ContentOffset[0] + style.m_ClipOffset[0] + contentRect.width, visible.x + visible.width);
    const float bottom = std::min(contentRect.y + style.m_ContentOffset[1] + style.m_ClipOffset[1] + contentRect.height, visible.y + visible.height);
    // Rectangles that do not meet give a zero size instead of a negative one, which Draw takes as
    // nothing to paint.
    clip = Rectf(left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top));
    return true;
}

// Size for the content on unwrapped text, in the normal state's look. A maxSize of 0 on an axis
// means no limit there, and the limits shrink only an image that shares the space with text.
Vector2f GUIStyle::CalcSize(GUIState& state, const GUIContent& content, const Vector2f& maxSize)
{
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    // The empty rectangle leaves no inner width, so with non-negative padding even a word-wrapping
    // style is measured unwrapped.
    const Vector2f text = MeshSize(GetStyleTextMesh(*this, state, Rectf(0.0f, 0.0f, 0.0f, 0.0f), content,
        TextColor(m_States[kGUIStyleNormal], state)));
    Vector2f image = ImageSize(content, m_ImagePosition);
    Vector2f size(0.0f, 0.0f);
    switch (m_ImagePosition)
    {
        case kGUIImageLeft:
        case kGUIImageAbove:
        {
            const bool left = m_ImagePosition == kGUIImageLeft;
            if (image.x > 0.0f && image.y > 0.0f)
            {
                float scale = 1.0f;
                // Text comes first and the image gets the rest. With the image left, maxSize
                // 100x20, text 60x16 and a 40x40 image, height allows 0.5 and the remaining width
                // of 40 is enough, so the image becomes 20x20 and the content 80x20.
                const float availableHeight = left ? maxSize.y : maxSize.y - text.y;
                const float availableWidth = left ? maxSize.x - text.x : maxSize.x;
                if (maxSize.y > 0.0f && availableHeight < image.y)
                    scale = std::min(scale, std::max(availableHeight, 0.0f) / image.y);
                if (maxSize.x > 0.0f && availableWidth < image.x)
                    scale = std::min(scale, std::max(availableWidth, 0.0f) / image.x);
                image = Vector2f(image.x * scale, image.y * scale);
            }
            size = left ? Vector2f(text.x + image.x, std::max(image.y, text.y)) : Vector2f(std::max(image.x, text.x), text.y + image.y);
            break;
        }
        case kGUIImageOnly: size = image; break;
        default: size = text; break;
    }
    // Empty content still gets one line of height, so an empty text element does not collapse to
    // its padding.
    if (!content.HasText() && !content.HasImage() && m_ImagePosition != kGUIImageOnly)
        size.y = LineHeight(*this);
    // A fixed size is final; padding is added only to a measured one.
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : size.x + m_Padding.left + m_Padding.right,
        m_FixedHeight != 0.0f ? m_FixedHeight : size.y + m_Padding.top + m_Padding.bottom);
}

// The image counts at its full size here; it is not scaled down to the width.
float GUIStyle::CalcHeight(GUIState& state, const GUIContent& content, float width)
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const Vector2f image = ImageSize(content, m_ImagePosition);
    // Laid out in the given width, so word-wrapped text grows taller as the width shrinks.
    const float text = MeshSize(GetStyleTextMesh(*this, state, Rectf(0.0f, 0.0f, width, 1000.0f), content,
        TextColor(m_States[kGUIStyleNormal], state))).y;
    float height = text;
    switch (m_ImagePosition)
    {
        case kGUIImageLeft: height = std::max(image.y, text); break;
        case kGUIImageAbove: height = image.y + text; break;
        case kGUIImageOnly: height = image.y; break;
        default: break;
    }
    return height + m_Padding.top + m_Padding.bottom;
}

// Gives the range in which a layout may size the element. Wrapping text 200 wide beside a left
// image of 16 with padding 4 on both sides goes from 32 and 200 to 48 and 216, then 56 and 224.
void GUIStyle::CalcMinMaxWidth(GUIState& state, const GUIContent& content, float& minWidth, float& maxWidth)
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    // Measured unwrapped: word wrap only decides the minimum.
    const float text = MeshSize(GetStyleTextMesh(*this, state, Rectf(0.0f, 0.0f, 0.0f, 0.0f), content,
        TextColor(m_States[kGUIStyleNormal], state), false)).x;
    maxWidth = text;
    // Text already narrower than the limit keeps its own width as the minimum, so the minimum
    // never exceeds the maximum.
    minWidth = m_WordWrap ? std::min(text, kMinWrappedWidth) : text;
    const float image = ImageSize(content, m_ImagePosition).x;
    if (image > 0.0f)
    {
        switch (m_ImagePosition)
        {
            case kGUIImageOnly: minWidth = maxWidth = image; break;
            case kGUIImageAbove:
                // Stacked parts share the width, so the wider one decides; side by side, in the
                // next case, the widths add up.
                minWidth = std::max(minWidth, image);
                maxWidth = std::max(maxWidth, image);
                break;
            case kGUIImageLeft:
                minWidth += image;
                maxWidth += image;
                break;
            default: break;
        }
    }
    minWidth += m_Padding.left + m_Padding.right;
    maxWidth += m_Padding.left + m_Padding.right;
}
