/*
 * Answers questions about pixel format ids from one constant table in which the row index is the
 * id. Queries by id fetch their row through GetGraphicsFormatDesc, which sends unknown ids to row
 * 0, and derive sizes, component classes and readable names from it on demand. The reverse
 * mapping, from texture and render-texture formats back to ids, is built from the same table on
 * first use and only read afterwards. Conversion combines these: it maps both ids to texture
 * formats, then decodes a compressed source or blits a plain one using the computed row and image
 * sizes.
 */
#include "Runtime/Graphics/Formats/GraphicsFormat.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Row position is the format id, so inserting, removing or reordering rows changes what the ids
// mean. Values are positional and follow the field order of GraphicsFormatDesc. Row 8, for
// example, has 4-byte blocks of 1 x 1 x 1, channels in order, no fallback, itself as alpha format,
// texture format 4, render-texture format 0, 3 colour and 1 alpha components and flags 0x1018.
// Fallbacks form chains that end at 0: 72 leads to 71, then 70, then 8, then 0.
const GraphicsFormatDesc kGraphicsFormatDescs[kGraphicsFormatCount] = {
    {0, 0, 0, 0, {4, 4, 4, 5}, 0, 0, 0, 28, 0, 0, "None", 0x0},  // 0
    {1, 1, 1, 1, {0, 4, 4, 5}, 4, 4, 63, 16, 1, 0, "", 0x1c},  // 1
    {2, 1, 1, 1, {0, 1, 4, 5}, 4, 4, 62, 25, 2, 0, "", 0x1c},  // 2
    {3, 1, 1, 1, {0, 1, 2, 5}, 4, 4, 3, 28, 3, 0, "", 0x1c},  // 3
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 4, 4, 0, 3, 1, "", 0x101c},  // 4
    {1, 1, 1, 1, {0, 4, 4, 5}, 8, 8, 63, 16, 1, 0, "", 0x18},  // 5
    {2, 1, 1, 1, {0, 1, 4, 5}, 8, 8, 62, 25, 2, 0, "", 0x18},  // 6
    {3, 1, 1, 1, {0, 1, 2, 5}, 8, 8, 3, 28, 3, 0, "", 0x18},  // 7
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 8, 4, 0, 3, 1, "", 0x1018},  // 8
    {1, 1, 1, 1, {0, 4, 4, 5}, 12, 12, 0, 28, 1, 0, "", 0x28},  // 9
    {2, 1, 1, 1, {0, 1, 4, 5}, 12, 12, 0, 28, 2, 0, "", 0x28},  // 10
    {3, 1, 1, 1, {0, 1, 2, 5}, 12, 12, 0, 28, 3, 0, "", 0x28},  // 11
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 12, 0, 28, 3, 1, "", 0x28},  // 12
    {1, 1, 1, 1, {0, 4, 4, 5}, 16, 16, 0, 28, 1, 0, "", 0x50},  // 13
    {2, 1, 1, 1, {0, 1, 4, 5}, 16, 16, 0, 28, 2, 0, "", 0x50},  // 14
    {3, 1, 1, 1, {0, 1, 2, 5}, 16, 16, 0, 28, 3, 0, "", 0x50},  // 15
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 16, 0, 28, 3, 1, "", 0x50},  // 16
    {1, 1, 1, 1, {0, 4, 4, 5}, 20, 20, 0, 28, 1, 0, "", 0x60},  // 17
    {2, 1, 1, 1, {0, 1, 4, 5}, 20, 20, 0, 28, 2, 0, "", 0x60},  // 18
    {3, 1, 1, 1, {0, 1, 2, 5}, 20, 20, 0, 28, 3, 0, "", 0x60},  // 19
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 20, 0, 28, 3, 1, "", 0x60},  // 20
    {2, 1, 1, 1, {0, 4, 4, 5}, 24, 24, 9, 28, 1, 0, "", 0x18},  // 21
    {4, 1, 1, 1, {0, 1, 4, 5}, 24, 24, 0, 23, 2, 0, "", 0x18},  // 22
    {6, 1, 1, 1, {0, 1, 2, 5}, 24, 24, 0, 28, 3, 0, "", 0x18},  // 23
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 24, 0, 10, 3, 1, "", 0x18},  // 24
    {2, 1, 1, 1, {0, 4, 4, 5}, 28, 28, 0, 28, 1, 0, "", 0x28},  // 25
    {4, 1, 1, 1, {0, 1, 4, 5}, 28, 28, 0, 28, 2, 0, "", 0x28},  // 26
    {6, 1, 1, 1, {0, 1, 2, 5}, 28, 28, 0, 28, 3, 0, "", 0x28},  // 27
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 28, 0, 28, 3, 1, "", 0x28},  // 28
    {2, 1, 1, 1, {0, 4, 4, 5}, 32, 32, 0, 28, 1, 0, "", 0x50},  // 29
    {4, 1, 1, 1, {0, 1, 4, 5}, 32, 32, 0, 28, 2, 0, "", 0x50},  // 30
    {6, 1, 1, 1, {0, 1, 2, 5}, 32, 32, 0, 28, 3, 0, "", 0x50},  // 31
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 32, 0, 24, 3, 1, "", 0x50},  // 32
    {2, 1, 1, 1, {0, 4, 4, 5}, 36, 36, 0, 28, 1, 0, "", 0x60},  // 33
    {4, 1, 1, 1, {0, 1, 4, 5}, 36, 36, 0, 28, 2, 0, "", 0x60},  // 34
    {6, 1, 1, 1, {0, 1, 2, 5}, 36, 36, 0, 28, 3, 0, "", 0x60},  // 35
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 36, 0, 28, 3, 1, "", 0x60},  // 36
    {4, 1, 1, 1, {0, 4, 4, 5}, 0, 40, 0, 28, 1, 0, "", 0x50},  // 37
    {8, 1, 1, 1, {0, 1, 4, 5}, 0, 40, 0, 28, 2, 0, "", 0x50},  // 38
    {12, 1, 1, 1, {0, 1, 2, 5}, 0, 40, 0, 28, 3, 0, "", 0x50},  // 39
    {16, 1, 1, 1, {0, 1, 2, 3}, 0, 40, 0, 28, 3, 1, "", 0x50},  // 40
    {4, 1, 1, 1, {0, 4, 4, 5}, 0, 44, 0, 19, 1, 0, "", 0x60},  // 41
    {8, 1, 1, 1, {0, 1, 4, 5}, 0, 44, 0, 18, 2, 0, "", 0x60},  // 42
    {12, 1, 1, 1, {0, 1, 2, 5}, 0, 44, 0, 28, 3, 0, "", 0x60},  // 43
    {16, 1, 1, 1, {0, 1, 2, 3}, 0, 44, 0, 17, 3, 1, "", 0x60},  // 44
    {2, 1, 1, 1, {0, 4, 4, 5}, 48, 48, 15, 15, 1, 0, "", 0xa0},  // 45
    {4, 1, 1, 1, {0, 1, 4, 5}, 48, 48, 16, 13, 2, 0, "", 0xa0},  // 46
    {6, 1, 1, 1, {0, 1, 2, 5}, 48, 48, 0, 28, 3, 0, "", 0xa0},  // 47
    {8, 1, 1, 1, {0, 1, 2, 3}, 52, 48, 17, 2, 3, 1, "", 0x10a0},  // 48
    {4, 1, 1, 1, {0, 4, 4, 5}, 52, 52, 18, 14, 1, 0, "", 0xa0},  // 49
    {8, 1, 1, 1, {0, 1, 4, 5}, 52, 52, 19, 12, 2, 0, "", 0xa0},  // 50
    {12, 1, 1, 1, {0, 1, 2, 5}, 52, 52, 23, 28, 3, 0, "", 0xa0},  // 51
    {16, 1, 1, 1, {0, 1, 2, 3}, 0, 52, 20, 11, 3, 1, "", 0x10a0},  // 52
    {1, 1, 1, 1, {4, 4, 4, 0}, 8, 8, 0, 28, 1, 0, "", 0x18},  // 53
    {1, 1, 1, 1, {4, 4, 4, 0}, 8, 54, 1, 28, 0, 1, "", 0x18},  // 54
    {2, 1, 1, 1, {4, 4, 4, 0}, 54, 55, 0, 28, 0, 1, "", 0x18},  // 55
    {3, 1, 1, 1, {2, 1, 0, 5}, 3, 57, 8, 28, 3, 0, "", 0x1c},  // 56
    {4, 1, 1, 1, {2, 1, 0, 3}, 4, 57, 14, 20, 3, 1, "", 0x101c},  // 57
    {3, 1, 1, 1, {2, 1, 0, 5}, 7, 59, 8, 28, 3, 0, "", 0x18},  // 58
    {4, 1, 1, 1, {2, 1, 0, 3}, 8, 59, 14, 20, 3, 1, "", 0x18},  // 59
    {3, 1, 1, 1, {2, 1, 0, 5}, 11, 61, 0, 28, 3, 0, "", 0x28},  // 60
    {4, 1, 1, 1, {2, 1, 0, 3}, 12, 61, 0, 28, 3, 1, "", 0x28},  // 61
    {3, 1, 1, 1, {2, 1, 0, 5}, 15, 63, 0, 28, 3, 0, "", 0x50},  // 62
    {4, 1, 1, 1, {2, 1, 0, 3}, 16, 63, 0, 28, 3, 1, "", 0x50},  // 63
    {3, 1, 1, 1, {2, 1, 0, 5}, 19, 65, 0, 28, 3, 0, "", 0x60},  // 64
    {4, 1, 1, 1, {2, 1, 0, 3}, 20, 65, 0, 28, 3, 1, "", 0x60},  // 65
    {2, 1, 1, 1, {2, 1, 0, 3}, 8, 66, 13, 28, 3, 1, "RGBA4", 0x101a},  // 66
    {2, 1, 1, 1, {2, 1, 0, 3}, 66, 67, 2, 5, 3, 1, "BGRA4", 0x101a},  // 67
    {2, 1, 1, 1, {0, 1, 2, 5}, 7, 66, 0, 28, 3, 0, "R5G6B5", 0x101a},  // 68
    {2, 1, 1, 1, {0, 1, 2, 5}, 68, 67, 7, 4, 3, 0, "B5G6B5", 0x101a},  // 69
    {2, 1, 1, 1, {0, 1, 2, 3}, 8, 66, 0, 28, 3, 1, "RGB5A1", 0x101a},  // 70
    {2, 1, 1, 1, {2, 1, 0, 3}, 70, 67, 0, 6, 3, 1, "BGR5A1", 0x101a},  // 71
    {2, 1, 1, 1, {0, 1, 2, 3}, 71, 66, 0, 28, 3, 1, "A1RGB5", 0x101a},  // 72
    {4, 1, 1, 1, {0, 1, 2, 5}, 47, 48, 22, 28, 3, 0, "RGB9E5", 0x92},  // 73
    {4, 1, 1, 1, {0, 1, 2, 5}, 47, 48, 0, 22, 3, 0, "RG11B10", 0x92},  // 74
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 75, 0, 8, 3, 1, "RGB10A2", 0x1a},  // 75
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 76, 0, 28, 3, 1, "RGB10A2", 0x52},  // 76
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 77, 0, 28, 3, 1, "RGB10A2", 0x62},  // 77
    {4, 1, 1, 1, {2, 1, 0, 3}, 75, 78, 0, 8, 3, 1, "BGR10A2", 0x1a},  // 78
    {4, 1, 1, 1, {2, 1, 0, 3}, 76, 79, 0, 28, 3, 1, "BGR10A2", 0x52},  // 79
    {4, 1, 1, 1, {2, 1, 0, 3}, 77, 80, 0, 28, 3, 1, "BGR10A2", 0x62},  // 80
    {4, 1, 1, 1, {2, 1, 0, 3}, 0, 81, 0, 28, 3, 1, "BGR10A2XR", 0x1e},  // 81
    {4, 1, 1, 1, {2, 1, 0, 3}, 0, 82, 0, 28, 3, 1, "BGR10A2XR", 0x1a},  // 82
    {4, 1, 1, 1, {2, 1, 0, 5}, 0, 85, 0, 28, 3, 0, "BGR10XR", 0x1e},  // 83
    {4, 1, 1, 1, {2, 1, 0, 5}, 0, 86, 0, 27, 3, 0, "BGR10XR", 0x1a},  // 84
    {8, 1, 1, 1, {2, 1, 0, 3}, 0, 85, 0, 28, 3, 1, "BGRA10XR", 0x1e},  // 85
    {8, 1, 1, 1, {2, 1, 0, 3}, 0, 86, 0, 26, 3, 1, "BGRA10XR", 0x1a},  // 86
    {4, 1, 1, 1, {3, 0, 1, 2}, 4, 87, 5, 28, 3, 1, "", 0x1c},  // 87
    {4, 1, 1, 1, {3, 0, 1, 2}, 8, 88, 5, 28, 3, 1, "", 0x18},  // 88
    {16, 1, 1, 1, {3, 0, 1, 2}, 52, 89, 6, 28, 3, 1, "", 0xa0},  // 89
    {2, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 1, 0, "D16 UNorm", 0x10a},  // 90
    {3, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 1, 0, "D24 UNorm", 0x10a},  // 91
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 2, 0, "D24 UNorm S8 UInt", 0x30a},  // 92
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 1, 0, "D32 SFloat", 0x182},  // 93
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 2, 0, "D32 SFloat S8 UInt", 0x382},  // 94
    {1, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 1, 0, "S8 UInt", 0x242},  // 95
    {8, 4, 4, 1, {0, 1, 2, 5}, 4, 100, 10, 28, 3, 0, "DXT1", 0x1d},  // 96
    {8, 4, 4, 1, {0, 1, 2, 5}, 8, 101, 10, 28, 3, 0, "DXT1", 0x19},  // 97
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 98, 11, 28, 3, 1, "DXT3", 0x1d},  // 98
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 99, 11, 28, 3, 1, "DXT3", 0x19},  // 99
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 100, 12, 28, 3, 1, "DXT5", 0x1d},  // 100
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 101, 12, 28, 3, 1, "DXT5", 0x19},  // 101
    {8, 4, 4, 1, {0, 4, 4, 5}, 8, 0, 26, 28, 1, 0, "BC4", 0x19},  // 102
    {8, 4, 4, 1, {0, 4, 4, 5}, 12, 0, 0, 28, 1, 0, "BC4", 0x29},  // 103
    {16, 4, 4, 1, {0, 1, 4, 5}, 8, 0, 27, 28, 2, 0, "BC5", 0x19},  // 104
    {16, 4, 4, 1, {0, 1, 4, 5}, 12, 0, 0, 28, 2, 0, "BC5", 0x29},  // 105
    {16, 4, 4, 1, {0, 1, 2, 5}, 48, 0, 24, 28, 3, 0, "BC6H", 0x91},  // 106
    {16, 4, 4, 1, {0, 1, 2, 5}, 48, 0, 0, 28, 3, 0, "BC6H", 0xa1},  // 107
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 108, 25, 28, 3, 1, "BC7", 0x1d},  // 108
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 109, 25, 28, 3, 1, "BC7", 0x19},  // 109
    {32, 16, 8, 1, {0, 1, 2, 5}, 4, 114, 30, 28, 3, 0, "PVRTC 2BPP", 0x41d},  // 110
    {32, 16, 8, 1, {0, 1, 2, 5}, 8, 115, 30, 28, 3, 0, "PVRTC 2BPP", 0x419},  // 111
    {32, 8, 8, 1, {0, 1, 2, 5}, 4, 116, 32, 28, 3, 0, "PVRTC 4BPP", 0x41d},  // 112
    {32, 8, 8, 1, {0, 1, 2, 5}, 8, 117, 32, 28, 3, 0, "PVRTC 4BPP", 0x419},  // 113
    {32, 16, 8, 1, {0, 1, 2, 3}, 4, 114, 31, 28, 3, 1, "PVRTC 2BPP", 0x41d},  // 114
    {32, 16, 8, 1, {0, 1, 2, 3}, 8, 115, 31, 28, 3, 1, "PVRTC 2BPP", 0x419},  // 115
    {32, 8, 8, 1, {0, 1, 2, 3}, 4, 116, 33, 28, 3, 1, "PVRTC 4BPP", 0x41d},  // 116
    {32, 8, 8, 1, {0, 1, 2, 3}, 8, 117, 33, 28, 3, 1, "PVRTC 4BPP", 0x419},  // 117
    {8, 4, 4, 1, {0, 1, 2, 5}, 8, 124, 34, 28, 3, 0, "ETC", 0x419},  // 118
    {8, 4, 4, 1, {0, 1, 2, 5}, 4, 123, 45, 28, 3, 0, "ETC2", 0x41d},  // 119
    {8, 4, 4, 1, {0, 1, 2, 5}, 8, 124, 45, 28, 3, 0, "ETC2", 0x419},  // 120
    {8, 4, 4, 1, {0, 1, 2, 3}, 4, 123, 46, 28, 3, 1, "ETC2 punchthrough", 0x41d},  // 121
    {8, 4, 4, 1, {0, 1, 2, 3}, 8, 124, 46, 28, 3, 1, "ETC2 punchthrough", 0x419},  // 122
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 123, 47, 28, 3, 1, "ETC2", 0x41d},  // 123
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 124, 47, 28, 3, 1, "ETC2", 0x419},  // 124
    {8, 4, 4, 1, {0, 4, 4, 5}, 5, 0, 41, 28, 1, 0, "EAC", 0x419},  // 125
    {8, 4, 4, 1, {0, 4, 4, 5}, 10, 0, 42, 28, 1, 0, "EAC", 0x429},  // 126
    {16, 4, 4, 1, {0, 1, 4, 5}, 6, 0, 43, 28, 2, 0, "EAC", 0x419},  // 127
    {16, 4, 4, 1, {0, 1, 4, 5}, 10, 0, 44, 28, 2, 0, "EAC", 0x429},  // 128
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 129, 48, 28, 3, 1, "ASTC4X4", 0x1d},  // 129
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 130, 48, 28, 3, 1, "ASTC4X4", 0x19},  // 130
    {16, 5, 5, 1, {0, 1, 2, 3}, 4, 131, 49, 28, 3, 1, "ASTC5X5", 0x1d},  // 131
    {16, 5, 5, 1, {0, 1, 2, 3}, 8, 132, 49, 28, 3, 1, "ASTC5X5", 0x19},  // 132
    {16, 6, 6, 1, {0, 1, 2, 3}, 4, 133, 50, 28, 3, 1, "ASTC6X6", 0x1d},  // 133
    {16, 6, 6, 1, {0, 1, 2, 3}, 8, 134, 50, 28, 3, 1, "ASTC6X6", 0x19},  // 134
    {16, 8, 8, 1, {0, 1, 2, 3}, 4, 135, 51, 28, 3, 1, "ASTC8X8", 0x1d},  // 135
    {16, 8, 8, 1, {0, 1, 2, 3}, 8, 136, 51, 28, 3, 1, "ASTC8X8", 0x19},  // 136
    {16, 10, 10, 1, {0, 1, 2, 3}, 4, 137, 52, 28, 3, 1, "ASTC10X10", 0x1d},  // 137
    {16, 10, 10, 1, {0, 1, 2, 3}, 8, 138, 52, 28, 3, 1, "ASTC10X10", 0x19},  // 138
    {16, 12, 12, 1, {0, 1, 2, 3}, 4, 139, 53, 28, 3, 1, "ASTC12X12", 0x1d},  // 139
    {16, 12, 12, 1, {0, 1, 2, 3}, 8, 140, 53, 28, 3, 1, "ASTC12X12", 0x19},  // 140
    {2, 2, 2, 2, {4, 4, 4, 5}, 0, 0, 21, 28, 3, 0, "YUV", 0x0},  // 141
    {2, 1, 1, 1, {0, 1, 2, 3}, 66, 142, 13, 7, 3, 1, "RGBA4", 0x1a},  // 142
    {2, 1, 1, 1, {0, 1, 2, 3}, 66, 143, 13, 9, 3, 1, "RGBA4", 0x1a},  // 143
    {2, 1, 1, 1, {0, 1, 2, 3}, 66, 0, 13, 1, 3, 1, "RGBA4", 0x11a},  // 144
    {2, 1, 1, 1, {0, 1, 2, 3}, 66, 0, 13, 3, 3, 1, "RGBA4", 0x11a},  // 145
    {2, 2, 2, 2, {4, 4, 4, 5}, 0, 0, 0, 21, 3, 0, "Video", 0x0},  // 146
};

// Reverse index from texture and render-texture formats to format ids. Both arrays are derived
// from kGraphicsFormatDescs, so a changed row is picked up here without a second edit.
struct FormatPairTables
{
    GraphicsFormatPair textureFormats[kTextureFormatUsageTableSize];
    GraphicsFormatPair renderTextureFormats[kRenderTextureFormatUsageTableSize];

    // Value-initialising the arrays sets each slot to 0, which Add takes as still free and callers
    // take as no match.
    FormatPairTables() : textureFormats(), renderTextureFormats()
    {
        // Ascending order matters because Add keeps the first id it sees: rows 66 and 142 to 145
        // all name texture format 13, and 66 wins. Id 0 is left out because 0 marks an empty slot.
        for (int32_t format = 1; format < kGraphicsFormatCount; ++format)
        {
            const GraphicsFormatDesc& desc = kGraphicsFormatDescs[format];
            // Texture format 0 means none, so it is dropped here, and the upper bound keeps a
            // larger value from writing past the array.
            if (desc.textureFormat != 0 && desc.textureFormat < kTextureFormatUsageTableSize)
                Add(textureFormats[desc.textureFormat], format, desc);
            // There is no test against 0 because 0 is a real render-texture format, used by rows 4
            // and 8. Rows without one hold 28, which equals the table size and therefore fails
            // this bound.
            if (desc.renderTextureFormat < kRenderTextureFormatUsageTableSize)
                Add(renderTextureFormats[desc.renderTextureFormat], format, desc);
        }
    }

    // The sRGB flag alone decides which half of the pair an id goes to. For texture format 4, row
    // 4 fills sRGB and row 8 fills linear, which gives the pair {8, 4}.
    static void Add(GraphicsFormatPair& pair, int32_t format, const GraphicsFormatDesc& desc)
    {
        int32_t& slot = (desc.flags & kGraphicsFormatSRGB) != 0 ? pair.sRGB : pair.linear;
        if (slot == 0)
            slot = format;
    }
};

const FormatPairTables& GetFormatPairTables()
{
    // Built on the first call and kept until the process ends. C++ runs the initialisation of a
    // local static once even when several threads arrive together, and the tables are const
    // afterwards, so readers need no lock.
    static const FormatPairTables s_Tables;
    return s_Tables;
}
}

// The reference points into static storage, so it stays valid and callers have no failure case to
// test. An unknown id gets the row with zero block size and no flags, which makes the size
// functions return 0 and the flag tests return false.
const GraphicsFormatDesc& GetGraphicsFormatDesc(int32_t format)
{
    if (format < 0 || format >= kGraphicsFormatCount)
        return kGraphicsFormatDescs[0];
    return kGraphicsFormatDescs[format];
}

namespace
{
// Bytes per component of a float format; 0 when it has no components.
uint32_t BytesPerComponent(const GraphicsFormatDesc& desc)
{
    // Depth and stencil rows keep their component count in colorComponents, so they are covered
    // too: format 94 has 8 bytes over 2 components, which gives 4.
    const uint32_t components = uint32_t(desc.colorComponents) + desc.alphaComponents;
    // The zero test prevents a division by zero for format 0. The division truncates, so the
    // shared-exponent format 73 gives 4 / 3 = 1 and counts as neither half nor 32-bit float.
    return components == 0 ? 0 : desc.blockSize / components;
}
}

// The float flag is needed besides the width, because 16-bit integer and normalized formats also
// have 2 bytes per component. Format 48 passes with 8 / 4 = 2, while format 24 has the same width
// but no float flag.
bool IsHalfFormat(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    return (desc.flags & kGraphicsFormatFloat) != 0 && BytesPerComponent(desc) == 2;
}

// Accepts the float depth formats as well as the colour ones: format 52 gives 16 / 4 = 4, and
// format 93 gives 4 / 1 = 4.
bool IsFloat32Format(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    return (desc.flags & kGraphicsFormatFloat) != 0 && BytesPerComponent(desc) == 4;
}

bool IsPacked16BitColorFormat(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // The upper bound is what leaves out ids 141 to 146, which also have 2-byte blocks and three
    // colour components. A new packed 16-bit format added after 140 would not be recognised until
    // this range is changed.
    return desc.colorComponents >= 3 && desc.blockSize == 2 && format >= 0 && format < 141;
}

int64_t GetRowSize(int32_t width, int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // Row 0 has a block width of 0, so this return protects the division below and gives None and
    // unknown ids a row size of 0.
    if (desc.blockWidth == 0)
        return 0;
    // Multiplying before dividing keeps block formats with a fractional byte count per texel
    // exact: 10 texels of ASTC 5x5 give 10 * 16 / 5 = 32, while dividing first would give 10 * 3 =
    // 30.
    return int64_t(width * int32_t(desc.blockSize) / int32_t(desc.blockWidth));
}

// Only formats with the block-padded flag have a minimum above 1. The largest extent applies to
// both axes, so the 16 x 8 blocks of format 110 give 16 for width and height alike.
uint32_t GetMinimumImageDimension(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if ((desc.flags & kGraphicsFormatBlockPadded) == 0)
        return 1;
    return std::max(std::max(desc.blockWidth, desc.blockHeight), desc.blockDepth);
}

// Dimensions are raised to the format's minimum first, and then one of three size rules applies:
// plain texels, bits per texel for the block-padded families, or whole blocks for the other
// compressed formats.
uint64_t ComputeImageSize(int32_t width, int32_t height, int32_t format)
{
    // This test has to come before the casts below, since a negative dimension converted to
    // uint64_t would become a huge size.
    if (width <= 0 || height <= 0)
        return 0;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const uint64_t minimum = GetMinimumImageDimension(format);
    const uint64_t w = std::max<uint64_t>(uint64_t(width), minimum);
    const uint64_t h = std::max<uint64_t>(uint64_t(height), minimum);
    // For uncompressed formats blockSize is bytes per texel. None also takes this path and yields
    // 0, because its block size is 0.
    if ((desc.flags & kGraphicsFormatCompressed) == 0)
        return w * h * desc.blockSize;
    if (desc.blockWidth == 0 || desc.blockHeight == 0)
        return 0;
    // Ids 110 to 128 are exactly the rows that carry the block-padded flag, so this range and the
    // flags in the table have to change together.
    if (format >= 110 && format <= 128)
    {
        // The division is exact for these rows: format 112 has 32 * 8 / 8 / 8 = 4 bits per texel
        // and format 110 has 32 * 8 / 16 / 8 = 2.
        const uint64_t bitsPerTexel = (uint64_t(desc.blockSize) * 8 / desc.blockWidth) / desc.blockHeight;
        // Adding 7 rounds the bit count up to whole bytes. A 2 x 2 image in format 112 has already
        // been raised to 8 x 8, so it takes (4 * 64 + 7) / 8 = 32 bytes.
        return (bitsPerTexel * std::max<uint64_t>(w, desc.blockWidth) * std::max<uint64_t>(h, desc.blockHeight) + 7) / 8;
    }
    // Each axis is rounded up to whole blocks on its own. A 5 x 3 image in format 97 needs 2 x 1
    // blocks of 8 bytes, which is 16 bytes.
    return ((w + desc.blockWidth - 1) / desc.blockWidth) * ((h + desc.blockHeight - 1) / desc.blockHeight) * desc.blockSize;
}

void ConvertImageFormat(int32_t srcFormat, const void* src, int32_t dstFormat, void* dst, int64_t dstRowBytes, int32_t width, int32_t height, int32_t count)
{
    // The decoder and the blit work with serialized texture formats, not graphics format ids. The
    // linear and sRGB variants of a layout share one, as ids 4 and 8 both map to 4, so converting
    // between them asks for the same source and destination format.
    const TextureFormat srcTextureFormat = TextureFormat(GetTextureFormat(srcFormat));
    const TextureFormat dstTextureFormat = TextureFormat(GetTextureFormat(dstFormat));
    // Texels inside a compressed block cannot be addressed one by one, so such a source goes to
    // the decoder and never reaches the blit loop.
    if (IsCompressedFormat(srcFormat))
    {
        DecompressNativeTextureFormat(srcTextureFormat, dstTextureFormat, width, height, static_cast<const uint8_t*>(src), width, height, static_cast<uint8_t*>(dst));
        return;
    }
    const uint8_t* source = static_cast<const uint8_t*>(src);
    uint8_t* destination = static_cast<uint8_t*>(dst);
    for (int32_t image = 0; image < count; ++image)
    {
        // ImageReference is given a mutable pointer here, hence the const_cast; the view itself is
        // const and serves only as the source of the blit. Its row size is the tight one for the
        // source format.
        const ImageReference sourceView(width, height, int32_t(GetRowSize(width, srcFormat)), srcTextureFormat, const_cast<uint8_t*>(source));
        ImageReference destinationView(width, height, int32_t(dstRowBytes), dstTextureFormat, destination);
        BlitImageSimple(destinationView, sourceView, kImageBlitCopy);
        // Images lie end to end in both buffers, each side advancing by the size its own format
        // gives. A 1 x 1 image in format 8 advances the source by 4 bytes.
        source += ComputeImageSize(width, height, srcFormat);
        destination += ComputeImageSize(width, height, dstFormat);
    }
}

// Uses the tight row size of the destination format as its pitch, so the rows are written without
// padding between them.
void ConvertImageFormatDefaultPitch(int32_t srcFormat, const void* src, int32_t dstFormat, void* dst, int32_t width, int32_t height, int32_t count)
{
    ConvertImageFormat(srcFormat, src, dstFormat, dst, GetRowSize(width, dstFormat), width, height, count);
}

namespace
{
// Appends to a fixed buffer, truncating at its end.
struct NameBuilder
{
    // Holds no valid string until something is written to it, so a user sets the first character
    // to the terminator before reading it.
    char text[kGraphicsFormatNameCapacity];
    size_t length = 0;

    void Append(const char* part)
    {
        // Stopping at length + 1 keeps the last byte free for the terminator, so length never
        // exceeds 63 and text stays a valid string even when a part is cut off.
        while (*part != '\0' && length + 1 < sizeof(text))
            text[length++] = *part++;
        text[length] = '\0';
    }
    void AppendNumber(uint32_t value)
    {
        // A uint32_t has at most 10 decimal digits, so 12 characters also leave room for the
        // terminator in the reversed copy.
        char digits[12];
        int count = 0;
        // The body runs at least once, so a value of 0 still produces the digit 0. Digits come out
        // lowest first, 16 as 6 then 1, which is why they are reversed below.
        do
        {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        char reversed[12];
        for (int i = 0; i < count; ++i)
            reversed[i] = digits[count - 1 - i];
        reversed[count] = '\0';
        Append(reversed);
    }
};

// Returns the text of the first entry whose bits are all present, so the order of the entries is
// part of the rule.
const char* GetSuffix(uint32_t flags)
{
    // The sRGB entry has to stay first: sRGB rows also carry the normalized and unsigned bits, as
    // 0x1c does, and would otherwise be named UNorm.
    const struct { uint32_t bits; const char* text; } suffixes[] = {
        {kGraphicsFormatSRGB, " sRGB"},
        {kGraphicsFormatFloat | kGraphicsFormatUnsigned, " UFloat"},
        {kGraphicsFormatFloat | kGraphicsFormatSigned, " SFloat"},
        {kGraphicsFormatNormalized | kGraphicsFormatUnsigned, " UNorm"},
        {kGraphicsFormatNormalized | kGraphicsFormatSigned, " SNorm"},
        {kGraphicsFormatInteger | kGraphicsFormatUnsigned, " UInt"},
        {kGraphicsFormatInteger | kGraphicsFormatSigned, " SInt"},
    };
    for (const auto& suffix : suffixes)
        if ((flags & suffix.bits) == suffix.bits)
            return suffix.text;
    return "";
}
}

// Ids that the general rule would misname are handled first. Format 53 reads its single channel
// through alpha and would come out as R8 UNorm, the same name as format 5, and the YUV ids 141 and
// 146 have no channel letters at all. The longest name built from the table has 39 characters,
// well within the 64 available.
const char* BuildGraphicsFormatName(int32_t format, char (&buffer)[kGraphicsFormatNameCapacity])
{
    NameBuilder name;
    name.text[0] = '\0';
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if (format <= 0 || format >= kGraphicsFormatCount)
        name.Append("None");
    else if (format == 53)
        name.Append("Luminance8 UNorm");
    else if (format == 141 || format == 146)
        name.Append("YUV");
    else
    {
        // Packed formats use their stored name because their channels differ in width, so one bit
        // count after the letters could not describe them. Format 68 is R5G6B5, for instance.
        if ((desc.flags & kGraphicsFormatPacked) != 0)
            name.Append(desc.name);
        else if (desc.alphaComponents == 1 && desc.colorComponents == 0)
            name.Append("Alpha");
        else
        {
            static const char* const kChannelLetters[] = {"R", "G", "B", "A", "", ""};
            // Letters follow the channel order, so sources {2, 1, 0, 3} spell BGRA. Sources 4 and
            // 5 are constants, not channels, and add no letter: {0, 4, 4, 5} spells just R.
            for (uint32_t source : desc.channelSource)
                name.Append(source < 6 ? kChannelLetters[source] : "");
        }
        if ((desc.flags & kGraphicsFormatCompressed) != 0)
        {
            name.Append(" Compressed ");
            name.Append(desc.name);
        }
        else if ((desc.flags & kGraphicsFormatPacked) == 0)
        {
            const uint32_t components = uint32_t(desc.colorComponents) + desc.alphaComponents;
            // Bits per component, taken as equal for all components: format 24 has 8 * 8 / 4 = 16,
            // which gives RGBA16.
            name.AppendNumber(components == 0 ? 0 : desc.blockSize * 8 / components);
        }
        // Depth and stencil names already state their number type, so a suffix would repeat it.
        // Formats 144 and 145 carry the depth flag too and are therefore plain RGBA4.
        if ((desc.flags & (kGraphicsFormatDepth | kGraphicsFormatStencil)) == 0)
            name.Append(GetSuffix(desc.flags));
    }
    // The extra byte copies the terminator. With length at most 63 the copy fits the caller's
    // buffer, whose size is fixed by the parameter type.
    memcpy(buffer, name.text, name.length + 1);
    return buffer;
}

core::string GetGraphicsFormatString(int32_t format)
{
    char buffer[kGraphicsFormatNameCapacity];
    const char* name = BuildGraphicsFormatName(format, buffer);
    return core::string(name, strlen(name), kMemString);
}

void WarnDecompressingFormat(int32_t format)
{
    // The name is built on the stack, and the buffer outlives the print call that reads it.
    char buffer[kGraphicsFormatNameCapacity];
    PrintToConsole("WARNING: %s format is not supported, decompressing texture\n", BuildGraphicsFormatName(format, buffer));
}

namespace
{
// Each entry is {usage, samples}, and the sample count doubles with the index: index 2 is {10, 4}.
// Entry 0, the single-sample one, doubles as the default for both lookups below.
const SampleCountUsage kSampleCountUsages[kSampleCountUsageCount] = {{3, 1}, {9, 2}, {10, 4}, {11, 8}};
}

SampleCountUsage GetSampleCountUsage(int32_t index)
{
    if (index < 0 || index >= kSampleCountUsageCount)
        return kSampleCountUsages[0];
    return kSampleCountUsages[index];
}

// An unmatched count gives the same answer as a count of 1, so the result is always a valid index
// for GetSampleCountUsage, but it cannot tell the caller that the count was unknown.
int32_t FindSampleCountIndex(int32_t samples)
{
    for (int32_t index = 0; index < kSampleCountUsageCount; ++index)
        if (kSampleCountUsages[index].samples == samples)
            return index;
    return 0;
}

// A zero in either half means that no format of that kind exists: texture format 1 gives {54, 0}.
// An id inside the range that no row names, such as 28, gives {0, 0} just as an id outside it
// does.
GraphicsFormatPair GetGraphicsFormatsForTextureFormat(int32_t textureFormat)
{
    if (textureFormat < 0 || textureFormat >= kTextureFormatUsageTableSize)
        return GraphicsFormatPair{0, 0};
    return GetFormatPairTables().textureFormats[textureFormat];
}

GraphicsFormatPair GetGraphicsFormatsForRenderTextureFormat(int32_t renderTextureFormat)
{
    // The value 28, which descriptions use for no render-texture format, is rejected here, so
    // GetRenderTextureFormat results can be passed in without a separate test.
    if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatUsageTableSize)
        return GraphicsFormatPair{0, 0};
    return GetFormatPairTables().renderTextureFormats[renderTextureFormat];
}
