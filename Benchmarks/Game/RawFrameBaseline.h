#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The title scene's frame drawn by a program of its own straight over EGL's surfaceless platform
// and OpenGL ES 3, with no engine code between: the same built-in meshes where the scene places
// them, the lit shaders' own source, a base pass and an additive point-light pass per object, and
// the present's read-back and row flip, at the player's size. What the player's frame is measured
// against: the engine's share is what it takes above this.
class RawFrameBaseline
{
public:
    RawFrameBaseline() = default;
    ~RawFrameBaseline();
    RawFrameBaseline(const RawFrameBaseline&) = delete;
    RawFrameBaseline& operator=(const RawFrameBaseline&) = delete;

    // Makes the context, framebuffer, programs and meshes; the shaders are read from
    // shaderFolder. False, with the reason in error, when any of it fails.
    bool Start(int32_t width, int32_t height, const std::string& shaderFolder, std::string& error);
    // One frame: clear, every object's base pass and, with pointLightPass, its added point light;
    // then the pixels read back and turned top row first.
    void DrawFrame(bool pointLightPass);
    // The last frame's pixel (0xAABBGGRR) at x, y counted from the top left.
    uint32_t Pixel(int32_t x, int32_t y) const;

private:
    struct SceneObject
    {
        int32_t mesh;  // 0 cube, 1 sphere, 2 plane
        float color[4];
        float objectToWorld[16];  // column major, as GL takes them
        float worldToObject[16];
    };

    void Stop();

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_Framebuffer = 0;
    uint32_t m_Renderbuffers[2] = {};
    uint32_t m_Programs[2] = {};
    int32_t m_Uniforms[2][8] = {};
    uint32_t m_VertexArrays[3] = {};
    uint32_t m_Buffers[6] = {};
    int32_t m_IndexCounts[3] = {};
    std::vector<SceneObject> m_Objects;
    float m_MatrixVP[16] = {};
    std::vector<uint8_t> m_ReadBack;
    std::vector<uint8_t> m_Frame;
};
