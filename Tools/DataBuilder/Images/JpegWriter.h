#pragma once

#include <cstdint>
#include <vector>

// The baseline (or progressive) JPEG encoding of an RGB image, rows top first and 3 bytes per
// pixel, at a quality of 1 to 100: test and benchmark inputs for the image readers.
std::vector<uint8_t> WriteJpeg(const uint8_t* rgb, int32_t width, int32_t height, int32_t quality, bool progressive);

// Damaged forms for the readers' error paths: the bytes up to the first scan's data (every
// header, nothing entropy-coded), and a baseline frame header rewritten to declare another size.
std::vector<uint8_t> JpegHeadersOnly(const std::vector<uint8_t>& jpeg);
void SetJpegFrameSize(std::vector<uint8_t>& jpeg, int32_t width, int32_t height);
