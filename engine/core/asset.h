#pragma once
// Assets: read-only records loaded from files (data assets, templates, textures, meshes,
// clips). An asset lives as long as the asset database that loaded it.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;
struct TypeInfo;

// A rule of an asset that its fields break: where (a JSON path) and what is wrong.
struct AssetProblem {
    std::string where;
    std::string what;
};

class Asset {
public:
    virtual ~Asset() = default;
    // Called after every field was read from data; an empty `what` means the asset is sound.
    virtual AssetProblem CheckFields() const { return {}; }
    // Every fault of those rules, for assets that can name more than one; by default the one
    // CheckFields names. The loader refuses an asset that has any and names them all.
    virtual std::vector<AssetProblem> Problems() const {
        AssetProblem p = CheckFields();
        if (p.what.empty()) return {};
        return {std::move(p)};
    }
    std::string path;  // relative to the data directory, "templates/board.json"
    std::string name;  // the file name without its extension
    const TypeInfo* type = nullptr;
};

// A link to an asset of type T; empty when none was set.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    AssetRef(const T* p) : p_(p) {}
    const T* get() const { return p_; }
    const T* operator->() const { return p_; }
    const T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const AssetRef&) const = default;

private:
    const T* p_ = nullptr;
};

// A scene-object template: a prototype hierarchy that is never part of a scene. Copies are
// made with Instantiate.
class Template final : public Asset {
public:
    Template();
    ~Template() override;
    std::unique_ptr<Object> root;
};

using TemplateRef = AssetRef<Template>;

}  // namespace engine
