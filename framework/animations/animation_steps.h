#pragma once
// The records of a declarative UI animation: one step (a scale, movement, colour, rotation or
// restart), and a group of steps with the start scale used when code plays the group by index.
// Both are authored in scene data and in AnimationSettingsObject assets:
//
//   {"animationsSimultanious": [{"animType": 0, "Ease": 27, "changeVector": [1, 1, 1],
//     "duration": 0.35, "delay": 0.1}], "startScale": [0, 0, 0]}
//
// Unset members keep the defaults below. "animType" names a kind of AnimTypes, "Ease" an ease
// selector 0-35 (the engine's numbering, 0 the default ease), "loopType" 0 Restart, 1 Yoyo,
// 2 Incremental; other numbers are data errors.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace Kobu::Animations {

enum class AnimTypes : int { scale = 0, movement = 1, color = 2, rotation = 3, restartAnim = 4 };

struct Animations {
    AnimTypes animType = AnimTypes::scale;
    int Ease = 0;
    engine::Vec3 changeVector{0.0f};
    float duration = 0;
    float delay = 0;
    int loopType = 0;
    int loopsAmoungt = 0;
    engine::Color startColor{1, 1, 1, 1};
    engine::Color endColor{1, 1, 1, 1};
    bool isIncrimental = false;

    // Growth of changeVector per build of an incremental step. Not read from data: set when
    // the owning component is created, or here.
    const engine::Vec3& increment() const { return increment_; }
    void SetIncrement(const engine::Vec3& v) { increment_ = v; }

private:
    engine::Vec3 increment_{0.0f};
};

struct AnimationsSimultanious {
    std::vector<Animations> animationsSimultanious;
    engine::Vec3 startScale{0.0f};  // applied before a scripted play of this group; zero: none
};

}  // namespace Kobu::Animations

namespace engine {

template <>
struct FieldCodec<Kobu::Animations::Animations> {
    static std::string TypeName() { return "animation step"; }
    static Json Schema() {
        const Json number{{"type", "number"}, {"minimum", 0}};
        return RecordSchema({{"animType", {{"type", "integer"}, {"minimum", 0}, {"maximum", 4},
                                            {"description", "0 scale, 1 movement, 2 color, 3 rotation, 4 restartAnim"}}},
                             {"Ease", {{"type", "integer"}, {"minimum", 0}, {"maximum", 35},
                                       {"description", "0 default, 1 Linear, then In, Out, InOut of each curve"}}},
                             {"changeVector", FieldSchema<Vec3>()},
                             {"duration", number},
                             {"delay", number},
                             {"loopType", {{"type", "integer"}, {"minimum", 0}, {"maximum", 2},
                                           {"description", "0 Restart, 1 Yoyo, 2 Incremental"}}},
                             {"loopsAmoungt", FieldSchema<int>()},
                             {"startColor", FieldSchema<Color>()},
                             {"endColor", FieldSchema<Color>()},
                             {"isIncrimental", FieldSchema<bool>()}},
                            {});
    }
    static void Read(const Json& j, Kobu::Animations::Animations& v, LoadContext& ctx);
    static Json Write(const Kobu::Animations::Animations& v, const DumpContext& ctx);
};

template <>
struct FieldCodec<Kobu::Animations::AnimationsSimultanious> {
    static std::string TypeName() { return "animation group"; }
    static Json Schema() {
        return RecordSchema({{"animationsSimultanious", FieldSchema<std::vector<Kobu::Animations::Animations>>()},
                             {"startScale", FieldSchema<Vec3>()}},
                            {});
    }
    static void Read(const Json& j, Kobu::Animations::AnimationsSimultanious& v, LoadContext& ctx);
    static Json Write(const Kobu::Animations::AnimationsSimultanious& v, const DumpContext& ctx);
};

}  // namespace engine
