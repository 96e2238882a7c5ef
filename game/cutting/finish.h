#pragma once
// The finish line on the last board. When the tool (a collider tagged "Player") enters its
// trigger volume, the celebration objects appear in list order and the stage manager is asked
// for the win, which it declares after the configured delay. With the player's reduced motion
// the celebration objects stay hidden. A second entry asks again; the
// stage manager ends a level only once.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

class Finish final : public engine::Component {
public:
    std::vector<engine::Handle<engine::Object>> particles;  // inactive until the finish is reached

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<Finish>& t) { t.Field("particles", &Finish::particles); }
};
