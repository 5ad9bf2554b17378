#pragma once

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ScreenManager.h"

// The platform's screen manager at a given pixel size for the extent of a scope; one made here is
// released afterwards, one that existed before stays.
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
    bool m_Owned;
};
