/*
 * Checks mesh data for consistency and generates the built-in shapes. Validate returns the text of
 * the first fault it meets, and an empty string means it found none. Each shape function fills a
 * Builder with vertices and triangles, then Finish turns that into a Mesh with a single submesh.
 * FindMaker maps a name to its shape function for both public routes: MakeBuiltinMesh builds a new
 * mesh for the caller on each call, while BuiltinMesh keeps one per name in a static cache and
 * hands out pointers to it.
 */
#include "engine/render/mesh.h"

#include <cmath>
#include <map>

#include <glm/geometric.hpp>

namespace engine {

// An out-of-range submesh yields a shared empty list, so callers can loop over the result without
// checking first. The reference to a real list lasts only as long as that submesh stays in place.
const std::vector<uint32_t>& Mesh::GetTriangles(size_t submesh) const {
    static const std::vector<uint32_t> kNone;
    return submesh < submeshes.size() ? submeshes[submesh].indices : kNone;
}

// Stream lengths are checked before indices: once every non-empty stream has n entries, an index
// below n is valid in all of them.
std::string Mesh::Validate() const {
    const size_t n = positions.size();
    auto stream = [n](size_t size, const char* what) -> std::string {
        if (size != 0 && size != n)
            return std::string(what) + " has " + std::to_string(size) + " entries for " + std::to_string(n) + " vertices";
        return {};
    };
    if (auto e = stream(normals.size(), "the normal stream"); !e.empty()) return e;
    if (auto e = stream(colors.size(), "the colour stream"); !e.empty()) return e;
    for (int c = 0; c < kUvChannels; ++c)
        if (auto e = stream(uvs[c].size(), ("texture-coordinate channel " + std::to_string(c)).c_str()); !e.empty())
            return e;
    if (auto e = stream(boneWeights.size(), "the bone-weight stream"); !e.empty()) return e;
    // A slot with zero weight may hold any bone number; only slots that contribute must name an
    // existing bind pose.
    for (size_t v = 0; v < boneWeights.size(); ++v)
        for (int k = 0; k < 4; ++k)
            if (boneWeights[v].weight[k] != 0.0f && boneWeights[v].bone[k] >= bindposes.size())
                return "vertex " + std::to_string(v) + " uses bone " + std::to_string(boneWeights[v].bone[k]) + " of " +
                       std::to_string(bindposes.size());
    for (size_t s = 0; s < submeshes.size(); ++s) {
        const auto& idx = submeshes[s].indices;
        if (idx.size() % 3 != 0)
            return "submesh " + std::to_string(s) + " has " + std::to_string(idx.size()) + " indices, not a multiple of 3";
        for (uint32_t i : idx)
            if (i >= n) return "submesh " + std::to_string(s) + " uses vertex " + std::to_string(i) + " of " + std::to_string(n);
    }
    return {};
}

// ---------------------------------------------------------------- built-in shapes

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    Mesh mesh;
    std::vector<uint32_t> indices;

    // Returns the new vertex's index. The three streams grow together, which keeps their lengths
    // equal as Validate requires.
    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.uvs[0].emplace_back(uv.x, uv.y, 0.0f, 0.0f);
        return static_cast<uint32_t>(mesh.positions.size() - 1);
    }
    // Every built-in triangle faces outward: cross(b − a, c − a) points along the normals of
    // its corners. Generating first and orienting here keeps the shape code free of winding rules.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& p = mesh.positions;
        const auto& n = mesh.normals;
        const Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // A flat square face centred on c, facing n, with half-edge u along the texture's x;
    // the texture's y runs along n × u.
    void Face(Vec3 c, Vec3 n, Vec3 u) {
        // With n of unit length and perpendicular to u, v is as long as u, which makes the face
        // square.
        const Vec3 v = glm::cross(n, u);
        const uint32_t i0 = Vertex(c - u - v, n, {0, 0});
        const uint32_t i1 = Vertex(c + u - v, n, {1, 0});
        const uint32_t i2 = Vertex(c + u + v, n, {1, 1});
        const uint32_t i3 = Vertex(c - u + v, n, {0, 1});
        Triangle(i0, i1, i2);
        Triangle(i0, i2, i3);
    }
    // Moves the builder's contents out, so call it last and once. For "builtin:cube" the name
    // becomes "cube" and the path keeps the full text.
    std::unique_ptr<Mesh> Finish(std::string_view name) {
        mesh.submeshes.push_back({std::move(indices)});
        mesh.name = std::string(name.substr(name.find(':') + 1));
        mesh.path = std::string(name);
        return std::make_unique<Mesh>(std::move(mesh));
    }
};

// Corners are not shared between faces, because each face needs its own normal and texture
// coordinates: 6 × 4 = 24 vertices.
std::unique_ptr<Mesh> Cube(std::string_view name) {
    Builder b;
    const float h = 0.5f;
    const Vec3 up(0, 1, 0);
    // Side faces keep the texture upright; top and bottom run it along x.
    for (Vec3 n : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)}) b.Face(n * h, n, glm::cross(up, n) * h);
    // cross(up, n) is zero when n points along up, so these two faces need a fixed edge direction.
    for (Vec3 n : {Vec3(0, 1, 0), Vec3(0, -1, 0)}) b.Face(n * h, n, Vec3(h, 0, 0));
    return b.Finish(name);
}

std::unique_ptr<Mesh> Quad(std::string_view name) {
    Builder b;
    const Vec3 n(0, 0, -1);
    b.Face({0, 0, 0}, n, {0.5f, 0, 0});
    // n × u points down here, so the texture's rows would come out upside down.
    for (auto& uv : b.mesh.uvs[0]) uv.y = 1.0f - uv.y;
    return b.Finish(name);
}

std::unique_ptr<Mesh> Sphere(std::string_view name) {
    Builder b;
    const int segments = 24, rings = 16;
    const float r = 0.5f;
    for (int i = 0; i <= rings; ++i) {
        const float lat = kPi * static_cast<float>(i) / rings;  // 0 at the top
        // The last column repeats the first one's position with u = 1 instead of 0, so the texture
        // does not run backwards across the seam. That gives 17 rows of 25 vertices.
        for (int j = 0; j <= segments; ++j) {
            const float lon = 2 * kPi * static_cast<float>(j) / segments;
            const Vec3 n(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
            b.Vertex(n * r, n, {static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rings});
        }
    }
    // Rows are segments + 1 long, matching the order of the loops above: at(1, 0) is 25.
    auto at = [&](int i, int j) { return static_cast<uint32_t>(i * (segments + 1) + j); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The pole rows collapse one triangle of each quad to a point: leave it out.
            if (i != 0) b.Triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            if (i != rings - 1) b.Triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    return b.Finish(name);
}

std::unique_ptr<Mesh> Cylinder(std::string_view name) {
    Builder b;
    const int segments = 24;
    // h is half the height: the side runs from y = -1 to y = 1.
    const float r = 0.5f, h = 1.0f;
    for (int j = 0; j <= segments; ++j) {
        const float a = 2 * kPi * static_cast<float>(j) / segments;
        const Vec3 n(std::cos(a), 0, std::sin(a));
        const float u = static_cast<float>(j) / segments;
        b.Vertex(n * r + Vec3(0, -h, 0), n, {u, 0});
        b.Vertex(n * r + Vec3(0, h, 0), n, {u, 1});
    }
    for (int j = 0; j < segments; ++j) {
        // The side vertices were added first, in bottom and top pairs, so bottoms have even
        // indices and tops odd ones. For j = 1 these are 2, 3, 4 and 5.
        const uint32_t b0 = 2 * j, t0 = 2 * j + 1, b1 = 2 * j + 2, t1 = 2 * j + 3;
        b.Triangle(b0, t0, t1);
        b.Triangle(b0, t1, b1);
    }
    // The caps add vertices of their own, since their normals point along y while the side's point
    // outward.
    for (float side : {1.0f, -1.0f}) {
        const Vec3 n(0, side, 0);
        const uint32_t centre = b.Vertex({0, side * h, 0}, n, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(b.mesh.positions.size());
        for (int j = 0; j <= segments; ++j) {
            const float a = 2 * kPi * static_cast<float>(j) / segments;
            b.Vertex({std::cos(a) * r, side * h, std::sin(a) * r}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        // Both caps list their rim in the same order. For the top cap that order faces down, and
        // Triangle swaps it.
        for (int j = 0; j < segments; ++j) b.Triangle(centre, first + j, first + j + 1);
    }
    return b.Finish(name);
}

using Maker = std::unique_ptr<Mesh> (*)(std::string_view);
Maker FindMaker(std::string_view name) {
    if (name == "builtin:cube") return Cube;
    if (name == "builtin:quad") return Quad;
    if (name == "builtin:sphere") return Sphere;
    if (name == "builtin:cylinder") return Cylinder;
    return nullptr;
}

}  // namespace

bool IsBuiltinMeshName(std::string_view name) { return name.starts_with("builtin:"); }

std::unique_ptr<Mesh> MakeBuiltinMesh(std::string_view name, std::string& error) {
    if (Maker make = FindMaker(name)) return make(name);
    error = std::string(name) + ": no such built-in mesh (builtin:cube, builtin:quad, builtin:sphere, builtin:cylinder)";
    return nullptr;
}

const Mesh* BuiltinMesh(std::string_view name) {
    // Entries are never removed, and each mesh sits behind its own pointer, so returned pointers
    // stay valid as the map grows. std::less<> allows lookup by string_view without building a
    // string.
    static std::map<std::string, std::unique_ptr<Mesh>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    Maker make = FindMaker(name);
    if (!make) return nullptr;
    return cache.emplace(std::string(name), make(name)).first->second.get();
}

}  // namespace engine
