#pragma once
// Animation clips: keyed values of transforms below an animator's object, blended
// linearly between keys. Clips are data assets, kept next to the models they move.
//
// Data: {"type": "AnimationClip", "length": 0.5, "loop": false,
//        "tracks": [{"path": "Blade", "property": "localPosition",
//                    "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 0.25, "value": [0, -0.3, 0]}]},
//                   {"path": "", "property": "active", "keys": [{"t": 0, "value": true}]}]}
// path: the object's path below the animator's object ("" is that object itself).
// property: "localPosition", "localEulerAngles" (degrees), "localScale" or "active"
// (active holds the value of the last key at or before the time; it does not blend).
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

class Object;

enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale, Active };

const char* AnimatedPropertyName(AnimatedProperty p);

struct AnimationKey {
    float t = 0;
    Vec3 value{0.0f};  // active: x is 1 (true) or 0 (false)
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<AnimationKey> keys;  // in time order

    // The track's value at clip time t: held flat before the first key and after the last.
    Vec3 Evaluate(float t) const;
};

class AnimationClip final : public Asset {
public:
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    // The clip time shown after `seconds` of playing: wrapped when looping, else held at the end.
    float ClipTime(float seconds) const;
    // Writes every track's value at `seconds` of playing onto the objects below `root`;
    // tracks whose object is missing are skipped.
    void SampleOnto(Object& root, float seconds) const;

    static void Reflect(TypeBuilder<AnimationClip>& b);
};

// The current value of `property` on an object (active: 1 or 0 in x).
Vec3 ReadAnimatedValue(const Object& o, AnimatedProperty property);
void WriteAnimatedValue(Object& o, AnimatedProperty property, const Vec3& value);

template <>
struct FieldCodec<AnimationTrack> {
    static std::string TypeName() { return "animation track"; }
    static Json Schema() {
        const Json key = RecordSchema({{"t", {{"type", "number"}}}, {"value", {{"description", "[x, y, z], or true/false for \"active\""}}}},
                                      {"t", "value"});
        return RecordSchema({{"path", {{"type", "string"}}},
                             {"property", {{"enum", Json::array({"localPosition", "localEulerAngles", "localScale", "active"})}}},
                             {"keys", {{"type", "array"}, {"items", key}, {"minItems", 1}}}},
                            {"property", "keys"});
    }
    static void Read(const Json& j, AnimationTrack& v, LoadContext& ctx);
    static Json Write(const AnimationTrack& v, const DumpContext& ctx);
};

}  // namespace engine
