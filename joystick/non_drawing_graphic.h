#pragma once
// An interface graphic that draws nothing but takes pointer hits like any other: an invisible
// touch area.
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace Quillet::Runtime::InterfaceSystem {

class NonDrawingGraphic final : public engine::Graphic {
public:
    bool drawsNothing() const override { return true; }

    static void Reflect(engine::TypeBuilder<NonDrawingGraphic>& t);
};

}  // namespace Quillet::Runtime::InterfaceSystem
