// glTF 2.0 import. The glTF reader is compiled here, without its image code: meshes need
// geometry only, and the image decoder lives once in stb_impl.cpp.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/core/data_file.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The most vertices, and the most indices, one model may hold.
constexpr size_t kMaxElements = size_t{1} << 24;
// The widest byte stride a buffer view may have.
constexpr size_t kMaxStride = 252;

// Images of a model file are textures of their own; the mesh does not keep them.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

float ReadComponent(const unsigned char* p, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, sizeof f);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0f : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<int8_t>(p[0]);
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, sizeof v);
            return normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p, sizeof v);
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, sizeof v);
            return static_cast<float>(v);
        }
        default: return 0.0f;
    }
}

// The bytes of one accessor element after element, with bounds checked once up front.
class AccessorReader {
public:
    bool Open(const tinygltf::Model& model, int index, std::string& error) {
        if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
            error = "accessor " + std::to_string(index) + " does not exist";
            return false;
        }
        acc_ = &model.accessors[index];
        const std::string what = "accessor " + std::to_string(index);
        if (acc_->sparse.isSparse) {
            error = what + " is sparse, which is not supported";
            return false;
        }
        components_ = tinygltf::GetNumComponentsInType(acc_->type);
        componentSize_ = tinygltf::GetComponentSizeInBytes(acc_->componentType);
        if (components_ <= 0 || componentSize_ <= 0) {
            error = what + " has an unknown element type";
            return false;
        }
        if (acc_->bufferView < 0) {  // no data: every element reads as zeros
            if (acc_->count <= kMaxElements) return true;
            error = what + " has " + std::to_string(acc_->count) + " elements (at most " + std::to_string(kMaxElements) + ")";
            return false;
        }
        if (acc_->bufferView >= static_cast<int>(model.bufferViews.size())) {
            error = what + " names a missing buffer view";
            return false;
        }
        const tinygltf::BufferView& view = model.bufferViews[acc_->bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
            error = what + " names a missing buffer";
            return false;
        }
        const auto& data = model.buffers[view.buffer].data;
        const size_t elementSize = static_cast<size_t>(components_) * componentSize_;
        // Every size is checked against what is left, so no sum or product can wrap around.
        if (acc_->count > kMaxElements) {
            error = what + " has " + std::to_string(acc_->count) + " elements (at most " + std::to_string(kMaxElements) + ")";
            return false;
        }
        if (view.byteStride != 0 && (view.byteStride < elementSize || view.byteStride > kMaxStride)) {
            error = what + " has a byte stride of " + std::to_string(view.byteStride) + " for elements of " +
                    std::to_string(elementSize) + " bytes";
            return false;
        }
        stride_ = view.byteStride ? view.byteStride : elementSize;
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset ||
            acc_->byteOffset > view.byteLength) {
            error = what + " reaches past the end of its buffer";
            return false;
        }
        const size_t needed = acc_->count == 0 ? 0 : stride_ * (acc_->count - 1) + elementSize;
        if (needed > view.byteLength - acc_->byteOffset) {
            error = what + " reaches past the end of its buffer";
            return false;
        }
        const size_t start = view.byteOffset + acc_->byteOffset;
        base_ = data.data() + start;
        return true;
    }

    size_t count() const { return acc_->count; }
    int components() const { return components_; }
    int componentType() const { return acc_->componentType; }

    Vec4 Get(size_t i) const {
        Vec4 v(0.0f);
        if (!base_) return v;
        const unsigned char* p = base_ + i * stride_;
        for (int c = 0; c < components_ && c < 4; ++c)
            v[c] = ReadComponent(p + static_cast<size_t>(c) * componentSize_, acc_->componentType, acc_->normalized);
        return v;
    }
    // Column c of element i of a float matrix accessor (glTF stores matrices column by column).
    Vec4 GetColumn(size_t i, int c) const {
        Vec4 v(0.0f);
        if (!base_) return v;
        const unsigned char* p = base_ + i * stride_ + static_cast<size_t>(c) * 4 * componentSize_;
        for (int k = 0; k < 4; ++k) std::memcpy(&v[k], p + static_cast<size_t>(k) * componentSize_, sizeof(float));
        return v;
    }
    uint32_t GetIndex(size_t i) const {
        if (!base_) return 0;
        const unsigned char* p = base_ + i * stride_;
        switch (acc_->componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, sizeof v);
                return v;
            }
            default: {
                uint32_t v;
                std::memcpy(&v, p, sizeof v);
                return v;
            }
        }
    }

private:
    const tinygltf::Accessor* acc_ = nullptr;
    const unsigned char* base_ = nullptr;
    size_t stride_ = 0;
    int components_ = 0;
    int componentSize_ = 0;
};

int FindAttribute(const tinygltf::Primitive& p, const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
}

bool ConvertMesh(const tinygltf::Model& model, const tinygltf::Mesh& src, Mesh& out, std::string& error) {
    // A stream that any primitive has is given to all of them, with neutral values where missing.
    bool hasNormals = false, hasColors = false, hasUv[2] = {false, false}, hasSkin = false;
    for (const auto& p : src.primitives) {
        hasNormals |= FindAttribute(p, "NORMAL") >= 0;
        hasColors |= FindAttribute(p, "COLOR_0") >= 0;
        hasUv[0] |= FindAttribute(p, "TEXCOORD_0") >= 0;
        hasUv[1] |= FindAttribute(p, "TEXCOORD_1") >= 0;
        hasSkin |= FindAttribute(p, "JOINTS_0") >= 0 && FindAttribute(p, "WEIGHTS_0") >= 0;
    }
    for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
        const tinygltf::Primitive& prim = src.primitives[pi];
        const std::string where = "mesh \"" + src.name + "\" primitive " + std::to_string(pi) + ": ";
        if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
            error = where + "only triangle lists are supported (mode " + std::to_string(prim.mode) + ")";
            return false;
        }
        AccessorReader pos;
        const int posIndex = FindAttribute(prim, "POSITION");
        if (posIndex < 0) {
            error = where + "has no POSITION attribute";
            return false;
        }
        if (!pos.Open(model, posIndex, error) || pos.components() != 3) {
            if (error.empty()) error = "POSITION is not a 3-component vector";
            error = where + error;
            return false;
        }
        const size_t first = out.positions.size();
        const size_t n = pos.count();
        if (n > kMaxElements - first) {
            error = where + "the model has more than " + std::to_string(kMaxElements) + " vertices";
            return false;
        }
        for (size_t i = 0; i < n; ++i) out.positions.push_back(Vec3(pos.Get(i)));

        auto stream = [&](const char* name, auto&& put, auto&& fallback) -> bool {
            const int index = FindAttribute(prim, name);
            if (index < 0) {
                for (size_t i = 0; i < n; ++i) fallback();
                return true;
            }
            AccessorReader r;
            if (!r.Open(model, index, error)) {
                error = where + name + ": " + error;
                return false;
            }
            if (r.count() != n) {
                error = where + name + " has " + std::to_string(r.count()) + " entries for " + std::to_string(n) + " vertices";
                return false;
            }
            for (size_t i = 0; i < n; ++i) put(r.Get(i), r.components());
            return true;
        };
        if (hasNormals && !stream(
                              "NORMAL", [&](Vec4 v, int) { out.normals.push_back(Vec3(v)); },
                              [&] { out.normals.push_back(Vec3(0, 1, 0)); }))
            return false;
        if (hasColors && !stream(
                             "COLOR_0",
                             [&](Vec4 v, int comps) { out.colors.push_back({v.x, v.y, v.z, comps == 4 ? v.w : 1.0f}); },
                             [&] { out.colors.push_back(Color::White()); }))
            return false;
        for (int c = 0; c < 2; ++c) {
            if (!hasUv[c]) continue;
            const std::string name = "TEXCOORD_" + std::to_string(c);
            if (!stream(
                    name.c_str(), [&](Vec4 v, int) { out.uvs[c].emplace_back(v.x, v.y, 0.0f, 0.0f); },
                    [&] { out.uvs[c].emplace_back(0.0f); }))
                return false;
        }

        if (hasSkin) {
            const size_t at = out.boneWeights.size();
            out.boneWeights.resize(at + n);
            if (!stream(
                    "JOINTS_0",
                    [&, i = at](Vec4 v, int) mutable {
                        for (int k = 0; k < 4; ++k) out.boneWeights[i].bone[k] = static_cast<uint16_t>(std::max(0.0f, v[k]));
                        ++i;
                    },
                    [] {}))
                return false;
            if (!stream(
                    "WEIGHTS_0",
                    [&, i = at](Vec4 v, int) mutable {
                        const float sum = v.x + v.y + v.z + v.w;
                        out.boneWeights[i++].weight = sum > 1e-6f ? v / sum : Vec4(1, 0, 0, 0);
                    },
                    [] {}))
                return false;
        }

        Submesh sub;
        if (prim.indices >= 0) {
            AccessorReader idx;
            if (!idx.Open(model, prim.indices, error)) {
                error = where + "indices: " + error;
                return false;
            }
            const int t = idx.componentType();
            if (idx.components() != 1 || (t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                          t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                          t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
                error = where + "indices must be unsigned integer scalars";
                return false;
            }
            size_t total = 0;
            for (const Submesh& s : out.submeshes) total += s.indices.size();
            if (idx.count() > kMaxElements - std::min(total, kMaxElements)) {
                error = where + "the model has more than " + std::to_string(kMaxElements) + " indices";
                return false;
            }
            sub.indices.reserve(idx.count());
            for (size_t i = 0; i < idx.count(); ++i) {
                const uint32_t v = idx.GetIndex(i);
                if (v >= n) {
                    error = where + "index " + std::to_string(v) + " is past the " + std::to_string(n) + " vertices";
                    return false;
                }
                sub.indices.push_back(static_cast<uint32_t>(first + v));
            }
        } else {
            for (size_t i = 0; i < n; ++i) sub.indices.push_back(static_cast<uint32_t>(first + i));
        }
        if (sub.indices.size() % 3 != 0) {
            error = where + "the index count " + std::to_string(sub.indices.size()) + " is not a multiple of 3";
            return false;
        }
        out.submeshes.push_back(std::move(sub));
    }
    return true;
}

// The skin of the node that draws the mesh (or the file's first skin): one bind pose per
// joint, from its inverse bind matrices, identity where the file gives none.
bool ReadBindposes(const tinygltf::Model& model, Mesh& out, std::string& error) {
    int skinIndex = model.skins.empty() ? -1 : 0;
    for (const auto& node : model.nodes)
        if (node.mesh == 0 && node.skin >= 0) skinIndex = node.skin;
    if (skinIndex < 0 || skinIndex >= static_cast<int>(model.skins.size())) {
        error = "the mesh has bone weights but the file has no skin";
        return false;
    }
    const tinygltf::Skin& skin = model.skins[skinIndex];
    out.bindposes.assign(skin.joints.size(), Mat4(1.0f));
    if (skin.inverseBindMatrices < 0) return true;
    AccessorReader r;
    if (!r.Open(model, skin.inverseBindMatrices, error)) {
        error = "skin " + std::to_string(skinIndex) + " inverse bind matrices: " + error;
        return false;
    }
    if (r.components() != 16 || r.componentType() != TINYGLTF_COMPONENT_TYPE_FLOAT || r.count() < skin.joints.size()) {
        error = "skin " + std::to_string(skinIndex) + ": inverse bind matrices must be one float 4x4 per joint";
        return false;
    }
    for (size_t j = 0; j < skin.joints.size(); ++j)
        for (int c = 0; c < 4; ++c) {
            const Vec4 column = r.GetColumn(j, c);
            out.bindposes[j][c] = column;
        }
    return true;
}

}  // namespace

namespace {
// Buffer files a model names are read from its own folder (or below it) only, as regular
// files of bounded size.
struct ModelFolder {
    std::string root;  // with a trailing '/'
};

bool InsideFolder(const std::string& path, const ModelFolder& f, std::string& link) {
    if (path.compare(0, f.root.size(), f.root) != 0) return false;
    link = path.substr(f.root.size());
    while (!link.empty() && link.front() == '/') link.erase(0, 1);  // "root//x" is refused below
    return path.size() > f.root.size() && path[f.root.size()] != '/';
}

bool BufferFileExists(const std::string& path, void* user) {
    const auto& f = *static_cast<const ModelFolder*>(user);
    std::string link, full, why;
    return InsideFolder(path, f, link) && ResolveLink(f.root, link, full, why);
}

std::string KeepPath(const std::string& path, void*) { return path; }

bool ReadBufferFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto& f = *static_cast<const ModelFolder*>(user);
    std::string link, full, why, bytes;
    if (!InsideFolder(path, f, link) || !ResolveLink(f.root, link, full, why) ||
        !ReadRegularFile(full, kMaxBinaryFileBytes, bytes, why)) {
        if (err) *err = why.empty() ? "a buffer file outside the model's folder" : why;
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "models are not written";
    return false;
}
}  // namespace

std::unique_ptr<Mesh> Mesh::LoadGltf(const std::string& path, std::string& error) {
    std::string bytes, why;
    if (!ReadRegularFile(path, kMaxBinaryFileBytes, bytes, why)) {
        error = path + ": " + why;
        return nullptr;
    }
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = path + ": the file is too large";
        return nullptr;
    }
    // The reader walks some JSON values recursively: the nesting is bounded before it runs.
    std::string_view jsonPart;
    const bool binary = fs::path(path).extension() == ".glb";
    if (!binary) {
        jsonPart = bytes;
    } else if (bytes.size() >= 20) {
        uint32_t chunk0 = 0;
        std::memcpy(&chunk0, bytes.data() + 12, 4);
        jsonPart = std::string_view(bytes).substr(20, std::min<size_t>(chunk0, bytes.size() - 20));
    }
    {
        nlohmann::json ignored;
        JsonTextError e;
        if (!jsonPart.empty() && !ParseJsonText(jsonPart, ignored, e)) {
            error = path + ": not a readable glTF file (JSON line " + std::to_string(e.line) + ", column " +
                    std::to_string(e.column) + ": " + e.what + ")";
            return nullptr;
        }
    }
    std::error_code ec;
    ModelFolder folder{fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec).string()};
    if (folder.root.empty() || folder.root.back() != '/') folder.root += '/';
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(SkipImage, nullptr);
    reader.SetFsCallbacks({BufferFileExists, KeepPath, ReadBufferFile, RefuseWrite, &folder});
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    try {
        const std::string base = folder.root.substr(0, folder.root.size() - 1);
        ok = binary ? reader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<unsigned int>(bytes.size()), base)
                    : reader.LoadASCIIFromString(&model, &err, &warn, bytes.data(),
                                                 static_cast<unsigned int>(bytes.size()), base);
    } catch (const std::exception&) {
        ok = false;
        err = "a header, buffer or view the reader cannot use";
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        error = path + ": not a readable glTF file (" + (err.empty() ? "unknown reason" : err) + ")";
        return nullptr;
    }
    if (!warn.empty()) Log::Warning(path + ": " + warn);
    if (model.meshes.empty()) {
        error = path + ": the file holds no mesh";
        return nullptr;
    }
    auto mesh = std::make_unique<Mesh>();
    why.clear();
    if (!ConvertMesh(model, model.meshes[0], *mesh, why)) {
        error = path + ": " + why;
        return nullptr;
    }
    if (!mesh->boneWeights.empty() && !ReadBindposes(model, *mesh, why)) {
        error = path + ": " + why;
        return nullptr;
    }
    if (std::string bad = mesh->Validate(); !bad.empty()) {
        error = path + ": " + bad;
        return nullptr;
    }
    mesh->name = model.meshes[0].name;
    return mesh;
}

}  // namespace engine
