#include "framework/animations/animation_steps.h"

#include <string>

#include "engine/render/record_codec.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {

using Kobu::Animations::AnimationsSimultanious;
using Kobu::Animations::AnimTypes;
using Step = Kobu::Animations::Animations;

void FieldCodec<Step>::Read(const Json& j, Step& v, LoadContext& ctx) {
    RequireRecord(j, {"animType", "Ease", "changeVector", "duration", "delay", "loopType", "loopsAmoungt",
                      "startColor", "endColor", "isIncrimental"});
    Step s;
    int type = static_cast<int>(s.animType);
    ReadMember(j, "animType", type, ctx, false);
    if (type < 0 || type > static_cast<int>(AnimTypes::restartAnim))
        MemberError("animType", "expected 0 scale, 1 movement, 2 color, 3 rotation or 4 restartAnim, found " +
                                    std::to_string(type));
    s.animType = static_cast<AnimTypes>(type);
    ReadMember(j, "Ease", s.Ease, ctx, false);
    if (!EaseFromIndex(s.Ease)) MemberError("Ease", "expected an ease selector 0 to 35, found " + std::to_string(s.Ease));
    ReadMember(j, "changeVector", s.changeVector, ctx, false);
    ReadMember(j, "duration", s.duration, ctx, false);
    if (s.duration < 0) MemberError("duration", "must not be negative");
    ReadMember(j, "delay", s.delay, ctx, false);
    if (s.delay < 0) MemberError("delay", "must not be negative");
    ReadMember(j, "loopType", s.loopType, ctx, false);
    if (!LoopTypeFromIndex(s.loopType))
        MemberError("loopType", "expected 0 Restart, 1 Yoyo or 2 Incremental, found " + std::to_string(s.loopType));
    ReadMember(j, "loopsAmoungt", s.loopsAmoungt, ctx, false);
    ReadMember(j, "startColor", s.startColor, ctx, false);
    ReadMember(j, "endColor", s.endColor, ctx, false);
    ReadMember(j, "isIncrimental", s.isIncrimental, ctx, false);
    v = s;
}

Json FieldCodec<Step>::Write(const Step& v, const DumpContext& ctx) {
    Json j = Json::object();
    j["animType"] = static_cast<int>(v.animType);
    j["Ease"] = v.Ease;
    j["changeVector"] = FieldCodec<Vec3>::Write(v.changeVector, ctx);
    j["increment"] = FieldCodec<Vec3>::Write(v.increment(), ctx);
    j["duration"] = v.duration;
    j["delay"] = v.delay;
    j["loopType"] = v.loopType;
    j["loopsAmoungt"] = v.loopsAmoungt;
    j["startColor"] = FieldCodec<Color>::Write(v.startColor, ctx);
    j["endColor"] = FieldCodec<Color>::Write(v.endColor, ctx);
    j["isIncrimental"] = v.isIncrimental;
    return j;
}

void FieldCodec<AnimationsSimultanious>::Read(const Json& j, AnimationsSimultanious& v, LoadContext& ctx) {
    RequireRecord(j, {"animationsSimultanious", "startScale"});
    AnimationsSimultanious g;
    ReadMember(j, "animationsSimultanious", g.animationsSimultanious, ctx, false);
    ReadMember(j, "startScale", g.startScale, ctx, false);
    v = std::move(g);
}

Json FieldCodec<AnimationsSimultanious>::Write(const AnimationsSimultanious& v, const DumpContext& ctx) {
    Json j = Json::object();
    j["animationsSimultanious"] = FieldCodec<std::vector<Step>>::Write(v.animationsSimultanious, ctx);
    j["startScale"] = FieldCodec<Vec3>::Write(v.startScale, ctx);
    return j;
}

}  // namespace engine
