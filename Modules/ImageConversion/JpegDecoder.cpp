/*
 * Drives libjpeg-turbo with a custom source and error manager. ReadHeader builds the library state
 * and leaves it positioned after the header, and Decode continues from there, writing rows
 * straight into the destination. Library errors do not return: they record a message through Fail
 * and jump back to the method that made the call, which frees the state.
 */
#include "Modules/ImageConversion/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "Runtime/Allocator/Memory.h"

// One allocation holds all that the library points to between ReadHeader and Decode. The callbacks
// find it through client_data.
struct JpegDecoderState
{
    enum { kBufferSize = 65536 };

    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    jpeg_source_mgr source;
    // Valid only while the method that last called setjmp is still running, so each method that
    // calls into the library must set it again.
    std::jmp_buf jump;
    ImageDecoder* decoder;
    uint8_t buffer[kBufferSize];
};

namespace
{
JpegDecoderState& StateOf(j_common_ptr info)
{
    return *static_cast<JpegDecoderState*>(info->client_data);
}

// The library requires that error_exit does not return. The message is formatted into a local
// buffer and passed to Fail before the jump discards this frame.
void OnJpegError(j_common_ptr info)
{
    JpegDecoderState& state = StateOf(info);
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    state.decoder->Fail(message);
    std::longjmp(state.jump, 1);
}

// Warnings are dropped, except the one that says a scan's data ran out: the library would fill
// the rest of the image with grey and finish as if nothing were missing.
void OnJpegMessage(j_common_ptr info, int level)
{
    // Negative levels are warnings, and the others are trace messages. Going through OnJpegError
    // gives this warning the same exit as a real error.
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER)
        OnJpegError(info);
}

// Nothing to do: ReadHeader has already set the source to zero buffered bytes.
void InitSource(j_decompress_ptr)
{
}

// Refills the single buffer from its start, so earlier contents are lost. Returning TRUE tells the
// library that data is ready. FALSE would suspend decoding, which the callers here do not handle.
boolean FillInputBuffer(j_decompress_ptr info)
{
    JpegDecoderState& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    size_t count = state.decoder->Read(state.buffer, JpegDecoderState::kBufferSize);
    // Short data ends with an end-of-image marker, so the library finishes what it has.
    if (count < JpegDecoderState::kBufferSize)
    {
        state.buffer[count++] = 0xFF;
        state.buffer[count++] = 0xD9;
    }
    state.source.next_input_byte = state.buffer;
    state.source.bytes_in_buffer = count;
    return TRUE;
}

// Consumes whole buffers until the rest of the skip lies in the current one. With 100 bytes
// buffered and 70000 to skip, 69900 remain, then 4364 after a full 65536-byte buffer, and the
// pointer moves 4364 into the next. A zero or negative count does nothing.
void SkipInputData(j_decompress_ptr info, long count)
{
    JpegDecoderState& state = StateOf(reinterpret_cast<j_common_ptr>(info));
    while (count > long(state.source.bytes_in_buffer))
    {
        count -= long(state.source.bytes_in_buffer);
        FillInputBuffer(info);
    }
    if (count > 0)
    {
        state.source.next_input_byte += count;
        state.source.bytes_in_buffer -= size_t(count);
    }
}

void TermSource(j_decompress_ptr)
{
}

// The four-channel spaces are libjpeg-turbo extensions that fill the alpha byte with 0xFF, so the
// result is opaque.
bool OutputColorSpace(TextureFormat format, J_COLOR_SPACE& space)
{
    switch (format)
    {
    case kTexFormatRGB24: space = JCS_RGB; return true;
    case kTexFormatRGBA32: space = JCS_EXT_RGBA; return true;
    case kTexFormatARGB32: space = JCS_EXT_ARGB; return true;
    case kTexFormatBGR24: space = JCS_EXT_BGR; return true;
    case kTexFormatBGRA32: space = JCS_EXT_BGRA; return true;
    default: return false;
    }
}
}

JpegDecoder::~JpegDecoder()
{
    DestroyLibraryState();
}

void JpegDecoder::DestroyLibraryState()
{
    // Clearing the pointer below makes repeated calls harmless, so error paths and the destructor
    // can all call this.
    if (m_State == nullptr)
        return;
    // Must precede the delete, because the decompressor being destroyed lives inside the state.
    jpeg_destroy_decompress(&m_State->decompressor);
    DeleteObjectWithLabel(m_State, kMemTempAlloc);
    m_State = nullptr;
}

bool JpegDecoder::ReadHeader()
{
    m_State = NewObjectWithLabel<JpegDecoderState>(kMemTempAlloc);
    JpegDecoderState& state = *m_State;
    // The error handler reports through this pointer, so it is set before the first library call
    // that can fail.
    state.decoder = this;
    state.decompressor.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = OnJpegError;
    state.errors.emit_message = OnJpegMessage;
    state.decompressor.client_data = &state;
    // Returns 0 when set up and nonzero after a jump from OnJpegError. Fail has already run by
    // then, so only the state is left to free.
    if (setjmp(state.jump))
    {
        DestroyLibraryState();
        return false;
    }
    jpeg_create_decompress(&state.decompressor);
    state.decompressor.client_data = &state;
    state.source.init_source = InitSource;
    state.source.fill_input_buffer = FillInputBuffer;
    state.source.skip_input_data = SkipInputData;
    state.source.resync_to_restart = jpeg_resync_to_restart;
    state.source.term_source = TermSource;
    state.source.next_input_byte = nullptr;
    // With no bytes buffered, the library's first read calls FillInputBuffer.
    state.source.bytes_in_buffer = 0;
    state.decompressor.src = &state.source;
    if (jpeg_read_header(&state.decompressor, TRUE) != JPEG_HEADER_OK || state.decompressor.image_height == 0)
    {
        Fail("JPEG header could not be read");
        DestroyLibraryState();
        return false;
    }
    m_Width = state.decompressor.image_width;
    m_Height = state.decompressor.image_height;
    return true;
}

void JpegDecoder::Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_State == nullptr)
        return;
    JpegDecoderState& state = *m_State;
    J_COLOR_SPACE space = JCS_RGB;
    if (!OutputColorSpace(format, space))
    {
        Fail("JPEG images decode only into RGB24, RGBA32, ARGB32, BGR24 or BGRA32");
        DestroyLibraryState();
        return;
    }
    // Has to be chosen before jpeg_start_decompress, which sets up the colour conversion.
    state.decompressor.out_color_space = space;
    // The jump target from ReadHeader died when that method returned, so a new one is needed
    // before the library is called again.
    if (setjmp(state.jump))
    {
        DestroyLibraryState();
        return;
    }
    jpeg_start_decompress(&state.decompressor);
    const uint32_t height = state.decompressor.output_height;
    // jpeg_read_scanlines advances output_scanline, which is what ends this loop.
    while (state.decompressor.output_scanline < height)
    {
        const uint32_t row = state.decompressor.output_scanline;
        // For a flipped 64 x 48 RGB24 image with rows of 192 bytes, row 0 goes to offset 47 * 192
        // = 9024 and row 47 to offset 0.
        JSAMPROW pointer = destination + size_t(flipVertically ? height - 1 - row : row) * size_t(rowBytes);
        jpeg_read_scanlines(&state.decompressor, &pointer, 1);
    }
    // Reads on to the end-of-image marker, so an error can still fail the decode after the last
    // row is written.
    jpeg_finish_decompress(&state.decompressor);
    DestroyLibraryState();
}
