#pragma once

#include <cstdint>
#include <vector>

// The frame the application last presented on the main screen, as the host shows it: 8-bit RGBA,
// top row first. The headless host can write it as a PNG file; the windowed host draws each one
// into its window. Main thread only.
struct HostFrameImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width × height × 4 bytes
};

// A layer presented a frame; the listener, if any, hears of it.
void PresentHostFrame(int32_t width, int32_t height, std::vector<uint8_t> rgbaTopRowFirst);
// The same for rows read back from GL, bottom row first (width × height × 4 bytes). The rows are
// taken by exchange: the caller gets back a buffer of the same size to read the next frame into,
// so that presents at one size allocate nothing. They are turned the right way up into the
// frame's own pixels when the frame is next looked at.
void PresentHostFrameBottomRowFirst(int32_t width, int32_t height, std::vector<uint8_t>& rgbaBottomRowFirst);
const HostFrameImage& GetPresentedHostFrame();
// Copies the last presented frame into image (reusing its pixel buffer) under the frame's lock,
// for a thread that reads it while another may present.
void CopyPresentedHostFrame(HostFrameImage& image);
// Frames presented since the last reset.
uint64_t PresentedHostFrameCount();
// Called on the presenting thread, with the frame's lock held.
typedef void (*PresentedFrameListener)(const HostFrameImage& frame);
void SetPresentedFrameListener(PresentedFrameListener listener);

// Whether the frames presented from now on will be seen (a window, a screenshot): true unless the
// headless host says otherwise for the frames before those it writes out. Any thread.
bool HostShowsPresentedFrames();
void SetHostShowsPresentedFrames(bool shown);

// What the host waits on before it reads or re-marks the frames presented: true once the frame
// the application presented last is the host's, false when the milliseconds ran out first. A
// threaded renderer presents after the main thread has moved on; the shell installs its engine's
// wait. Without one (null), every frame is the host's once handed over. Main thread.
typedef bool (*PresentedFrameWait)(uint32_t milliseconds);
void SetPresentedFrameWait(PresentedFrameWait wait);
// Waits through the installed wait, at most kPresentedFrameWaitMilliseconds: a slow renderer
// holds the run that long, and a stuck one no longer. False when the time ran out.
constexpr uint32_t kPresentedFrameWaitMilliseconds = 30000;
bool WaitForLastPresentedFrame();

// Writes the frame presented last, once it is presented, as an 8-bit RGBA PNG file. Without a
// frame, when it is not presented within the wait's bound, or when the file cannot be written,
// the failure is logged through the platform log call and false answered; the run goes on.
bool WritePresentedFramePNG(const char* path);

// The image as an 8-bit RGBA PNG file's bytes; false (and png empty) when its size does not match
// its pixels or libpng fails.
bool EncodeImagePNG(const HostFrameImage& image, std::vector<uint8_t>& png);

// No frame presented, for tests.
void ResetPresentedHostFrame();
