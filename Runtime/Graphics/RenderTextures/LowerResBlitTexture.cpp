/*
 * Keeps the id and size of a surface that has no pixels of its own. The id is taken from the
 * graphics device on first request and handed back, with the back end's record, on release or
 * destruction.
 */
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord LowerResBlitTexture::s_TypeRecord {};

TextureID LowerResBlitTexture::GetTextureID()
{
    if (!m_TextureID.IsValid() && IsGfxDevice())
        m_TextureID = GetGfxDevice().CreateTextureIDAndRegister();
    return m_TextureID;
}

void LowerResBlitTexture::SetSize(int32_t width, int32_t height, float texelWidth, float texelHeight)
{
    m_Width = width;
    m_Height = height;
    m_TexelWidth = texelWidth;
    m_TexelHeight = texelHeight;
}

void LowerResBlitTexture::ReleaseTextureID()
{
    if (m_TextureID.IsValid())
    {
        // The callback receives the id while it is still registered, so it has to run before
        // FreeTextureID.
        if (m_NativeRecordRelease != nullptr)
            m_NativeRecordRelease(m_TextureID);
        if (IsGfxDevice())
            GetGfxDevice().FreeTextureID(m_TextureID);
        m_TextureID = TextureID();
    }
    // Cleared even when there was no id; a later id needs its callback set again.
    m_NativeRecordRelease = nullptr;
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    ReleaseTextureID();
    Super::CleanupBeforeDestroy();
}

void RegisterLowerResBlitTextureType()
{
    RegisterObjectClass<LowerResBlitTexture>({ "LowerResBlitTexture", "", "Core", 1480428607, kConcreteClass }, {}, kNoVisitClassAttributes);
}
