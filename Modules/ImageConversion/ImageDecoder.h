#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"

class Texture2D;
class ImageReference;

// Decodes one compressed image held in memory. Open reads the header (width and height); Decode
// writes the pixels in a texture format the decoder supports. Any failure marks the decoder
// failed, zeroes its size and keeps the library's message; a failed decoder does nothing more.
class ImageDecoder
{
public:
    // Copies up to `size` bytes of the source into `destination`; returns the count copied.
    typedef size_t (*ReadFunction)(void* userData, uint8_t* destination, size_t size);

    virtual ~ImageDecoder() = default;

    bool Open(ReadFunction read, void* userData);
    // Rows `rowBytes` apart; flipped, the image's top row is stored last.
    virtual void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format) = 0;

    bool HasFailed() const { return m_Failed; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    const core::string& GetError() const { return m_Error; }

    // Readies the texture's level 0 for `width` x `height` pixels of `format`: its pixel data when
    // it already has exactly that, else re-initialised without fill (with mips when it has or
    // asks for them). False when the texture cannot take that size.
    static bool DecodeToTexture(Texture2D& texture, TextureFormat format, uint32_t width, uint32_t height, ImageReference& destination);

    // Marks the decoder failed; the first message is kept. The libraries' error callbacks call it.
    void Fail(const char* message);
    size_t Read(uint8_t* destination, size_t size) { return m_Read(m_ReadUserData, destination, size); }

protected:
    virtual bool ReadHeader() = 0;

    bool m_Failed = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    ReadFunction m_Read = nullptr;
    void* m_ReadUserData = nullptr;
    core::string m_Error;
};

// A read source over bytes in memory.
struct MemoryReadSource
{
    const uint8_t* next;
    size_t remaining;

    static size_t Read(void* userData, uint8_t* destination, size_t size);
};
