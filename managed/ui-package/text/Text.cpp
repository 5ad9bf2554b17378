/*
 * Turns a string and its font settings into glyph quads for the UI, and answers layout queries
 * about the size that string would like. Setters store a changed value and mark geometry, layout
 * or both as stale; the mesh is filled later through TextOnPopulateMesh, which runs the render
 * generator and converts its output to rectangle units. Size queries use a separate generator, so
 * measuring does not disturb the laid-out drawing. The text follows its font while enabled, and a
 * font texture rebuild comes back through OnFontTextureRebuilt, which drops the cached result and
 * refreshes the mesh.
 */
#include "managed/ui-package/text/Text.h"

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/engine-api/services/Resources.h"
#include "managed/engine-api/text/Font.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/text/UiFontUpdateTracker.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace VorelEngine::UI
{
namespace
{
constexpr int32_t kQuadVertexCount = 4;

// Clears the population flag on every way out of the mesh fill, exceptions included.
struct IgnoreFontRebuildScope
{
    // Holds a reference to the caller's flag, so the flag's owner must outlive the scope. Copying
    // is deleted because a copy's destructor would clear the flag early.
    explicit IgnoreFontRebuildScope(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~IgnoreFontRebuildScope() { m_Flag = false; }
    IgnoreFontRebuildScope(const IgnoreFontRebuildScope&) = delete;
    IgnoreFontRebuildScope& operator=(const IgnoreFontRebuildScope&) = delete;

    bool& m_Flag;
};

bool IsLiveFont(Font* font) { return Object::op_Inequality(font, nullptr); }

// The shared empty string, made by the string class's static constructor.
OrvaneString* EmptyText()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<OrvaneString>());
    return System::String_Empty;
}
}

void Text::ctor()
{
    m_FontSettings = UiFontData::DefaultFontSettings();
    m_Content = EmptyText();
    m_IgnoreFontRebuild = false;
    m_QuadScratch = OrvaneNewArrayOf<UIVertex>(kQuadVertexCount);
    UiMaskableGraphic::ctor();
    // Set after the base constructor so that this value stands whatever the base one leaves there.
    m_OldMeshPath = false;
}

TextGenerator* Text::GetRenderGenerator()
{
    if (m_RenderGenerator == nullptr)
    {
        // The current length serves only as the initial size for the generator; the generator is
        // kept when the text later grows. Null content counts as length 0 and takes the default
        // form.
        const int32_t length = m_Content != nullptr ? m_Content->length : 0;
        m_RenderGenerator = length != 0 ? TextGenerator::New(length) : TextGenerator::New();
    }
    return m_RenderGenerator;
}

TextGenerator* Text::GetLayoutGenerator()
{
    if (m_LayoutGenerator == nullptr)
        m_LayoutGenerator = TextGenerator::New();
    return m_LayoutGenerator;
}

void Text::set_font(Font* value)
{
    if (m_FontSettings->m_Face == value)
        return;
    // The tracker receives only the text, not a font, so it is told to unfollow while m_Face still
    // holds the old font and to follow once the new one is stored. Swapping these steps would
    // leave the tracking tied to the wrong font.
    UiFontUpdateTracker::UnfollowText(this);
    m_FontSettings->m_Face = value;
    UiFontUpdateTracker::FollowText(this);
    MarkAllStale();
}

void Text::BaseSetText(OrvaneString* value)
{
    // Null and empty count as equal here: setting either over null or empty content changes
    // nothing and marks nothing. Over real text, null is stored as the shared empty string, so
    // this setter never writes null into m_Content.
    if (System::String_IsNullOrEmpty(value))
    {
        if (System::String_IsNullOrEmpty(m_Content))
            return;
        m_Content = EmptyText();
        MarkGeometryStale();
        return;
    }
    if (System::String_Equals(m_Content, value))
        return;
    m_Content = value;
    MarkGeometryStale();
    MarkLayoutStale();
}

// T is deduced from both the field and the value, so a setter's parameter must have exactly the
// field's type. An unchanged value returns early and causes no rebuild.
template<class T>
void Text::SetFontSetting(T& setting, T value, bool affectsLayout)
{
    if (!UiSetPropertyHelper::ChangeValue(setting, value))
        return;
    MarkGeometryStale();
    if (affectsLayout)
        MarkLayoutStale();
}

void Text::set_supportRichText(bool value) { SetFontSetting(m_FontSettings->m_Markup, value, true); }
void Text::set_resizeTextForBestFit(bool value) { SetFontSetting(m_FontSettings->m_AutoSize, value, true); }
void Text::set_resizeTextMinSize(int32_t value) { SetFontSetting(m_FontSettings->m_AutoSizeMin, value, true); }
void Text::set_resizeTextMaxSize(int32_t value) { SetFontSetting(m_FontSettings->m_AutoSizeMax, value, true); }
void Text::set_alignment(int32_t value) { SetFontSetting(m_FontSettings->m_TextAlign, value, true); }
// The one setter that leaves the layout alone, so a change here does not ask for new preferred
// sizes.
void Text::set_alignByGeometry(bool value) { SetFontSetting(m_FontSettings->m_AlignToGlyphs, value, false); }
void Text::set_fontSize(int32_t value) { SetFontSetting(m_FontSettings->m_PointSize, value, true); }
void Text::set_horizontalOverflow(int32_t value) { SetFontSetting(m_FontSettings->m_WrapMode, value, true); }
void Text::set_verticalOverflow(int32_t value) { SetFontSetting(m_FontSettings->m_ClipMode, value, true); }
void Text::set_lineSpacing(float value) { SetFontSetting(m_FontSettings->m_LineGap, value, true); }
void Text::set_fontStyle(int32_t value) { SetFontSetting(m_FontSettings->m_FaceStyle, value, true); }

// Generator output is divided by this ratio to reach rectangle units. For a fixed-glyph font made
// at size 32 and shown at 16 the ratio is 2, so its quads are halved. Sizes below 1 on either side
// give 1, which rules out a zero ratio or a division by zero in that branch.
float Text::UnitPixelRatio()
{
    Canvas* canvas = GetCanvas();
    if (!Object::op_Implicit(canvas))
        return 1.0f;
    Font* font = get_font();
    if (!IsLiveFont(font) || font->get_dynamic())
        return canvas->get_scaleFactor();
    const int32_t ownSize = font->get_fontSize();
    if (m_FontSettings->m_PointSize < 1 || ownSize < 1)
        return 1.0f;
    return static_cast<float>(ownSize) / static_cast<float>(m_FontSettings->m_PointSize);
}

TextGenerationSettings Text::BuildGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings {};
    settings.generationExtents = extents;
    settings.pivot = GetOwnRect()->get_pivot();
    Font* font = get_font();
    // For a fixed-glyph font, or none, the three sizes stay at the zero set by the initialiser.
    // Such a font's wanted size takes effect through UnitPixelRatio instead.
    if (IsLiveFont(font) && font->get_dynamic())
    {
        settings.fontSize = m_FontSettings->m_PointSize;
        settings.resizeTextMinSize = m_FontSettings->m_AutoSizeMin;
        settings.resizeTextMaxSize = m_FontSettings->m_AutoSizeMax;
    }
    settings.textAnchor = m_FontSettings->m_TextAlign;
    settings.alignByGeometry = m_FontSettings->m_AlignToGlyphs;
    settings.scaleFactor = UnitPixelRatio();
    settings.color = GetTint();
    settings.font = font;
    settings.richText = m_FontSettings->m_Markup;
    settings.lineSpacing = m_FontSettings->m_LineGap;
    settings.fontStyle = m_FontSettings->m_FaceStyle;
    settings.resizeTextForBestFit = m_FontSettings->m_AutoSize;
    settings.updateBounds = false;
    settings.horizontalOverflow = m_FontSettings->m_WrapMode;
    settings.verticalOverflow = m_FontSettings->m_ClipMode;
    return settings;
}

Vector2 Text::AnchorPivot(int32_t anchor)
{
    // Rows run from top to bottom and columns from left to right, so the index is row * 3 +
    // column. Anchor 5 is row 1, column 2: the pivot (1, 0.5).
    static const Vector2 kPivots[] = { { 0.0f, 1.0f }, { 0.5f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.5f }, { 0.5f, 0.5f }, { 1.0f, 0.5f },
        { 0.0f, 0.0f }, { 0.5f, 0.0f }, { 1.0f, 0.0f } };
    if (anchor < 0 || anchor >= static_cast<int32_t>(std::size(kPivots)))
        return Vector2 { 0.0f, 0.0f };
    return kPivots[anchor];
}

void Text::UseBuiltinFont()
{
    // Goes through set_font rather than writing m_Face, so that font tracking and the stale marks
    // follow the change.
    set_font(Resources::GetBuiltinResource<Font>(OrvaneNewString("Arial.ttf")));
}

void Text::OnFontTextureRebuilt()
{
    if (Object::op_Equality(this, nullptr) || m_IgnoreFontRebuild)
        return;
    // Invalidated before the liveness test, so that a text that is not live also drops glyph
    // coordinates belonging to the old texture.
    GetRenderGenerator()->Invalidate();
    if (!IsLive())
        return;
    // During a running rebuild pass the geometry is pushed at once; outside one it is enough to
    // mark everything stale and leave the work to a later pass.
    if (UiRebuildRegistry::IsGraphicPassRunning() || UiRebuildRegistry::IsLayoutPassRunning())
        PushGeometry();
    else
        MarkAllStale();
}

// Tries the font's own glyph texture, then the assigned material, then the base graphic. A font
// without a material or texture falls through to the next choice, but an assigned material settles
// the matter even if its texture is null.
Texture* Text::TextGetMainTexture()
{
    Font* font = get_font();
    if (IsLiveFont(font))
    {
        Material* fontMaterial = font->get_material();
        if (Object::op_Inequality(fontMaterial, nullptr))
        {
            Texture* glyphs = fontMaterial->get_mainTexture();
            if (Object::op_Inequality(glyphs, nullptr))
                return glyphs;
        }
    }
    if (Object::op_Inequality(m_AssignedMaterial, nullptr))
        return m_AssignedMaterial->get_mainTexture();
    return BaseGetMainTexture();
}

void Text::TextPushGeometry()
{
    if (IsLiveFont(get_font()))
        BasePushGeometry();
}

void Text::TextOnPopulateMesh(VertexHelper* builder)
{
    if (!IsLiveFont(get_font()))
        return;
    // Must be set before the generator runs. Laying out text can make the font rebuild its
    // texture, and the resulting OnFontTextureRebuilt call would invalidate the generator whose
    // vertices are about to be read and push the geometry again from inside this fill.
    IgnoreFontRebuildScope populating(m_IgnoreFontRebuild);
    const Vector2 extents = GetOwnRect()->get_rect().get_size();
    TextGenerator* generator = GetRenderGenerator();
    generator->PopulateAndLogErrors(get_text(), BuildGenerationSettings(extents), get_gameObject());

    // The generator ends with one extra quad that is never drawn; a shorter list draws nothing.
    System::Collections::Generic::List<UIVertex>* verts = generator->get_verts();
    const int32_t count = verts->get_Count() - kQuadVertexCount;
    // Cleared before the early return, so text that yields no quads also removes what was drawn
    // before. With 16 generated vertices, count is 12 and three quads are drawn.
    builder->ResetStreams();
    if (count <= 0)
        return;
    const UIVertex* source = verts->_items->Elements();
    const float unitsPerPixel = 1.0f / UnitPixelRatio();
    const Vector2 first { source[0].position.x * unitsPerPixel, source[0].position.y * unitsPerPixel };
    // The correction is measured on the first vertex alone and added to every vertex, so spacing
    // between glyphs is unchanged. If that vertex is at x 10.3 and snaps to 10, the whole text
    // moves by -0.3. It is computed after scaling because snapping works in rectangle units.
    const Vector2 offset = Vector2::op_Subtraction(SnapPointToPixels(first), first);
    const bool shifted = Vector2::op_Inequality(offset, Vector2 { 0.0f, 0.0f });
    UIVertex* quad = m_QuadScratch->Elements();
    for (int32_t i = 0; i < count; ++i)
    {
        // Cycles through 0 to 3, and the quad is appended once its fourth corner is filled: at i =
        // 3, 7 and 11 for a count of 12. The scratch array is then overwritten by the next quad.
        const int32_t corner = i & 3;
        quad[corner] = source[i];
        quad[corner].position.x *= unitsPerPixel;
        quad[corner].position.y *= unitsPerPixel;
        quad[corner].position.z *= unitsPerPixel;
        if (shifted)
        {
            quad[corner].position.x += offset.x;
            quad[corner].position.y += offset.y;
        }
        if (corner == 3)
            builder->AppendQuad(quad[0], quad[1], quad[2], quad[3]);
    }
}

void Text::OnEnable()
{
    UiMaskableGraphic::OnEnable();
    // Forces a fresh layout after enabling, since the font texture may have changed while this
    // text was not following its font.
    GetRenderGenerator()->Invalidate();
    UiFontUpdateTracker::FollowText(this);
}

void Text::OnDisable()
{
    // Reverses OnEnable: tracking ends before the base class is disabled, so a font rebuild no
    // longer reaches this text.
    UiFontUpdateTracker::UnfollowText(this);
    UiMaskableGraphic::OnDisable();
}

// The generator measures in its own pixels, hence the division: 200 pixels at a ratio of 2 are 100
// units.
float Text::get_IdealWidth()
{
    const TextGenerationSettings settings = BuildGenerationSettings(Vector2 { 0.0f, 0.0f });
    return GetLayoutGenerator()->GetPreferredWidth(m_Content, settings) / UnitPixelRatio();
}

float Text::get_IdealHeight()
{
    // The height depends on the present width, because wrapping decides the number of lines. The
    // width must therefore be settled before this is asked. A height extent of 0 is passed, as the
    // height is what is being sought.
    const float width = GetPixelSnappedRect().get_size().x;
    const TextGenerationSettings settings = BuildGenerationSettings(Vector2 { width, 0.0f });
    return GetLayoutGenerator()->GetPreferredHeight(m_Content, settings) / UnitPixelRatio();
}
}

using VorelEngine::UI::Text;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiGraphic;

ORVANE_CLASS(Text, "VorelEngine.UI", "Text", kUiModule, VorelEngine::UI::UiMaskableGraphic)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSource);
    ORVANE_FIELD(m_FontSettings, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Content, kOrvaneFieldPrivate);
    // The generators, the rebuild flag and the scratch array are working state that is recreated
    // at run time, so they are marked as not serialized, unlike the font settings and the content.
    ORVANE_FIELD(m_RenderGenerator, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LayoutGenerator, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_IgnoreFontRebuild, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_QuadScratch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    DescribeUiStoredFields(builder, OrvaneClassOf<Text>(), "Text");
    ORVANE_METHOD(".ctor", &Text::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // The slots are filled with the Base functions. get_text and set_text themselves dispatch
    // through these slots, so registering them here would make them call themselves without end.
    ORVANE_METHOD("get_text", &Text::BaseGetText, kOrvaneInstance, Text::kSlotGetText);
    ORVANE_METHOD("set_text", &Text::BaseSetText, kOrvaneInstance, Text::kSlotSetText);
    ORVANE_METHOD("get_font", &Text::get_font, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_font", &Text::set_font, kOrvaneInstance, kOrvaneNotVirtual);
    // This and the next four entries take over slots declared by the base classes, so calls made
    // through a base graphic or behaviour reach the text versions.
    ORVANE_METHOD("get_mainTexture", &Text::TextGetMainTexture, kOrvaneInstance, UiGraphic::kSlotGetMainTexture);
    ORVANE_METHOD("PushGeometry", &Text::TextPushGeometry, kOrvaneInstance, UiGraphic::kSlotPushGeometry);
    ORVANE_METHOD("OnPopulateMesh", &Text::TextOnPopulateMesh, kOrvaneInstance, UiGraphic::kSlotOnPopulateMesh);
    ORVANE_METHOD("OnEnable", &Text::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &Text::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("GetRenderGenerator", &Text::GetRenderGenerator, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLayoutGenerator", &Text::GetLayoutGenerator, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("UnitPixelRatio", &Text::UnitPixelRatio, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BuildGenerationSettings", &Text::BuildGenerationSettings, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AnchorPivot", &Text::AnchorPivot, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("UseBuiltinFont", &Text::UseBuiltinFont, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnFontTextureRebuilt", &Text::OnFontTextureRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureHorizontal", &Text::MeasureHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureVertical", &Text::MeasureVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastWidth", &Text::get_LeastWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealWidth", &Text::get_IdealWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchWidth", &Text::get_StretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastHeight", &Text::get_LeastHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealHeight", &Text::get_IdealHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchHeight", &Text::get_StretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_SourcePriority", &Text::get_SourcePriority, kOrvaneInstance, kOrvaneNotVirtual);
}
