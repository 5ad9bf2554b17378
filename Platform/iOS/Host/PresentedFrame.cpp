/*
 * Keeps the last presented frame behind one mutex and turns it into PNG bytes or a PNG file on
 * request. Presenting replaces the frame, counts it and calls the listener, all in one hold of the
 * lock. Rows that arrive bottom first are only exchanged in and marked as pending; the listener
 * call and both frame readers settle that mark before they use the pixels. The screenshot path
 * waits for the renderer, copies the frame, then encodes and writes the copy without the lock.
 */
#include "Platform/iOS/Host/PresentedFrame.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "Platform/iOS/Foundation/Foundation.h"

namespace
{
// A threaded renderer presents on its render thread while the main thread writes screenshots:
// the frame is replaced and copied under the lock.
struct PresentedFrameState
{
    std::mutex lock;
    HostFrameImage frame;
    // A read-back's rows as GL gives them, bottom row first. They are turned into the frame's own
    // pixels only when someone looks at the frame: a headless run presents every frame and reads
    // few, and the turn is a whole frame's copy.
    std::vector<uint8_t> bottomRowFirst;
    // While true, frame.width and frame.height already describe bottomRowFirst, but frame.rgba
    // still holds older pixels.
    bool turnPending = false;
    uint64_t count = 0;
    PresentedFrameListener listener = nullptr;
};

PresentedFrameState s_Presented;

// Under the lock.
void SettlePresentedFrame()
{
    if (!s_Presented.turnPending)
        return;
    s_Presented.turnPending = false;
    HostFrameImage& frame = s_Presented.frame;
    const size_t rowBytes = static_cast<size_t>(frame.width) * 4;
    const uint8_t* rows = s_Presented.bottomRowFirst.data();
    frame.rgba.resize(rowBytes * static_cast<size_t>(frame.height));
    // With height 3, rows 0, 1 and 2 are filled from source rows 2, 1 and 0.
    for (int32_t row = 0; row < frame.height; ++row)
        std::memcpy(frame.rgba.data() + static_cast<size_t>(row) * rowBytes, rows + static_cast<size_t>(frame.height - 1 - row) * rowBytes, rowBytes);
}

// Under the lock.
void FramePresented()
{
    ++s_Presented.count;
    if (s_Presented.listener != nullptr)
    {
        // With a listener installed, each bottom-first present pays for its turn here; without one
        // the turn waits for a reader.
        SettlePresentedFrame();
        // The mutex is not recursive, so a listener must use the frame it is given and not call
        // back into functions that take the lock.
        s_Presented.listener(s_Presented.frame);
    }
}

// libpng requires that its error handler does not return; the jump lands at the setjmp in
// EncodePNGRows, which frees the structs.
void ReportPNGError(png_structp png, png_const_charp message)
{
    NSLog("screenshot: libpng: %s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void IgnorePNGWarning(png_structp, png_const_charp)
{
}

void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<uint8_t>& bytes = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes.insert(bytes.end(), data, data + length);
}

// libpng falls back to flushing the I/O pointer as a FILE when given no flush function, and here
// that pointer is a vector.
void FlushNothing(png_structp)
{
}

// The libpng calls, with nothing between setjmp and a libpng error that a long jump could leave
// half built; false on any libpng failure.
bool EncodePNGRows(std::vector<uint8_t>& bytes, int32_t width, int32_t height, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportPNGError, IgnorePNGWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Zero on the first pass, nonzero when ReportPNGError jumps back. png and info are set before
    // this point and not changed until they are destroyed, so both still hold their values after a
    // jump.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendPNGBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Frames are written often and read back once: the fastest compression, and no row filters.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}

bool EncodeImagePNG(const HostFrameImage& image, std::vector<uint8_t>& png)
{
    // AppendPNGBytes adds to the end, so the output has to start empty.
    png.clear();
    // A 2 x 3 image must hold exactly 24 bytes. The signs are tested first, so no negative size
    // reaches the casts.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    // The row table lives here rather than in EncodePNGRows, so a long jump does not skip its
    // destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = const_cast<png_bytep>(image.rgba.data() + row * rowBytes);
    if (EncodePNGRows(png, image.width, image.height, rows.data()))
        return true;
    // libpng may have appended part of the file before it failed.
    png.clear();
    return false;
}

void PresentHostFrame(int32_t width, int32_t height, std::vector<uint8_t> rgbaTopRowFirst)
{
    // A rejected frame leaves the previous frame and the count as they were.
    if (width <= 0 || height <= 0 || rgbaTopRowFirst.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        NSLog("presented frame of %d x %d with %zu bytes ignored", width, height, rgbaTopRowFirst.size());
        return;
    }
    std::lock_guard<std::mutex> hold(s_Presented.lock);
    s_Presented.frame.width = width;
    s_Presented.frame.height = height;
    s_Presented.frame.rgba = std::move(rgbaTopRowFirst);
    // A turn left pending by an earlier bottom-first present would overwrite these pixels with
    // older rows.
    s_Presented.turnPending = false;
    FramePresented();
}

void PresentHostFrameBottomRowFirst(int32_t width, int32_t height, std::vector<uint8_t>& rgbaBottomRowFirst)
{
    if (width <= 0 || height <= 0 || rgbaBottomRowFirst.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        NSLog("presented frame of %d x %d with %zu bytes ignored", width, height, rgbaBottomRowFirst.size());
        return;
    }
    std::lock_guard<std::mutex> hold(s_Presented.lock);
    std::swap(s_Presented.bottomRowFirst, rgbaBottomRowFirst);
    // The buffer handed back is made this frame's size now, so that a change of size allocates in
    // its first frame only.
    rgbaBottomRowFirst.resize(s_Presented.bottomRowFirst.size());
    s_Presented.frame.width = width;
    s_Presented.frame.height = height;
    s_Presented.turnPending = true;
    FramePresented();
}

const HostFrameImage& GetPresentedHostFrame()
{
    std::lock_guard<std::mutex> hold(s_Presented.lock);
    SettlePresentedFrame();
    return s_Presented.frame;
}

namespace
{
// Relaxed order is enough because the flag publishes no other data.
std::atomic<bool> s_FramesShown { true };
PresentedFrameWait s_FrameWait = nullptr;
}

void SetPresentedFrameWait(PresentedFrameWait wait)
{
    s_FrameWait = wait;
}

bool WaitForLastPresentedFrame()
{
    return s_FrameWait == nullptr || s_FrameWait(kPresentedFrameWaitMilliseconds);
}

bool HostShowsPresentedFrames()
{
    return s_FramesShown.load(std::memory_order_relaxed);
}

void SetHostShowsPresentedFrames(bool shown)
{
    s_FramesShown.store(shown, std::memory_order_relaxed);
}

uint64_t PresentedHostFrameCount()
{
    std::lock_guard<std::mutex> hold(s_Presented.lock);
    return s_Presented.count;
}

void CopyPresentedHostFrame(HostFrameImage& image)
{
    std::lock_guard<std::mutex> hold(s_Presented.lock);
    SettlePresentedFrame();
    image.width = s_Presented.frame.width;
    image.height = s_Presented.frame.height;
    image.rgba.assign(s_Presented.frame.rgba.begin(), s_Presented.frame.rgba.end());
}

void SetPresentedFrameListener(PresentedFrameListener listener)
{
    // Taking the lock waits out a listener call in progress on another thread, so the old listener
    // is no longer running once this returns.
    std::lock_guard<std::mutex> hold(s_Presented.lock);
    s_Presented.listener = listener;
}

bool WritePresentedFramePNG(const char* path)
{
    if (path == nullptr || *path == '\0')
    {
        NSLog("screenshot: no file name given");
        return false;
    }
    // Waits before the lock is taken, since the renderer needs that lock to present.
    if (!WaitForLastPresentedFrame())
    {
        NSLog("screenshot: the last frame was not presented within %u ms; %s not written", kPresentedFrameWaitMilliseconds, path);
        return false;
    }
    HostFrameImage frame;
    CopyPresentedHostFrame(frame);
    // The size is zero until a first present and again after a reset.
    if (frame.width <= 0 || frame.height <= 0)
    {
        NSLog("screenshot: no frame has been presented; %s not written", path);
        return false;
    }
    // Opening empties an existing file, so a later failure removes the path rather than leaving a
    // partial image.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
    {
        NSLog("screenshot: %s cannot be written (%s)", path, std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> png;
    const bool written = EncodeImagePNG(frame, png) && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        NSLog("screenshot: %s could not be written completely", path);
        std::remove(path);
        return false;
    }
    return true;
}

void ResetPresentedHostFrame()
{
    std::lock_guard<std::mutex> hold(s_Presented.lock);
    // The listener, the installed wait and the shown flag outlast a reset.
    s_Presented.frame = HostFrameImage();
    s_Presented.turnPending = false;
    s_Presented.count = 0;
}
