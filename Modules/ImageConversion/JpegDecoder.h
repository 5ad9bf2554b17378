#pragma once

#include "Modules/ImageConversion/ImageDecoder.h"

struct JpegDecoderState;

// JPEG through libjpeg-turbo, read in 64 KiB pieces with an end-of-image marker appended to
// truncated data. Decodes into RGB24 (3), RGBA32 (4), ARGB32 (5), BGR24 (8) and BGRA32 (14).
// An image whose scan data runs out before its last row fails the decode.
class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format) override;

protected:
    bool ReadHeader() override;

private:
    void DestroyLibraryState();

    JpegDecoderState* m_State = nullptr;   // the decompressor, its error manager and source
};
