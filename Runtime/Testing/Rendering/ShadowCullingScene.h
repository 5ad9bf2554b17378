#pragma once

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"

// Culling results made by hand for shadow tests: a 1920 x 1080 camera at the origin looking down
// -z (60 degrees, near 0.3, far 30, shadows to 30) on the forward path, its shadow cull data,
// visible lights each with a shadowed-light record, and renderer lists the test fills.
struct ShadowCullingScene
{
    std::vector<SceneNode> nodes[kRendererListCount];
    std::vector<AABB> bounds[kRendererListCount];
    CullResults results;

    explicit ShadowCullingScene(bool orthographic = false)
    {
        CameraShadowCullInfo* info = NewObjectWithLabel<CameraShadowCullInfo>(kMemTempJobAlloc);
        if (orthographic)
            info->projection.SetOrtho(-5.0f, 5.0f, -4.0f, 4.0f, 0.3f, 30.0f);
        else
            info->projection.SetPerspective(60.0f, 1.5f, 0.3f, 30.0f);
        info->worldToClip = info->projection;
        InvertMatrixGaussJordan(info->worldToClip, &info->clipToWorld);
        ExtractProjectionPlanes(info->worldToClip, info->viewPlanes);
        std::copy(info->viewPlanes, info->viewPlanes + 6, info->shadowPlanes);
        info->orthographic = orthographic ? 1 : 0;
        info->pixelWidth = 1920.0f;
        info->pixelHeight = 1080.0f;
        info->nearPlane = info->shadowNearDistance = 0.3f;
        info->farPlane = info->shadowDistance = 30.0f;
        info->shadowDistanceOverFar = 1.0f;
        results.shadowCullInfo = info;
        results.parameters.cullLightsAndShadowCasters = 1;
        results.parameters.renderingPath = kRenderingPathForward;
    }

    // A visible shadowed light with its record; it shines along forward from position. Valid
    // until the next light is added, which must come before any caster culling.
    CulledLightRecord& AddLight(int32_t type, const Vector3f& position, const Vector3f& right, const Vector3f& up, const Vector3f& forward)
    {
        SharedLightData* light = NewObjectWithLabel<SharedLightData>(kMemTempJobAlloc, kMemTempJobAlloc);
        light->type = type;
        light->range = 5.0f;
        light->localToWorld.SetAxesAndPosition(position, right, up, forward);
        light->localToWorld.InvertAffine(&light->worldToLight);
        light->shadows.type = 1;
        CulledLightRecord record;
        record.light = light;   // the results' reference
        record.type = type;
        record.visible = 1;
        record.castsShadowsHere = 1;
        record.shadowedLightIndex = static_cast<int32_t>(results.shadowedLights.size());
        record.screenRects[0][2] = record.screenRects[0][3] = 1.0f;
        AppendShadowedLightRecord(results.shadowedLights).lightIndex = static_cast<int32_t>(results.visibleLights.records.size());
        results.visibleLights.records.push_back(record);
        return results.visibleLights.records.back();
    }

    // A light shining along the view.
    CulledLightRecord& AddLight(int32_t type, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        return AddLight(type, position, Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1));
    }

    // A node of a unit-extent box at centre.
    SceneNode& Add(int32_t list, BaseRenderer* renderer, const Vector3f& centre, uint32_t shadowMode = 1)
    {
        SceneNode node;
        node.renderer = renderer;
        node.flags = shadowMode << kSceneNodeShadowModeShift;
        nodes[list].push_back(node);
        bounds[list].push_back(AABB(centre, Vector3f(1.0f, 1.0f, 1.0f)));
        return nodes[list].back();
    }

    // Hands the lists to the camera's parameters; valid until the next Add.
    void PublishLists()
    {
        for (int32_t list = 0; list < kRendererListCount; ++list)
            results.parameters.rendererLists[list] = CullingRendererList { bounds[list].data(), nodes[list].data(), static_cast<int64_t>(nodes[list].size()) };
    }
};
