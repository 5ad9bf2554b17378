#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Modules/ImageConversion/PngDecoder.h"

// The RGBA bytes of a PNG file the player or the playthrough harness wrote, top row first; empty
// when it cannot be read.
inline std::vector<uint8_t> DecodePlayerFramePng(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MemoryReadSource source = { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() };
    PngDecoder decoder;
    if (bytes.empty() || !decoder.Open(MemoryReadSource::Read, &source))
        return {};
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xAB);
    decoder.Decode(rgba.data(), int32_t(width * 4), false, kTexFormatRGBA32);
    return decoder.HasFailed() ? std::vector<uint8_t>() : rgba;
}

// The share of pixels of two frames of one size whose every channel differs by at most tolerance
// (of 255); 0 for frames of different sizes or none.
inline double FrameAgreement(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    size_t agreeing = 0;
    for (size_t pixel = 0; pixel < a.size(); pixel += 4)
    {
        bool close = true;
        for (size_t channel = 0; channel < 4; ++channel)
            close = close && std::abs(int(a[pixel + channel]) - int(b[pixel + channel])) <= tolerance;
        agreeing += close ? 1 : 0;
    }
    return double(agreeing) / double(a.size() / 4);
}
