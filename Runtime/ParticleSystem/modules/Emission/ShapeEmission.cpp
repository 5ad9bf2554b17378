/*
 * Gives newly added particles their start position, velocity and, where a texture or mesh supplies
 * one, a colour tint. ShapeModule::Emit builds one ShapeCall and passes it to the emitter for the
 * shape type. That emitter fills ShapeLanes for four particles at a time in the shape's local
 * space, and FinishShapeEmission then randomises them, applies the shape and emitter matrices and
 * writes the particle arrays. Arc shapes and the edge place particles along a ShapeWalk set up
 * once per call. Draws come from the module's m_Random in code order, so reordering them changes
 * the particles a given random state produces.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeEmission.h"

#include <algorithm>

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Float4Trig.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeMeshSampling.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeTextureSampler.h"

namespace
{
constexpr float kTurnsPerRadian = 0.15915494f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kUnitFromBits = 1.1920930e-7f;  // bits 0x34000001: the largest 23-bit draw gives 1

Float4 TruncateLanes(Float4 value)
{
    return __builtin_convertvector(__builtin_convertvector(value, Int4), Float4);
}

// Lanes with |v|^2 above 1e-30 scaled to unit length, the others (0, 0, 1).
void NormalizeOrForward(Float4& x, Float4& y, Float4& z)
{
    const Float4 lengthSquared = x * x + y * y + z * z;
    const Int4 usable = lengthSquared > SplatFloat4(1e-30f);
    const Float4 inverse = RsqrtFloat4(usable ? lengthSquared : SplatFloat4(1.0f));
    x = usable ? x * inverse : SplatFloat4(0.0f);
    y = usable ? y * inverse : SplatFloat4(0.0f);
    z = usable ? z * inverse : SplatFloat4(1.0f);
}

// A random unit vector per lane from two draws.
void RandomUnitVector(Rand4& random, Float4& x, Float4& y, Float4& z)
{
    // A height uniform in [-1, 1] with a uniform angle around z covers the sphere evenly by area,
    // without crowding at the poles.
    const Float4 ua = DrawUniform4(random);
    const Float4 ub = DrawUniform4(random);
    z = ub * 2.0f - 1.0f;
    const Float4 w = ShapeSqrt4(MaxFloat4(1.0f - z * z, SplatFloat4(0.0f)));
    x = w * CosTurnsFloat4(ua);
    y = w * SinTurnsFloat4(ua);
}

void AddLanes(float* destination, Float4 v)
{
    StoreFloat4(destination, LoadFloat4(destination) + v);
}
}

// Keeps 23 random bits, which a float holds exactly, and scales them to [0, 1] with both ends
// included. Code that turns a draw into an index has to allow for exactly 1.
Float4 DrawUniform4(Rand4& random)
{
    const UInt4 drawn = DrawRand4(random) & 0x7FFFFFu;
    return __builtin_convertvector(drawn, Float4) * kUnitFromBits;
}

Float4 ShapeSqrt4(Float4 x)
{
    // At zero the product would be zero times an infinite reciprocal, which is not a number, so
    // those lanes are selected to 0.
    const Int4 zero = x == SplatFloat4(0.0f);
    return zero ? SplatFloat4(0.0f) : x * RsqrtFloat4(x);
}

// Splits each float into exponent and mantissa to estimate log2, divides by three and rebuilds the
// power of two. For 8 the exponent field is 130 and m is 0, so log2 is 3, y is 1 and the result is
// 2. A zero lane gives a tiny positive value rather than 0.
Float4 ShapeCbrt4(Float4 x)
{
    const Int4 bits = reinterpret_cast<Int4>(x);
    const Float4 exponent = __builtin_convertvector((bits >> 23) & 0xFF, Float4);
    const Float4 m = reinterpret_cast<Float4>((bits & 0x7FFFFF) | 0x3F800000) - 1.0f;
    Float4 log2 = exponent - 127.0f + m * (1.4379071f + m * (0.19438113f * m - 0.6322882f));
    log2 = MaxFloat4(log2, SplatFloat4(-127.0f));
    const Float4 y = log2 * (1.0f / 3.0f);
    const Float4 whole = FloorFloat4(y);
    const Float4 f = y - whole;
    const Int4 power = (__builtin_convertvector(whole, Int4) + 127) << 23;
    return reinterpret_cast<Float4>(power) * (1.0f + f * (0.6822701f + 0.31772992f * f));
}

// The order matters: directions become unit length first so that the blend amounts weigh equal
// vectors, and the outward direction is taken from the position before the random offset moves it.
// All four lanes are written, including those past the last new particle.
void FinishShapeEmission(const ShapeFinishContext& context, size_t group, ShapeLanes& lanes, float randomDirectionAmount)
{
    Float4& dx = lanes.direction[0];
    Float4& dy = lanes.direction[1];
    Float4& dz = lanes.direction[2];
    Float4& px = lanes.position[0];
    Float4& py = lanes.position[1];
    Float4& pz = lanes.position[2];
    NormalizeOrForward(dx, dy, dz);
    if (randomDirectionAmount > 0.0f)
    {
        Float4 vx, vy, vz;
        RandomUnitVector(context.random, vx, vy, vz);
        dx += (vx - dx) * randomDirectionAmount;
        dy += (vy - dy) * randomDirectionAmount;
        dz += (vz - dz) * randomDirectionAmount;
    }
    if (context.sphericalDirectionAmount > 0.0f)
    {
        Float4 nx = px, ny = py, nz = pz;
        NormalizeOrForward(nx, ny, nz);
        const float amount = context.sphericalDirectionAmount;
        dx += (nx - dx) * amount;
        dy += (ny - dy) * amount;
        dz += (nz - dz) * amount;
    }
    if (context.randomPositionAmount > 0.0f)
    {
        Float4 vx, vy, vz;
        RandomUnitVector(context.random, vx, vy, vz);
        px += vx * context.randomPositionAmount;
        py += vy * context.randomPositionAmount;
        pz += vz * context.randomPositionAmount;
    }

    ParticleArrays& particles = context.particles;
    const Vector3f* m = context.shape.column;
    const Vector3f* e = context.emitter;
    // Position offset: E (M p + translation).
    Float4 shaped[3], offset[3];
    for (int axis = 0; axis < 3; ++axis)
        shaped[axis] = m[0][axis] * px + m[1][axis] * py + m[2][axis] * pz + context.shape.translation[axis];
    for (int axis = 0; axis < 3; ++axis)
    {
        offset[axis] = e[0][axis] * shaped[0] + e[1][axis] * shaped[1] + e[2][axis] * shaped[2];
        AddLanes(&particles.position[axis][group], offset[axis]);
    }
    // Velocity: E of the normalised M d.
    Float4 vx = m[0].x * dx + m[1].x * dy + m[2].x * dz;
    Float4 vy = m[0].y * dx + m[1].y * dy + m[2].y * dz;
    Float4 vz = m[0].z * dx + m[1].z * dy + m[2].z * dz;
    // Normalising between the two matrices keeps the shape's scale out of the velocity's length,
    // while scale in the emitter columns still changes it.
    NormalizeOrForward(vx, vy, vz);
    for (int axis = 0; axis < 3; ++axis)
        StoreFloat4(&particles.velocity[axis][group], e[0][axis] * vx + e[1][axis] * vy + e[2][axis] * vz);

    // The angles come from the blended local direction, before either matrix, and are added to the
    // stored rotation. A direction of (1, 0, 0) adds no pitch and a quarter turn of yaw.
    if (context.alignToDirection && particles.usesRotation3D)
    {
        const Float4 lengthSquared = dx * dx + dz * dz;
        const Float4 l = ShapeSqrt4(lengthSquared);
        AddLanes(&particles.rotation[0][group], Atan2Float4(-dy, l));
        const Int4 flat = lengthSquared <= SplatFloat4(1e-30f);
        const Float4 safe = flat ? SplatFloat4(1.0f) : l;
        const Float4 a = flat ? dy : -dx / safe;
        const Float4 b = flat ? SplatFloat4(0.0f) : dz / safe;
        AddLanes(&particles.rotation[1][group], Atan2Float4(-a, -b));
    }
    if (context.writeRotationAxis && particles.usesRotationAxis)
    {
        // The axis is the direction turned by a quarter turn in the xy plane. If that part is no
        // longer than 0.1, the transformed position offset is turned instead, and if that is too
        // short as well the axis becomes (0, 1, 0).
        Float4 ax = -dy, ay = dx;
        const Int4 fromPosition = ax * ax + ay * ay <= SplatFloat4(0.01f);
        ax = fromPosition ? -offset[1] : ax;
        ay = fromPosition ? offset[0] : ay;
        const Float4 lengthSquared = ax * ax + ay * ay;
        const Int4 fallback = lengthSquared <= SplatFloat4(0.01f);
        const Float4 inverse = RsqrtFloat4(fallback ? SplatFloat4(1.0f) : lengthSquared);
        StoreFloat4(&particles.rotationAxis[0][group], fallback ? SplatFloat4(0.0f) : ax * inverse);
        StoreFloat4(&particles.rotationAxis[1][group], fallback ? SplatFloat4(1.0f) : ay * inverse);
        StoreFloat4(&particles.rotationAxis[2][group], SplatFloat4(0.0f));
    }
}

namespace
{
// The constants of one emission call's walk over "arc" or "radius".
struct ShapeWalk
{
    int32_t mode;
    float range;     // V: radians of the arc, or the edge's radius
    float step;      // range times "spread"
    float after;     // the walk after and before this step, in the range's unit
    float before;
    float burstDivisor;
    ShapeEmissionTiming timing;
    size_t first;
};

// Brings range, step, after and before to one unit, which WalkedValue relies on: radians for an
// arc given in degrees with walk positions in turns, and plain length for a radius.
ShapeWalk MakeWalk(const MultiModeParameter& parameter, bool isArc, float after, float before, const ShapeEmitArguments& arguments)
{
    ShapeWalk walk;
    walk.mode = parameter.mode;
    walk.range = isArc ? parameter.value / 360.0f * kTwoPi : parameter.value;
    walk.step = walk.range * parameter.spread;
    walk.after = isArc ? after * kTwoPi : after;
    walk.before = isArc ? before * kTwoPi : before;
    const float n = float(arguments.emissionCount);
    // On a full circle the end meets the start, so n particles need n gaps: four land at 0, 90,
    // 180 and 270 degrees. Otherwise n - 1 gaps let the last one reach the end: four on 180
    // degrees land at 0, 60, 120 and 180.
    if (isArc && parameter.value == 360.0f)
        walk.burstDivisor = std::max(n, 1.0f);
    else
        walk.burstDivisor = n > 1.0f ? n - 1.0f : 1.0f;
    walk.timing = arguments.timing;
    walk.first = arguments.first;
    return walk;
}

// The walked value of the four particles from `group`.
Float4 WalkedValue(const ShapeWalk& walk, Rand4& random, size_t group)
{
    const float base = float(group - walk.first);
    const Float4 k = Float4{base, base + 1.0f, base + 2.0f, base + 3.0f};
    const Float4 V = SplatFloat4(walk.range);
    const Float4 s = SplatFloat4(walk.step);
    const bool stepped = walk.step > 0.0f;
    // Snaps down to a multiple of the step, or passes the value through when the spread is 0. A
    // range of 360 degrees with a spread of 0.25 turns 100 degrees into 90.
    auto quantise = [&](Float4 w) { return stepped ? s * FloorFloat4(w / s) : w; };
    switch (walk.mode)
    {
    case kShapeParameterModeLoop:
    case kShapeParameterModePingPong:
    {
        // An empty range has nowhere to walk.
        if (!(walk.range > 0.0f))
            return SplatFloat4(0.0f);
        // A fraction of 0 is the walk position after this step and 1 the one before it; the clamp
        // keeps particles inside that stretch.
        Float4 f = (walk.timing.firstIndex + k) * walk.timing.stepFraction;
        f = MinFloat4(MaxFloat4(f, SplatFloat4(0.0f)), SplatFloat4(1.0f));
        Float4 w = quantise(walk.after + (walk.before - walk.after) * f);
        if (walk.mode == kShapeParameterModeLoop)
        {
            // Truncation leaves the remainder of a negative walk negative, so the next line lifts
            // it by V. With V = 2, w = 5 gives 1 and w = -0.5 gives 1.5.
            w = w - V * TruncateLanes(w / V);
            return w < SplatFloat4(0.0f) ? w + V : w;
        }
        // Folds the walk into a triangle wave of period 2V whose second half is mirrored. With V =
        // 2, w = 3 gives x = 1.5, mirrored to about 0.5, so the value is about 1.
        Float4 x = AbsFloat4(w / V - 2.0f * TruncateLanes(w / (2.0f * V)));
        // The small subtraction keeps the turning point below 1; at exactly 1 the floor on the
        // next line would throw the value back to 0.
        x = x >= SplatFloat4(1.0f) ? 2.0f - x - 0.000001f : x;
        return V * (x - FloorFloat4(x));
    }
    case kShapeParameterModeBurstSpread:
        return quantise(V * k / walk.burstDivisor);
    default:
        return RandomSpreadValue4(random, V, s);
    }
}

// State the shape emitters share during one Emit. It refers to the module and the caller's
// arguments, so it must not outlive that call.
struct ShapeCall
{
    ShapeModule& module;
    const ShapeEmitArguments& arguments;
    ShapeFinishContext finish;
    size_t end;
    ShapeTextureSampler texture;
};

// Runs `kernel` (filling the lanes of a group and returning the random direction amount the
// finishing step applies) over every group of new particles.
template<class Kernel>
void RunGroups(ShapeCall& call, Kernel&& kernel)
{
    // Groups count from the first new particle, and the last one may be partly filled: with first
    // 5 and end 11 they cover 5 to 8 and 9 to 12. The particle arrays therefore need room for the
    // unused lanes.
    for (size_t group = call.arguments.first; group < call.end; group += 4)
    {
        ShapeLanes lanes;
        const float randomDirection = kernel(group, lanes);
        FinishShapeEmission(call.finish, group, lanes, randomDirection);
        // Kernels must fill u and v, since the texture step reads them after the particles have
        // been written.
        if (call.texture.HasPixels())
            call.texture.ModulateParticles(call.finish.particles, group, call.end, lanes.u, lanes.v);
    }
}

void SetDirection(ShapeLanes& lanes, float x, float y, float z)
{
    lanes.direction[0] = SplatFloat4(x);
    lanes.direction[1] = SplatFloat4(y);
    lanes.direction[2] = SplatFloat4(z);
}

void EmitSphere(ShapeCall& call, bool hemisphere)
{
    ShapeModule& m = call.module;
    const float r = m.radius.value;
    // The lower limit keeps the cube root's input above zero, which ShapeCbrt4 needs.
    const float k = std::max(1.0f - m.radiusThickness, 0.001f);
    RunGroups(call, [&](size_t, ShapeLanes& lanes) {
        const Float4 u1 = DrawUniform4(m.m_Random);
        Float4 u2 = DrawUniform4(m.m_Random);
        const Float4 u3 = DrawUniform4(m.m_Random);
        if (hemisphere)
            u2 = u2 * 0.5f + 0.5f;
        const Float4 z = u2 * 2.0f - 1.0f;
        // Interpolates from 1 to k and takes the cube root, because the volume inside a radius
        // grows with its cube. With r = 1 and radiusThickness 0.5 the radii run from about 0.79 to
        // 1.
        const Float4 q = r * ShapeCbrt4(1.0f - u3 + u3 * k);
        const Float4 ring = ShapeSqrt4(MaxFloat4(1.0f - z * z, SplatFloat4(0.0f)));
        // The position doubles as the outward direction; FinishShapeEmission normalises it, and a
        // radius of 0 yields (0, 0, 1).
        lanes.position[0] = lanes.direction[0] = q * ring * CosTurnsFloat4(u1);
        lanes.position[1] = lanes.direction[1] = q * ring * SinTurnsFloat4(u1);
        lanes.position[2] = lanes.direction[2] = q * z;
        lanes.u = u1;
        lanes.v = u2;
        return m.randomDirectionAmount;
    });
}

void EmitBox(ShapeCall& call)
{
    ShapeModule& m = call.module;
    RunGroups(call, [&](size_t, ShapeLanes& lanes) {
        lanes.u = DrawUniform4(m.m_Random);
        lanes.v = DrawUniform4(m.m_Random);
        lanes.position[0] = lanes.u - 0.5f;
        lanes.position[1] = lanes.v - 0.5f;
        lanes.position[2] = DrawUniform4(m.m_Random) - 0.5f;
        SetDirection(lanes, 0.0f, 0.0f, 1.0f);
        return m.randomDirectionAmount;
    });
}

// Faces (shell) or edges of the unit cube: one axis per lane is pinned to a face, or all but one.
void EmitBoxSurface(ShapeCall& call, bool edges)
{
    ShapeModule& m = call.module;
    RunGroups(call, [&](size_t, ShapeLanes& lanes) {
        Float4 c[3];
        for (int axis = 0; axis < 3; ++axis)
            c[axis] = DrawUniform4(m.m_Random);
        // A face value of 1 pins y for the shell and leaves x and z free; for edges it pins x and
        // z and leaves y free.
        const UInt4 face = DrawRand4(m.m_Random) % 3u;
        for (int axis = 0; axis < 3; ++axis)
        {
            const Float4 thickness = DrawUniform4(m.m_Random);
            const Int4 pinned = edges ? (face != unsigned(axis)) : (face == unsigned(axis));
            const Float4 side = c[axis] >= SplatFloat4(0.5f) ? SplatFloat4(1.0f) : SplatFloat4(0.0f);
            c[axis] = pinned ? side : c[axis];
            c[axis] *= 1.0f - thickness + thickness * (1.0f - m.boxThickness[axis]);
            lanes.position[axis] = c[axis] - 0.5f;
        }
        lanes.u = c[0];
        lanes.v = c[1];
        SetDirection(lanes, 0.0f, 0.0f, 1.0f);
        return m.randomDirectionAmount;
    });
}

void EmitArcShape(ShapeCall& call)
{
    ShapeModule& m = call.module;
    const ShapeWalk walk = MakeWalk(m.arc, true, m.m_ArcPosition, m.m_PreviousArcPosition, call.arguments);
    const float r = m.radius.value;
    const float k = std::max(1.0f - m.radiusThickness, 0.001f);
    const float alpha = m.angle * (3.14159265f / 180.0f);
    const float sinAlpha = __builtin_sinf(alpha), cosAlpha = __builtin_cosf(alpha);
    const float A = m.randomDirectionAmount;
    const int32_t type = m.type;
    RunGroups(call, [&](size_t group, ShapeLanes& lanes) {
        const Float4 theta = WalkedValue(walk, m.m_Random, group) * kTurnsPerRadian;
        const Float4 cosTheta = CosTurnsFloat4(theta);
        const Float4 sinTheta = SinTurnsFloat4(theta);
        switch (type)
        {
        case kShapeCone:
        case kShapeConeVolume:
        {
            const Float4 u = DrawUniform4(m.m_Random);
            // The root of v gives a radius spread evenly by area. With radiusThickness 0, k is 1
            // and the particles sit on the rim.
            const Float4 v = 1.0f - u + u * k;
            const Float4 rho = ShapeSqrt4(v);
            lanes.position[0] = r * rho * cosTheta;
            lanes.position[1] = r * rho * sinTheta;
            lanes.position[2] = SplatFloat4(0.0f);
            lanes.u = v * cosTheta * 0.5f + 0.5f;
            lanes.v = v * sinTheta * 0.5f + 0.5f;
            if (type == kShapeCone)
            {
                // The point on the base disc sets the tilt: straight along z at the centre and the
                // full angle at the rim, so 30 degrees at theta 0 gives (0.5, 0, 0.866).
                Float4 qx = rho * cosTheta, qy = rho * sinTheta;
                // Mixes in another random point of the same disc, so for amounts up to 1 the
                // direction stays inside the cone. The kernel then returns 0, as
                // FinishShapeEmission would otherwise randomise a second time, over the whole
                // sphere.
                if (A > 0.0f)
                {
                    const Float4 ua = DrawUniform4(m.m_Random);
                    const Float4 ub = DrawUniform4(m.m_Random);
                    const Float4 rhoRandom = ShapeSqrt4(1.0f - ub + 0.001f * ub);
                    qx += (rhoRandom * CosTurnsFloat4(ua) - qx) * A;
                    qy += (rhoRandom * SinTurnsFloat4(ua) - qy) * A;
                }
                lanes.direction[0] = sinAlpha * qx;
                lanes.direction[1] = sinAlpha * qy;
                lanes.direction[2] = SplatFloat4(cosAlpha);
                return 0.0f;
            }
            Float4 nx = sinAlpha * rho * cosTheta, ny = sinAlpha * rho * sinTheta, nz = SplatFloat4(cosAlpha);
            lanes.direction[0] = nx;
            lanes.direction[1] = ny;
            lanes.direction[2] = nz;
            const Float4 lengthSquared = nx * nx + ny * ny + nz * nz;
            const Int4 usable = lengthSquared > SplatFloat4(1e-30f);
            const Float4 inverse = usable ? RsqrtFloat4(lengthSquared) : SplatFloat4(0.0f);
            // A distance along the slanted line, not a height: with 30 degrees, length 5 and a
            // draw of 1, a rim particle at theta 0 moves 2.5 in x and 4.33 in z.
            const Float4 along = DrawUniform4(m.m_Random) * m.length * inverse;
            lanes.position[0] += nx * along;
            lanes.position[1] += ny * along;
            lanes.position[2] += nz * along;
            return A;
        }
        case kShapeCircle:
        {
            // The inner radius squared, so that the root below spreads points evenly over the
            // ring's area; radiusThickness 0.5 gives 0.25 and radii from 0.5 to 1 times r.
            const float c = (1.0f - m.radiusThickness) * (1.0f - m.radiusThickness);
            const Float4 rho = ShapeSqrt4(c + (1.0f - c) * DrawUniform4(m.m_Random));
            lanes.position[0] = r * rho * cosTheta;
            lanes.position[1] = r * rho * sinTheta;
            lanes.position[2] = SplatFloat4(0.0f);
            lanes.direction[0] = cosTheta;
            lanes.direction[1] = sinTheta;
            lanes.direction[2] = SplatFloat4(0.0f);
            lanes.u = rho * cosTheta * 0.5f + 0.5f;
            lanes.v = rho * sinTheta * 0.5f + 0.5f;
            return A;
        }
        default:  // donut
        {
            const Float4 phi = DrawUniform4(m.m_Random);
            const Float4 rho = k + (1.0f - k) * DrawUniform4(m.m_Random);
            const Float4 cosPhi = CosTurnsFloat4(phi), sinPhi = SinTurnsFloat4(phi);
            // Distance from the donut's axis: with r = 2, donutRadius 0.5 and rho 1 it is 2.5 at
            // phi 0 and 1.5 half a turn later.
            const Float4 ring = r + m.donutRadius * rho * cosPhi;
            lanes.position[0] = ring * cosTheta;
            lanes.position[1] = ring * sinTheta;
            lanes.position[2] = m.donutRadius * rho * sinPhi;
            lanes.direction[0] = cosTheta * cosPhi;
            lanes.direction[1] = sinTheta * cosPhi;
            lanes.direction[2] = sinPhi;
            lanes.u = rho * cosPhi * 0.5f + 0.5f;
            lanes.v = rho * sinPhi * 0.5f + 0.5f;
            return A;
        }
        }
    });
}

void EmitEdge(ShapeCall& call)
{
    ShapeModule& m = call.module;
    const ShapeWalk walk = MakeWalk(m.radius, false, m.m_RadiusPosition, m.m_PreviousRadiusPosition, call.arguments);
    const float r = m.radius.value;
    RunGroups(call, [&](size_t group, ShapeLanes& lanes) {
        const Float4 L = WalkedValue(walk, m.m_Random, group);
        // Stretches [0, r] over the whole edge from -r to r: with r = 2 a walked value of 0.5
        // lands at -1.
        lanes.position[0] = 2.0f * L - r;
        lanes.position[1] = lanes.position[2] = SplatFloat4(0.0f);
        SetDirection(lanes, 0.0f, 1.0f, 0.0f);
        lanes.u = L / r;
        lanes.v = SplatFloat4(0.0f);
        return m.randomDirectionAmount;
    });
}

// Positions, directions and colours from the surface of the mesh data held for this step.
void EmitFromMeshSurface(ShapeCall& call)
{
    ShapeModule& m = call.module;
    static const float kForward[3] = {0.0f, 0.0f, 1.0f};
    static const float kNoUV[2] = {0.0f, 0.0f};
    static const uint32_t kWhite = 0xFFFFFFFFu;
    const VertexData& vertices = m.m_MeshData->vertexData;
    // A missing channel is replaced by one constant with stride 0, so each vertex reads the same
    // value.
    auto channel = [&](int32_t index, const void* fallback) {
        uint32_t stride = 0;
        const uint8_t* data = vertices.GetChannelPointer(index, 0, stride);
        return data != nullptr ? ShapeMeshChannel{data, stride} : ShapeMeshChannel{static_cast<const uint8_t*>(fallback), 0};
    };
    ShapeMeshSource source;
    source.position = channel(kVertexChannelPosition, kForward);
    source.normal = channel(kVertexChannelNormal, kForward);
    source.uv = channel(kVertexChannelTexCoord0 + m.m_TextureUVChannel, kNoUV);
    // For colour the zero stride is also a signal: ReadCorner then takes the material colour and
    // does not read this white.
    source.color = m.m_UseMeshColors ? channel(kVertexChannelColor, &kWhite) : ShapeMeshChannel{reinterpret_cast<const uint8_t*>(&kWhite), 0};
    source.floatColors = vertices.channels.channels[kVertexChannelColor].format == kChannelFormatFloat32;
    source.primitives = m.m_Primitives.data();
    source.primitiveCount = m.m_Primitives.size();
    source.lookup = m.m_PrimitiveLookup.data();
    source.lookupCount = m.m_PrimitiveLookup.size();
    source.total = m.m_SurfaceTotal;
    source.cornersPerPrimitive = m.m_PrimitiveVertexCount;
    source.materialColors = m.m_MaterialColors.data();
    source.normalOffset = m.m_MeshNormalOffset;
    source.skinning = m.m_SkinningSnapshot;
    ParticleArrays& particles = call.finish.particles;
    for (size_t group = call.arguments.first; group < call.end; group += 4)
    {
        ShapeMeshSample sample;
        SampleMeshSurface4(m.placementMode, source, call.texture, m.m_Random, sample);
        ShapeLanes lanes;
        for (int axis = 0; axis < 3; ++axis)
        {
            lanes.position[axis] = sample.position[axis];
            lanes.direction[axis] = sample.normal[axis];
        }
        FinishShapeEmission(call.finish, group, lanes, m.randomDirectionAmount);
        for (size_t lane = 0; lane < 4; ++lane)
        {
            const size_t index = group + lane;
            uint32_t& color = particles.color.data()[index];
            color = MultiplyPackedColors(color, sample.color[lane]);
            // The top byte is alpha. A new particle left fully transparent is put at the maximum
            // age; the index test keeps slots past the end from being aged.
            if (index < call.end && (color >> 24) == 0)
                particles.agePercent[index] = kParticleMaxAgePercent;
        }
    }
}

void EmitRectangle(ShapeCall& call)
{
    ShapeModule& m = call.module;
    // Rectangle particles keep the rotation axis the storage holds.
    call.finish.writeRotationAxis = false;
    RunGroups(call, [&](size_t, ShapeLanes& lanes) {
        lanes.u = DrawUniform4(m.m_Random);
        lanes.v = DrawUniform4(m.m_Random);
        lanes.position[0] = lanes.u - 0.5f;
        lanes.position[1] = lanes.v - 0.5f;
        lanes.position[2] = SplatFloat4(0.0f);
        SetDirection(lanes, 0.0f, 0.0f, 1.0f);
        return m.randomDirectionAmount;
    });
}
}

// Expects the new particles to be in the arrays already, from arguments.first up to Count(); with
// none to place it returns before drawing anything.
void ShapeModule::Emit(ParticleArrays& particles, const ShapeEmitArguments& arguments)
{
    const size_t end = particles.Count();
    if (arguments.first >= end)
        return;
    ShapeCall call{*this, arguments,
        ShapeFinishContext{particles, m_Random, BuildShapeMatrix(arguments.state.m_ShapeScale), {}, randomDirectionAmount,
            sphericalDirectionAmount, randomPositionAmount, alignToDirection, arguments.wantsRotationAxis},
        end, {}};
    call.texture.Init(*this);
    for (int column = 0; column < 3; ++column)
    {
        const Matrix4x4f& e = arguments.emitterMatrix;
        call.finish.emitter[column] = Vector3f(e.Get(0, column), e.Get(1, column), e.Get(2, column));
    }
    switch (type)
    {
    case kShapeMesh:
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
    case kShapeSprite:
    case kShapeSpriteRenderer:
        // SampleMeshSurface4 reads a primitive even when the list is empty, so at least one is
        // required here. Without it or the mesh data, the particles stay as they were.
        if (m_MeshData != nullptr && !m_Primitives.empty())
            EmitFromMeshSurface(call);
        break;
    case kShapeSphere: EmitSphere(call, false); break;
    case kShapeHemisphere: EmitSphere(call, true); break;
    case kShapeBox: EmitBox(call); break;
    case kShapeBoxShell: EmitBoxSurface(call, false); break;
    case kShapeBoxEdge: EmitBoxSurface(call, true); break;
    case kShapeCone:
    case kShapeConeVolume:
    case kShapeCircle:
    case kShapeDonut: EmitArcShape(call); break;
    case kShapeEdge: EmitEdge(call); break;
    case kShapeRectangle: EmitRectangle(call); break;
    default: break;  // surfaces without their data, and the old shell forms: as set
    }
}
