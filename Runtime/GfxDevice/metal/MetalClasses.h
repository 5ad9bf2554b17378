#pragma once

class MTLBundle;
class MTLClass;

// The framework's descriptor classes the backend makes descriptors from, found by name once
// when the device is created.
enum MetalClassId
{
    kMetalClassDepthStencilDescriptor,
    kMetalClassStencilDescriptor,
    kMetalClassRenderPipelineDescriptor,
    kMetalClassComputePipelineDescriptor,
    kMetalClassRenderPipelineColorAttachmentDescriptor,
    kMetalClassRenderPassDescriptor,
    kMetalClassRenderPassAttachmentDescriptor,
    kMetalClassRenderPassColorAttachmentDescriptor,
    kMetalClassRenderPassDepthAttachmentDescriptor,
    kMetalClassRenderPassStencilAttachmentDescriptor,
    kMetalClassSamplerDescriptor,
    kMetalClassVertexDescriptor,
    kMetalClassVertexAttributeDescriptor,
    kMetalClassVertexBufferLayoutDescriptor,
    kMetalClassTextureDescriptor,
    kMetalClassCompileOptions,
    kMetalClassStageInputOutputDescriptor,
    kMetalClassBufferLayoutDescriptor,
    kMetalClassAttributeDescriptor,
    kMetalClassCount
};

// Fills the table from the bundle (null: the table empties). Each class the bundle lacks is
// logged as an error and stays null; the answer is whether all were found.
bool LookUpMetalClasses(const MTLBundle* bundle);
const MTLClass* GetMetalClass(MetalClassId id);
const char* GetMetalClassName(MetalClassId id);
