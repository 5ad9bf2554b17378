#pragma once
// Probe tessellations built by code: single inner and outer cells, and a regular grid of probes
// cut into tetrahedra with their neighbours linked.
#include <algorithm>
#include <cstdint>
#include <map>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Math/Matrix3x3f.h"

inline Tetrahedron MakeProbeCell(int32_t i0, int32_t i1, int32_t i2, int32_t i3)
{
    Tetrahedron cell;
    const int32_t corners[4] = { i0, i1, i2, i3 };
    std::copy(corners, corners + 4, cell.indices);
    return cell;
}

// Appends an inner tetrahedron over four probes, with the matrix that maps an offset from
// corner 3 to the weights of corners 0-2. Neighbours stay -1.
inline int32_t AddInnerTetrahedron(LightProbeData& data, int32_t i0, int32_t i1, int32_t i2, int32_t i3)
{
    const Vector3f v3 = data.m_Positions[i3];
    const Vector3f edges[3] = { data.m_Positions[i0] - v3, data.m_Positions[i1] - v3, data.m_Positions[i2] - v3 };
    Matrix3x3f toWeights;
    for (int column = 0; column < 3; ++column)
    {
        toWeights.Get(0, column) = (&edges[column].x)[0];
        toWeights.Get(1, column) = (&edges[column].x)[1];
        toWeights.Get(2, column) = (&edges[column].x)[2];
    }
    toWeights.Invert();
    Tetrahedron tetrahedron = MakeProbeCell(i0, i1, i2, i3);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            tetrahedron.matrix[column * 3 + row] = toWeights.Get(row, column);
    data.m_Tetrahedralization.m_Tetrahedra.push_back(tetrahedron);
    return static_cast<int32_t>(data.m_Tetrahedralization.m_Tetrahedra.size()) - 1;
}

// Appends the outer cell of hull triangle (i0, i1, i2), whose normal (v2 - v0) x (v1 - v0) points
// out of the hull, with the polynomial in t whose root moves the triangle along the probes' hull
// rays through the point: cubic (kind -1, normalised) or quadratic (any other negative kind,
// valid when the cubic term vanishes, as for parallel rays). Neighbours stay -1.
inline int32_t AddOuterCell(LightProbeData& data, int32_t i0, int32_t i1, int32_t i2, int32_t kind)
{
    const Vector3f* positions = data.m_Positions.data();
    const Vector3f* rays = data.m_Tetrahedralization.m_HullRays.data();
    const Vector3f e1 = positions[i1] - positions[i0];
    const Vector3f e2 = positions[i2] - positions[i0];
    const Vector3f d1 = rays[i1] - rays[i0];
    const Vector3f d2 = rays[i2] - rays[i0];
    const Vector3f r0 = rays[i0];
    const Vector3f n0 = Cross(e1, e2);
    const Vector3f n1 = Cross(e1, d2) + Cross(d1, e2);
    const Vector3f n2 = Cross(d1, d2);
    // det(e1 + t d1, e2 + t d2, (p - v0) - t r0) as c0 + c1 t + c2 t^2 + c3 t^3, each affine in p:
    // a gradient and the value at p = 0.
    const Vector3f v0 = positions[i0];
    const Vector3f gradients[3] = { n0, n1, n2 };
    const float constants[4] = { -Dot(v0, n0), -Dot(v0, n1) - Dot(r0, n0), -Dot(v0, n2) - Dot(r0, n1), -Dot(r0, n2) };
    Tetrahedron cell = MakeProbeCell(i0, i1, i2, kind);
    for (int row = 0; row < 3; ++row)
    {
        // Cubic rows: t^2, t, 1 over the t^3 factor; quadratic rows: t^2, t, 1.
        const int power = 2 - row;
        const float scale = kind == -1 ? 1.0f / constants[3] : 1.0f;
        const Vector3f gradient = gradients[power];
        cell.matrix[0 * 3 + row] = gradient.x * scale;
        cell.matrix[1 * 3 + row] = gradient.y * scale;
        cell.matrix[2 * 3 + row] = gradient.z * scale;
        cell.matrix[3 * 3 + row] = constants[power] * scale;
    }
    data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    return static_cast<int32_t>(data.m_Tetrahedralization.m_Tetrahedra.size()) - 1;
}

inline int32_t GridProbeIndex(int32_t side, int32_t x, int32_t y, int32_t z)
{
    return x + side * (y + side * z);
}

// side^3 probes spacing apart from the origin, each cube of eight cut into six tetrahedra along
// its main diagonal (the same cut in every cube, so faces match), neighbours linked across
// shared faces; hull faces keep neighbour -1. No outer cells.
inline void BuildProbeGrid(LightProbeData& data, int32_t side, float spacing)
{
    data.m_Positions.clear();
    data.m_Tetrahedralization.m_Tetrahedra.clear();
    for (int32_t z = 0; z < side; ++z)
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                data.m_Positions.push_back(Vector3f(x * spacing, y * spacing, z * spacing));
    const int32_t axisOrders[6][3] = { {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0} };
    for (int32_t z = 0; z + 1 < side; ++z)
        for (int32_t y = 0; y + 1 < side; ++y)
            for (int32_t x = 0; x + 1 < side; ++x)
                for (const auto& order : axisOrders)
                {
                    int32_t step[3] = { x, y, z };
                    int32_t corners[4];
                    corners[0] = GridProbeIndex(side, step[0], step[1], step[2]);
                    for (int32_t k = 0; k < 3; ++k)
                    {
                        ++step[order[k]];
                        corners[k + 1] = GridProbeIndex(side, step[0], step[1], step[2]);
                    }
                    AddInnerTetrahedron(data, corners[0], corners[1], corners[2], corners[3]);
                }
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::pair<int32_t, int32_t>> openFaces;
    dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    for (int32_t cell = 0; cell < static_cast<int32_t>(cells.size()); ++cell)
        for (int32_t opposite = 0; opposite < 4; ++opposite)
        {
            int32_t face[3];
            int32_t count = 0;
            for (int32_t k = 0; k < 4; ++k)
                if (k != opposite)
                    face[count++] = cells[cell].indices[k];
            std::sort(face, face + 3);
            const auto key = std::make_tuple(face[0], face[1], face[2]);
            const auto found = openFaces.find(key);
            if (found == openFaces.end())
            {
                openFaces.emplace(key, std::make_pair(cell, opposite));
                continue;
            }
            cells[cell].neighbors[opposite] = found->second.first;
            cells[found->second.first].neighbors[found->second.second] = cell;
            openFaces.erase(found);
        }
}

inline Vector3f UnitProbeVector(const Vector3f& v)
{
    return v / Magnitude(v);
}

// Closes the hull of a tessellation whose open faces keep neighbour -1: every probe on an open
// face gets a hull ray (the normalised sum of its faces' outward normals), every open face an
// outer cell (cubic, or quadratic where the rays make the cubic term vanish) linked to its inner
// cell and to the outer cells across its edges, so that every neighbour names a cell.
inline void CloseProbeHull(LightProbeData& data)
{
    dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    data.m_Tetrahedralization.m_HullRays.resize_initialized(data.m_Positions.size(), Vector3f::zero);
    struct OpenFace
    {
        int32_t cell;
        int32_t opposite;
        int32_t corners[3];   // wound so that (v2 - v0) x (v1 - v0) points out
    };
    std::vector<OpenFace> faces;
    const int32_t innerCount = static_cast<int32_t>(cells.size());
    for (int32_t cell = 0; cell < innerCount; ++cell)
        for (int32_t opposite = 0; opposite < 4; ++opposite)
        {
            if (cells[cell].neighbors[opposite] >= 0)
                continue;
            OpenFace face { cell, opposite, {} };
            int32_t count = 0;
            for (int32_t k = 0; k < 4; ++k)
                if (k != opposite)
                    face.corners[count++] = cells[cell].indices[k];
            const Vector3f& v0 = data.m_Positions[face.corners[0]];
            const Vector3f outward = Cross(data.m_Positions[face.corners[2]] - v0, data.m_Positions[face.corners[1]] - v0);
            if (Dot(outward, data.m_Positions[cells[cell].indices[opposite]] - v0) > 0.0f)
                std::swap(face.corners[1], face.corners[2]);
            const Vector3f normal = UnitProbeVector(Cross(data.m_Positions[face.corners[2]] - v0, data.m_Positions[face.corners[1]] - v0));
            for (int32_t corner : face.corners)
                data.m_Tetrahedralization.m_HullRays[corner] += normal;
            faces.push_back(face);
        }
    for (Vector3f& ray : data.m_Tetrahedralization.m_HullRays)
        if (SqrMagnitude(ray) > 0.0f)
            ray = UnitProbeVector(ray);

    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> openEdges;   // sorted edge -> outer cell, its corner
    for (const OpenFace& face : faces)
    {
        const Vector3f* rays = data.m_Tetrahedralization.m_HullRays.data();
        const Vector3f d1 = rays[face.corners[1]] - rays[face.corners[0]];
        const Vector3f d2 = rays[face.corners[2]] - rays[face.corners[0]];
        const bool cubic = std::fabs(Dot(rays[face.corners[0]], Cross(d1, d2))) > 0.001f;
        const int32_t outer = AddOuterCell(data, face.corners[0], face.corners[1], face.corners[2], cubic ? -1 : -2);
        cells[outer].neighbors[3] = face.cell;
        cells[face.cell].neighbors[face.opposite] = outer;
        for (int32_t k = 0; k < 3; ++k)
        {
            const int32_t a = face.corners[(k + 1) % 3];
            const int32_t b = face.corners[(k + 2) % 3];
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto found = openEdges.find(key);
            if (found == openEdges.end())
            {
                openEdges.emplace(key, std::make_pair(outer, k));
                continue;
            }
            cells[outer].neighbors[k] = found->second.first;
            cells[found->second.first].neighbors[found->second.second] = outer;
            openEdges.erase(found);
        }
    }
}
