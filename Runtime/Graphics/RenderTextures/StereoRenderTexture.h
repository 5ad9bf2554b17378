#pragma once

struct RenderTextureDescriptor;
class RenderTexture;

// The temporary render textures a camera renders its eyes into: one for both eyes, or one per eye
// when the descriptor's stereo usage asks for it (1). Borrowed from and returned to the render
// buffer manager; held by value by its camera. Main thread only.
class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    // Gives the textures back when they are still borrowed.
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;

    // Borrows the texture or pair; logs and keeps what it has when already allocated.
    void Allocate(const RenderTextureDescriptor& desc);
    // Returns what it borrowed; logs when nothing is.
    void Release();
    bool IsEmpty() const { return m_First == nullptr; }
    bool IsAllocated() const { return m_Allocated; }
    // Eye 1's own texture when there is one, else the shared one.
    RenderTexture* GetEyeTexture(int eye) const { return eye == 1 && m_Second != nullptr ? m_Second : m_First; }

private:
    RenderTexture* m_First = nullptr;   // eye 0, or both eyes
    RenderTexture* m_Second = nullptr;  // eye 1; null when one texture serves both
    bool m_Allocated = false;
};
