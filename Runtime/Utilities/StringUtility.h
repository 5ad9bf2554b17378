#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// C formatting into the buffer; the last byte of the buffer is always zero. Returns the length
// the formatter reported, capped at size (negative when the formatter failed).
int VFormatBounded(char* buffer, size_t size, const char* format, va_list arguments);
int FormatBounded(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// printf-style formatting into an engine string (default string label); at most 10239
// characters survive.
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A byte count as people read it: "512 B", "1.5 KB", "3.2 MB", "1.25 GB"; "Unknown" below zero.
core::string FormatBytes(int64_t bytes);
