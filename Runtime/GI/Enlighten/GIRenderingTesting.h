#pragma once
// What the GI drawing tests on the OpenGL ES device share: a lightmapped quad and one-pass
// shaders written in code, such as the GI debug view's three.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

// A unit quad facing -z whose lightmap coordinates (the second set) equal its first ones.
inline Mesh* CreateLightmappedQuad()
{
    struct Vertex
    {
        float position[3];
        float normal[3];
        float uv[2];
        float lightmapUV[2];
    };
    std::vector<Vertex> vertices;
    const float corners[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    for (const auto& corner : corners)
        vertices.push_back(Vertex { { corner[0], corner[1], 0 }, { 0, 0, -1 }, { corner[0], corner[1] }, { corner[0], corner[1] } });
    VertexChannelsInfo layout = MakePositionNormalUVLayout();
    layout.channels[kVertexChannelTexCoord0 + 1] = ChannelInfo { 0, 32, kChannelFormatFloat32, 2 };
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
    mesh->SetVertexData(layout, vertices.data(), uint32_t(vertices.size()));
    const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    SubMesh whole;
    whole.indexCount = 6;
    whole.vertexCount = 4;
    mesh->SetIndexData(kIndexFormat16, indices, 6, &whole, 1);
    mesh->UploadMeshData(GetGfxDevice());
    return mesh;
}

// A shader of one pass drawn over everything (no depth test or write, both sides), with the
// properties given; vertex and fragment bodies go into the combined program form.
inline BuiltinShaderDescription OnePassTestShader(int64_t localID, const char* name, const char* lightMode, const std::string& vertex,
                                                  const std::string& fragment, std::vector<BuiltinShaderProperty> properties = {})
{
    BuiltinShaderPass pass;
    pass.lightMode = lightMode;
    pass.program = "#ifdef VERTEX\n#version 300 es\n" + vertex + "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\n" + fragment + "#endif\n";
    pass.zTest = 8;
    pass.zWrite = 0;
    pass.cull = 0;
    BuiltinShaderDescription description;
    description.localID = localID;
    description.name = name;
    description.properties = std::move(properties);
    description.passes.push_back(pass);
    return description;
}

// The GI debug view's shaders: "Unlit/Color" fills with "_Color"; "Hidden/GIDebug/TextureUV"
// shows "_MainTex" over the first coordinates laid out by the lightmap scale-offset
// ("vorel_LightmapST" with "_StaticUV1", else "vorel_DynamicLightmapST"); and
// "Hidden/GIDebug/UV1sAsPositions" draws the second coordinates, laid out the same way, as
// positions in "_Color".
inline std::vector<BuiltinShaderDescription> GIDebugTestShaders()
{
    const std::string colourFragment = "uniform mediump vec4 _Color;\nlayout(location = 0) out vec4 out_Color;\nvoid main() { out_Color = vec4(_Color.rgb, 1.0); }\n";
    const std::string scaleOffset = "uniform highp vec4 vorel_LightmapST;\nuniform highp vec4 vorel_DynamicLightmapST;\nuniform highp float _StaticUV1;\n"
                                    "highp vec4 LayoutST() { return _StaticUV1 > 0.0 ? vorel_LightmapST : vorel_DynamicLightmapST; }\n";
    BuiltinShaderProperty colour { "_Color", 0, { 1, 1, 1, 1 }, "" };
    BuiltinShaderProperty texture { "_MainTex", 4, {}, "white" };
    return {
        OnePassTestShader(90301, "Unlit/Color", "",
                          "uniform highp mat4 vorel_ObjectToWorld;\nuniform highp mat4 vorel_MatrixVP;\nin highp vec4 in_POSITION0;\n"
                          "void main() { gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0)); }\n",
                          colourFragment, { colour }),
        OnePassTestShader(90302, "Hidden/GIDebug/TextureUV", "",
                          "uniform highp mat4 vorel_MatrixVP;\n" + scaleOffset +
                              "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD0;\nout highp vec2 vs_TEXCOORD0;\n"
                              "void main() { vs_TEXCOORD0 = in_TEXCOORD0 * LayoutST().xy + LayoutST().zw; gl_Position = vorel_MatrixVP * vec4(in_POSITION0.xyz, 1.0); }\n",
                          "uniform mediump sampler2D _MainTex;\nin highp vec2 vs_TEXCOORD0;\nlayout(location = 0) out vec4 out_Color;\n"
                          "void main() { out_Color = vec4(texture(_MainTex, vs_TEXCOORD0).rgb, 1.0); }\n",
                          { texture }),
        OnePassTestShader(90303, "Hidden/GIDebug/UV1sAsPositions", "",
                          "uniform highp mat4 vorel_MatrixVP;\n" + scaleOffset +
                              "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD1;\n"
                              "void main() { gl_Position = vorel_MatrixVP * vec4(in_TEXCOORD1 * LayoutST().xy + LayoutST().zw, 0.0, 1.0); }\n",
                          colourFragment, { colour }),
    };
}
