/*
 * Compresses single blocks with LZ4 or LZMA, and cuts a whole stream into such blocks. The
 * splitter hands each chunk to the block compressor, compares the result with the chunk, and
 * appends the smaller form to the data together with a table entry. One scratch vector is reused
 * across the chunks.
 */
#include "Tools/DataBuilder/Files/BlockCompressor.h"

#include <lz4.h>
#include <lz4hc.h>
#include <lzma/LzmaEnc.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/Compression/Decompressor.h"

namespace
{
const int kLz4HighCompressionLevel = 9;
const int kLzmaLevel = 5;
const uint32_t kLzmaSmallestDictionary = 1u << 16;
const uint32_t kLzmaLargestDictionary = 1u << 24;

void* AllocateForEncoder(void*, size_t size)
{
    // The memory label here must match the one in FreeForEncoder, which releases what this
    // allocates.
    return AllocateWithLabel(size, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);
}

void FreeForEncoder(void*, void* address)
{
    FreeWithLabel(address, kMemDefault);
}

ISzAlloc s_EncoderAllocator = { AllocateForEncoder, FreeForEncoder };

bool CompressLz4(uint32_t kind, const uint8_t* source, size_t size, std::vector<uint8_t>& compressed)
{
    // LZ4 takes its sizes as int, so larger input is refused before the casts below could cut it.
    if (size > size_t(LZ4_MAX_INPUT_SIZE))
        return false;
    // Room for the worst case, so that data which does not shrink still fits; the vector is cut to
    // the written length afterwards.
    compressed.resize(size_t(LZ4_compressBound(int(size))));
    const char* input = reinterpret_cast<const char*>(source);
    char* output = reinterpret_cast<char*>(compressed.data());
    int written = kind == kCompressionLz4HC
        ? LZ4_compress_HC(input, output, int(size), int(compressed.size()), kLz4HighCompressionLevel)
        : LZ4_compress_default(input, output, int(size), int(compressed.size()));
    if (written <= 0)
        return false;
    compressed.resize(size_t(written));
    return true;
}

// The dictionary need not be larger than the data it codes.
uint32_t DictionaryFor(size_t size)
{
    // Doubles from 64 KB until the data fits or 16 MB is reached: 100,000 bytes give 131,072.
    uint32_t dictionary = kLzmaSmallestDictionary;
    while (dictionary < size && dictionary < kLzmaLargestDictionary)
        dictionary <<= 1;
    return dictionary;
}

bool CompressLzma(const uint8_t* source, size_t size, std::vector<uint8_t>& compressed)
{
    CLzmaEncProps properties;
    LzmaEncProps_Init(&properties);
    properties.level = kLzmaLevel;
    properties.dictSize = DictionaryFor(size);
    const size_t propertySize = LZMA_PROPS_SIZE;
    // Incompressible data can grow, so the buffer leaves spare room: 300 bytes of input get 5 +
    // 300 + 100 + 128 = 533.
    compressed.resize(propertySize + size + size / 3 + 128);
    // Goes in as the capacity behind the properties and comes back as the coded length.
    SizeT written = SizeT(compressed.size() - propertySize);
    SizeT writtenProperties = propertySize;
    // The coded stream goes behind the space kept for the properties, which the encoder fills at
    // the buffer's start. The 0 asks for no end mark, so a reader has to know the uncompressed
    // size.
    SRes result = LzmaEncode(compressed.data() + propertySize, &written, source, SizeT(size), &properties,
        compressed.data(), &writtenProperties, 0, nullptr, &s_EncoderAllocator, &s_EncoderAllocator);
    if (result != SZ_OK || writtenProperties != propertySize)
        return false;
    compressed.resize(propertySize + written);
    return true;
}
}

bool CompressBlock(uint32_t kind, const uint8_t* source, size_t size, std::vector<uint8_t>& compressed)
{
    compressed.clear();
    switch (kind)
    {
        case kCompressionLz4:
        case kCompressionLz4HC:
            return CompressLz4(kind, source, size, compressed);
        case kCompressionLzma:
            return CompressLzma(source, size, compressed);
        default:
            return false;
    }
}

bool PackBlocks(const std::vector<uint8_t>& stream, uint32_t blockSize, uint32_t kind, bool streamed,
    std::vector<PackedBlock>& blocks, std::vector<uint8_t>& data)
{
    // A block size of zero would never advance the loop below.
    if (blockSize == 0)
        return false;
    // The low six bits hold the kind and 0x40 the streamed mark: kind 2 streamed gives 0x42.
    uint16_t flags = uint16_t((kind & 0x3F) | (streamed ? 0x40 : 0));
    std::vector<uint8_t> compressed;
    for (size_t start = 0; start < stream.size(); start += blockSize)
    {
        // The last block takes what is left: 300 bytes in blocks of 128 give 128, 128 and 44. An
        // empty stream gives no blocks and succeeds.
        size_t length = stream.size() - start < blockSize ? stream.size() - start : blockSize;
        const uint8_t* chunk = stream.data() + start;
        if (kind != kCompressionNone && !CompressBlock(kind, chunk, length, compressed))
            return false;
        // Equal size counts as not shrunk. Equal sizes in the table mean plain bytes, so a
        // compressed block of exactly the chunk's length must not be stored.
        bool keepPlain = kind == kCompressionNone || compressed.size() >= length;
        if (keepPlain)
            data.insert(data.end(), chunk, chunk + length);
        else
            data.insert(data.end(), compressed.begin(), compressed.end());
        uint32_t storedSize = keepPlain ? uint32_t(length) : uint32_t(compressed.size());
        blocks.push_back({ uint32_t(length), storedSize, flags });
    }
    return true;
}
