/*
 * Decodes single ASTC blocks to RGBA8 with astcenc. A call looks up the context for its block
 * size, creating it on first use, decodes into a local buffer under that context's lock, and
 * copies the rows out. Different block sizes can decode in parallel, while calls for the same size
 * take turns. Codec failures go to an optional callback.
 */
#include "Platform/TextureCodecs/ASTCCodec.h"

#include <astcenc.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
const int32_t kFootprints[] = {4, 5, 6, 8, 10, 12};
const int32_t kFootprintCount = sizeof(kFootprints) / sizeof(kFootprints[0]);

// One decompress-only codec context per footprint, made on first use. A context decodes one image
// at a time, so each has its own lock.
struct FootprintContext
{
    std::once_flag created;
    astcenc_context* context = nullptr;
    std::mutex lock;
};

FootprintContext s_Contexts[kFootprintCount];
std::atomic<ASTCErrorCallback> s_ErrorCallback{nullptr};

void ReportError(int32_t line)
{
    // Loaded once, so a callback cleared by another thread after the check cannot turn the call
    // into a null one.
    const ASTCErrorCallback callback = s_ErrorCallback.load();
    if (callback != nullptr)
        callback(__FILE__, line);
}

FootprintContext* GetContext(int32_t blockWidth, int32_t blockHeight)
{
    // Only square blocks are supported; 6x5, for instance, gets no context.
    if (blockWidth != blockHeight)
        return nullptr;
    for (int32_t i = 0; i < kFootprintCount; ++i)
    {
        if (kFootprints[i] != blockWidth)
            continue;
        FootprintContext& entry = s_Contexts[i];
        // The lambda returns normally even on failure, so creation is not tried again: the error
        // is reported once and later calls find a null context.
        std::call_once(entry.created, [&entry, blockWidth]() {
            astcenc_config config;
            if (astcenc_config_init(ASTCENC_PRF_LDR, unsigned(blockWidth), unsigned(blockWidth), 1, ASTCENC_PRE_FASTEST,
                    ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS
                || astcenc_context_alloc(&config, 1, &entry.context) != ASTCENC_SUCCESS)
            {
                entry.context = nullptr;
                ReportError(__LINE__);
            }
        });
        return entry.context != nullptr ? &entry : nullptr;
    }
    return nullptr;
}
}

bool ASTCDecodeBlockRGBA8(const uint8_t* block, int32_t blockWidth, int32_t blockHeight, uint8_t* texels, int32_t rowBytes)
{
    FootprintContext* entry = GetContext(blockWidth, blockHeight);
    if (entry == nullptr || block == nullptr || texels == nullptr)
        return false;
    // Sized for the largest footprint, 12x12 texels of 4 bytes.
    uint8_t decoded[12 * 12 * 4];
    void* slices[1] = {decoded};
    astcenc_image image;
    image.dim_x = unsigned(blockWidth);
    image.dim_y = unsigned(blockHeight);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error result;
    {
        std::lock_guard<std::mutex> guard(entry->lock);
        // An ASTC block is 16 bytes at every footprint.
        result = astcenc_decompress_image(entry->context, block, 16, &image, &identity, 0);
        // Done under the same lock, so the next caller gets a context ready for a new image.
        astcenc_decompress_reset(entry->context);
    }
    if (result != ASTCENC_SUCCESS)
    {
        ReportError(__LINE__);
        return false;
    }
    // The decoded rows are tightly packed while the target's are rowBytes apart: for 6x6, row 2
    // goes from offset 48 to 2 * rowBytes. Texels are written only after a successful decode.
    for (int32_t y = 0; y < blockHeight; ++y)
        memcpy(texels + y * rowBytes, decoded + y * blockWidth * 4, size_t(blockWidth) * 4);
    return true;
}

void ASTCSetErrorCallback(ASTCErrorCallback callback)
{
    s_ErrorCallback.store(callback);
}
