#pragma once
// Loads a scene of the build list when it starts: what a boot scene does when it has nothing
// else to show.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {

class SceneLoadOnStart final : public Component {
public:
    int buildIndex = 1;

    static void Reflect(TypeBuilder<SceneLoadOnStart>& t) { t.Field("buildIndex", &SceneLoadOnStart::buildIndex); }

protected:
    void OnStart() override;
};

// Registers the core's own component types.
void RegisterCoreTypes();

}  // namespace engine
