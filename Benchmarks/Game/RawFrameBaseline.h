#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/Game/FrameRecord.h"

// The title's frame drawn by a program of its own straight over EGL's surfaceless platform and
// OpenGL ES 3, with no engine code between: the frame the player recorded (FrameRecord) gives what
// is drawn (the programs as the player compiled them, each draw's geometry, uniforms, state and
// sampled pictures), and this program gives how, pass by pass in the forward loop's order: the
// camera's depth, the sun's cascades into its shadow map, the screen-space shadow mask, the opaque
// base pass, the added lights, the transparent particles, the overlay UI, and the present's
// read-back and row flip. Its targets are made once; state, programs, uniforms and textures change
// only where a draw needs other ones. What the player's frame is measured against: the engine's
// share is what it takes above this.
class RawFrameBaseline
{
public:
    RawFrameBaseline() = default;
    ~RawFrameBaseline();
    RawFrameBaseline(const RawFrameBaseline&) = delete;
    RawFrameBaseline& operator=(const RawFrameBaseline&) = delete;

    // Makes the context, targets, programs, buffers and textures for the recorded frame. False,
    // with the reason in error, when any of it fails or the record holds a draw no pass takes.
    bool Start(const FrameRecord& record, std::string& error);
    // One frame: every pass, then the pixels read back and turned top row first.
    void DrawFrame();
    // The last frame's RGBA bytes, top row first, at the recorded frame's size.
    const std::vector<uint8_t>& Frame() const { return m_Frame; }
    // One line per pass: its name, draws and the programs they use.
    std::string Describe() const;

private:
    enum Pass
    {
        kCameraDepth,
        kShadowCasters,
        kScreenSpaceShadows,
        kOpaque,
        kLights,
        kTransparent,
        kOverlay,
        kPassCount,
    };

    // A recorded draw made ready: its vertex array and where its uniforms live.
    struct Item
    {
        int32_t draw = 0;
        uint32_t vertexArray = 0;
        std::vector<int32_t> uniformLocations;  // beside the draw's uniforms
    };

    bool MakeTextures(std::string& error);
    bool MakeTargets(std::string& error);
    bool MakePrograms(std::string& error);
    void MakeBuffers();
    bool SortDraws(std::string& error);
    Pass PassOf(const FrameRecord::Draw& draw) const;
    uint32_t MakeVertexArray(const FrameRecord::Draw& draw) const;

    void DrawCameraDepth();
    void DrawShadowCasters();
    void DrawScreenSpaceShadows();
    void DrawOpaque();
    void DrawLights();
    void DrawTransparent();
    void DrawOverlay();
    void Present();

    // The pass's target bound, with the given buffers cleared to the values the player cleared
    // them to; false when the pass has no draws.
    bool BeginPass(Pass pass, uint32_t clearMask);
    void DrawItems(Pass pass);
    void DrawItem(const Item& item);
    void ApplyState(const FrameRecord::State& state);
    void ApplyUniforms(const Item& item, const FrameRecord::Draw& draw);
    void Stop();

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    FrameRecord m_Record;
    std::vector<uint32_t> m_Textures;  // beside the record's
    std::vector<uint32_t> m_Renderbuffers;
    std::vector<uint32_t> m_Framebuffers;
    std::vector<uint32_t> m_Programs;
    std::vector<uint32_t> m_Buffers;
    std::vector<Item> m_Passes[kPassCount];

    // What the context holds now, so that each draw changes only what differs.
    FrameRecord::State m_State;
    bool m_StateKnown = false;
    uint32_t m_CurrentProgram = 0;
    std::vector<uint32_t> m_BoundTextures;  // per texture unit
    std::vector<std::vector<std::vector<uint32_t>>> m_UniformValues;  // per program, per uniform

    std::vector<uint8_t> m_ReadBack;
    std::vector<uint8_t> m_Frame;
};
