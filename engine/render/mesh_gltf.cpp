// glTF 2.0 import. The glTF reader is compiled here, without its image code: meshes need
// geometry only, and the image decoder lives once in stb_impl.cpp.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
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
    // put(element, components) for the first n elements, the component type decided once.
    template <class Put>
    void ForEach(size_t n, Put&& put) const {
        if (base_ && acc_->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            const int comps = std::min(components_, 4);
            for (size_t i = 0; i < n; ++i) {
                Vec4 v(0.0f);
                const unsigned char* p = base_ + i * stride_;
                for (int c = 0; c < comps; ++c) std::memcpy(&v[c], p + static_cast<size_t>(c) * 4, 4);
                put(v, components_);
            }
            return;
        }
        for (size_t i = 0; i < n; ++i) put(Get(i), components_);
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
    // The streams are sized once for every primitive's vertices (when those can be read).
    size_t vertexTotal = 0;
    for (const auto& p : src.primitives) {
        AccessorReader r;
        std::string ignored;
        const int index = FindAttribute(p, "POSITION");
        if (index < 0 || !r.Open(model, index, ignored) || r.count() > kMaxElements - vertexTotal) {
            vertexTotal = 0;
            break;
        }
        vertexTotal += r.count();
    }
    out.positions.reserve(vertexTotal);
    if (hasNormals) out.normals.reserve(vertexTotal);
    if (hasColors) out.colors.reserve(vertexTotal);
    for (int c = 0; c < 2; ++c)
        if (hasUv[c]) out.uvs[c].reserve(vertexTotal);
    if (hasSkin) out.boneWeights.reserve(vertexTotal);
    out.submeshes.reserve(src.primitives.size());
    for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
        const tinygltf::Primitive& prim = src.primitives[pi];
        const std::string where = "mesh " + QuoteName(src.name) + " primitive " + std::to_string(pi) + ": ";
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
        pos.ForEach(n, [&](Vec4 v, int) { out.positions.push_back(Vec3(v)); });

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
            r.ForEach(n, put);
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
            sub.indices.reserve(n);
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
// files of bounded size. Buffers embedded in the text were decoded before the reader ran and
// are handed to it under a name that no file of the folder can take (see ModelText).
struct ModelFolder {
    std::string root;  // with a trailing '/'
    std::vector<std::vector<unsigned char>>* embedded = nullptr;
};

// The name an embedded buffer is given in the text the reader parses: a control character no
// link may hold, then its number.
constexpr char kEmbeddedMark = '\x01';

// The embedded buffer `path` names, or -1.
int EmbeddedIndex(const std::string& path, const ModelFolder& f) {
    if (!f.embedded || path.size() <= f.root.size() + 1 || path.compare(0, f.root.size(), f.root) != 0 ||
        path[f.root.size()] != kEmbeddedMark)
        return -1;
    size_t index = 0;
    for (size_t i = f.root.size() + 1; i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9' || index > f.embedded->size()) return -1;
        index = index * 10 + static_cast<size_t>(path[i] - '0');
    }
    return index < f.embedded->size() ? static_cast<int>(index) : -1;
}

bool InsideFolder(const std::string& path, const ModelFolder& f, std::string& link) {
    if (path.compare(0, f.root.size(), f.root) != 0) return false;
    link = path.substr(f.root.size());
    while (!link.empty() && link.front() == '/') link.erase(0, 1);  // "root//x" is refused below
    return path.size() > f.root.size() && path[f.root.size()] != '/';
}

bool BufferFileExists(const std::string& path, void* user) {
    const auto& f = *static_cast<const ModelFolder*>(user);
    if (EmbeddedIndex(path, f) >= 0) return true;
    std::string link, full, why;
    return InsideFolder(path, f, link) && ResolveLink(f.root, link, full, why);
}

std::string KeepPath(const std::string& path, void*) { return path; }

bool ReadBufferFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto& f = *static_cast<const ModelFolder*>(user);
    if (const int index = EmbeddedIndex(path, f); index >= 0) {
        out->swap((*f.embedded)[static_cast<size_t>(index)]);
        return true;
    }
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

#if defined(__x86_64__) || defined(__i386__)
// Sixteen characters at a time where the processor has SSSE3: each is checked against the
// alphabet by its two halves, turned into its six bits, and the groups packed into twelve
// bytes (sixteen are stored: the caller leaves room). Returns how many characters it decoded,
// stopping before a block with a character outside the alphabet.
__attribute__((target("ssse3"))) size_t DecodeBase64Blocks(const unsigned char* p, size_t n, unsigned char* o) {
    const __m128i lowBits = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                                          0x1B, 0x1B, 0x1A);
    const __m128i highBits = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10);
    const __m128i shifts = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i slash = _mm_set1_epi8(0x2f), nibble = _mm_set1_epi8(0x0f);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    size_t i = 0;
    for (; i + 16 <= n; i += 16, o += 12) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i high = _mm_and_si128(_mm_srli_epi32(in, 4), nibble);
        const __m128i low = _mm_and_si128(in, nibble);
        const __m128i bad = _mm_and_si128(_mm_shuffle_epi8(lowBits, low), _mm_shuffle_epi8(highBits, high));
        if (_mm_movemask_epi8(_mm_cmpgt_epi8(bad, _mm_setzero_si128())) != 0) break;
        const __m128i shift = _mm_shuffle_epi8(shifts, _mm_add_epi8(_mm_cmpeq_epi8(in, slash), high));
        const __m128i sixes = _mm_add_epi8(in, shift);
        const __m128i pairs = _mm_maddubs_epi16(sixes, _mm_set1_epi32(0x01400140));
        const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(groups, order));
    }
    return i;
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Standard base64, padded or not. False, with `out` unspecified, for anything else.
bool DecodeBase64(std::string_view in, std::vector<unsigned char>& out) {
    // Per position in a group of four, each character's six bits already in place; a bit
    // above the 24 of a group marks a character outside the alphabet.
    static constexpr uint32_t kBad = 1u << 24;
    static constexpr auto kTables = [] {
        std::array<std::array<uint32_t, 256>, 4> t{};
        for (auto& row : t) row.fill(kBad);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (uint32_t i = 0; i < 64; ++i)
            for (int k = 0; k < 4; ++k) t[k][static_cast<unsigned char>(alphabet[i])] = i << (18 - 6 * k);
        return t;
    }();
    const auto& [t0, t1, t2, t3] = kTables;
    size_t n = in.size();
    if (n > 0 && in[n - 1] == '=') {
        if (n % 4 != 0) return false;
        n -= in[n - 2] == '=' ? 2 : 1;
    }
    if (n % 4 == 1) return false;
    const size_t bytes = n / 4 * 3 + (n % 4 == 0 ? 0 : n % 4 - 1);
    out.resize(bytes + 16);  // room for the wider stores below
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    unsigned char* o = out.data();
    size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (HasSsse3()) {
        i = DecodeBase64Blocks(p, n, o);
        o += i / 4 * 3;
    }
#endif
    for (; i + 4 <= n; i += 4, o += 3) {
        const uint32_t v = t0[p[i]] | t1[p[i + 1]] | t2[p[i + 2]] | t3[p[i + 3]];
        if (v & kBad) return false;
        if constexpr (std::endian::native == std::endian::little) {
            const uint32_t ordered = (v >> 16 & 0xff) | (v & 0xff00) | (v & 0xff) << 16;  // the three bytes in order
            std::memcpy(o, &ordered, 4);
        } else {
            o[0] = static_cast<unsigned char>(v >> 16);
            o[1] = static_cast<unsigned char>(v >> 8);
            o[2] = static_cast<unsigned char>(v);
        }
    }
    if (i < n) {  // two or three characters left: one or two bytes
        const uint32_t v = t0[p[i]] | t1[p[i + 1]] | (n - i == 3 ? t2[p[i + 2]] : 0);
        if (v & kBad) return false;
        o[0] = static_cast<unsigned char>(v >> 16);
        if (n - i == 3) o[1] = static_cast<unsigned char>(v >> 8);
    }
    out.resize(bytes);
    return true;
}

// The text the glTF reader parses, prepared in one pass over the file's JSON: the nesting is
// bounded (the reader walks some values recursively), and each buffer's embedded data
// ("buffers[i].uri" holding "data:application/octet-stream;base64,..." or the gltf-buffer
// kind) is decoded here and cut out, leaving a short name the file callbacks answer. The
// JSON parser then never walks the long strings, and the file is parsed once. Data that is
// not plain base64 is left in place for the reader to judge as before.
struct ModelText {
    std::string json;  // with the buffers cut out; empty where none was, and the file's text is read as it is
    std::vector<std::vector<unsigned char>> embedded;
    bool tooDeep = false;
};

void PrepareModelText(std::string_view text, bool cutEmbedded, ModelText& out) {
    static constexpr std::string_view kPrefixes[] = {"data:application/octet-stream;base64,",
                                                     "data:application/gltf-buffer;base64,"};
    // A name the text could spell itself (escaped, or through the reader's URL decoding of
    // "%..") must not meet a cut buffer's: such a file is read without cutting.
    cutEmbedded = cutEmbedded && text.find("\\u0001") == std::string_view::npos &&
                  text.find('%') == std::string_view::npos;
    // The containers the scan is in, as far as the buffers' level: their kind and, for
    // objects, the key last read and whether a key comes next.
    struct Frame {
        char kind = 0;
        bool expectKey = false;
        std::string_view key;
    };
    Frame frames[3];
    int depth = 0;
    size_t copied = 0;  // text before this is in out.json
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth) {
                out.tooDeep = true;
                break;
            }
            if (depth <= 3) frames[depth - 1] = {c, c == '{', {}};
        } else if (c == '}' || c == ']') {
            if (depth > 0) --depth;
        } else if (c == ':' || c == ',') {
            if (depth >= 1 && depth <= 3 && frames[depth - 1].kind == '{') frames[depth - 1].expectKey = c == ',';
        } else if (c == '"') {
            // The closing quote: the first one no backslash escapes.
            const char* q = p + 1;
            bool escaped = false;
            for (;;) {
                const auto* quote = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
                if (!quote) break;
                const auto* slash = static_cast<const char*>(std::memchr(q, '\\', static_cast<size_t>(quote - q)));
                if (!slash) {
                    q = quote;
                    break;
                }
                escaped = true;
                q = slash + 2;
                if (q >= end) break;
            }
            if (q >= end || *q != '"') break;  // unterminated: the parser reports it
            const std::string_view content(p + 1, static_cast<size_t>(q - p - 1));
            Frame* here = depth >= 1 && depth <= 3 ? &frames[depth - 1] : nullptr;
            if (here && here->kind == '{' && here->expectKey) {
                here->key = escaped ? std::string_view("\\") : content;
            } else if (cutEmbedded && depth == 3 && !escaped && frames[0].kind == '{' && frames[0].key == "buffers" &&
                       frames[1].kind == '[' && here->kind == '{' && here->key == "uri") {
                for (std::string_view prefix : kPrefixes) {
                    if (content.rfind(prefix, 0) != 0 || content.size() == prefix.size()) continue;
                    std::vector<unsigned char> bytes;
                    if (!DecodeBase64(content.substr(prefix.size()), bytes)) break;
                    out.json.append(text.substr(copied, static_cast<size_t>(p - begin) - copied));
                    out.json += "\"\\u0001" + std::to_string(out.embedded.size()) + "\"";
                    copied = static_cast<size_t>(q - begin) + 1;
                    out.embedded.push_back(std::move(bytes));
                    break;
                }
            }
            p = q;
        }
    }
    if (!out.embedded.empty()) out.json.append(text.substr(copied));
}

// The reader's message with the names of cut buffers and any quoted embedded data replaced.
std::string ReaderMessage(std::string err, const ModelFolder& folder) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    const std::string cutName = folder.root + kEmbeddedMark;
    for (size_t at; (at = err.find(cutName)) != std::string::npos;) {
        size_t stop = at + cutName.size();
        while (stop < err.size() && err[stop] >= '0' && err[stop] <= '9') ++stop;
        err.replace(at, stop - at, "the buffer's embedded data");
    }
    const std::string_view quoted = "Failed to decode 'uri' : ";
    for (size_t at = 0; (at = err.find(quoted, at)) != std::string::npos;) {
        const size_t stop = err.find(" in Buffer", at);
        err.replace(at, (stop == std::string::npos ? err.size() : stop) - at, "Failed to decode the embedded data");
        at += quoted.size();
    }
    // The reader quotes the file (a decoded URI may hold a NUL or a line break).
    return FileText(err, 2 * kMaxQuotedChars);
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
    std::string_view jsonPart;
    const bool binary = fs::path(path).extension() == ".glb";
    if (!binary) {
        jsonPart = bytes;
    } else if (bytes.size() >= 20) {
        uint32_t chunk0 = 0;
        std::memcpy(&chunk0, bytes.data() + 12, 4);
        jsonPart = std::string_view(bytes).substr(20, std::min<size_t>(chunk0, bytes.size() - 20));
    }
    // A syntax fault or too deep a nesting is told by line and column; the JSON is parsed
    // a second time only to find that place.
    auto jsonFault = [&](std::string& message) {
        nlohmann::json ignored;
        JsonTextError e;
        if (jsonPart.empty() || ParseJsonText(jsonPart, ignored, e)) return false;
        message = path + ": not a readable glTF file (JSON line " + std::to_string(e.line) + ", column " +
                  std::to_string(e.column) + ": " + e.what + ")";
        return true;
    };
    ModelText text;
    PrepareModelText(jsonPart, !binary, text);
    if (text.tooDeep) {
        if (!jsonFault(error))
            error = path + ": not a readable glTF file (nested deeper than " + std::to_string(kMaxJsonDepth) + " levels)";
        return nullptr;
    }
    std::error_code ec;
    ModelFolder folder{fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec).string(), &text.embedded};
    if (folder.root.empty() || folder.root.back() != '/') folder.root += '/';
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(SkipImage, nullptr);
    reader.SetFsCallbacks({BufferFileExists, KeepPath, ReadBufferFile, RefuseWrite, &folder});
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    try {
        const std::string base = folder.root.substr(0, folder.root.size() - 1);
        const std::string_view json = text.embedded.empty() ? jsonPart : std::string_view(text.json);
        ok = binary ? reader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<unsigned int>(bytes.size()), base)
                    : reader.LoadASCIIFromString(&model, &err, &warn, json.data(), static_cast<unsigned int>(json.size()), base);
    } catch (const std::exception&) {
        ok = false;
        err = "a header, buffer or view the reader cannot use";
    }
    if (!ok) {
        // The cut text has the file's faults in the same places; the original names them.
        if (jsonFault(error)) return nullptr;
        err = ReaderMessage(std::move(err), folder);
        error = path + ": not a readable glTF file (" + (err.empty() ? "unknown reason" : err) + ")";
        return nullptr;
    }
    if (!warn.empty()) Log::Warning(path + ": " + ReaderMessage(std::move(warn), folder));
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
