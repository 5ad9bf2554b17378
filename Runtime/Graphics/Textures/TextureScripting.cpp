#include "Runtime/Graphics/Textures/TextureScripting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

namespace
{
template<class T>
T* ProduceTexture(MemLabelId label)
{
    T* texture = static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, label, kCreateObjectDefault));
    if (texture != nullptr)
        texture->Reset();
    return texture;
}

// The shared tail of the texture constructors: initialise through `init`, or destroy.
template<class T, class Init>
T* CreateTexture(ScriptingObjectPtr self, int32_t graphicsFormat, Init init)
{
    T* texture = ProduceTexture<T>(kMemTexture);
    if (texture == nullptr)
        return nullptr;
    if (!init(*texture, TextureFormat(GetTextureFormat(graphicsFormat))))
    {
        Object::DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetColorSpaceFlag(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    if (self != nullptr)
        ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

void RenderTexture_Internal_Create(ScriptingObjectPtr self)
{
    RenderTextureScripting::Create(self);
}

bool Texture2D_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format, int32_t flags, void* nativeTexture)
{
    return Texture2DScripting::Create(self, width, height, format, flags, nativeTexture) != nullptr;
}

bool Cubemap_Internal_CreateImpl(ScriptingObjectPtr self, int32_t size, int32_t format, int32_t flags, void* nativeTexture)
{
    return CubemapScripting::Create(self, size, format, flags, nativeTexture) != nullptr;
}

// Managed code passes the creation flags; these two textures only ask whether any is set.
bool Texture3D_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t flags)
{
    return Texture3DScripting::Create(self, width, height, depth, format, flags != 0) != nullptr;
}

bool Texture2DArray_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t slices, int32_t format, int32_t flags)
{
    return Texture2DArrayScripting::Create(self, width, height, slices, format, flags != 0) != nullptr;
}

// Every instance query raises the managed null-reference error for a null or destroyed texture.
int32_t Texture_GetDataWidth(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Texture>(self)->GetDataWidth(); }
int32_t Texture_GetDataHeight(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Texture>(self)->GetDataHeight(); }
int32_t Texture_get_wrapMode(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Texture>(self)->GetSettings().m_WrapU; }

void Texture_get_texelSize(ScriptingObjectPtr self, Vector2f* result)
{
    *result = GetNativeSelfOrThrow<Texture>(self)->GetTexelSize();
}

ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    Texture2D* white = GetWhiteTexture();
    return white != nullptr ? GetOrCreateScriptingWrapper(white) : nullptr;
}

bool Texture2D_IsReadable(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Texture2D>(self)->IsReadable(); }

void Texture2D_GetPixelBilinearImpl(ScriptingObjectPtr self, int32_t imageIndex, float u, float v, ColorRGBAf* result)
{
    *result = GetNativeSelfOrThrow<Texture2D>(self)->GetPixelBilinear(imageIndex, u, v);
}

int32_t RenderTexture_get_width(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<RenderTexture>(self)->GetDescriptor().width; }
int32_t RenderTexture_get_height(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<RenderTexture>(self)->GetDescriptor().height; }
void RenderTexture_set_width(ScriptingObjectPtr self, int32_t width) { GetNativeSelfOrThrow<RenderTexture>(self)->SetWidth(width); }
void RenderTexture_set_height(ScriptingObjectPtr self, int32_t height) { GetNativeSelfOrThrow<RenderTexture>(self)->SetHeight(height); }
void RenderTexture_set_format(ScriptingObjectPtr self, int32_t format) { GetNativeSelfOrThrow<RenderTexture>(self)->SetColorFormat(format); }
void RenderTexture_SetSRGBReadWrite(ScriptingObjectPtr self, bool sRGB) { GetNativeSelfOrThrow<RenderTexture>(self)->SetSRGB(sRGB); }

// Depth bits to the depth-buffer format: none, 16-bit, or 24-bit and more.
void RenderTexture_set_depth(ScriptingObjectPtr self, int32_t bits)
{
    GetNativeSelfOrThrow<RenderTexture>(self)->SetDepthFormat(bits <= 0 ? 0 : (bits <= 16 ? 1 : 2));
}

// The texture counts as made by a script even when the descriptor itself was refused.
void RenderTexture_SetRenderTextureDescriptor(ScriptingObjectPtr texture, const RenderTextureDescriptor* desc)
{
    RenderTexture* native = GetNativeSelfOrThrow<RenderTexture>(texture);
    native->SetRenderTextureDesc(*desc);
    native->MarkCreatedFromScript();
}

void RenderTexture_GetDescriptor(ScriptingObjectPtr texture, RenderTextureDescriptor* result)
{
    *result = GetNativeSelfOrThrow<RenderTexture>(texture)->GetDescriptor();
}

int32_t GraphicsFormatUtility_GetGraphicsFormat(int32_t textureFormat, bool sRGB)
{
    return GetGraphicsFormatForTextureFormat(TextureFormat(textureFormat), sRGB);
}

bool GraphicsFormatUtility_IsSRGBFormat(int32_t format) { return IsSRGBFormat(format); }
int32_t GraphicsFormatUtility_GetRenderTextureFormat(int32_t format) { return static_cast<int32_t>(GetRenderTextureFormat(format)); }
}

RenderTexture* RenderTextureScripting::Create(ScriptingObjectPtr self)
{
    RenderTexture* texture = ProduceTexture<RenderTexture>(kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->MarkCreatedFromScript();
    if (self != nullptr)
        ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

Texture2D* Texture2DScripting::Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags, void* nativeTexture)
{
    return CreateTexture<Texture2D>(self, graphicsFormat, [&](Texture2D& texture, TextureFormat format) {
        return texture.InitTexture(width, height, format, flags, 1, -1, nativeTexture, 2);
    });
}

Cubemap* CubemapScripting::Create(ScriptingObjectPtr self, int32_t size, int32_t graphicsFormat, int32_t flags, void* nativeTexture)
{
    return CreateTexture<Cubemap>(self, graphicsFormat, [&](Cubemap& texture, TextureFormat format) {
        return texture.InitTexture(size, size, format, flags, 6, -1, nativeTexture, 4);
    });
}

Texture3D* Texture3DScripting::Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, bool mipChain)
{
    return CreateTexture<Texture3D>(self, graphicsFormat, [&](Texture3D& texture, TextureFormat format) {
        return texture.InitTexture(width, height, depth, format, mipChain);
    });
}

Texture2DArray* Texture2DArrayScripting::Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t slices, int32_t graphicsFormat, bool mipChain)
{
    return CreateTexture<Texture2DArray>(self, graphicsFormat, [&](Texture2DArray& texture, TextureFormat format) {
        return texture.InitTexture(width, height, slices, format, mipChain);
    });
}

void RegisterTextureScriptingBindings()
{
    RegisterInternalCall("VorelEngine.RenderTexture::Internal_Create", reinterpret_cast<const void*>(&RenderTexture_Internal_Create));
    RegisterInternalCall("VorelEngine.Texture2D::Internal_CreateImpl", reinterpret_cast<const void*>(&Texture2D_Internal_CreateImpl));
    RegisterInternalCall("VorelEngine.Cubemap::Internal_CreateImpl", reinterpret_cast<const void*>(&Cubemap_Internal_CreateImpl));
    RegisterInternalCall("VorelEngine.Texture3D::Internal_CreateImpl", reinterpret_cast<const void*>(&Texture3D_Internal_CreateImpl));
    RegisterInternalCall("VorelEngine.Texture2DArray::Internal_CreateImpl", reinterpret_cast<const void*>(&Texture2DArray_Internal_CreateImpl));
    RegisterInternalCall("VorelEngine.Texture::GetDataWidth", &Texture_GetDataWidth);
    RegisterInternalCall("VorelEngine.Texture::GetDataHeight", &Texture_GetDataHeight);
    RegisterInternalCall("VorelEngine.Texture::get_wrapMode", &Texture_get_wrapMode);
    RegisterInternalCall("VorelEngine.Texture::get_texelSize_Injected", &Texture_get_texelSize);
    RegisterInternalCall("VorelEngine.Texture2D::get_whiteTexture", &Texture2D_get_whiteTexture);
    RegisterInternalCall("VorelEngine.Texture2D::IsReadable", &Texture2D_IsReadable);
    RegisterInternalCall("VorelEngine.Texture2D::GetPixelBilinearImpl_Injected", &Texture2D_GetPixelBilinearImpl);
    RegisterInternalCall("VorelEngine.RenderTexture::get_width", &RenderTexture_get_width);
    RegisterInternalCall("VorelEngine.RenderTexture::set_width", &RenderTexture_set_width);
    RegisterInternalCall("VorelEngine.RenderTexture::get_height", &RenderTexture_get_height);
    RegisterInternalCall("VorelEngine.RenderTexture::set_height", &RenderTexture_set_height);
    RegisterInternalCall("VorelEngine.RenderTexture::set_format", &RenderTexture_set_format);
    RegisterInternalCall("VorelEngine.RenderTexture::SetSRGBReadWrite", &RenderTexture_SetSRGBReadWrite);
    RegisterInternalCall("VorelEngine.RenderTexture::set_depth", &RenderTexture_set_depth);
    RegisterInternalCall("VorelEngine.RenderTexture::INTERNAL_CALL_SetRenderTextureDescriptor", &RenderTexture_SetRenderTextureDescriptor);
    RegisterInternalCall("VorelEngine.RenderTexture::INTERNAL_CALL_GetDescriptor", &RenderTexture_GetDescriptor);
    RegisterInternalCall("VorelEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat", &GraphicsFormatUtility_GetGraphicsFormat);
    RegisterInternalCall("VorelEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat", &GraphicsFormatUtility_IsSRGBFormat);
    RegisterInternalCall("VorelEngine.Experimental.Rendering.GraphicsFormatUtility::GetRenderTextureFormat", &GraphicsFormatUtility_GetRenderTextureFormat);
}
