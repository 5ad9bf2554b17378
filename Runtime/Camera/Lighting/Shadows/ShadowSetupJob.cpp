/*
 * Computes the matrices and culling data for shadow maps of directional, point and spot lights.
 * For a directional light, CalculateDirectionalShadowTiles cuts the camera frustum into cascades,
 * fits a light-space box to each and fills the tile records. CalculateShadowCascadeMasks must run
 * after it with the same setup, since it reads the tiles' rendered flags, split distances and
 * spheres to decide which casters go into which cascade. Point and spot lights use separate
 * functions that need no earlier call. Nothing is kept between calls; all state travels in the
 * setup and the tile records.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowSetupJob.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Ray.h"

namespace
{
// Clip space to texture space: scale 0.5 and offset 0.5 on every axis.
const Matrix4x4f kClipToTexture(0.5f, 0.0f, 0.0f, 0.5f,
                                0.0f, 0.5f, 0.0f, 0.5f,
                                0.0f, 0.0f, 0.5f, 0.5f,
                                0.0f, 0.0f, 0.0f, 1.0f);

// Points are column vectors, so the right-hand matrix acts first: Multiply(kClipToTexture,
// viewProjection) projects and then maps to texture space.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, &out);
    return out;
}

// The light's frame at eye, looking down its forward axis as a camera looks down -z.
void SetLightFrame(const DirectionalShadowSetup& setup, const Vector3f& eye, ShadowTileRecord& tile)
{
    tile.lightToWorld.SetAxesAndPosition(eye, setup.lightRight, setup.lightUp, setup.lightForward);
    tile.lightToWorld.InvertAffine(&tile.worldToLight);
    // Only the depth row of worldToLight is negated, so a point 5 units ahead of the eye gets z =
    // -5. lightToWorld keeps +z forward, and the two are therefore not exact inverses of each
    // other.
    for (int column = 0; column < 4; ++column)
        tile.worldToLight.Get(2, column) = -tile.worldToLight.Get(2, column);
}

// Here z grows along the light's forward axis, without the sign flip of worldToLight.
// FitDirectionalTile relies on that when it turns the box centre back into a world position.
Vector3f ToLightSpace(const DirectionalShadowSetup& setup, const Vector3f& eye, const Vector3f& point)
{
    const Vector3f offset = point - eye;
    return Vector3f(Dot(offset, setup.lightRight), Dot(offset, setup.lightUp), Dot(offset, setup.lightForward));
}

// The stable-fit corner source: the camera's inverse projection when usable, with the factor
// that makes the cascade spheres reach the shadow distance; false falls back to close fit's.
bool GetStableFitCorners(const DirectionalShadowSetup& setup, Matrix4x4f& cornerSource, float& coverage)
{
    const CameraShadowCullInfo& info = *setup.cullInfo;
    if (!InvertMatrixGaussJordan(setup.stableProjection, &cornerSource))
        return false;
    // Summing a row transforms the clip-space corner (1, 1, 1, 1), the far top right one. A w near
    // zero would make the divide below blow up, and a far plane of zero would do the same to the
    // ratio.
    const float w = cornerSource.Get(3, 0) + cornerSource.Get(3, 1) + cornerSource.Get(3, 2) + cornerSource.Get(3, 3);
    if (std::fabs(w) <= 1e-7f || info.farPlane <= 0.0f)
        return false;
    const Vector3f farTopRight(
        (cornerSource.Get(0, 0) + cornerSource.Get(0, 1) + cornerSource.Get(0, 2) + cornerSource.Get(0, 3)) / w,
        (cornerSource.Get(1, 0) + cornerSource.Get(1, 1) + cornerSource.Get(1, 2) + cornerSource.Get(1, 3)) / w,
        (cornerSource.Get(2, 0) + cornerSource.Get(2, 1) + cornerSource.Get(2, 2) + cornerSource.Get(2, 3)) / w);
    const float ratio = Magnitude(farTopRight) / info.farPlane;
    const float q = ratio * ratio;
    const float m = info.orthographic ? 0.4f : 0.4f * std::clamp(1.0f - info.fieldOfView / 180.0f, 0.0f, 1.0f);
    // Take the shadow distance as 1 and a sphere centred at depth m with radius 1 - m, which just
    // reaches it. The result is the depth c at which the slice's far corners lie on that sphere:
    // (c - m)^2 + (q - 1)c^2 = (1 - m)^2. With a 90 degree square view, m = 0.2 and q = 3, so c is
    // about 0.519. As m is at most 0.4, the root's argument stays positive for a positive q.
    coverage = (m + std::sqrt(m * m + (1.0f - m) * (1.0f - m) * q - m * m * q)) / q;
    return true;
}

// The planes a caster must touch to be drawn into a cascade: the shadow frustum cut to the
// cascade's split distances, without its side planes.
int BuildCascadeCasterPlanes(const DirectionalShadowSetup& setup, const ShadowTileRecord& tile, int32_t index, Plane planes[kMaxShadowCasterCullingPlanes])
{
    const CameraShadowCullInfo& info = *setup.cullInfo;
    Plane shadowPlanes[6];
    std::copy(info.shadowPlanes, info.shadowPlanes + 6, shadowPlanes);
    // The near plane faces forward and the far plane back, so both move by the split's distance
    // into the frustum.
    shadowPlanes[4].distance -= tile.nearSplit - info.shadowNearDistance;
    // With a shadow range of 0.3 to 20 and a cascade from 8.3 to 20, the near distance drops by 8
    // and the far one is unchanged.
    shadowPlanes[5].distance += tile.farSplit - info.shadowDistance;
    // The near flag is 1 just for the first cascade and the far flag just for the last. Those
    // planes bound the whole shadow range, while the others are splits between neighbouring
    // cascades.
    const uint8_t flags[6] = {1, 1, 1, 1, uint8_t(index == 0 ? 1 : 0), uint8_t(index == setup.splits->count - 1 ? 1 : 0)};
    // Ratios of the split distances to the camera planes, because clipToWorld describes the full
    // camera frustum. A plane at zero or below gives 1 instead of a division by zero.
    const float nearScale = info.nearPlane > 0.0f ? tile.nearSplit / info.nearPlane : 1.0f;
    const float farScale = info.farPlane > 0.0f ? tile.farSplit / info.farPlane : 1.0f;
    return BuildShadowCasterCullingPlanes(info.orthographic != 0, shadowPlanes, info.clipToWorld, info.position, kLightDirectional, setup.lightForward, planes, flags, nearScale, farScale);
}

// Unlike ToLightSpace, this has no origin. That is enough for the mask test, which only compares
// two projected points, so a common offset cancels.
Vector3f ProjectOnLightAxes(const DirectionalShadowSetup& setup, const Vector3f& point)
{
    return Vector3f(Dot(point, setup.lightRight), Dot(point, setup.lightUp), Dot(point, setup.lightForward));
}

// Stable fit: the cascades whose spheres the caster's shadow capsule can reach.
uint32_t StableFitCascadeMask(const DirectionalShadowSetup& setup, const ShadowTileRecord tiles[4], const AABB& box)
{
    const float extent = Magnitude(box.m_Extent);
    const Vector3f capsuleEnd = box.m_Center + setup.lightForward * CalculateShadowSweepLength(*setup.cullInfo, setup.lightForward, box);
    const Vector3f caster = ProjectOnLightAxes(setup, box.m_Center);
    uint32_t mask = 0;
    for (int32_t index = 0; index < setup.splits->count; ++index)
    {
        const ShadowTileRecord& tile = tiles[index];
        // A tile that was never fitted keeps the radius -1e9, whose huge square would pass the
        // test at the end of the loop and stop it too early.
        if (!tile.rendered)
            continue;
        const Vector3f sphere = ProjectOnLightAxes(setup, tile.sphereCentre);
        const float reach = extent + tile.sphereRadius;
        const float dx = caster.x - sphere.x, dy = caster.y - sphere.y;
        const float distanceSquared = dx * dx + dy * dy;
        // The shadow travels forward, so a caster any distance up-light of the sphere counts, and
        // one too far past it does not. With a reach of 5 and a sideways distance of 3, the caster
        // may sit up to 4 beyond the sphere's centre. The first comparison also keeps the root's
        // argument from going negative.
        if (distanceSquared <= reach * reach && caster.z <= sphere.z + std::sqrt(reach * reach - distanceSquared))
            mask |= 1u << index;
        const float radiusSquared = tile.sphereRadius * tile.sphereRadius;
        const float extentSquared = extent * extent;
        // Both ends of the shadow's path are tested against this sphere. When both pass, the loop
        // stops and later cascades get no bit, which depends on the tiles being ordered from near
        // to far.
        if (radiusSquared > extentSquared + SqrMagnitude(box.m_Center - tile.sphereCentre) && radiusSquared > extentSquared + SqrMagnitude(capsuleEnd - tile.sphereCentre))
            break;
    }
    return mask;
}

// Fits one cascade; false leaves the tile unrendered.
bool FitDirectionalTile(const DirectionalShadowSetup& setup, int32_t index, int32_t tileWidth, int32_t tileHeight, ShadowTileRecord& tile)
{
    const CameraShadowCullInfo& info = *setup.cullInfo;
    const ShadowCascadeSplits& splits = *setup.splits;
    const bool stable = setup.projectionMode == 1;

    Matrix4x4f cornerSource = info.clipToWorld;
    float coverage = 1.0f;
    bool viewSpaceCorners = stable && GetStableFitCorners(setup, cornerSource, coverage);
    // The inversion may already have overwritten cornerSource when a later check fails, so it is
    // restored. From here the flag also tells whether the corners are in view space or world
    // space.
    if (!viewSpaceCorners)
    {
        cornerSource = info.clipToWorld;
        coverage = 1.0f;
    }
    const float depthRange = info.farPlane - info.nearPlane;
    // The share of the camera's depth range that has shadows: planes at 0.3 and 1000 with a shadow
    // distance of 20 and coverage 1 give 19.7 / 999.7, about 0.0197. The negated comparison below
    // rejects NaN along with tiny and negative values.
    const float fraction = depthRange > 0.0f ? (info.shadowDistance * coverage - info.nearPlane) / depthRange : 0.0f;
    if (!(fraction > 0.00001f))
        return false;

    Vector3f corners[8], slice[8];
    GetFrustumCorners(cornerSource, corners);
    InterpolateFrustumSlice(corners, slice, fraction * splits.fractions[index], fraction * splits.fractions[index + 1]);
    // Written before the later failure checks, so a tile may hold splits and still be unrendered;
    // readers must look at the rendered flag first.
    tile.nearSplit = info.nearPlane + depthRange * fraction * splits.fractions[index];
    tile.farSplit = info.nearPlane + depthRange * fraction * splits.fractions[index + 1];

    dynamic_array<Vector3f> clipped(kMemTempJobAlloc);
    if (!stable)
    {
        ClipFrustumAndExtrudeToBounds(slice, setup.lightForward, setup.receiverBounds, clipped);
        // An empty result means there is nothing to fit, and the box loop further down reads
        // clipped[0] without checking.
        if (clipped.empty())
            return false;
    }

    const Vector3f casterCentre = (setup.casterBounds.m_Min + setup.casterBounds.m_Max) * 0.5f;
    const float casterRadius = Magnitude(setup.casterBounds.m_Max - setup.casterBounds.m_Min) * 0.5f;
    // A working origin only: boxes are measured from it and worldCentre adds it back, so with
    // orthonormal light axes it cancels out of the final placement.
    const Vector3f eye = casterCentre - setup.lightForward * (1.2f * casterRadius);

    Vector3f boxMin, boxMax;
    if (stable)
    {
        Vector3f centre;
        float radius = 0.0f;
        // A sphere is used because its size does not change as the camera turns. That keeps the
        // texel size constant, without which the snapping below could not hold the shadow edges
        // still.
        CalculateSliceBoundingSphere(slice, centre, radius);
        if (viewSpaceCorners)
        {
            // Has to precede the transform, since centre.z is a view depth only until then; it is
            // negative ahead of the camera, hence the fabs. With centre.z = -4 and radius 12 the
            // far split becomes 16. The caster planes later use this value.
            tile.farSplit = std::min(info.shadowDistance, radius + std::fabs(centre.z));
            TransformPointsStrided(setup.stableCameraToWorld, &centre, sizeof(Vector3f), &centre, sizeof(Vector3f), 1);
        }
        tile.sphereCentre = centre;
        tile.sphereRadius = radius;
        const Vector3f lightCentre = ToLightSpace(setup, eye, centre);
        boxMin = lightCentre - Vector3f(radius, radius, radius);
        boxMax = lightCentre + Vector3f(radius, radius, radius);
    }
    else
    {
        boxMin = boxMax = ToLightSpace(setup, eye, clipped[0]);
        for (const Vector3f& point : clipped)
        {
            const Vector3f p = ToLightSpace(setup, eye, point);
            boxMin = Vector3f(std::min(boxMin.x, p.x), std::min(boxMin.y, p.y), std::min(boxMin.z, p.z));
            boxMax = Vector3f(std::max(boxMax.x, p.x), std::max(boxMax.y, p.y), std::max(boxMax.z, p.z));
        }
    }

    float width = boxMax.x - boxMin.x, height = boxMax.y - boxMin.y;
    const float depth = boxMax.z - boxMin.z;
    // A flat or broken volume has no map to fit.
    if (!(width > 0.0f && height > 0.0f && std::isfinite(width) && std::isfinite(height) && std::isfinite(depth)))
        return false;
    // A 100 unit box on a 1024 texel tile grows by about 0.98 units. A single cascade has no
    // neighbour and keeps its full resolution.
    if (splits.count > 1)
    {
        // Ten texels of margin so filtering never reads a neighbouring tile.
        width += 10.0f * width / float(tileWidth);
        height += 10.0f * height / float(tileHeight);
    }
    // Measured after the margin is added, so it matches the projection's width and height;
    // snapping to any other step would not land on whole texels.
    tile.texelSize = Vector2f(width / float(tileWidth), height / float(tileHeight));

    const Vector3f boxCentre = (boxMin + boxMax) * 0.5f;
    const Vector3f worldCentre = eye + setup.lightRight * boxCentre.x + setup.lightUp * boxCentre.y + setup.lightForward * boxCentre.z;
    // Snapping the eye to whole texels keeps a moving camera's shadow edges from crawling.
    const double snapX = tile.texelSize.x > 0.0f ? std::fmod(double(Dot(worldCentre, setup.lightRight)), double(tile.texelSize.x)) : 0.0;
    // The remainder is subtracted from the eye position: 10.37 with 0.25 texels leaves 0.12 and
    // lands on 10.25. fmod keeps the sign, so -10.37 moves to -10.25.
    const double snapY = tile.texelSize.y > 0.0f ? std::fmod(double(Dot(worldCentre, setup.lightUp)), double(tile.texelSize.y)) : 0.0;
    const float halfDepth = depth * 0.5f;
    // The eye sits 1.2 half-depths behind the box centre, so the box spans 0.2 to 2.2 half-depths
    // ahead and the planes leave 0.1 at either end. For a half-depth of 10 that is a box from 2 to
    // 22 and planes at 1 and 23. An offset of 2 pulls the near plane back to -19, which an
    // orthographic projection allows; a negative offset counts as 0.
    tile.lightNear = 0.1f * halfDepth - 10.0f * std::max(setup.nearPlaneOffset, 0.0f);
    tile.lightFar = 2.3f * halfDepth;

    const Vector3f snappedEye = worldCentre - setup.lightRight * float(snapX) - setup.lightUp * float(snapY) - setup.lightForward * (1.2f * halfDepth);
    SetLightFrame(setup, snappedEye, tile);
    tile.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, tile.lightNear, tile.lightFar);
    // tile.projection stays in its plain form; the depth flip goes only into the combined
    // matrices.
    tile.viewProjection = Multiply(GetShadowDeviceProjection(tile.projection, setup.reversedDepth), tile.worldToLight);
    tile.worldToShadow = Multiply(kClipToTexture, tile.viewProjection);
    return true;
}
}

Matrix4x4f GetNowhereWorldToShadow(bool reversedDepth)
{
    // Every point lands on x = y = 0 with w = 1, at the depth where a fitted tile has its near
    // plane: 0, or 1 when depth is reversed.
    Matrix4x4f matrix(0.0f, 0.0f, 0.0f, 0.0f,
                      0.0f, 0.0f, 0.0f, 0.0f,
                      0.0f, 0.0f, 0.0f, reversedDepth ? 1.0f : 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
    return matrix;
}

Matrix4x4f GetShadowDeviceProjection(const Matrix4x4f& projection, bool reversedDepth)
{
    Matrix4x4f device = projection;
    // Negating the row turns clip depth -1..1 into 1..-1, so after kClipToTexture the near plane
    // is at 1 and the far plane at 0.
    if (reversedDepth)
        for (int column = 0; column < 4; ++column)
            device.Get(2, column) = -device.Get(2, column);
    return device;
}

void CalculateDirectionalShadowTiles(const DirectionalShadowSetup& setup, ShadowTileRecord tiles[4], Matrix4x4f worldToShadow[4], Vector4f splitSpheres[4])
{
    const Matrix4x4f nowhere = GetNowhereWorldToShadow(setup.reversedDepth);
    for (int i = 0; i < kMaxShadowCascades; ++i)
    {
        // All four entries get defaults first, so unused and failed cascades need no further
        // handling. No squared distance is below minus infinity, so no point tests as inside such
        // a sphere.
        worldToShadow[i] = nowhere;
        splitSpheres[i] = Vector4f(0.0f, 0.0f, 0.0f, -INFINITY);
    }
    int32_t columns = 1, rows = 1;
    GetShadowCascadeAtlasLayout(setup.splits->count, &columns, &rows);
    // At least one texel, because the fit divides by the tile size.
    const int32_t tileWidth = std::max(setup.width / columns, 1);
    const int32_t tileHeight = std::max(setup.height / rows, 1);
    for (int32_t row = 0; row < rows; ++row)
    {
        for (int32_t column = 0; column < columns; ++column)
        {
            const int32_t index = row * columns + column;
            ShadowTileRecord& tile = tiles[index];
            tile = ShadowTileRecord();
            if (IsEmptyShadowCasterBounds(setup.casterBounds))
            {
                // Leaves a valid projection in the skipped tile; rendered stays 0.
                tile.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
                continue;
            }
            tile.rendered = FitDirectionalTile(setup, index, tileWidth, tileHeight, tile) ? 1 : 0;
            if (!tile.rendered)
                continue;
            // Squaring loses the sign of the close-fit default radius, -1e9, so these spheres
            // carry meaning only in stable fit.
            splitSpheres[index] = Vector4f(tile.sphereCentre.x, tile.sphereCentre.y, tile.sphereCentre.z, tile.sphereRadius * tile.sphereRadius);
            // Shrinks the tile's 0..1 range into its atlas cell: in a 2 x 2 atlas, tile 3 maps x
            // to 0.5x + 0.5 and y likewise.
            const Matrix4x4f atlasTile(1.0f / float(columns), 0.0f, 0.0f, float(column) / float(columns),
                                       0.0f, 1.0f / float(rows), 0.0f, float(row) / float(rows),
                                       0.0f, 0.0f, 1.0f, 0.0f,
                                       0.0f, 0.0f, 0.0f, 1.0f);
            worldToShadow[index] = Multiply(atlasTile, tile.worldToShadow);
        }
    }
}

float CalculateShadowSweepLength(const CameraShadowCullInfo& cullInfo, const Vector3f& lightForward, const AABB& casterBox)
{
    int exitPlane = -1;
    const float exit = IntersectRayPlanesNearest(Ray(casterBox.m_Center, lightForward), cullInfo.shadowPlanes, 6, exitPlane);
    // No plane lies ahead, so the sweep has no length and the capsule shrinks to the caster's own
    // sphere.
    if (exitPlane < 0)
        return 0.0f;
    const Plane& plane = cullInfo.shadowPlanes[exitPlane];
    const float cosine = std::min(std::fabs(Dot(plane.normal, casterBox.m_Center) + plane.distance) / (exit + 0.0001f), 1.0f);
    const float extent = Magnitude(casterBox.m_Extent);
    // Adds extent times the tangent of the angle between ray and plane normal, so the caster's
    // side clears a slanted plane too. With exit 10, plane distance 6 and extent 3, the cosine is
    // 0.6 and the result about 10 + 4. Clamping the cosine to 1 avoids the root of a negative
    // number, and the small constant a division by zero.
    return exit + extent / (cosine / std::sqrt(1.0f - cosine * cosine) + 0.0001f);
}

void CalculateShadowCascadeMasks(const DirectionalShadowSetup& setup, const ShadowTileRecord tiles[4], const AABB* casterBoxes, int32_t casterCount, uint32_t* masks)
{
    const int32_t count = setup.splits->count;
    const bool stable = setup.projectionMode == 1;
    // Returns without touching masks, so the caller must have filled them beforehand.
    if (count == 1 && !stable)
        return;
    Plane tilePlanes[kMaxShadowCascades][kMaxShadowCasterCullingPlanes];
    int tilePlaneCounts[kMaxShadowCascades] = {};
    if (count > 1)
        for (int32_t index = 0; index < count; ++index)
            if (tiles[index].rendered)
                tilePlaneCounts[index] = BuildCascadeCasterPlanes(setup, tiles[index], index, tilePlanes[index]);

    // Four cascades give 0b1111. Close fit starts from this full set and relies on the plane test
    // alone to remove cascades.
    const uint32_t allCascades = (1u << count) - 1u;
    for (int32_t caster = 0; caster < casterCount; ++caster)
    {
        const AABB& box = casterBoxes[caster];
        uint32_t mask = stable ? StableFitCascadeMask(setup, tiles, box) : allCascades;
        // With one cascade no planes were built, so the sphere test's answer stands.
        for (int32_t index = 0; index < count && count > 1; ++index)
            if ((mask & (1u << index)) != 0 && !IntersectAABBPlaneBounds(box, tilePlanes[index], tilePlaneCounts[index]))
                mask &= ~(1u << index);
        masks[caster] = mask;
    }
}

void CalculatePointShadowFace(const Vector3f& position, float range, float shadowNearPlane, int32_t face, Matrix4x4f* view, Matrix4x4f* projection)
{
    struct FaceAxes { Vector3f right, up, back; };
    // The third axis points away from the viewing direction: face 0 looks along +x and stores (-1,
    // 0, 0), so a point 5 units along +x from the light gets view z = -5.
    static const FaceAxes kFaces[6] = {
        {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
        {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    };
    const FaceAxes& axes = kFaces[std::clamp(face, 0, 5)];
    *view = Matrix4x4f(axes.right.x, axes.right.y, axes.right.z, -Dot(axes.right, position),
                       axes.up.x, axes.up.y, axes.up.z, -Dot(axes.up, position),
                       axes.back.x, axes.back.y, axes.back.z, -Dot(axes.back, position),
                       0.0f, 0.0f, 0.0f, 1.0f);
    // Six square 90 degree views meet without gaps. The near plane is 1% of the range but at most
    // 0.1, unless shadowNearPlane is larger: range 5 gives 0.05 and range 50 gives 0.1. The far
    // plane lies 1% past the range.
    projection->SetPerspective(90.0f, 1.0f, std::max(shadowNearPlane, std::min(0.1f, range * 0.01f)), range * 1.01f);
}

void CalculateSpotShadowMatrices(const Matrix4x4f& worldToLight, float spotCotangent, float range, float shadowNearPlane, bool reversedDepth, Matrix4x4f* view, Matrix4x4f* projection, Matrix4x4f* worldToShadow)
{
    *view = worldToLight;
    for (int column = 0; column < 4; ++column)
        view->Get(2, column) = -view->Get(2, column);
    // Same near plane rule as for point lights, but the far plane is exactly the range. The
    // projection handed back is the plain one; only worldToShadow includes the reversed depth.
    projection->SetPerspectiveFromCotangent(spotCotangent, std::max(shadowNearPlane, std::min(range * 0.01f, 0.1f)), range);
    *worldToShadow = Multiply(kClipToTexture, Multiply(GetShadowDeviceProjection(*projection, reversedDepth), *view));
}
