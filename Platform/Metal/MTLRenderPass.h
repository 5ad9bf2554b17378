#pragma once

#include <cstdint>

// What a render pass does with an attachment's old contents, and with its new ones at the end.
enum MTLLoadAction : uint32_t
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

enum MTLStoreAction : uint32_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
    MTLStoreActionStoreAndMultisampleResolve = 3,
    MTLStoreActionUnknown = 4,
};

#include <memory>

class MTLTexture;

// One attachment of a render pass: where it renders, what happens to old contents and to new
// ones at the end.
struct MTLRenderPassAttachmentDescriptor
{
    std::shared_ptr<MTLTexture> texture;
    std::shared_ptr<MTLTexture> resolveTexture;
    uint64_t level = 0;
    uint64_t slice = 0;
    uint64_t depthPlane = 0;
    uint32_t loadAction = MTLLoadActionDontCare;
    uint32_t storeAction = MTLStoreActionDontCare;
};

struct MTLRenderPassColorAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    double clearColor[4] = {0.0, 0.0, 0.0, 1.0};
};

struct MTLRenderPassDepthAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    double clearDepth = 1.0;
};

struct MTLRenderPassStencilAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    uint32_t clearStencil = 0;
};

// What a render encoder is made from; a plain record.
struct MTLRenderPassDescriptor
{
    enum { kMaxColorAttachments = 8 };

    MTLRenderPassColorAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    MTLRenderPassDepthAttachmentDescriptor depthAttachment;
    MTLRenderPassStencilAttachmentDescriptor stencilAttachment;
};

// What reading contents a pass did not keep shows: every byte of them.
enum : uint8_t { kMTLPoisonByte = 0xCD };
