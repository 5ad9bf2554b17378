/*
 * Turns particles into quads of four vertices, written through a cursor that advances as it goes.
 * Render mode and alignment choose one template instance of GenerateQuads, which handles four
 * particles at a time, one per SIMD lane. A batch is loaded, sized, given its corners, then its
 * flips and sheet UVs if enabled, and finally written. The steps share one QuadBatch and depend on
 * that order, because later ones read fields that earlier ones filled. Values fixed for the whole
 * call are computed once into QuadConstants. Output comes in whole batches, so the buffer needs
 * room for the particle count rounded up to a multiple of four.
 */
#include "Runtime/ParticleSystem/ParticleQuadGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Float4Trig.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleGeometryContext.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"

namespace
{
// Separate salts let one seed give two draws, one for the U flip and one for the V flip. Changing
// either changes which particles are mirrored.
const uint32_t kFlipXSalt = 693089735u;
const uint32_t kFlipYSalt = 13945730u;
// Compared with squared lengths, so it stands for a length of 1e-15.
const float kDegenerateSquared = 1e-30f;

// How a member builds the two axes of each quad.
enum QuadConstruction
{
    kQuadFrame,     // camera, world or local axes
    kQuadFacing,    // turned towards the camera position
    kQuadVelocity,  // along the particle's velocity
    kQuadPlane,     // horizontal and vertical billboards
    // // a streak from head to tail along the velocity relative to the camera
    kQuadStretched,
};

// Three components of four particles.
struct Lanes3
{
    Float4 x, y, z;
};

inline Lanes3 operator+(const Lanes3& a, const Lanes3& b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
inline Lanes3 operator-(const Lanes3& a, const Lanes3& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
inline Lanes3 operator-(const Lanes3& a) { return { -a.x, -a.y, -a.z }; }
inline Lanes3 operator*(const Lanes3& a, Float4 s) { return { a.x * s, a.y * s, a.z * s }; }
inline Float4 Dot(const Lanes3& a, const Lanes3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Lanes3 Cross(const Lanes3& a, const Lanes3& b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
inline Lanes3 Splat(const Vector3f& v) { return { SplatFloat4(v.x), SplatFloat4(v.y), SplatFloat4(v.z) }; }
// Chooses per lane. Both inputs are already computed, so a may hold meaningless values in lanes
// the mask rejects.
inline Lanes3 Select(Int4 mask, const Lanes3& a, const Lanes3& b) { return { mask ? a.x : b.x, mask ? a.y : b.y, mask ? a.z : b.z }; }

// v / |v|, or the fallback where |v|^2 is at most 1e-30.
inline Lanes3 UnitOr(const Lanes3& v, const Lanes3& fallback)
{
    const Float4 squared = Dot(v, v);
    const Int4 usable = squared > SplatFloat4(kDegenerateSquared);
    // Rejected lanes take the root of 1 instead of a near-zero value, so no infinity arises before
    // Select swaps in the fallback.
    const Float4 scale = RsqrtFloat4(usable ? squared : SplatFloat4(1.0f));
    return Select(usable, v * scale, fallback);
}

inline Lanes3 UnitOrZero(const Lanes3& v) { return UnitOr(v, Lanes3 { SplatFloat4(0.0f), SplatFloat4(0.0f), SplatFloat4(0.0f) }); }

Vector3f Column(const Matrix4x4f& m, int column) { return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column)); }

// x, y and z of a frame axis scaled by the first, third and second scale factor.
Vector3f ScaleAxis(const Vector3f& axis, const Vector3f& scale) { return Vector3f(axis.x * scale.x, axis.y * scale.z, axis.z * scale.y); }

// Per-call values of a generator, read by every batch.
struct QuadConstants
{
    Lanes3 sim[4];          // columns of simToWorld
    Lanes3 frame[3];        // scaled frame axes (frame members) or scaled view axes (plane, stretched)
    // Unscaled view axes. Stretched quads map positions back to world space with these, while
    // frame carries the system scale and is applied to the width.
    Lanes3 viewAxes[3];
    Lanes3 viewOrigin;
    Lanes3 cameraUp;
    Lanes3 planeRight, planeUp;  // in view-axis coordinates
    Lanes3 velocityToView[3];    // columns
    Lanes3 inverseView[3];       // rows of the view frame's inverse
    Lanes3 relativeCameraVelocity;
    Lanes3 normalBase;
    Float4 normalCornerWeight;
    // Coefficients of a plane equation on the simulation-space position; the fourth one is the
    // constant term.
    Float4 depthPlane[4];
    // Lower and upper size limits, each a straight line in depth: offset + slope * depth.
    Float4 minSlope, minOffset, maxSlope, maxOffset;
    Float4 scaleX, scaleY, scaleZ;
    Float4 pivotX, pivotY, pivotZ;
    Float4 velocityScale, lengthScale;
};

// The inverse of the view frame for stretched quads, built over its mean column length.
void BuildInverseView(const Vector3f axes[3], Lanes3 rows[3])
{
    // Mean of the three squared column lengths. Dividing by its root makes the determinant test
    // below independent of the frame's overall scale.
    const float meanSquared = (Dot(axes[0], axes[0]) + Dot(axes[1], axes[1]) + Dot(axes[2], axes[2])) * 0.33333299f;
    Vector3f inverse[3] = { Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0) };
    if (meanSquared >= kDegenerateSquared)
    {
        const float k = 1.0f / std::sqrt(meanSquared);
        const Vector3f x = axes[0] * k, y = axes[1] * k, z = axes[2] * k;
        const float determinant = Dot(x, Cross(y, z));
        if (std::fabs(determinant) > 0.000001f)
        {
            // The cross products invert the normalized columns, and the extra k undoes the
            // normalization. For orthogonal axes of length 2, k is 0.5, the determinant is 1 or -1
            // and each row gets length 0.5.
            inverse[0] = Cross(y, z) * (k / determinant);
            inverse[1] = Cross(z, x) * (k / determinant);
            inverse[2] = Cross(x, y) * (k / determinant);
        }
        else
        {
            // A flattened frame: its transpose keeps the directions it still has.
            inverse[0] = Vector3f(x.x, y.x, z.x) * k;
            inverse[1] = Vector3f(x.y, y.y, z.y) * k;
            inverse[2] = Vector3f(x.z, y.z, z.z) * k;
        }
    }
    // A frame whose mean squared length is below the threshold skips both branches and leaves zero
    // rows, which place every particle at the view origin in view coordinates.
    for (int row = 0; row < 3; ++row)
        rows[row] = Splat(inverse[row]);
}

QuadConstants PrepareConstants(const ParticleGeometryContext& context, const ParticleRendererSettings& settings, bool withPivot)
{
    QuadConstants constants;
    for (int column = 0; column < 4; ++column)
        constants.sim[column] = Splat(Column(context.simToWorld, column));
    Vector3f view[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        view[axis] = Column(context.cameraToWorld, axis);
        constants.viewAxes[axis] = Splat(view[axis]);
    }
    constants.viewOrigin = Splat(Column(context.cameraToWorld, 3));
    constants.cameraUp = constants.viewAxes[1];
    const Vector3f& scale = context.systemScale;
    for (int axis = 0; axis < 3; ++axis)
    {
        // View axes are the default. World and local alignment replace them in billboard mode
        // only, so plane and stretched quads keep the view axes whatever the alignment says.
        Vector3f frameAxis = view[axis];
        if (settings.renderMode == kParticleRenderBillboard && settings.renderAlignment == kParticleSpaceWorld)
            frameAxis = Vector3f(axis == 0, axis == 1, axis == 2);
        else if (settings.renderMode == kParticleRenderBillboard && settings.renderAlignment == kParticleSpaceLocal)
            frameAxis = Column(context.localAxes, axis);
        constants.frame[axis] = Splat(ScaleAxis(frameAxis, scale));
    }
    constants.planeRight = Splat(context.planeRight);
    constants.planeUp = Splat(context.planeUp);
    for (int column = 0; column < 3; ++column)
        constants.velocityToView[column] = Splat(Column(context.simToCamera, column));
    BuildInverseView(view, constants.inverseView);
    // The camera's velocity is scaled once here, so the stretched path only has to subtract it
    // from the particle's velocity in view space.
    constants.relativeCameraVelocity = Splat(context.cameraVelocity * (settings.cameraVelocityScale * scale.x));
    constants.normalBase = Splat(context.normalBase);
    constants.normalCornerWeight = SplatFloat4(context.normalCornerWeight);
    for (int index = 0; index < 4; ++index)
        constants.depthPlane[index] = SplatFloat4(context.depthPlane[index]);
    constants.minSlope = SplatFloat4(context.minSizeSlope);
    constants.minOffset = SplatFloat4(context.minSizeOffset);
    constants.maxSlope = SplatFloat4(context.maxSizeSlope);
    constants.maxOffset = SplatFloat4(context.maxSizeOffset);
    constants.scaleX = SplatFloat4(scale.x);
    constants.scaleY = SplatFloat4(scale.y);
    constants.scaleZ = SplatFloat4(scale.z);
    // Without a pivot the factors are zero and the same corner code runs unchanged. Sprite pivot
    // offsets are added later and do not pass through here.
    const Vector3f pivot = withPivot ? settings.pivot : Vector3f(0.0f, 0.0f, 0.0f);
    constants.pivotX = SplatFloat4(pivot.x);
    constants.pivotY = SplatFloat4(pivot.y);
    constants.pivotZ = SplatFloat4(pivot.z);
    constants.velocityScale = SplatFloat4(settings.velocityScale);
    constants.lengthScale = SplatFloat4(settings.lengthScale);
    return constants;
}

// Four particles on their way to sixteen vertices, one per lane.
struct QuadBatch
{
    // Index into the particle arrays, not the place in draw order. Colors and custom stream blocks
    // are looked up with it when writing.
    uint32_t particle[4];
    uint32_t seed[4];
    Lanes3 position, velocity, center;
    Float4 rotation[3];  // x, y, z
    Float4 sizeX, sizeY, age, frame;
    Float4 spriteX, spriteY;  // sizes after the sprite factors
    Float4 pivotX, pivotY, pivotZ, halfX, halfY;
    // Corner k is paired with UV corner k unless a flip remaps it, so the constructions and the UV
    // tables must keep to the same order around the quad.
    Lanes3 corner[4];
    // Directions for the normals of corners 0 and 1; corners 2 and 3 reuse them negated.
    Lanes3 offset0, offset1;
    float uv[4][4][2];   // per lane, per UV corner
    float uv2[4][4][2];
    uint8_t uvCorner[4][4];  // per lane, per corner
};

// The particles of batch `first`: in draw order when there is one; lanes past the count repeat
// the last particle, so nothing past the live particles is read.
void LoadQuadBatch(QuadBatch& batch, size_t first, const ParticleArrays& particles, const ParticleJobScratch& scratch, bool rotation3D)
{
    // Needs at least one particle, as the subtraction would wrap on zero. GenerateQuads returns
    // early for an empty set.
    const size_t last = particles.Count() - 1;
    const ParticleFloats* sizes = particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
    // With uniform size the Y size is read from the X array, so later steps need no special case.
    const ParticleFloats& sizeY = sizes[particles.usesSize3D ? 1 : 0];
    for (int lane = 0; lane < 4; ++lane)
    {
        // With 5 particles the second batch starts at 4 and its places 4, 5, 6 and 7 all become 4.
        // Those lanes are still written out as copies of the last quad.
        const size_t place = std::min(first + lane, last);
        // The stored index is limited as well as the place, so an entry in the draw order that is
        // too large reads the last particle instead of running past the arrays.
        const uint32_t p = scratch.drawOrder != nullptr ? std::min<uint32_t>(scratch.drawOrder[place].index, static_cast<uint32_t>(last)) : static_cast<uint32_t>(place);
        batch.particle[lane] = p;
        batch.seed[lane] = particles.seed[p];
        const float multiplier = particles.usesSpeedModifier ? particles.speedModifier[p] : 1.0f;
        batch.position.x[lane] = particles.position[0][p];
        batch.position.y[lane] = particles.position[1][p];
        batch.position.z[lane] = particles.position[2][p];
        // The speed modifier scales the sum of the simulated and the animated velocity, not just
        // one of them.
        batch.velocity.x[lane] = (particles.velocity[0][p] + particles.animatedVelocity[0][p]) * multiplier;
        batch.velocity.y[lane] = (particles.velocity[1][p] + particles.animatedVelocity[1][p]) * multiplier;
        batch.velocity.z[lane] = (particles.velocity[2][p] + particles.animatedVelocity[2][p]) * multiplier;
        batch.rotation[0][lane] = rotation3D ? particles.rotation[0][p] : 0.0f;
        batch.rotation[1][lane] = rotation3D ? particles.rotation[1][p] : 0.0f;
        batch.rotation[2][lane] = particles.rotation[2][p];
        batch.sizeX[lane] = sizes[0][p];
        batch.sizeY[lane] = sizeY[p];
        batch.age[lane] = particles.agePercent[p];
        batch.frame[lane] = scratch.sheetFrames != nullptr ? scratch.sheetFrames[p] : 0.0f;
    }
}

// Uses three columns only, so it suits directions as it is; a position also needs the translation
// column added by the caller.
inline Lanes3 Apply(const Lanes3* columns, const Lanes3& v) { return columns[0] * v.x + columns[1] * v.y + columns[2] * v.z; }

// Sizes, pivot offsets and the screen-size clamp; dead particles collapse onto their pivot.
void SizeQuadBatch(QuadBatch& batch, const QuadConstants& constants, const ParticleSheetModuleData& sheet, float frameCount, bool spriteMode, bool widthOnly)
{
    batch.center = Apply(constants.sim, batch.position) + constants.sim[3];
    // Depth comes from the untransformed position, not from center, so depthPlane must be given in
    // simulation space.
    const Float4 depth = constants.depthPlane[0] * batch.position.x + constants.depthPlane[1] * batch.position.y
        + constants.depthPlane[2] * batch.position.z + constants.depthPlane[3];
    batch.spriteX = batch.sizeX;
    batch.spriteY = batch.sizeY;
    // Pivots become distances here, from the particle's size before the screen clamp. The clamp
    // below changes the half sizes but leaves the pivots as they are.
    batch.pivotX = constants.pivotX * batch.sizeX;
    batch.pivotY = constants.pivotY * batch.sizeY;
    batch.pivotZ = constants.pivotZ * batch.sizeX;
    if (spriteMode)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            // A frame position of 1.0 with 4 frames gives 4, which is limited to sprite 3. The
            // sprite count must be above zero for the limits to be in order.
            const int32_t frame = std::clamp(static_cast<int32_t>(std::floor(frameCount * batch.frame[lane])), 0, static_cast<int32_t>(sheet.spriteCount) - 1);
            const SpriteFrameData& sprite = sheet.sprites[frame];
            batch.spriteX[lane] *= sprite.sizeScale[0];
            batch.spriteY[lane] *= sprite.sizeScale[1];
            // The offset is multiplied by the size already scaled by the sprite factor, so the two
            // lines above have to come first.
            batch.pivotX[lane] += sprite.pivotOffset[0] * batch.spriteX[lane];
            batch.pivotY[lane] += sprite.pivotOffset[1] * batch.spriteY[lane];
        }
    }
    // The larger side drives the clamp, and its floor of 0.000001 keeps the division below finite
    // for zero sizes. Stretched quads use the width alone, since their length is not taken from
    // halfY.
    const Float4 largest = widthOnly ? MaxFloat4(batch.spriteX, SplatFloat4(0.000001f)) : MaxFloat4(MaxFloat4(batch.spriteX, batch.spriteY), SplatFloat4(0.000001f));
    const Float4 low = constants.minOffset + constants.minSlope * depth;
    const Float4 high = constants.maxOffset + constants.maxSlope * depth;
    // A negative lower limit gives a half size of zero, so the quad vanishes instead of being
    // raised to the limit.
    Float4 half = low < SplatFloat4(0.0f) ? SplatFloat4(0.0f) : MaxFloat4(largest, low) * 0.5f;
    // A negative upper limit is ignored. Where the limits cross, the upper one wins because it is
    // applied last.
    half = high >= SplatFloat4(0.0f) ? MinFloat4(half, high * 0.5f) : half;
    // One ratio serves both sides, which keeps the aspect. Sizes 2 and 1 with limits 0.5 and 1
    // give half = 0.5 and ratio = 0.25, so halfX is 0.5 and halfY 0.25. Unclamped sizes get a
    // ratio of 0.5.
    const Float4 ratio = half / largest;
    // Age is a percentage, so 100 means the lifetime is over. Such particles still take up their
    // vertices, but with zero half sizes.
    const Int4 dead = batch.age >= SplatFloat4(100.0f);
    batch.halfX = dead ? SplatFloat4(0.0f) : batch.spriteX * ratio;
    batch.halfY = dead ? SplatFloat4(0.0f) : batch.spriteY * ratio;
}

// Corners from rotated axes R, U and the normal direction N.
void CommonCorners(QuadBatch& batch, const Lanes3& right, const Lanes3& up, const Lanes3& normal)
{
    const Lanes3 depth = normal * batch.pivotZ;
    const Lanes3 top = up * (batch.pivotY + batch.halfY) + depth;
    const Lanes3 bottom = up * (batch.pivotY - batch.halfY) + depth;
    // The pivot shifts both sides equally. With size 1 and a pivot of 0.5 the sides lie at 0 and
    // 1, so the particle sits on the left edge.
    const Lanes3 left = right * (batch.pivotX - batch.halfX);
    const Lanes3 rightSide = right * (batch.pivotX + batch.halfX);
    batch.corner[0] = batch.center + left + top;
    batch.corner[1] = batch.center + rightSide + top;
    batch.corner[2] = batch.center + rightSide + bottom;
    batch.corner[3] = batch.center + left + bottom;
    // Measured from the particle's center, so the pivot shift is part of these offsets.
    batch.offset0 = batch.corner[0] - batch.center;
    batch.offset1 = batch.corner[1] - batch.center;
}

// Turns the unrotated basis (A, B, N0) by the particle's rotation and places the corners.
template<bool Rotation3D>
void RotateAndPlace(QuadBatch& batch, const Lanes3& a, const Lanes3& b, const Lanes3& n0)
{
    if constexpr (!Rotation3D)
    {
        Float4 sine, cosine;
        // At 90 degrees the right axis becomes -b and the up axis becomes a, so a positive angle
        // turns up towards right.
        SinCosFloat4(batch.rotation[2], sine, cosine);
        CommonCorners(batch, a * cosine - b * sine, a * sine + b * cosine, n0);
    }
    else
    {
        // Ry(-ty) Rx(-tx) Rz(-tz); its columns are the coefficients of R, U and N on (A, B, N0).
        Float4 sx, cx, sy, cy, sz, cz;
        // The angles are negated to agree with the flat case: with x and y rotation at zero the
        // columns reduce to (cos, -sin, 0), (sin, cos, 0) and (0, 0, 1), the same axes as in the
        // branch above.
        SinCosFloat4(-batch.rotation[0], sx, cx);
        SinCosFloat4(-batch.rotation[1], sy, cy);
        SinCosFloat4(-batch.rotation[2], sz, cz);
        const Lanes3 column0 { cy * cz + sy * sx * sz, cx * sz, -sy * cz + cy * sx * sz };
        const Lanes3 column1 { -cy * sz + sy * sx * cz, cx * cz, sy * sz + cy * sx * cz };
        const Lanes3 column2 { sy * cx, -sx, cy * cx };
        auto combine = [&](const Lanes3& c) { return a * c.x + b * c.y + n0 * c.z; };
        CommonCorners(batch, combine(column0), combine(column1), combine(column2));
    }
}

template<QuadConstruction Construction, bool Rotation3D>
void BuildCorners(QuadBatch& batch, const QuadConstants& constants)
{
    const Lanes3 unitX { SplatFloat4(1.0f), SplatFloat4(0.0f), SplatFloat4(0.0f) };
    const Lanes3 unitZ { SplatFloat4(0.0f), SplatFloat4(0.0f), SplatFloat4(1.0f) };
    if constexpr (Construction == kQuadFrame)
        RotateAndPlace<Rotation3D>(batch, constants.frame[0], constants.frame[1], constants.frame[2]);
    else if constexpr (Construction == kQuadFacing)
    {
        // Points from the camera to the particle. A particle at the camera position has no
        // direction and takes world z.
        const Lanes3 direction = UnitOr(batch.center - constants.viewOrigin, unitZ);
        // The fallback covers a particle straight along the camera's up axis, where the cross
        // product is zero. With up = (0, 1, 0) and direction = (0, 0, 1), across is (1, 0, 0) and
        // the next line gives back (0, 1, 0).
        const Lanes3 across = UnitOr(Cross(constants.cameraUp, direction), unitX);
        const Lanes3 up = Cross(direction, across);
        RotateAndPlace<Rotation3D>(batch, across * constants.scaleX, up * constants.scaleY, direction * constants.scaleZ);
    }
    else if constexpr (Construction == kQuadVelocity)
    {
        // The basis is built in simulation space and then carried to world space. A particle at
        // rest is treated as moving along z.
        const Lanes3 forward = UnitOr(batch.velocity, unitZ);
        // Perpendicular to forward, as their dot product is -yx + xy = 0. It is zero when the
        // velocity runs along z, and the next line then falls back to world x.
        const Lanes3 side { -forward.y, forward.x, SplatFloat4(0.0f) };
        const Lanes3 across = UnitOr(Apply(constants.sim, side), unitX);
        const Lanes3 along = Apply(constants.sim, forward);
        const Lanes3 up = Cross(along, across);
        RotateAndPlace<Rotation3D>(batch, across * constants.scaleX, up * constants.scaleY, along * constants.scaleZ);
    }
    else if constexpr (Construction == kQuadPlane)
    {
        Float4 sine, cosine, sineA, cosineA;
        SinCosFloat4(batch.rotation[2], sine, cosine);
        // The extra angle is 45 degrees: rotation turns the quad's diagonals rather than its axes.
        // At rotation 0 both values are about 0.7071, so g0 has equal shares of halfX along
        // planeRight and halfY along planeUp, and g1 is the same with planeRight negated.
        SinCosFloat4(batch.rotation[2] + 0.78539819f, sineA, cosineA);
        const Lanes3 g0 = constants.planeRight * (batch.halfX * cosineA) + constants.planeUp * (batch.halfY * sineA);
        const Lanes3 g1 = constants.planeUp * (batch.halfY * cosineA) - constants.planeRight * (batch.halfX * sineA);
        // The pivot turns with the particle about the first frame axis. At rotation 0, pivotY lies
        // along the third axis and pivotZ along the second.
        const Lanes3 pivot = constants.frame[0] * batch.pivotX + constants.frame[1] * (batch.pivotZ * cosine - batch.pivotY * sine)
            + constants.frame[2] * (batch.pivotY * cosine + batch.pivotZ * sine);
        const Lanes3 w0 = Apply(constants.frame, g0);
        const Lanes3 w1 = Apply(constants.frame, g1);
        batch.corner[0] = batch.center + w0 + pivot;
        batch.corner[1] = batch.center + w1 + pivot;
        batch.corner[2] = batch.center - w0 + pivot;
        batch.corner[3] = batch.center - w1 + pivot;
        // Here the offsets leave the pivot out, unlike those from CommonCorners.
        batch.offset0 = w0;
        batch.offset1 = w1;
    }
    else
    {
        // Motion as seen from the camera, in view coordinates. The rest of the head and tail work
        // stays in that space, where the camera is the origin.
        const Lanes3 relative = Apply(constants.velocityToView, batch.velocity) - constants.relativeCameraVelocity;
        const Float4 speedSquared = Dot(relative, relative);
        const Int4 moving = speedSquared > SplatFloat4(kDegenerateSquared);
        // Zero for particles without relative motion, which drops the terms divided by speed. Head
        // and tail then coincide, the side vector is zero and the quad has no area.
        const Float4 inverseSpeed = moving ? RsqrtFloat4(moving ? speedSquared : SplatFloat4(1.0f)) : SplatFloat4(0.0f);
        const Lanes3 fromCamera = batch.center - constants.viewOrigin;
        const Lanes3 centerInView { Dot(constants.inverseView[0], fromCamera), Dot(constants.inverseView[1], fromCamera), Dot(constants.inverseView[2], fromCamera) };
        // Moves the head along the motion by twice pivotY times the sprite's Y size. The setting's
        // pivot is used directly, not the distances held in the batch.
        const Lanes3 head = centerInView + relative * (constants.pivotY * 2.0f * batch.spriteY * inverseSpeed);
        // Multiplied by relative, this gives a length of speed * velocityScale + lengthScale *
        // scaleX * size. With speed 4, scales 0.5 and 2, scaleX 1 and size 0.25, stretch is 0.625
        // and the streak is 2.5 long, made of 2 + 0.5.
        const Float4 stretch = constants.velocityScale + constants.lengthScale * constants.scaleX * batch.spriteY * inverseSpeed;
        const Lanes3 tail = head - relative * stretch;
        // Normal of the plane through the camera, head and tail. Its x and y part is perpendicular
        // to the streak as it appears on screen, so the width faces the viewer. A streak pointing
        // straight at the camera gives zero.
        const Lanes3 normal = Cross(tail, head);
        const Lanes3 flat { normal.x, normal.y, SplatFloat4(0.0f) };
        const Lanes3 side = UnitOrZero(flat) * batch.halfX;
        const Lanes3 headAcross = head + side * (constants.pivotX * 2.0f);
        const Lanes3 tailAcross = tail + side * (constants.pivotX * 2.0f);
        // Width takes the scaled axes, while head and tail below go back through the unscaled ones
        // that match inverseView.
        const Lanes3 sideWorld = constants.frame[0] * side.x + constants.frame[1] * side.y;
        const Lanes3 headWorld = Apply(constants.viewAxes, headAcross) + constants.viewOrigin;
        const Lanes3 tailWorld = Apply(constants.viewAxes, tailAcross) + constants.viewOrigin;
        batch.corner[0] = headWorld + sideWorld;
        batch.corner[1] = tailWorld + sideWorld;
        batch.corner[2] = tailWorld - sideWorld;
        batch.corner[3] = headWorld - sideWorld;
        // Corners 0 and 1 lie on the same side of the streak, so they share one offset and hence
        // one normal.
        batch.offset0 = sideWorld;
        batch.offset1 = sideWorld;
    }
}

void SetDefaultCorners(float (*table)[4][2])
{
    // Top left, top right, bottom right, bottom left, with v pointing up. ComputeFlips relies on
    // this order.
    static const float kCorners[4][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
    for (int lane = 0; lane < 4; ++lane)
        std::memcpy(table[lane], kCorners, sizeof(kCorners));
}

void SetRectCorners(float (&corners)[4][2], float u0, float v0, float u1, float v1)
{
    corners[0][0] = u0; corners[0][1] = v1;
    corners[1][0] = u1; corners[1][1] = v1;
    corners[2][0] = u1; corners[2][1] = v0;
    corners[3][0] = u0; corners[3][1] = v0;
}

// The corners of frame `frame` (already floored) of the sheet; `value` is the unfloored position
// the grid's row is taken from.
void SheetCorners(float (&corners)[4][2], int32_t frame, float value, const ParticleGeometryContext& context, const ParticleSheetModuleData& sheet)
{
    if (sheet.spriteMode)
    {
        const SpriteFrameData& sprite = sheet.sprites[std::clamp(frame, 0, static_cast<int32_t>(sheet.spriteCount) - 1)];
        SetRectCorners(corners, sprite.uvMin[0], sprite.uvMin[1], sprite.uvMax[0], sprite.uvMax[1]);
        return;
    }
    const float tilesAcross = static_cast<float>(context.sheetFlags & kParticleSheetTilesXMask);
    const float row = std::floor(value / tilesAcross);
    const float left = context.tileWidth * (static_cast<float>(frame) - tilesAcross * row);
    const float bottom = 1.0f - context.tileHeight - context.tileHeight * row;
    SetRectCorners(corners, left, bottom, left + context.tileWidth, bottom + context.tileHeight);
}

// The tiles of four lanes of a grid sheet: `frame` floored, `value` the position the row is taken from.
void GridCorners(float (*table)[4][2], Float4 frame, Float4 value, const ParticleGeometryContext& context)
{
    const Float4 across = SplatFloat4(static_cast<float>(context.sheetFlags & kParticleSheetTilesXMask));
    // The row is counted from the top. With 4 tiles across, tile size 0.25 by 0.5 and value 5.3,
    // frame is 5 and row 1, so left is 0.25 and bottom 0: the second tile of the lower row.
    const Float4 row = FloorFloat4(value / across);
    const Float4 left = context.tileWidth * (frame - across * row);
    const Float4 bottom = (1.0f - context.tileHeight) - context.tileHeight * row;
    for (int lane = 0; lane < 4; ++lane)
        SetRectCorners(table[lane], left[lane], bottom[lane], left[lane] + context.tileWidth, bottom[lane] + context.tileHeight);
}

void ComputeSheetUVs(QuadBatch& batch, const ParticleGeometryContext& context, const ParticleSheetModuleData& sheet, bool customStreams)
{
    if (!sheet.spriteMode)
    {
        const Float4 value = context.sheetFrameCount * batch.frame;
        const Float4 frame = FloorFloat4(value);
        if ((context.sheetFlags & kParticleSheetFeedsUV) != 0)
            GridCorners(batch.uv, frame, value, context);
        // UV2 holds the following frame. The grid does not wrap: after frame 7 of a 4 by 2 sheet
        // comes frame 8 with bottom at -0.5, which a repeating texture reads as the top row.
        if (customStreams && (context.sheetFlags & kParticleSheetFeedsUV2) != 0)
            GridCorners(batch.uv2, frame + 1.0f, value + 1.0f, context);
        return;
    }
    for (int lane = 0; lane < 4; ++lane)
    {
        const float value = context.sheetFrameCount * batch.frame[lane];
        const int32_t frame = static_cast<int32_t>(std::floor(value));
        if ((context.sheetFlags & kParticleSheetFeedsUV) != 0)
            SheetCorners(batch.uv[lane], frame, value, context, sheet);
        if (customStreams && (context.sheetFlags & kParticleSheetFeedsUV2) != 0)
        {
            int32_t next = frame + 1;
            // Sprites have separate rectangles, so the frame after the last has to return to the
            // first: with 4 frames, 3 is followed by 0. Without this SheetCorners would hold it at
            // the last sprite.
            if (sheet.spriteMode && static_cast<float>(next) >= context.sheetFrameCount)
                next = 0;
            SheetCorners(batch.uv2[lane], next, value + 1.0f, context, sheet);
        }
    }
}

void ComputeFlips(QuadBatch& batch, const ParticleSheetModuleData& sheet)
{
    for (int lane = 0; lane < 4; ++lane)
    {
        // Drawn from the particle's seed rather than its lane, so sorting does not change which
        // particles are flipped.
        const bool flipX = sheet.flipU > ParticleSeedRandom(batch.seed[lane], kFlipXSalt);
        const bool flipY = sheet.flipV > ParticleSeedRandom(batch.seed[lane], kFlipYSalt);
        // In the corner order, XOR with 1 swaps 0 with 1 and 2 with 3, which mirrors u; XOR with 3
        // swaps 0 with 3 and 1 with 2, which mirrors v. Both together give 2, the diagonal swap.
        const uint8_t mask = static_cast<uint8_t>((flipX ? 1 : 0) ^ (flipY ? 3 : 0));
        for (uint8_t corner = 0; corner < 4; ++corner)
            batch.uvCorner[lane][corner] = corner ^ mask;
    }
}

inline float* Put3(float* out, const Lanes3& v, int lane)
{
    out[0] = v.x[lane];
    out[1] = v.y[lane];
    out[2] = v.z[lane];
    return out + 3;
}

// Corner normals: the base plus the weighted unit offset, the opposite corners mirrored.
void CornerNormals(const QuadBatch& batch, const QuadConstants& constants, Lanes3 (&normals)[4])
{
    // A collapsed quad has a zero offset, and its normals then fall back to the plain base.
    const Lanes3 unit0 = UnitOrZero(batch.offset0) * constants.normalCornerWeight;
    const Lanes3 unit1 = UnitOrZero(batch.offset1) * constants.normalCornerWeight;
    normals[0] = constants.normalBase + unit0;
    normals[1] = constants.normalBase + unit1;
    normals[2] = constants.normalBase - unit0;
    normals[3] = constants.normalBase - unit1;
}

// Writes the fixed layout of 36 bytes: position at 0, normal at 12, color at 24 and UV at 28. A
// batch advances the cursor by 16 vertices, or 576 bytes, padded lanes included.
uint8_t* WriteQuadBatch(uint8_t* cursor, const QuadBatch& batch, const QuadConstants& constants, const uint32_t* colors)
{
    Lanes3 normals[4];
    CornerNormals(batch, constants, normals);
    for (int lane = 0; lane < 4; ++lane)
    {
        const uint32_t color = colors[batch.particle[lane]];
        for (int corner = 0; corner < 4; ++corner)
        {
            float* out = reinterpret_cast<float*>(cursor);
            out = Put3(out, batch.corner[corner], lane);
            out = Put3(out, normals[corner], lane);
            std::memcpy(out, &color, 4);
            // Flips redirect only the UV lookup. Corner positions stay put, so the winding does
            // not change.
            const float* uv = batch.uv[lane][batch.uvCorner[lane][corner]];
            out[1] = uv[0];
            out[2] = uv[1];
            cursor += 36;
        }
    }
    return cursor;
}

// Where the custom streams of one call live: a block of stride bytes per particle, plus the slots
// that locate streams inside it. The slots are held by reference and must outlive this object.
struct CustomWrite
{
    const ParticleStreamSlots& slots;
    uint8_t* block;
    uint32_t stride;
};

uint8_t* WriteQuadBatchWithStreams(uint8_t* cursor, const QuadBatch& batch, const QuadConstants& constants, const uint32_t* colors, const CustomWrite& custom)
{
    Lanes3 normals[4];
    CornerNormals(batch, constants, normals);
    const ParticleStreamSlots& slots = custom.slots;
    // Normal, tangent and color are written straight into the vertex after the position, in that
    // order; their slots only tell whether they are wanted. With all three and a stride of 16, a
    // vertex takes 12 + 12 + 16 + 4 + 16 = 60 bytes.
    const bool hasNormal = slots.slots[kParticleStreamNormal] != nullptr;
    const bool hasTangent = slots.slots[kParticleStreamTangent] != nullptr;
    const bool hasColor = slots.slots[kParticleStreamColor] != nullptr;
    // Runs from corner 0 to corner 1, so it follows the length of a stretched quad. Collapsed
    // edges give a zero tangent.
    const Lanes3 tangent = UnitOrZero(batch.corner[1] - batch.corner[0]);
    const Lanes3 worldVelocity = Apply(constants.sim, batch.velocity);
    const Float4 speed = SqrtFloat4(Dot(worldVelocity, worldVelocity));
    for (int lane = 0; lane < 4; ++lane)
    {
        const uint32_t p = batch.particle[lane];
        // Center, velocity and speed are the same for the whole quad, so they go into the
        // particle's block once, before the corners copy it.
        if (float* center = slots.At(kParticleStreamCenter, p, custom.stride))
            Put3(center, batch.center, lane);
        if (float* velocity = slots.At(kParticleStreamVelocity, p, custom.stride))
            Put3(velocity, worldVelocity, lane);
        if (float* speedSlot = slots.At(kParticleStreamSpeed, p, custom.stride))
            *speedSlot = speed[lane];
        for (int corner = 0; corner < 4; ++corner)
        {
            float* out = Put3(reinterpret_cast<float*>(cursor), batch.corner[corner], lane);
            if (hasNormal)
                out = Put3(out, normals[corner], lane);
            if (hasTangent)
            {
                out = Put3(out, tangent, lane);
                *out++ = -1.0f;
            }
            if (hasColor)
                std::memcpy(out++, &colors[p], 4);
            cursor = reinterpret_cast<uint8_t*>(out);
            if (custom.stride == 0)
                continue;
            // UVs and the corner index differ per corner. They overwrite the same place in the
            // particle's block each time, so they must be set before the copy below.
            const uint8_t uvCorner = batch.uvCorner[lane][corner];
            if (float* uv = slots.At(kParticleStreamUV, p, custom.stride))
                std::memcpy(uv, batch.uv[lane][uvCorner], 8);
            if (float* uv2 = slots.At(kParticleStreamUV2, p, custom.stride))
                std::memcpy(uv2, batch.uv2[lane][uvCorner], 8);
            if (float* index = slots.At(kParticleStreamCornerIndex, p, custom.stride))
                *index = static_cast<float>(corner);
            std::memcpy(cursor, custom.block + size_t(p) * custom.stride, custom.stride);
            cursor += custom.stride;
        }
    }
    return cursor;
}

template<QuadConstruction Construction, bool Rotation3D, bool Pivot>
void GenerateQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings, const ParticleSheetModuleData& sheet,
    const ParticleArrays& particles, const ParticleJobScratch& scratch)
{
    const size_t count = particles.Count();
    if (count == 0)
        return;
    // Rounded up to whole batches, so 5 particles give 8 blocks.
    const size_t padded = (count + 3) / 4 * 4;
    const bool custom = settings.useCustomVertexStreams;
    const uint32_t stride = custom ? settings.streamStride : 0;
    ParticleStreamBlockStore block(custom ? size_t(stride) * padded : 0);
    ParticleStreamSlots slots;
    // Has to come before the batch loop, as the writer looks up the slots and copies from the
    // block for each particle.
    if (custom)
        BuildParticleStreamBlock(settings.streams, block.Data(), stride, Rotation3D, context, particles, scratch, slots, false);
    const CustomWrite customWrite { slots, block.Data(), stride };

    const QuadConstants constants = PrepareConstants(context, settings, Pivot);
    const bool sheetOn = (context.sheetFlags & kParticleSheetOn) != 0;
    const bool spriteMode = sheetOn && sheet.spriteMode && sheet.spriteCount > 0;
    const bool flips = (context.sheetFlags & kParticleSheetFlipOn) != 0;
    QuadBatch batch;
    // Set once for the whole call. The batch is reused, so these defaults remain in effect where
    // no sheet or flip step overwrites them.
    SetDefaultCorners(batch.uv);
    SetDefaultCorners(batch.uv2);
    for (int lane = 0; lane < 4; ++lane)
        for (uint8_t corner = 0; corner < 4; ++corner)
            batch.uvCorner[lane][corner] = corner;
    // A sprite sheet without sprites is handled as a grid, which keeps the sprite index limits
    // valid. The change is made on a copy because the caller's data is const.
    ParticleSheetModuleData usedSheet = sheet;
    usedSheet.spriteMode = spriteMode;
    for (size_t first = 0; first < count; first += 4)
    {
        LoadQuadBatch(batch, first, particles, scratch, Rotation3D);
        SizeQuadBatch(batch, constants, usedSheet, context.sheetFrameCount, spriteMode, Construction == kQuadStretched);
        BuildCorners<Construction, Rotation3D>(batch, constants);
        if (flips)
            ComputeFlips(batch, sheet);
        if (sheetOn)
            ComputeSheetUVs(batch, context, usedSheet, custom);
        cursor = custom ? WriteQuadBatchWithStreams(cursor, batch, constants, scratch.colors, customWrite) : WriteQuadBatch(cursor, batch, constants, scratch.colors);
    }
}

typedef void (*QuadGenerator)(uint8_t*&, const ParticleGeometryContext&, const ParticleRendererSettings&, const ParticleSheetModuleData&, const ParticleArrays&,
    const ParticleJobScratch&);

template<QuadConstruction Construction, bool Rotation3D>
QuadGenerator Choose(bool withPivot)
{
    // The pivot flag becomes a template argument, so a run-time choice made once selects code
    // compiled for that case.
    return withPivot ? GenerateQuads<Construction, Rotation3D, true> : GenerateQuads<Construction, Rotation3D, false>;
}
}

// Alignments other than facing and velocity share the frame construction; PrepareConstants has
// then picked world, local or view axes for it.
void GenerateBillboardQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleSheetModuleData& sheet, const ParticleArrays& particles, const ParticleJobScratch& scratch, bool withPivot)
{
    const bool rotation3D = particles.usesRotation3D;
    QuadGenerator generate;
    if (settings.renderAlignment == kParticleSpaceFacing)
        generate = rotation3D ? Choose<kQuadFacing, true>(withPivot) : Choose<kQuadFacing, false>(withPivot);
    else if (settings.renderAlignment == kParticleSpaceVelocity)
        generate = rotation3D ? Choose<kQuadVelocity, true>(withPivot) : Choose<kQuadVelocity, false>(withPivot);
    else
        generate = rotation3D ? Choose<kQuadFrame, true>(withPivot) : Choose<kQuadFrame, false>(withPivot);
    generate(cursor, context, settings, sheet, particles, scratch);
}

void GenerateStretchedQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleSheetModuleData& sheet, const ParticleArrays& particles, const ParticleJobScratch& scratch, bool withPivot)
{
    // The streak's direction comes from the velocity alone and particle rotation is not used, so
    // the flat variant serves all particles.
    Choose<kQuadStretched, false>(withPivot)(cursor, context, settings, sheet, particles, scratch);
}

void GeneratePlaneQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleSheetModuleData& sheet, const ParticleArrays& particles, const ParticleJobScratch& scratch, bool withPivot)
{
    // Plane quads turn by the z angle only, which is loaded in the flat variant too.
    Choose<kQuadPlane, false>(withPivot)(cursor, context, settings, sheet, particles, scratch);
}

bool ParticleQuadsNeedPivot(const ParticleRendererSettings& settings, const ParticleArrays& particles, const ParticleSheetModuleData& sheet, bool sheetEnabled)
{
    // The squared length is compared, so pivots up to about 0.0032 long count as none: 0.003
    // squared is 0.000009 and stays below the limit, while 0.004 squared is 0.000016 and passes.
    return Dot(settings.pivot, settings.pivot) > 0.00001f || particles.usesSize3D || (sheetEnabled && sheet.spriteMode);
}

// Entry point for the quad render modes. Other modes write nothing and leave the cursor where it
// was; otherwise it ends just past the last padded batch.
void GenerateParticleQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleSheetModuleData& sheet, bool sheetEnabled, const ParticleArrays& particles, const ParticleJobScratch& scratch)
{
    const bool withPivot = ParticleQuadsNeedPivot(settings, particles, sheet, sheetEnabled);
    switch (settings.renderMode)
    {
        case kParticleRenderBillboard: return GenerateBillboardQuads(cursor, context, settings, sheet, particles, scratch, withPivot);
        case kParticleRenderStretch: return GenerateStretchedQuads(cursor, context, settings, sheet, particles, scratch, withPivot);
        case kParticleRenderHorizontalBillboard:
        case kParticleRenderVerticalBillboard: return GeneratePlaneQuads(cursor, context, settings, sheet, particles, scratch, withPivot);
        default: return;
    }
}
