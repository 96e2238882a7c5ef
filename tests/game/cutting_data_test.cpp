// The track's types as data files name them: the object variants carry the fields of their
// base, and the links between an object, its zones and its particle systems survive a copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/render/particle_system.h"
#include "game/core/register_game_types.h"
#include "game/cutting/object_collider.h"
#include "game/cutting/object_default.h"
#include "game/cutting/object_for_press.h"
#include "game/cutting/tool.h"
#include "game/stage/board_plate.h"
#include "game/stage/spawner.h"

namespace {

// A fresh temporary directory that holds one test's data files and is removed, with all it
// contains, when the object goes out of scope.
class DataDir {
public:
    DataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cutboard-cutting-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
        // path is taken from the pattern only afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~DataDir() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // The name may include folders: "objects/Pepper.json" first creates "objects", since ofstream
    // makes no directories. The stream is a temporary, so the file is flushed and closed before
    // the method returns.
    void Write(const std::string& name, const std::string& text) const {
        const std::filesystem::path p = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

private:
    std::string path_;
};

// Lists field names in the order the registry holds them. An unknown type gives an empty list, so
// a missing registration shows up as a failed comparison and not as a null access.
std::vector<std::string> FieldNames(const char* type) {
    std::vector<std::string> out;
    if (const engine::TypeInfo* t = engine::TypeRegistry::Global().Find(type))
        for (const engine::FieldInfo& f : t->fields) out.push_back(f.name);
    return out;
}

}  // namespace

// Whole vectors are compared, so order counts as well as presence. ObjectDefault and
// ObjectForPress both open with the same four names, materialIndex to skinnedMeshRenderer, and
// then go their own ways: "animator" comes fifth in one and sixth, after "ps", in the other.
TEST(CuttingData, TheVariantsOfferTheFieldsOfTheirBaseFirst) {
    RegisterGameTypes();
    const engine::TypeInfo* base = engine::TypeRegistry::Global().Find("ObjectOnPlate");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->newComponent) << "ObjectOnPlate is abstract: data can't make one";
    EXPECT_EQ(FieldNames("ObjectDefault"),
              (std::vector<std::string>{"materialIndex", "materialTextureIndex", "objectName", "skinnedMeshRenderer",
                                        "animator", "hasFullObject", "fullObject", "fullObjectMeshRenderer",
                                        "cutObject"}));
    EXPECT_EQ(FieldNames("ObjectForPress"),
              (std::vector<std::string>{"materialIndex", "materialTextureIndex", "objectName", "skinnedMeshRenderer",
                                        "ps", "animator", "colorizeMaterial"}));
    EXPECT_EQ(FieldNames("Tool"), (std::vector<std::string>{"toolAnimator", "shadowAnimator", "skinnedMeshRenderer",
                                                            "materialIndex", "colorSecondMaterial",
                                                            "secondMaterialIndex"}));
    EXPECT_EQ(FieldNames("ObjectCollider"), (std::vector<std::string>{"state", "objectOnPlate"}));
    EXPECT_EQ(FieldNames("BoardPlate"), (std::vector<std::string>{"lineDecal", "meshRenderer"}));
    EXPECT_EQ(FieldNames("Spawner"), (std::vector<std::string>{"boardPlatePrefab", "finishPrefab"}));
}

// Writes a template as JSON, loads it through the asset database and checks one copy. Links in the
// file are paths from the template's root, such as "/Pepper/BurstB", and must lead to the copy's
// own children after instantiation.
TEST(CuttingData, AnObjectTemplateFromDataKeepsItsLinksInEveryCopy) {
    RegisterGameTypes();
    DataDir dir;
    dir.Write("objects/Pepper.json", R"({
      "name": "Pepper", "tag": "ObjectOnPlate",
      "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 0.5, 0.6]},
        {"type": "ObjectForPress", "materialIndex": 0, "materialTextureIndex": 2, "objectName": "Pepper",
         "skinnedMeshRenderer": "/Pepper/Model", "ps": ["/Pepper/BurstA", "/Pepper/BurstB"],
         "animator": "/Pepper/Model", "colorizeMaterial": false}
      ],
      "children": [
        {"name": "Model", "components": [{"type": "Animator"}, {"type": "SkinnedMeshRenderer"}]},
        {"name": "BurstA", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
        {"name": "BurstB", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
        {"name": "Perfect", "transform": {"position": [0, 0, 0]},
         "components": [{"type": "BoxCollider", "isTrigger": true},
                        {"type": "ObjectCollider", "state": "Perfect", "objectOnPlate": "/Pepper"}]}
      ]
    })");
    engine::AssetDatabase db(dir.path());
    const engine::Template* t = db.LoadTemplate("objects/Pepper.json");
    ASSERT_NE(t, nullptr);

    // Declared after the database, so the engine and its copy are destroyed before the database
    // that loaded the template.
    engine::Engine engine;
    engine::Object* copy = engine::Instantiate(*t);
    auto* pepper = copy->GetComponent<ObjectForPress>();
    ASSERT_NE(pepper, nullptr);
    EXPECT_EQ(pepper->materialTextureIndex, 2);
    EXPECT_EQ(pepper->objectName, "Pepper");
    EXPECT_FALSE(pepper->colorizeMaterial);
    ASSERT_EQ(pepper->ps.size(), 2u);
    // Compares addresses, because a link still pointing into the template would have the same
    // object name. Index 1 also shows that the list keeps the file's order.
    EXPECT_EQ(&pepper->ps[1]->object(), copy->Find("BurstB"));
    EXPECT_EQ(&pepper->skinnedMeshRenderer->object(), copy->Find("Model"));
    const auto* zone = copy->Find("Perfect")->GetComponent<ObjectCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->state, "Perfect");
    EXPECT_EQ(zone->objectOnPlate.get(), pepper);  // the copy's object, not the template's
}
