#pragma once

#include "Modules/ImageConversion/ImageDecoder.h"

// PNG through libpng: 16-bit samples stripped, palettes, low-bit grey and transparency chunks
// expanded, grey made RGB, gamma applied, interlaced images read pass by pass. Decodes into
// RGBA32 (4), ARGB32 (5) and BGRA32 (14), with an opaque alpha where the image has none.
class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format) override;

protected:
    bool ReadHeader() override;

private:
    void DestroyLibraryState();

    void* m_Png = nullptr;    // png_struct
    void* m_Info = nullptr;   // png_info
};
