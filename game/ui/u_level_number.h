#pragma once
// The level number: on creation its own Text shows the bootstrap's level counter + 1. It is
// written once; the next level's scene load makes a new one.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class ULevelNumber final : public engine::Component {
protected:
    void OnCreate() override;

private:
    engine::Handle<engine::Text> txt;
};
