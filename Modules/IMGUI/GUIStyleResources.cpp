/*
 * Makes the clip texture, the materials, the built-in font and the default skin on first request
 * and keeps them in static slots. The slots hold PPtrs or instance ids, so one whose object no
 * longer resolves reads as null and its getter makes or looks up the object again. The default
 * font is the exception: it is set from outside, and its getter only resolves the id. A callback
 * given to the static init registry empties the slots.
 */
#include "Modules/IMGUI/GUIStyleResources.h"

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontFaces.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using TextRendering::Font;

namespace
{
const uint32_t kHiddenResourceFlags = 61;
const int32_t kClipTextureSize = 16;
const int32_t kFilterPoint = 0;
const int32_t kWrapClamp = 1;
const int32_t kLinearColorSpace = 1;

PPtr<Texture2D> s_ClipTexture;
PPtr<Material> s_TextureMaterial;
PPtr<Material> s_TextMaterial;
InstanceID s_DefaultFont = 0;
InstanceID s_BuiltinFont = 0;
InstanceID s_DefaultSkin = 0;

Texture2D* MakeClipTexture()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kHiddenResourceFlags);
    texture->SetName("VorelGUIClip");
    if (!texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, 0, 1, -1))
        return texture;
    PackedColorRGBA pixels[kClipTextureSize * kClipTextureSize];
    for (int32_t y = 0; y < kClipTextureSize; ++y)
    {
        for (int32_t x = 0; x < kClipTextureSize; ++x)
        {
            const bool border = x == 0 || y == 0 || x == kClipTextureSize - 1 || y == kClipTextureSize - 1;
            // With clamped wrapping, a coordinate outside the texture reads this transparent edge:
            // u = 1.3 lands on column 15 with alpha 0, while u = 0.5 lands on column 8 with alpha
            // 255.
            pixels[y * kClipTextureSize + x] = PackedColorRGBA(255, 255, 255, border ? 0 : 255);
        }
    }
    texture->SetPixels32(0, pixels, kClipTextureSize * kClipTextureSize);
    // Point filtering keeps the step from 0 to 255 sharp; a blend would soften the clip edge.
    texture->SetFilterMode(kFilterPoint);
    texture->SetWrapMode(kWrapClamp);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->Apply();
    return texture;
}

// A failed shader lookup leaves the slot empty, so the next call tries again.
Material* GetOrMakeMaterial(PPtr<Material>& slot, const char* shaderName)
{
    if (Material* material = slot)
        return material;
    Shader* shader = ScriptMapper::FindShader(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHiddenResourceFlags);
    slot = PPtr<Material>(material);
    return material;
}

Font* ResolveFont(InstanceID id)
{
    return id != 0 ? static_cast<Font*>(PPtr<Font>(id)) : nullptr;
}

void Forget(void*)
{
    ForgetGUIStyleResources();
}

StaticInitRegistration s_ForgetAtStart(&Forget, nullptr, 0);
}

Texture2D* GetGUIClipTexture()
{
    if (Texture2D* texture = s_ClipTexture)
        return texture;
    Texture2D* texture = MakeClipTexture();
    s_ClipTexture = PPtr<Texture2D>(texture);
    if (texture != nullptr)
    {
        // Reached only when a texture was just made, so a remade one replaces its predecessor
        // under the same global name.
        if (ShaderPassContext* context = GetGlobalShaderPassContext())
        {
            FastPropertyName name;
            name.Init("_GUIClipTexture");
            context->properties.SetTexture(ShaderTexturePropertyName(name.index), texture);
        }
    }
    return texture;
}

Material* GetGUITextureMaterial()
{
    Material* material = GetOrMakeMaterial(s_TextureMaterial, "Hidden/Internal-GUITextureClip");
    if (material != nullptr)
    {
        FastPropertyName manualSRGB;
        manualSRGB.Init("_ManualTex2SRGB");
        // Set on each call, not just at creation, because the cached material can outlive a change
        // of the active colour space.
        material->SetFloat(manualSRGB.index, GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
    }
    return material;
}

Material* GetGUITextMaterial()
{
    return GetOrMakeMaterial(s_TextMaterial, "Hidden/Internal-GUITextureClipText");
}

void SetGUIDefaultFont(InstanceID font)
{
    s_DefaultFont = font;
}

Font* GetGUIDefaultFont()
{
    return ResolveFont(s_DefaultFont);
}

Font* GetGUIBuiltinFont()
{
    if (Font* font = ResolveFont(s_BuiltinFont))
        return font;
    Font* font = TextRendering::GetDefaultFont();
    // Storing 0 on failure makes the next call load again instead of remembering the miss.
    s_BuiltinFont = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

ScriptingObjectPtr GetGUIDefaultSkin()
{
    // Id 0 skips the lookup. The later cast to MonoBehaviour relies on the resource having been
    // requested with that type.
    Object* skin = s_DefaultSkin != 0 ? static_cast<Object*>(PPtr<Object>(s_DefaultSkin)) : nullptr;
    if (skin == nullptr)
    {
        skin = GetBuiltinResourceManager().GetResource(&MonoBehaviour::s_TypeRecord, "GameSkin/GameSkin.guiskin");
        s_DefaultSkin = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    ScriptingObjectPtr instance = skin != nullptr ? static_cast<MonoBehaviour*>(skin)->GetInstance() : nullptr;
    // Covers both a skin that did not load and one without a managed instance; each failing call
    // logs again.
    if (instance == nullptr)
        LogFormatted(kLogModeError, 0, __LINE__, "Failed to find default skin in editor resources!");
    return instance;
}

// Drops the references without destroying the objects; a caller that wants the texture gone
// destroys it first. The device clip rectangle goes back to the unit rectangle as well.
void ForgetGUIStyleResources()
{
    s_ClipTexture = PPtr<Texture2D>();
    s_TextureMaterial = PPtr<Material>();
    s_TextMaterial = PPtr<Material>();
    s_DefaultFont = 0;
    s_BuiltinFont = 0;
    s_DefaultSkin = 0;
    SetGUIDeviceClipRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
}
