/*
 * Gives the numeric codes for vertex attribute formats and shader argument types as two separate
 * 32-bit enumerations. Most members take their value from their position after the last explicit
 * one, so inserting, removing or reordering a name shifts those behind it. The two number ranges
 * overlap, so a code means nothing without its enumeration: 3 is MTLVertexFormatUChar4 in one and
 * MTLDataTypeFloat in the other.
 */
#pragma once

#include <cstdint>

// Vertex attribute formats (values of the platform's enumeration).
enum MTLVertexFormat : uint32_t
{
    MTLVertexFormatInvalid = 0,
    // Counting on from 1, the run reaches MTLVertexFormatUInt4 at 39.
    MTLVertexFormatUChar2 = 1, MTLVertexFormatUChar3, MTLVertexFormatUChar4,
    MTLVertexFormatChar2, MTLVertexFormatChar3, MTLVertexFormatChar4,
    MTLVertexFormatUChar2Normalized, MTLVertexFormatUChar3Normalized, MTLVertexFormatUChar4Normalized,
    MTLVertexFormatChar2Normalized, MTLVertexFormatChar3Normalized, MTLVertexFormatChar4Normalized,
    MTLVertexFormatUShort2, MTLVertexFormatUShort3, MTLVertexFormatUShort4,
    MTLVertexFormatShort2, MTLVertexFormatShort3, MTLVertexFormatShort4,
    MTLVertexFormatUShort2Normalized, MTLVertexFormatUShort3Normalized, MTLVertexFormatUShort4Normalized,
    MTLVertexFormatShort2Normalized, MTLVertexFormatShort3Normalized, MTLVertexFormatShort4Normalized,
    MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4,
    MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3, MTLVertexFormatFloat4,
    MTLVertexFormatInt, MTLVertexFormatInt2, MTLVertexFormatInt3, MTLVertexFormatInt4,
    MTLVertexFormatUInt, MTLVertexFormatUInt2, MTLVertexFormatUInt3, MTLVertexFormatUInt4,
    // The explicit 45 leaves 40 to 44 unnamed; without it the one-component formats would start at
    // 40. MTLVertexFormatHalf ends at 53.
    MTLVertexFormatUChar = 45, MTLVertexFormatChar, MTLVertexFormatUCharNormalized, MTLVertexFormatCharNormalized,
    MTLVertexFormatUShort, MTLVertexFormatShort, MTLVertexFormatUShortNormalized, MTLVertexFormatShortNormalized,
    MTLVertexFormatHalf,
};

// Shader argument data types (values of the platform's enumeration).
enum MTLDataType : uint32_t
{
    MTLDataTypeNone = 0,
    // Starts at 3, leaving 1 and 2 unnamed. Matrices are named columns by rows and follow the
    // vectors, so MTLDataTypeFloat4x4 is 15 and MTLDataTypeHalf 16.
    MTLDataTypeFloat = 3, MTLDataTypeFloat2, MTLDataTypeFloat3, MTLDataTypeFloat4,
    MTLDataTypeFloat2x2, MTLDataTypeFloat2x3, MTLDataTypeFloat2x4,
    MTLDataTypeFloat3x2, MTLDataTypeFloat3x3, MTLDataTypeFloat3x4,
    MTLDataTypeFloat4x2, MTLDataTypeFloat4x3, MTLDataTypeFloat4x4,
    MTLDataTypeHalf, MTLDataTypeHalf2, MTLDataTypeHalf3, MTLDataTypeHalf4,
    MTLDataTypeHalf2x2, MTLDataTypeHalf2x3, MTLDataTypeHalf2x4,
    MTLDataTypeHalf3x2, MTLDataTypeHalf3x3, MTLDataTypeHalf3x4,
    MTLDataTypeHalf4x2, MTLDataTypeHalf4x3, MTLDataTypeHalf4x4,
    MTLDataTypeInt, MTLDataTypeInt2, MTLDataTypeInt3, MTLDataTypeInt4,
    MTLDataTypeUInt, MTLDataTypeUInt2, MTLDataTypeUInt3, MTLDataTypeUInt4,
    MTLDataTypeShort, MTLDataTypeShort2, MTLDataTypeShort3, MTLDataTypeShort4,
    MTLDataTypeUShort, MTLDataTypeUShort2, MTLDataTypeUShort3, MTLDataTypeUShort4,
    MTLDataTypeChar, MTLDataTypeChar2, MTLDataTypeChar3, MTLDataTypeChar4,
    MTLDataTypeUChar, MTLDataTypeUChar2, MTLDataTypeUChar3, MTLDataTypeUChar4,
    MTLDataTypeBool, MTLDataTypeBool2, MTLDataTypeBool3, MTLDataTypeBool4,
};
