#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One drawn frame as the player's own GL calls gave it: its programs' sources, every draw with the
// target, state, uniform values, vertex layout and textures it had, the bytes of the buffers it
// read and the pixels of the textures it sampled that no draw of the frame renders into, and the
// clears. FrameCapture writes it from inside the player; RawFrameBaseline draws from it. Indices
// are into the record's own lists; -1 means none.
struct FrameRecord
{
    struct Program
    {
        std::string vertexSource;
        std::string fragmentSource;
        std::vector<std::string> attributeNames;  // beside attributeLocations
        std::vector<int32_t> attributeLocations;
    };

    // Parameters as GL reports them; pixels only for textures no draw of the frame renders into,
    // each level's read back as RGBA bytes, bottom row first.
    struct Texture
    {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t internalFormat = 0;
        int32_t minFilter = 0;
        int32_t magFilter = 0;
        int32_t wrapS = 0;
        int32_t wrapT = 0;
        int32_t compareMode = 0;
        int32_t compareFunc = 0;
        int32_t swizzle[4] = {};
        bool renderTarget = false;
        std::vector<std::vector<uint8_t>> levels;
    };

    struct Renderbuffer
    {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t internalFormat = 0;
    };

    // What an attachment point holds: kind is 0, GL_TEXTURE or GL_RENDERBUFFER.
    struct Attachment
    {
        uint32_t kind = 0;
        int32_t index = -1;
    };

    struct Framebuffer
    {
        Attachment colour;
        Attachment depth;
        Attachment stencil;
    };

    // The fixed-function state a draw ran with; a scissor test whose box holds the whole
    // viewport is recorded as off.
    struct State
    {
        int32_t viewport[4] = {};
        uint8_t blend = 0;
        uint32_t blendFunc[4] = {};  // source and destination colour, source and destination alpha
        uint32_t blendEquation[2] = {};
        uint8_t depthTest = 0;
        uint32_t depthFunc = 0;
        uint8_t depthMask = 0;
        uint8_t cullFace = 0;
        uint32_t cullMode = 0;
        uint32_t frontFace = 0;
        uint8_t colourMask[4] = {};
        uint8_t polygonOffset = 0;
        float polygonOffsetFactor = 0.0f;
        float polygonOffsetUnits = 0.0f;
        uint8_t scissorTest = 0;
        int32_t scissor[4] = {};
        uint8_t stencilTest = 0;
        uint32_t stencilFunc = 0;
        int32_t stencilReference = 0;
        uint32_t stencilValueMask = 0;
        uint32_t stencilOps[3] = {};  // stencil fail, depth fail, pass
        uint32_t stencilWriteMask = 0;

        bool operator==(const State& other) const = default;
    };

    // A uniform's value as read back from the program: one 32-bit word per component, arrays
    // element after element. Samplers hold their texture unit.
    struct Uniform
    {
        std::string name;
        uint32_t type = 0;
        int32_t elements = 1;
        std::vector<uint32_t> words;
    };

    struct Attribute
    {
        int32_t location = 0;
        uint8_t enabled = 0;
        int32_t size = 4;
        uint32_t type = 0;
        uint8_t normalized = 0;
        uint8_t integer = 0;
        int32_t stride = 0;
        uint64_t offset = 0;
        int32_t buffer = -1;
        float current[4] = {};  // the value a disabled attribute reads
    };

    struct TextureBinding
    {
        int32_t unit = 0;
        int32_t texture = -1;
    };

    struct Draw
    {
        int32_t framebuffer = -1;
        int32_t program = -1;
        State state;
        std::vector<Uniform> uniforms;
        std::vector<Attribute> attributes;
        std::vector<TextureBinding> textures;
        uint32_t mode = 0;
        int32_t first = 0;  // glDrawArrays only
        int32_t count = 0;
        int32_t indexBuffer = -1;  // -1: glDrawArrays
        uint32_t indexType = 0;
        uint64_t indexOffset = 0;
    };

    struct Clear
    {
        int32_t framebuffer = -1;
        int32_t beforeDraw = 0;  // the number of the frame's draws issued before it
        uint32_t mask = 0;
        float colour[4] = {};
        float depth = 1.0f;
        int32_t stencil = 0;
    };

    // The 32-bit words an element of a uniform type holds and their kind (0 float, 1 signed, 2
    // unsigned); 0 components for a type a record does not hold.
    struct UniformShape
    {
        int32_t components;
        int32_t kind;
    };
    static UniformShape ShapeOf(uint32_t type);

    int32_t width = 0;  // of the presented frame
    int32_t height = 0;
    int32_t presentedFramebuffer = -1;  // the framebuffer holding the renderbuffer the present read
    std::string unsupported;  // when not empty, what the frame used that the record cannot hold
    std::vector<Program> programs;
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<Texture> textures;
    std::vector<Renderbuffer> renderbuffers;
    std::vector<Framebuffer> framebuffers;
    std::vector<Draw> draws;
    std::vector<Clear> clears;
};

// Whole-file writing and reading. Reading answers false, with the reason in error, for a file
// that is missing, truncated or holds an index outside its lists.
bool WriteFrameRecord(const FrameRecord& record, const std::string& path);
bool ReadFrameRecord(const std::string& path, FrameRecord& record, std::string& error);
