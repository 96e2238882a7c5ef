/*
 * Requests a scene load when the component starts; the engine carries the request out later.
 */
#include "engine/core/scene_load_on_start.h"

#include "engine/core/engine.h"

namespace engine {

void SceneLoadOnStart::OnStart() { Engine::Current().LoadScene(buildIndex); }

void RegisterCoreTypes() { TypeRegistry::Global().Component<SceneLoadOnStart>("SceneLoadOnStart"); }

}  // namespace engine
