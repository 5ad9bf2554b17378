/*
 * Picks a velocity for one agent by scoring candidate velocities against what surrounds it. Reset
 * fixes the agent's frame and size, the Add methods then turn neighbours, obstacles and walls into
 * flat discs, edges and walls in that frame, and SampleAdaptive searches a pattern of candidates
 * that shrinks around the best one found. Discs and edges are widened by the agent's radius, so
 * the agent itself can be swept as a point. ScoreCandidate reads the weights, horizon and edge
 * midpoints that SampleAdaptive stores, so a direct call needs a SampleAdaptive call before it
 * that got as far as storing them.
 */
#include "Modules/AI/crowd/VelocitySampler.h"

#include <cfloat>
#include <cmath>

#include "Modules/AI/carving/ObstacleShapes.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Runtime/Math/FloatMath.h"

namespace
{
// Impact times are divided by this, so a wall hit at 0.6 counts as one at 1.2.
constexpr float kWallWeight = 0.5f;
// The square of 0.05, compared with squared distances to avoid a root.
constexpr float kTouchDistanceSqr = 0.0025f;

Vector2f XZ(const Vector3f& v)
{
    return Vector2f(v.x, v.z);
}

float Dot2(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}

float Cross2(const Vector2f& u, const Vector2f& w)
{
    return u.x * w.y - u.y * w.x;
}

float Length2(const Vector2f& v)
{
    return std::sqrt(Dot2(v, v));
}

// Squared distance from the origin to segment p-q.
float OriginSegmentDistanceSqr(const Vector2f& p, const Vector2f& q)
{
    const Vector2f d = q - p;
    const float lengthSqr = Dot2(d, d);
    // A segment of no length would divide zero by zero below; its one point is the answer.
    if (lengthSqr == 0.0f)
        return Dot2(p, p);
    const Vector2f closest = p + d * Clamp01(Dot2(-p, d) / lengthSqr);
    return Dot2(closest, closest);
}

// Narrows entry and exit to the slab of halfWidth around offset along axis; a slab the ray runs
// along imposes no limit.
void ClipSlab(const Vector2f& w, const Vector2f& offset, const Vector2f& axis, float halfWidth, float& entry, float& exit, bool& used)
{
    const float speed = Dot2(axis, w);
    if (std::fabs(speed) <= 1e-6f)
        return;
    used = true;
    // Solves |axis . (w * t - offset)| <= halfWidth for t. Taking the absolute speed for the half
    // keeps entry before exit when the ray runs against the axis: speed -2, axis . offset -4 and
    // halfWidth 1 give centre 2, half 0.5, so 1.5 to 2.5.
    const float centre = Dot2(axis, offset) / speed;
    const float half = halfWidth / std::fabs(speed);
    const float slabEntry = centre - half;
    const float slabExit = centre + half;
    entry = slabEntry > entry ? slabEntry : entry;
    exit = slabExit < exit ? slabExit : exit;
}
}

bool SweepDisc(const Vector2f& origin, const Vector2f& w, const Vector2f& centre, float radius, float* t0, float* t1)
{
    const float a = Dot2(w, w);
    // Speeds under 0.01 count as standing still, which also keeps the divisions by a well defined.
    if (a < 0.0001f)
        return false;
    const Vector2f s = centre - origin;
    const float b = Dot2(s, w);
    const float k = Dot2(s, s) - radius * radius;
    // The roots of a*t*t - 2*b*t + k = 0, where the point is radius away from the centre. A centre
    // 3 ahead, radius 1 and speed 1 give a = 1, b = 3, k = 8 and times 2 and 4. A negative t0 with
    // a positive t1 means the origin is already inside.
    const float discriminant = b * b - a * k;
    if (discriminant < 0.0f)
        return false;
    const float root = std::sqrt(discriminant);
    *t0 = (b - root) / a;
    *t1 = (b + root) / a;
    return true;
}

// Must come before the Add methods, which convert with this frame and radius as they are called;
// items are not converted again later.
void VelocitySampler::Reset(const Vector3f& position, const Quaternionf& surfaceRotation, float radius, float height)
{
    m_DiscCount = m_WallCount = m_EdgeCount = 0;
    // The conjugate is the inverse for a unit quaternion, so surfaceRotation has to be normalised.
    m_ToLocal = Conjugate(surfaceRotation);
    m_Origin = position;
    m_Radius = radius;
    m_Height = height;
}

Vector3f VelocitySampler::ToLocal(const Vector3f& world) const
{
    return RotateVector(m_ToLocal, world - m_Origin);
}

Vector3f VelocitySampler::DirectionToLocal(const Vector3f& world) const
{
    return RotateVector(m_ToLocal, world);
}

void VelocitySampler::AddLocalDisc(const Vector2f& position, const Vector2f& velocity, float radius, float weight)
{
    // Items past the capacity are dropped without notice, so what is added first wins.
    if (m_DiscCount < kVelocitySamplerMaxItems)
        m_Discs[m_DiscCount++] = {position, velocity, radius, weight};
}

void VelocitySampler::AddLocalEdge(const Vector2f& start, const Vector2f& end, const Vector2f& velocity, float radius, float weight)
{
    if (m_EdgeCount >= kVelocitySamplerMaxItems)
        return;
    Edge& edge = m_Edges[m_EdgeCount++];
    // mid, direction and halfLength stay zero here until SampleAdaptive derives them from start
    // and end.
    edge = {};
    edge.start = start;
    edge.end = end;
    edge.velocity = velocity;
    edge.radius = radius;
    edge.weight = weight;
}

void VelocitySampler::AddLocalWall(const Vector2f& start, const Vector2f& end)
{
    if (m_WallCount < kVelocitySamplerMaxItems)
        m_Walls[m_WallCount++] = {start, end, kWallWeight};
}

void VelocitySampler::AddDisc(const Vector3f& position, const Vector3f& velocity, float radius, float weight)
{
    // The weight decides how much of the neighbour's velocity is used in ScoreCandidate, and so
    // how the two share the avoiding.
    AddLocalDisc(XZ(ToLocal(position)), XZ(DirectionToLocal(velocity)), m_Radius + radius, weight);
}

void VelocitySampler::AddCapsule(const Vector3f& centre, const Vector3f& extents, const Vector3f& axis, const Vector3f& velocity)
{
    Vector2f a, b;
    float rho = 0.0f;
    // The slice is taken between heights 0 and m_Height of the agent's frame, so a kind of 0 adds
    // nothing. Kind 2 is a stretched outline: a disc at both ends and a band between them, the
    // band alone having no rounded ends.
    const int kind = CapsuleSlice(&a, &b, &rho, ToLocal(centre), extents, DirectionToLocal(axis), 0.0f, m_Height);
    if (kind == 0)
        return;
    const Vector2f localVelocity = XZ(DirectionToLocal(velocity));
    const float radius = rho + m_Radius;
    AddLocalDisc(a, localVelocity, radius, 1.0f);
    if (kind == 2)
    {
        AddLocalDisc(b, localVelocity, radius, 1.0f);
        AddLocalEdge(a, b, localVelocity, radius, 1.0f);
    }
}

void VelocitySampler::AddBox(const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis,
    const Vector3f& velocity)
{
    Vector3f corners[8];
    BoxCorners(corners, ToLocal(centre), extents, DirectionToLocal(xAxis), DirectionToLocal(yAxis), DirectionToLocal(zAxis));
    Vector2f offsetEdges[2 * (kBoxSlicePoints + 1)];
    Vector2f hull[kBoxSlicePoints + 1];
    const int count = BoxSliceHull(offsetEdges, hull, corners, 0.0f, m_Height, m_Radius);
    if (count == 0)
        return;
    const Vector2f localVelocity = XZ(DirectionToLocal(velocity));
    bool faces[kBoxSlicePoints + 1];
    for (int k = 0; k < count; ++k)
    {
        const Vector2f& v0 = hull[k];
        const Vector2f& v1 = hull[(k + 1) % count];
        // An edge counts when the agent is on its outer side, or when the edge pushed out by the
        // agent's radius passes within 0.05 of the agent. Edges turned away are left out, since
        // the near ones are met first.
        faces[k] = Cross2(-v0, v1 - v0) <= 0.0f || OriginSegmentDistanceSqr(offsetEdges[2 * k], offsetEdges[2 * k + 1]) < kTouchDistanceSqr;
    }
    // A second pass, because a corner depends on the edges on both sides of it. hull[next] is
    // added once if either of them counts, which rounds the corner between the bands.
    for (int k = 0; k < count; ++k)
    {
        const int next = (k + 1) % count;
        if (faces[k])
            AddLocalEdge(hull[k], hull[next], localVelocity, m_Radius, 1.0f);
        if (faces[k] || faces[next])
            AddLocalDisc(hull[next], localVelocity, m_Radius, 1.0f);
    }
}

void VelocitySampler::AddWall(const Vector3f& start, const Vector3f& end)
{
    Vector2f p = XZ(ToLocal(start));
    Vector2f q = XZ(ToLocal(end));
    const Vector2f d = q - p;
    if (OriginSegmentDistanceSqr(p, q) < kTouchDistanceSqr)
    {
        // The agent touches the wall: keep it at least 0.025 in front, along its normal.
        const float length = Length2(d);
        const Vector2f n = length > 1e-5f ? d * (1.0f / length) : Vector2f::zero;
        // l is the wall's left normal and s the wall's signed distance along it. With s = 0.01 the
        // wall moves by 0.015, with s = -0.02 by 0.045, and from 0.025 up it stays. A wall of no
        // length has a zero normal and is added where it is.
        const Vector2f l(-n.y, n.x);
        const float s = Dot2(l, q);
        const float e = 0.025f - s > 0.0f ? 0.025f - s : 0.0f;
        p += l * e;
        q += l * e;
        AddLocalWall(p, q);
        return;
    }
    // Keeps walls whose front faces the agent: from (-1, 1) to (1, 1) the product is 2, and with
    // the ends swapped it is -2 and the wall is dropped.
    if (Cross2(-p, d) >= 0.0f)
        AddLocalWall(p, q);
}

float VelocitySampler::ScoreCandidate(const Vector2f& v, const Vector2f& c, const Vector2f& d) const
{
    const Vector2f origin = Vector2f::zero;
    // Starting at the horizon means later impacts change nothing.
    float t = m_Horizon;
    for (int k = 0; k < m_DiscCount; ++k)
    {
        const Disc& disc = m_Discs[k];
        // The velocity relative to a blend of the disc's and the agent's current one. Weight 1
        // leaves the whole avoidance to this agent; at 0.5 it is measured against the average of
        // the two, so each side can do half.
        const Vector2f w = v - (disc.velocity * disc.weight + c * (1.0f - disc.weight));
        float t0, t1;
        if (!SweepDisc(origin, w, disc.position, disc.radius, &t0, &t1))
            continue;
        // Already overlapping: the time becomes a positive value that grows as the way out gets
        // shorter. A disc of radius 1 centred 0.1 ahead gives 1.8 / 1.1 = 1.64 when moving in and
        // 2.2 / 0.9 = 2.44 when backing out, so backing out scores better.
        if (t0 < 0.0f && t1 > 0.0f)
            t0 = -2.0f * t0 / t1;
        if (t0 >= 0.0f && t0 < t)
            t = t0;
    }
    for (int k = 0; k < m_EdgeCount; ++k)
    {
        const Edge& edge = m_Edges[k];
        const Vector2f w = v - (edge.velocity * edge.weight + c * (1.0f - edge.weight));
        float t0, t1;
        if (edge.halfLength < 1e-6f)
        {
            if (!SweepDisc(origin, w, edge.mid, edge.radius, &t0, &t1))
                continue;
        }
        else
        {
            t0 = -FLT_MAX;
            t1 = FLT_MAX;
            bool used = false;
            const Vector2f normal(-edge.direction.y, edge.direction.x);
            // The band is a rectangle around mid: halfLength along the edge and radius to either
            // side. Its crossing is the overlap of the two slabs.
            ClipSlab(w, edge.mid, edge.direction, edge.halfLength, t0, t1, used);
            ClipSlab(w, edge.mid, normal, edge.radius, t0, t1, used);
            // With both slabs skipped the times are still the FLT_MAX limits and mean nothing.
            if (!used || t1 < t0)
                continue;
        }
        if (t0 < 0.0f && t1 > 0.0f)
            t0 = -2.0f * t0 / t1;
        const Vector2f along = edge.end - edge.start;
        const float alongSqr = Dot2(along, along);
        // u is where along the edge the hit falls. The factor below is 1 at the ends and 0.5 in
        // the middle (0.625 at a quarter), so a hit near the middle counts as sooner and
        // candidates are drawn towards the nearer end.
        const float u = alongSqr > 0.0f ? Clamp01(Dot2(w * t0 - edge.start, along) / alongSqr) : 0.0f;
        const float centred = 1.0f - 2.0f * u;
        t0 *= 0.5f + 0.5f * centred * centred;
        if (t0 >= 0.0f && t0 < t)
            t = t0;
    }
    for (int k = 0; k < m_WallCount; ++k)
    {
        const Wall& wall = m_Walls[k];
        const Vector2f span = wall.end - wall.start;
        const float denominator = Cross2(v, span);
        if (std::fabs(denominator) < 1e-6f)
            continue;
        // Solves v * s = start + span * u. Walls do not move, so the candidate itself is used and
        // not a relative velocity.
        const float s = Cross2(wall.start, span) / denominator;
        const float u = Cross2(wall.start, v) / denominator;
        if (s < 0.0f || u < 0.0f || u > 1.0f)
            continue;
        const float weighted = s / wall.weight;
        t = weighted < t ? weighted : t;
    }
    // The 0.1 keeps the impact term finite: it falls from 10 times its weight at t = 0 to about
    // 0.91 times at the horizon.
    return m_Params.desiredVelocityWeight * Length2(v - d) * m_InvMaxSpeed + m_Params.currentVelocityWeight * Length2(v - c) * m_InvMaxSpeed
        + m_Params.impactTimeWeight / (t * m_InvHorizon + 0.1f);
}

Vector3f VelocitySampler::SampleAdaptive(const Vector3f& current, const Vector3f& desired, const AvoidanceQuality& quality, float maxSpeed,
    float horizon, int* candidates)
{
    *candidates = 0;
    // Edges need no test here, because AddCapsule and AddBox add a disc along with any edge. This
    // comes before the speed check, so an agent with nothing around it gets its desired velocity
    // back unchanged even at maxSpeed 0.
    if (horizon < 1e-5f || (m_WallCount == 0 && m_DiscCount == 0))
        return desired;
    if (maxSpeed < 1e-5f)
        return Vector3f::zero;
    // Done once here, since ScoreCandidate reads these values for every candidate.
    for (int k = 0; k < m_EdgeCount; ++k)
    {
        Edge& edge = m_Edges[k];
        edge.mid = (edge.start + edge.end) * 0.5f;
        const Vector2f direction = edge.end - edge.start;
        const float length = Length2(direction);
        edge.direction = length < 1e-6f ? Vector2f::zero : direction * (1.0f / length);
        edge.halfLength = length < 1e-6f ? 0.0f : length * 0.5f;
    }
    m_Params = quality;
    m_Horizon = horizon;
    m_InvHorizon = 1.0f / horizon;
    m_InvMaxSpeed = 1.0f / maxSpeed;

    const Vector2f c = XZ(DirectionToLocal(current));
    const Vector2f d = XZ(DirectionToLocal(desired));
    const float angle = std::atan2(d.y, d.x);

    // The limits match the size of pattern, 1 + 7 * 3; larger values would write past it.
    const int divisions = quality.divisions < 1 ? 1 : (quality.divisions > 7 ? 7 : quality.divisions);
    const int rings = quality.rings < 1 ? 1 : (quality.rings > 3 ? 3 : quality.rings);
    Vector2f pattern[1 + 7 * 3];
    int patternCount = 0;
    pattern[patternCount++] = Vector2f::zero;
    const float step = 2.0f * kPi / float(divisions);
    for (int ring = 0; ring < rings; ++ring)
    {
        // The outermost ring comes first: three rings have radii 1, 2/3 and 1/3. Every second ring
        // is turned by half a step so its points fall between those of its neighbours, and the
        // first ring starts in the desired direction.
        const float radius = float(rings - ring) / float(rings);
        float at = angle + step * 0.5f * float(ring % 2);
        for (int k = 0; k < divisions; ++k, at += step)
            pattern[patternCount++] = Vector2f(radius * std::cos(at), radius * std::sin(at));
    }

    // The small sideways part takes the centre off the desired line, so the pattern is not a
    // mirror image about it and a head-on meeting does not tie left with right.
    const Vector2f centre = d * quality.centreBias + Vector2f(d.y, -d.x) * 0.04f;
    float sampleRadius = maxSpeed * (1.0f - quality.centreBias);
    Vector2f result = centre;
    // The 0.001 leaves room for rounding at full speed.
    const float limitSqr = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int scored = 0;
    for (int level = 0; level < quality.depth; ++level)
    {
        Vector2f best = Vector2f::zero;
        float bestPenalty = FLT_MAX;
        for (int k = 0; k < patternCount; ++k)
        {
            // The very first candidate is the desired velocity itself, scored even above the speed
            // limit. On later levels k = 0 is the best of the level before, so a level can keep it
            // while the halved pattern looks closer around it.
            const Vector2f candidate = (level == 0 && k == 0) ? d : result + pattern[k] * sampleRadius;
            if (!(level == 0 && k == 0) && Dot2(candidate, candidate) > limitSqr)
                continue;
            const float penalty = ScoreCandidate(candidate, c, d);
            ++scored;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                best = candidate;
            }
        }
        result = best;
        sampleRadius *= 0.5f;
    }
    *candidates = scored;
    // y is zero in the surface frame, so the result lies in the agent's surface plane.
    return RotateVector(Conjugate(m_ToLocal), Vector3f(result.x, 0.0f, result.y));
}
