#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"

// Keeps the global capabilities as a test found them.
class ScopedCaps
{
public:
    ScopedCaps() : m_Saved(GetGraphicsCaps()) {}
    ~ScopedCaps() { GetGraphicsCaps() = m_Saved; }
    ScopedCaps(const ScopedCaps&) = delete;
    ScopedCaps& operator=(const ScopedCaps&) = delete;

private:
    GraphicsCaps m_Saved;
};
