#pragma once

#include "PlatformDependent/iPhonePlayer/Display/ScreenManagerIPhone.h"
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"
#include "Runtime/Graphics/ScreenManager.h"

// For a test that destroys the graphics device it made while the process's screen manager lives
// on: the blit texture's id and native record came from that device, so they go first.
inline void ReleaseBlitTextureOfDevice()
{
    if (ScreenManager* screen = GetScreenManager())
    {
        if (LowerResBlitTexture* texture = screen->GetLowerResBlitTexture())
            texture->ReleaseTextureID();
    }
}

// Puts the screen manager's blit texture size back as the scope found it (zero when there was no
// screen manager), so what one test blits leaves no trace for the next.
class ScopedBlitTextureSize
{
public:
    ScopedBlitTextureSize()
    {
        if (const LowerResBlitTexture* texture = BlitTexture())
            m_Size = { texture->GetWidth(), texture->GetHeight(), texture->GetTexelWidth(), texture->GetTexelHeight() };
    }
    ~ScopedBlitTextureSize()
    {
        if (LowerResBlitTexture* texture = BlitTexture())
            texture->SetSize(m_Size.width, m_Size.height, m_Size.texelWidth, m_Size.texelHeight);
    }

    ScopedBlitTextureSize(const ScopedBlitTextureSize&) = delete;
    ScopedBlitTextureSize& operator=(const ScopedBlitTextureSize&) = delete;

private:
    struct Size
    {
        int32_t width = 0;
        int32_t height = 0;
        float texelWidth = 0.0f;
        float texelHeight = 0.0f;
    };

    static LowerResBlitTexture* BlitTexture()
    {
        ScreenManager* screen = GetScreenManager();
        return screen != nullptr ? screen->GetLowerResBlitTexture() : nullptr;
    }

    Size m_Size;
};

// The platform's screen manager at a given pixel size for the extent of a scope; one made here is
// released afterwards, one that existed before stays, with its blit texture size as it was.
class ScopedScreenManager
{
public:
    ScopedScreenManager(int32_t pixelWidth, int32_t pixelHeight)
        : m_Owned(GetScreenManager() == nullptr)
    {
        InitializeScreenManager();
        SetScreenSizeAndOrientation(pixelWidth, pixelHeight, 1);
    }
    ~ScopedScreenManager()
    {
        if (m_Owned)
            ReleaseScreenManager();
    }

    ScopedScreenManager(const ScopedScreenManager&) = delete;
    ScopedScreenManager& operator=(const ScopedScreenManager&) = delete;

private:
    ScopedBlitTextureSize m_BlitSize;  // put back when the manager outlives the scope
    bool m_Owned;
};
