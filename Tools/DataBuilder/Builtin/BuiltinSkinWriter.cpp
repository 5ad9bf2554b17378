/*
 * Paints the skin's background textures pixel by pixel, fills a managed GUISkin object from
 * constant tables, and returns both with the skin's script as objects to write to the default
 * resources file. A SkinTexture value is the shared index: it picks a row of kTextures, a local
 * id, and an entry of the instance id list that FillStyle reads, so the textures are made before
 * the styles. MakeBuiltinSkin drives these steps, and when one reports an error it destroys what
 * was made so far and returns empty lists. On success the caller owns the objects and destroys
 * them only after they are written.
 */
#include "Tools/DataBuilder/Builtin/BuiltinSkinWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"
#include "Tools/DataBuilder/Files/ProduceStored.h"
#include "Tools/DataBuilder/Scenes/ScriptComponentWriter.h"

namespace
{
// Local ids identify the objects inside the file. The textures take one id each from
// kFirstTextureID upwards, 11001 to 11026 for the present list, so a longer list must stay below
// the script's 12001.
const int64_t kSkinID = 11000;
const int64_t kFirstTextureID = 11001;
const int64_t kSkinScriptID = 12001;
const char* const kIMGUIAssembly = "VorelEngine.IMGUIModule.dll";
const char* const kTextAssembly = "VorelEngine.TextRenderingModule.dll";
const char* const kEngineNamespace = "VorelEngine";
const int32_t kClampWrapMode = 1;

// The skin's textures in local-id order from 11001; their names are the resource names without
// the folder and extension.
enum SkinTexture
{
    // The order is part of the stored format: moving an entry changes the local id of its texture
    // and of those after it. The rows of kTextures have to move in step, since they are found by
    // the same number.
    kBox,
    kButtonActive,
    kButtonHover,
    kButtonOnHover,
    kButtonOn,
    kButton,
    kHorizontalScrollbarThumb,
    kHorizontalScrollbar,
    kHorizontalSlider,
    kSliderThumbActive,
    kSliderThumb,
    kSliderThumbHover,
    kToggleActive,
    kToggleHover,
    kToggleOnHover,
    kToggleOn,
    kToggleOnActive,
    kToggle,
    kVerticalScrollbarThumb,
    kVerticalScrollbar,
    kVerticalSlider,
    kWindowOn,
    kWindow,
    kTextField,
    kTextFieldOn,
    kTextFieldHover,
    // Follows the last texture, so it equals their number, 26, and sizes kTextures and the loop
    // that makes them.
    kSkinTextureCount,
    // Negative so that it can't be mistaken for an index; FillStyle tests for >= 0 and stores
    // instance id 0 for it.
    kNoTexture = -1,
};

// How one texture looks: a rounded panel of fill colour inside a one-pixel edge, and for
// toggles that are on, a check mark.
struct TexturePainting
{
    // Becomes the texture object's name as it stands.
    const char* name;
    int32_t width;
    int32_t height;
    PackedColorRGBA fill;
    PackedColorRGBA edge;
    // Drawn over fill and edge with one fixed light colour, so a row that sets it needs no colour
    // of its own for the mark.
    bool check;
};

const PackedColorRGBA kEdge(26, 26, 26, 255);
const PackedColorRGBA kOnEdge(60, 90, 140, 255);

// Rows are matched to SkinTexture by position alone. The compiler rejects too many rows but not
// too few: a missing one would be zero-filled, with a null name and no size.
const TexturePainting kTextures[kSkinTextureCount] = {
    { "box", 12, 12, PackedColorRGBA(40, 40, 40, 200), PackedColorRGBA(20, 20, 20, 220), false },
    { "button active", 12, 12, PackedColorRGBA(70, 70, 70, 255), kEdge, false },
    { "button hover", 12, 12, PackedColorRGBA(130, 130, 130, 255), kEdge, false },
    { "button on hover", 12, 12, PackedColorRGBA(110, 140, 190, 255), kOnEdge, false },
    { "button on", 12, 12, PackedColorRGBA(90, 120, 170, 255), kOnEdge, false },
    { "button", 12, 12, PackedColorRGBA(105, 105, 105, 255), kEdge, false },
    { "horizontal scrollbar thumb", 12, 13, PackedColorRGBA(120, 120, 120, 255), kEdge, false },
    { "horizontal scrollbar", 18, 15, PackedColorRGBA(35, 35, 35, 200), PackedColorRGBA(20, 20, 20, 220), false },
    { "horizontalslider", 8, 12, PackedColorRGBA(35, 35, 35, 220), kEdge, false },
    { "slider thumb active", 12, 12, PackedColorRGBA(80, 80, 80, 255), kEdge, false },
    { "slider thumb", 12, 12, PackedColorRGBA(150, 150, 150, 255), kEdge, false },
    { "slidert humb hover", 12, 12, PackedColorRGBA(185, 185, 185, 255), kEdge, false },
    { "toggle active", 14, 14, PackedColorRGBA(70, 70, 70, 255), kEdge, false },
    { "toggle hover", 14, 14, PackedColorRGBA(130, 130, 130, 255), kEdge, false },
    { "toggle on hover", 14, 14, PackedColorRGBA(130, 130, 130, 255), kEdge, true },
    { "toggle on", 14, 14, PackedColorRGBA(105, 105, 105, 255), kEdge, true },
    { "toggle on active", 14, 14, PackedColorRGBA(70, 70, 70, 255), kEdge, true },
    { "toggle", 14, 14, PackedColorRGBA(105, 105, 105, 255), kEdge, false },
    { "vertical scrollbar thumb", 13, 12, PackedColorRGBA(120, 120, 120, 255), kEdge, false },
    { "vertical scrollbar", 15, 18, PackedColorRGBA(35, 35, 35, 200), PackedColorRGBA(20, 20, 20, 220), false },
    { "verticalslider", 12, 8, PackedColorRGBA(35, 35, 35, 220), kEdge, false },
    { "window on", 24, 32, PackedColorRGBA(55, 55, 60, 240), kOnEdge, false },
    { "window", 24, 32, PackedColorRGBA(45, 45, 45, 235), kEdge, false },
    { "textfield", 8, 8, PackedColorRGBA(25, 25, 25, 255), PackedColorRGBA(70, 70, 70, 255), false },
    { "textfield on", 8, 8, PackedColorRGBA(25, 25, 25, 255), kOnEdge, false },
    { "textfield hover", 8, 8, PackedColorRGBA(35, 35, 35, 255), PackedColorRGBA(100, 100, 100, 255), false },
};

// One style of the skin, in the native style record's terms; text colours are those of normal
// (and the other states without one of their own) and of hover and active.
struct StyleDescription
{
    // Looked up by name in the managed GUISkin class; if the class has no such field, FillSkin
    // fails and no skin is made.
    const char* field;  // the skin's field
    const char* name;   // the style's name
    // SkinTexture values, one for each state. Unused states must be written out as kNone, because
    // an omitted entry would be zero, which is kBox and not "no texture".
    int32_t backgrounds[kGUIStyleStateCount];
    // Each offset lists its two horizontal sides before its two vertical ones. Borders are
    // measured against the painting: the 18-pixel-wide horizontal scrollbar has side borders of 9
    // and 9, so they meet in the middle.
    RectOffset border, margin, padding, overflow;
    int32_t fontSize;
    int32_t alignment;  // 0 upper left, 1 upper centre, 3 middle left, 4 middle centre
    bool wordWrap;
    int32_t textClipping;   // 0 overflow, 1 clip
    int32_t imagePosition;  // 0 image left, 2 image only
    // Only the vertical offset can be described. The window uses it to move its title: -18 against
    // a top padding of 20 leaves 2.
    float contentOffsetY;
    float fixedWidth;
    float fixedHeight;
    bool stretchWidth;
    bool stretchHeight;
};

// The two text colours are shared by all styles; FillStyle chooses between them by state, so a
// style can't have its own.
const ColorRGBAf kText(0.9f, 0.9f, 0.9f, 1.0f);
const ColorRGBAf kHotText(1.0f, 1.0f, 1.0f, 1.0f);
// A short alias that keeps the background lists below readable.
const int32_t kNone = kNoTexture;

// Backgrounds in state order: normal, hover, active, focused, on-normal, on-hover, on-active, on-focused.
const StyleDescription kStyles[] = {
    { "m_Box", "box", { kBox, kNone, kNone, kNone, kNone, kNone, kNone, kNone }, { 6, 6, 6, 6 }, { 4, 4, 4, 4 }, { 4, 4, 4, 4 }, { 0, 0, 0, 0 },
        0, 1, false, 1, 0, 0.0f, 0.0f, 0.0f, true, false },
    { "m_Button", "button", { kButton, kButtonHover, kButtonActive, kNone, kButtonOn, kButtonOnHover, kButtonActive, kNone }, { 6, 6, 6, 4 },
        { 4, 4, 4, 4 }, { 6, 6, 3, 3 }, { 0, 0, 0, 0 }, 0, 4, false, 1, 0, 0.0f, 0.0f, 0.0f, true, false },
    { "m_Toggle", "toggle", { kToggle, kToggleHover, kToggleActive, kNone, kToggleOn, kToggleOnHover, kToggleOnActive, kNone }, { 14, 0, 14, 0 },
        { 4, 4, 4, 4 }, { 15, 0, 3, 0 }, { -1, 0, -4, 0 }, 0, 0, false, 1, 0, 0.0f, 0.0f, 0.0f, false, false },
    { "m_Label", "label", { kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone }, { 0, 0, 0, 0 }, { 4, 4, 4, 4 }, { 2, 2, 3, 3 }, { 0, 0, 0, 0 },
        0, 0, true, 1, 0, 0.0f, 0.0f, 0.0f, true, false },
    { "m_TextField", "textfield", { kTextField, kTextFieldHover, kNone, kTextFieldOn, kTextFieldOn, kNone, kNone, kNone }, { 3, 3, 3, 3 },
        { 4, 4, 4, 4 }, { 3, 3, 3, 3 }, { 0, 0, 0, 0 }, 0, 0, false, 1, 0, 0.0f, 0.0f, 0.0f, true, false },
    { "m_TextArea", "textarea", { kTextField, kTextFieldHover, kNone, kTextFieldOn, kTextFieldOn, kNone, kNone, kNone }, { 3, 3, 3, 3 },
        { 4, 4, 4, 4 }, { 3, 3, 3, 3 }, { 0, 0, 0, 0 }, 0, 0, true, 1, 0, 0.0f, 0.0f, 0.0f, true, false },
    { "m_Window", "window", { kWindow, kNone, kNone, kNone, kWindowOn, kNone, kNone, kNone }, { 8, 8, 18, 8 }, { 0, 0, 0, 0 }, { 8, 8, 20, 8 },
        { 7, 7, 4, 10 }, 0, 1, false, 1, 0, -18.0f, 0.0f, 0.0f, true, false },
    { "m_HorizontalSlider", "horizontalslider", { kHorizontalSlider, kNone, kNone, kNone, kNone, kNone, kNone, kNone }, { 3, 3, 0, 0 },
        { 4, 4, 4, 4 }, { -1, -1, 0, 0 }, { 0, 0, -3, -3 }, 0, 0, false, 1, 2, 0.0f, 0.0f, 12.0f, true, false },
    { "m_HorizontalSliderThumb", "horizontalsliderthumb", { kSliderThumb, kSliderThumbHover, kSliderThumbActive, kNone, kNone, kNone, kNone, kNone },
        { 4, 4, 0, 0 }, { 0, 0, 0, 0 }, { 7, 7, 0, 0 }, { -1, -1, 0, 0 }, 0, 0, false, 1, 2, 0.0f, 0.0f, 12.0f, false, false },
    { "m_VerticalSlider", "verticalslider", { kVerticalSlider, kNone, kNone, kNone, kNone, kNone, kNone, kNone }, { 0, 0, 3, 3 },
        { 4, 4, 4, 4 }, { 0, 0, -1, -1 }, { -3, -3, 0, 0 }, 0, 0, false, 1, 2, 0.0f, 12.0f, 0.0f, false, true },
    { "m_VerticalSliderThumb", "verticalsliderthumb", { kSliderThumb, kSliderThumbHover, kSliderThumbActive, kNone, kNone, kNone, kNone, kNone },
        { 0, 0, 4, 4 }, { 0, 0, 0, 0 }, { 0, 0, 7, 7 }, { 0, 0, -1, -1 }, 0, 0, false, 1, 2, 0.0f, 12.0f, 0.0f, false, false },
    { "m_HorizontalScrollbar", "horizontalscrollbar", { kHorizontalScrollbar, kNone, kNone, kNone, kNone, kNone, kNone, kNone }, { 9, 9, 0, 0 },
        { 4, 4, 1, 4 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 0, 0, false, 1, 2, 0.0f, 0.0f, 15.0f, true, false },
    { "m_HorizontalScrollbarThumb", "horizontalscrollbarthumb", { kHorizontalScrollbarThumb, kNone, kNone, kNone, kNone, kNone, kNone, kNone },
        { 6, 6, 6, 6 }, { 0, 0, 0, 0 }, { 6, 6, 0, 0 }, { 0, 0, -1, 1 }, 0, 0, false, 1, 2, 0.0f, 0.0f, 13.0f, false, false },
    { "m_VerticalScrollbar", "verticalscrollbar", { kVerticalScrollbar, kNone, kNone, kNone, kNone, kNone, kNone, kNone }, { 0, 0, 9, 9 },
        { 1, 4, 4, 4 }, { 0, 0, 1, 1 }, { 0, 0, 0, 0 }, 0, 0, false, 1, 2, 0.0f, 15.0f, 0.0f, false, true },
    { "m_VerticalScrollbarThumb", "verticalscrollbarthumb", { kVerticalScrollbarThumb, kNone, kNone, kNone, kNone, kNone, kNone, kNone },
        { 6, 6, 6, 6 }, { 0, 0, 0, 0 }, { 0, 0, 6, 6 }, { -1, -1, 0, 0 }, 0, 0, false, 1, 2, 0.0f, 15.0f, 0.0f, false, false },
    { "m_ScrollView", "scrollview", { kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 },
        { 0, 0, 0, 0 }, 0, 0, false, 1, 0, 0.0f, 0.0f, 0.0f, true, true },
};

// Distance of a pixel centre outside the panel's rounded rectangle (corner radius 2); 0 inside.
float OutsideRoundedPanel(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A point in the straight part of the panel clamps to itself on at least one axis, while one
    // in a corner clamps to the centre of that corner's circle. The clamp needs width and height
    // of at least 4, twice the radius; the smallest painting is 8 by 8.
    const float radius = 2.0f;
    const float px = x + 0.5f;
    const float py = y + 0.5f;
    const float cx = std::clamp(px, radius, width - radius);
    const float cy = std::clamp(py, radius, height - radius);
    const float dx = px - cx;
    const float dy = py - cy;
    // The value is a squared distance less the squared radius, so callers should use it only as
    // zero or more than zero. Pixel (0, 0) has dx = dy = -1.5, giving 4.5 - 4 = 0.5, outside;
    // pixel (1, 0) gives 0.25 + 2.25 - 4, below zero and so inside. Only the single pixel at each
    // corner is cut.
    return std::max(0.0f, dx * dx + dy * dy - radius * radius);
}

// Assumes a square texture, since one size serves both axes. Each stroke is two pixels thick:
// every column in range accepts two neighbouring rows.
bool OnCheckMark(int32_t x, int32_t y, int32_t size)
{
    // Two strokes: down-right from the left third, then up-right to the far corner.
    const int32_t low = size / 3;
    // For size 14, low is 4 and this covers columns 3 to 6. The rows fall from 7 and 6 in column 3
    // to 4 and 3 in column 6.
    if (x >= 3 && x <= low + 2)
        return y == (size / 2) - (x - 3) || y == (size / 2) - (x - 3) - 1;
    // For size 14 this covers columns 7 to 10, with rows rising from 5 and 6 to 8 and 9. The first
    // stroke ended at row 4, so the two join without a gap.
    if (x > low + 2 && x <= size - 4)
        return y == (size / 2) - (low - 1) + (x - low - 2) || y == (size / 2) - (low - 1) + (x - low - 2) + 1;
    return false;
}

// Returns null when the object can't be produced, which MakeBuiltinSkin treats as failure of the
// whole skin. The caller takes over the returned texture.
Texture2D* MakeSkinTexture(const std::string& path, int32_t index)
{
    const TexturePainting& painting = kTextures[index];
    // Binds the texture to its place in the file: kWindow is 22, so its local id is 11023.
    Texture2D* texture = ProduceStored<Texture2D>(path, kFirstTextureID + index);
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(painting.width, painting.height, kTexFormatRGBA32))
        return texture;
    texture->SetName(painting.name);
    texture->SetWrapMode(kClampWrapMode);
    std::vector<PackedColorRGBA> pixels(size_t(painting.width) * painting.height);
    for (int32_t y = 0; y < painting.height; ++y)
    {
        for (int32_t x = 0; x < painting.width; ++x)
        {
            PackedColorRGBA& pixel = pixels[size_t(y) * painting.width + x];
            // The edge is the outermost ring of pixels, one pixel wide whatever the size of the
            // painting.
            const bool edge = x == 0 || y == 0 || x == painting.width - 1 || y == painting.height - 1;
            pixel = edge ? painting.edge : painting.fill;
            if (painting.check && OnCheckMark(x, y, painting.width))
                pixel = PackedColorRGBA(235, 235, 235, 255);
            // Comes last so that it overrides edge and mark. Only alpha is cleared; the corner
            // pixel keeps the edge colour, so blending with its neighbours brings in no foreign
            // colour.
            if (OutsideRoundedPanel(x, y, painting.width, painting.height) > 0.0f)
                pixel.a = 0;
        }
    }
    texture->SetPixels32(0, pixels.data(), static_cast<int32_t>(pixels.size()));
    return texture;
}

// Copies raw bytes into the managed object at the field's offset, so T must have exactly the
// field's size and layout and hold no managed reference. An array argument keeps its array type,
// so float[4] copies 16 bytes. A class without the field is left unchanged.
template<class T>
void SetValueField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    if (ScriptingFieldPtr field = FindScriptingField(klass, name))
        std::memcpy(reinterpret_cast<uint8_t*>(object) + GetScriptingFieldOffset(field), &value, sizeof(T));
}

// Copies one table row into the native record behind a managed GUIStyle. The textures list must be
// in SkinTexture order and complete, because the row's numbers index it directly.
void FillStyle(GUIStyle& style, const StyleDescription& description, const std::vector<InstanceID>& textures)
{
    style.m_Name = description.name;
    for (int32_t state = 0; state < kGUIStyleStateCount; ++state)
    {
        const int32_t texture = description.backgrounds[state];
        // For example, the button's on-active state holds kButtonActive, which is 1, so it gets
        // textures[1], the object with local id 11002.
        style.m_States[state].background = texture >= 0 ? textures[size_t(texture)] : 0;
        // The "on" variants of hover and active count as hot too; both focused states keep the
        // normal text colour.
        const bool hot = state == kGUIStyleHover || state == kGUIStyleActive || state == kGUIStyleOnHover || state == kGUIStyleOnActive;
        style.m_States[state].textColor = hot ? kHotText : kText;
    }
    style.m_Border = description.border;
    style.m_Margin = description.margin;
    style.m_Padding = description.padding;
    style.m_Overflow = description.overflow;
    style.m_FontSize = description.fontSize;
    style.m_Alignment = description.alignment;
    style.m_WordWrap = description.wordWrap ? 1 : 0;
    style.m_RichText = 1;
    style.m_TextClipping = description.textClipping;
    style.m_ImagePosition = description.imagePosition;
    // Index 1 is the vertical part; the horizontal part keeps the value the record was created
    // with.
    style.m_ContentOffset[1] = description.contentOffsetY;
    style.m_FixedWidth = description.fixedWidth;
    style.m_FixedHeight = description.fixedHeight;
    style.m_StretchWidth = description.stretchWidth ? 1 : 0;
    style.m_StretchHeight = description.stretchHeight ? 1 : 0;
}

// The managed skin's fields: the font, each style, no custom styles and the default settings
// with a cursor that flashes.
bool FillSkin(ScriptingObjectPtr skin, ScriptingClassPtr skinClass, InstanceID fontID, const std::vector<InstanceID>& textures, std::string& error)
{
    // Both classes are checked before anything is written to the skin, because every style and the
    // settings object are created from them.
    ScriptingClassPtr styleClass = FindScriptingClass(kIMGUIAssembly, kEngineNamespace, "GUIStyle");
    ScriptingClassPtr settingsClass = FindScriptingClass(kIMGUIAssembly, kEngineNamespace, "GUISettings");
    if (styleClass == nullptr || settingsClass == nullptr)
    {
        error = "the immediate-mode GUI's style classes are missing";
        return false;
    }
    // The lookup does not load, so the font must still be in memory when the skin is made. An id
    // of 0, or one with no live object, leaves the skin's font field untouched and is not an
    // error.
    if (Object* font = fontID != 0 ? Object::IDToPointerThreadSafe(fontID, kIDToPointerNoLoad) : nullptr)
    {
        ScriptingClassPtr fontClass = FindScriptingClass(kTextAssembly, kEngineNamespace, "Font");
        ScriptingFieldPtr field = FindScriptingField(skinClass, "m_Font");
        // An existing wrapper is reused, so the font keeps a single managed object; a new one is
        // created only when there is none.
        ScriptingObjectPtr wrapper = GetLiveScriptingWrapper(*font);
        if (wrapper == nullptr && fontClass != nullptr)
            wrapper = CreateScriptingWrapperForObject(fontClass, font);
        if (field != nullptr)
            *ReferenceSlot(skin, field) = wrapper;
    }
    for (const StyleDescription& description : kStyles)
    {
        // Unlike the font, custom styles and settings fields, a style's field is required: a skin
        // without one of its control styles is refused.
        ScriptingFieldPtr field = FindScriptingField(skinClass, description.field);
        if (field == nullptr)
        {
            error = std::string("the skin has no field ") + description.field;
            return false;
        }
        ScriptingObjectPtr style = GetOrCreateSlotObject(ReferenceSlot(skin, field), styleClass);
        // The style's values live in a native record behind the managed object, so they are filled
        // in there and not through managed fields.
        GUIStyle* record = static_cast<GUIStyle*>(GetScriptingWrapperNativeRecord(style));
        if (record == nullptr)
        {
            error = std::string("cannot make the style ") + description.name;
            return false;
        }
        FillStyle(*record, description, textures);
    }
    // The field gets an array of length zero and not null. The element size is that of a pointer
    // because GUIStyle objects are held by reference.
    if (ScriptingFieldPtr custom = FindScriptingField(skinClass, "m_CustomStyles"))
        *ReferenceSlot(skin, custom) = reinterpret_cast<ScriptingObjectPtr>(CreateScriptingArray(styleClass, sizeof(void*), 0));
    if (ScriptingFieldPtr settingsField = FindScriptingField(skinClass, "m_Settings"))
    {
        ScriptingObjectPtr settings = GetOrCreateSlotObject(ReferenceSlot(skin, settingsField), settingsClass);
        SetValueField(settings, settingsClass, "m_CursorFlashSpeed", 2.0f);
        // Four floats in one block, matching the layout of a colour field, so that SetValueField
        // can copy them in one go.
        const float selection[4] = { 0.24f, 0.49f, 0.91f, 0.65f };
        SetValueField(settings, settingsClass, "m_SelectionColor", selection);
    }
    return true;
}

// Clears the list as well, so the destroyed pointers can't be used or destroyed again through it.
void DestroyAll(std::vector<Object*>& made)
{
    for (Object* object : made)
        Object::DestroySingleObject(object);
    made.clear();
}
}

// Built from the binding path and local id alone, so it can be called without a made skin or
// loaded GUI classes. It uses the fixed binding path, whereas MakeBuiltinSkin binds its objects to
// the file's path in the folder being written.
InstanceID BuiltinSkinScriptReference()
{
    return GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, kSkinScriptID);
}

BuiltinSkinObjects MakeBuiltinSkin(const DataFolderWriter& writer, InstanceID font, std::string& error)
{
    BuiltinSkinObjects built;
    // Checked before any object is produced, so this early return has nothing to destroy.
    ScriptingClassPtr skinClass = FindScriptingClass(kIMGUIAssembly, kEngineNamespace, "GUISkin");
    if (skinClass == nullptr)
    {
        error = "the immediate-mode GUI's skin class is not loaded";
        return built;
    }
    const std::string path = writer.PathOf(DataFolderWriter::kDefaultResourcesName);
    std::vector<InstanceID> textures;
    for (int32_t index = 0; index < kSkinTextureCount; ++index)
    {
        Texture2D* texture = MakeSkinTexture(path, index);
        if (texture == nullptr)
        {
            error = "cannot make the skin's textures";
            DestroyAll(built.made);
            // A fresh empty result is returned because built.objects still holds pointers to the
            // textures just destroyed.
            return {};
        }
        built.made.push_back(texture);
        built.objects.push_back({ kFirstTextureID + index, texture });
        // Pushed in loop order, which makes each texture's position equal to its SkinTexture
        // value, as FillStyle requires.
        textures.push_back(texture->GetInstanceID());
    }

    MonoScript* script = ProduceStored<MonoScript>(path, kSkinScriptID);
    MonoBehaviour* skin = ProduceStored<MonoBehaviour>(path, kSkinID);
    // Either one may be null while the other was made. Recording the one that exists before the
    // check lets DestroyAll free it along with the textures.
    for (Object* object : { static_cast<Object*>(script), static_cast<Object*>(skin) })
    {
        if (object != nullptr)
            built.made.push_back(object);
    }
    if (script == nullptr || skin == nullptr)
    {
        error = "cannot make the skin";
        DestroyAll(built.made);
        return {};
    }
    script->SetName("GUISkin");
    // Class, namespace and assembly together identify the managed class; they name the same class
    // that skinClass was looked up from.
    script->m_ClassName = "GUISkin";
    script->m_Namespace = kEngineNamespace;
    script->m_AssemblyName = kIMGUIAssembly;
    skin->SetName("GameSkin");
    skin->SetScriptFromClass(skinClass, nullptr);
    // Set after the class is bound, so the skin's script reference ends up on the script made
    // here, which is written to the same file.
    skin->m_Script = PPtr<MonoScript>(script->GetInstanceID());
    ScriptingObjectPtr instance = skin->GetInstance();
    if (instance == nullptr || !FillSkin(instance, skinClass, font, textures, error))
    {
        // FillSkin gives its own reason when it fails; this general message covers a skin that has
        // no managed instance.
        if (error.empty())
            error = "cannot make the managed skin";
        DestroyAll(built.made);
        return {};
    }
    // The skin's entry also carries its script's local id, tying the two entries together, and
    // leaves the custom write function empty.
    built.objects.push_back({ kSkinID, skin, {}, kSkinScriptID });
    // The script is written by its own function, which also stores the assembly. The lambda
    // captures the raw pointer, so the script must stay alive until the file is written.
    built.objects.push_back({ kSkinScriptID, script, [script](BinaryStreamWrite& write) { WriteScriptWithAssembly(*script, write); } });
    return built;
}
