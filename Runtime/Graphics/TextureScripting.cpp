/*
 * Creates textures on behalf of script constructors and binds the native entry points to their
 * script method names. Each internal call forwards to a Create function, and a null result becomes
 * false where the call returns a bool. Apart from render textures, creation runs through
 * CreateTexture, which produces the object, sets up its storage, connects the script wrapper and
 * awakens it, in that order.
 */
#include "Runtime/Graphics/TextureScripting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
// Resets the new object but leaves AwakeFromLoad to the caller, so that storage and wrapper can be
// in place before the texture awakens.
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
    // The graphics format is split in two: its texel layout goes to init as a TextureFormat, and
    // its sRGB property becomes the colour space flag below.
    if (!init(*texture, TextureFormat(GetTextureFormat(graphicsFormat))))
    {
        // The wrapper is not connected until init has succeeded, so self never refers to the
        // texture destroyed here.
        Object::DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetColorSpaceFlag(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    if (self != nullptr)
        ConnectScriptingWrapperToObject(self, texture);
    // Awakening comes last, when storage, colour space and wrapper are all set.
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

// The engine's built-in white texture; null while it is not loaded.
ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    Texture2D* white = GetWhiteTexture();
    return white != nullptr ? GetOrCreateScriptingWrapper(white) : nullptr;
}

bool Cubemap_Internal_CreateImpl(ScriptingObjectPtr self, int32_t size, int32_t format, int32_t flags, void* nativeTexture)
{
    return CubemapScripting::Create(self, size, format, flags, nativeTexture) != nullptr;
}

bool Texture3D_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t format, bool mipChain)
{
    return Texture3DScripting::Create(self, width, height, depth, format, mipChain) != nullptr;
}

bool Texture2DArray_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t slices, int32_t format, bool mipChain)
{
    return Texture2DArrayScripting::Create(self, width, height, slices, format, mipChain) != nullptr;
}
}

// Bypasses CreateTexture because there is no size or format to initialise from: the texture keeps
// the descriptor it has after Reset, with one flag added.
RenderTexture* RenderTextureScripting::Create(ScriptingObjectPtr self)
{
    RenderTexture* texture = ProduceTexture<RenderTexture>(kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    // Edits a copy and sets it back whole, so the other descriptor fields and flags keep their
    // values.
    RenderTextureDescriptor desc = texture->GetDescriptor();
    desc.flags |= RenderTextureDescriptor::kFlagCreatedFromScript;
    texture->SetRenderTextureDesc(desc);
    if (self != nullptr)
        ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

Texture2D* Texture2DScripting::Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags, void* nativeTexture)
{
    // Capturing by reference works because CreateTexture calls the lambda before it returns and
    // does not keep it.
    return CreateTexture<Texture2D>(self, graphicsFormat, [&](Texture2D& texture, TextureFormat format) {
        return texture.InitTexture(width, height, format, flags, 1, -1, nativeTexture, 2);
    });
}

Cubemap* CubemapScripting::Create(ScriptingObjectPtr self, int32_t size, int32_t graphicsFormat, int32_t flags, void* nativeTexture)
{
    return CreateTexture<Cubemap>(self, graphicsFormat, [&](Cubemap& texture, TextureFormat format) {
        // Cube faces are square, so size serves as both width and height, and the 6 is one image
        // per face.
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

// The casts discard the function signatures, so the compiler cannot check them: parameter order
// and types here must be kept equal to the script-side declarations, and so must the name strings.
void RegisterTextureScriptingBindings()
{
    RegisterInternalCall("VorelEngine.RenderTexture::Internal_Create", reinterpret_cast<const void*>(&RenderTexture_Internal_Create));
    RegisterInternalCall("VorelEngine.Texture2D::Internal_CreateImpl", reinterpret_cast<const void*>(&Texture2D_Internal_CreateImpl));
    RegisterInternalCall("VorelEngine.Texture2D::get_whiteTexture", reinterpret_cast<const void*>(&Texture2D_get_whiteTexture));
    RegisterInternalCall("VorelEngine.Cubemap::Internal_CreateImpl", reinterpret_cast<const void*>(&Cubemap_Internal_CreateImpl));
    RegisterInternalCall("VorelEngine.Texture3D::Internal_CreateImpl", reinterpret_cast<const void*>(&Texture3D_Internal_CreateImpl));
    RegisterInternalCall("VorelEngine.Texture2DArray::Internal_CreateImpl", reinterpret_cast<const void*>(&Texture2DArray_Internal_CreateImpl));
}
