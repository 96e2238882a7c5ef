#pragma once
// Test helpers shared by the render and animation tests: a load context that serves
// assets from a table, a per-test temporary directory, and field reading through the
// type registry the way the asset loader does it.
#include "support/temp_dir.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/core/reflect.h"

namespace render_test {

class TableLoadContext final : public engine::LoadContext {
public:
    void Add(const std::string& path, const engine::Asset* a) { assets_[path] = a; }

    engine::Object* FindObject(std::string_view) override { return nullptr; }
    const engine::Asset* LoadAsset(std::string_view path, std::type_index type) override {
        auto it = assets_.find(std::string(path));
        if (it == assets_.end()) throw engine::FieldError("no file " + std::string(path));
        const engine::TypeInfo* info = engine::TypeRegistry::Global().Find(type);
        if (info && info->isAsset && !info->isAsset(it->second)) throw engine::FieldError("wrong type: " + std::string(path));
        return it->second;
    }

private:
    std::map<std::string, const engine::Asset*> assets_;
};

// Reads each key of `doc` into the registered field of that name; throws the FieldError of
// the first bad field with its name in front of `where` ("colors[1].value").
inline void ReadFields(const engine::TypeInfo& type, void* self, const engine::Json& doc, engine::LoadContext& ctx) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const engine::FieldInfo* f = type.FindField(it.key());
        if (!f) throw engine::FieldError("unknown field", it.key());
        try {
            f->read(self, it.value(), ctx);
        } catch (const engine::FieldError& e) {
            throw engine::FieldError(e.what(), it.key() + e.where);
        }
    }
}

// Tests share one temporary-directory helper.
using TempDir = ::TempDir;

}  // namespace render_test
