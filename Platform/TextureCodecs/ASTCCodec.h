#pragma once

#include <cstdint>

// The ASTC codec kit: decodes one 16-byte LDR block of a 2D footprint (4, 5, 6, 8, 10 or 12 texels
// square) into 8-bit RGBA texels, `rowBytes` apart. Safe from any thread; allocates nothing after
// the first use of a footprint. False for a footprint the kit does not know or a block it cannot
// read.
bool ASTCDecodeBlockRGBA8(const uint8_t* block, int32_t blockWidth, int32_t blockHeight, uint8_t* texels, int32_t rowBytes);

// The kit reports internal errors through this callback (file, line); none is installed at first.
typedef void (*ASTCErrorCallback)(const char* file, int32_t line);
void ASTCSetErrorCallback(ASTCErrorCallback callback);
