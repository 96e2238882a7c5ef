/*
 * Turns keyed tracks into values on objects, and carries tracks to and from JSON. SampleOnto maps
 * play time to clip time with ClipTime, evaluates each track there and hands the result to
 * WriteAnimatedValue. Every property travels as a Vec3, with on/off packed into x, so a single
 * evaluation path serves them all. The codec at the end refuses keys that run backwards in time,
 * because Evaluate walks them in order.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/render/record_codec.h"

namespace engine {

// These spellings are the data format: Write emits them and ParseProperty compares against them,
// so changing one makes existing clips unreadable.
const char* AnimatedPropertyName(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::LocalPosition: return "localPosition";
        case AnimatedProperty::LocalEulerAngles: return "localEulerAngles";
        case AnimatedProperty::LocalScale: return "localScale";
        case AnimatedProperty::Active: return "active";
    }
    return "?";
}

Vec3 AnimationTrack::Evaluate(float t) const {
    if (keys.empty()) return Vec3(0.0f);
    if (t <= keys.front().t) return keys.front().value;
    // The first key after t; keys are few, a linear walk beats a search here.
    size_t i = 1;
    while (i < keys.size() && keys[i].t <= t) ++i;
    // i is now the first key later than t. Where two keys share a time the walk passes both, so
    // keys at 0, 0.5, 0.5 and 1 jump to the third one's value at t = 0.5.
    if (i == keys.size()) return keys.back().value;
    const AnimationKey& a = keys[i - 1];
    const AnimationKey& b = keys[i];
    if (property == AnimatedProperty::Active) return a.value;
    const float span = b.t - a.t;
    // Values 10 at 0 s and 20 at 0.5 s give 10 + 10 * 0.25 = 12.5 at t = 0.125.
    return span > 0 ? a.value + (b.value - a.value) * ((t - a.t) / span) : b.value;
}

float AnimationClip::ClipTime(float seconds) const {
    if (length <= 0) return 0;
    if (loop) {
        const float t = std::fmod(seconds, length);
        // fmod keeps the sign of its input: with length 0.5, 1.25 wraps to 0.25, but -0.125 stays
        // negative and is lifted to 0.375.
        return t < 0 ? t + length : t;
    }
    return std::clamp(seconds, 0.0f, length);
}

void AnimationClip::SampleOnto(Object& root, float seconds) const {
    const float t = ClipTime(seconds);
    for (const AnimationTrack& track : tracks) {
        Object* target = track.path.empty() ? &root : root.Find(track.path);
        if (target) WriteAnimatedValue(*target, track.property, track.Evaluate(t));
    }
}

Vec3 ReadAnimatedValue(const Object& o, AnimatedProperty property) {
    const Transform& tr = o.transform();
    switch (property) {
        case AnimatedProperty::LocalPosition: return tr.localPosition;
        case AnimatedProperty::LocalEulerAngles: return tr.localEulerAngles();
        case AnimatedProperty::LocalScale: return tr.localScale;
        case AnimatedProperty::Active: return Vec3(o.activeSelf() ? 1.0f : 0.0f, 0, 0);
    }
    return Vec3(0.0f);
}

void WriteAnimatedValue(Object& o, AnimatedProperty property, const Vec3& value) {
    Transform& tr = o.transform();
    switch (property) {
        case AnimatedProperty::LocalPosition: tr.localPosition = value; break;
        case AnimatedProperty::LocalEulerAngles: tr.SetLocalEulerAngles(value); break;
        case AnimatedProperty::LocalScale: tr.localScale = value; break;
        case AnimatedProperty::Active: {
            // SetActive is called only when the flag changes, so sampling every frame doesn't
            // repeat it.
            const bool on = value.x > 0.5f;
            if (o.activeSelf() != on) o.SetActive(on);
            break;
        }
    }
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& b) {
    b.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks)
        .Menu("Create/Animation Clip", "New Animation Clip");
}

// ---------------------------------------------------------------- data

namespace {

AnimatedProperty ParseProperty(const Json& j) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (AnimatedProperty p : {AnimatedProperty::LocalPosition, AnimatedProperty::LocalEulerAngles,
                                   AnimatedProperty::LocalScale, AnimatedProperty::Active})
            if (s == AnimatedPropertyName(p)) return p;
    }
    throw FieldError("expected \"localPosition\", \"localEulerAngles\", \"localScale\" or \"active\"", ".property");
}

AnimationKey ReadKey(const Json& j, AnimatedProperty property, LoadContext& ctx) {
    RequireRecord(j, {"t", "value"});
    AnimationKey k;
    ReadMember(j, "t", k.t, ctx);
    if (property == AnimatedProperty::Active) {
        bool on = false;
        ReadMember(j, "value", on, ctx);
        k.value = Vec3(on ? 1.0f : 0.0f, 0, 0);
    } else {
        ReadMember(j, "value", k.value, ctx);
    }
    return k;
}

}  // namespace

void FieldCodec<AnimationTrack>::Read(const Json& j, AnimationTrack& v, LoadContext& ctx) {
    RequireRecord(j, {"path", "property", "keys"});
    // Filled as a local and moved into v only at the end, so a bad record throws with v untouched.
    AnimationTrack track;
    ReadMember(j, "path", track.path, ctx, false);
    if (!j.contains("property")) MemberError("property", "required, but missing");
    // Must be known before the keys are read: it decides whether a key's value is true/false or a
    // vector.
    track.property = ParseProperty(j["property"]);
    if (!j.contains("keys")) MemberError("keys", "required, but missing");
    const Json& keys = j["keys"];
    if (!keys.is_array() || keys.empty()) MemberError("keys", "expected a list of at least one key");
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string at = ".keys[" + std::to_string(i) + "]";
        try {
            track.keys.push_back(ReadKey(keys[i], track.property, ctx));
        } catch (const FieldError& e) {
            throw FieldError(e.what(), at + e.where);
        }
        // Equal times pass. This throw sits outside the try, so it adds the key's index itself, as
        // in ".keys[2].t".
        if (i > 0 && track.keys[i].t < track.keys[i - 1].t) throw FieldError("keys must be in time order", at + ".t");
    }
    v = std::move(track);
}

Json FieldCodec<AnimationTrack>::Write(const AnimationTrack& v, const DumpContext& ctx) {
    Json keys = Json::array();
    for (const AnimationKey& k : v.keys) {
        // Active goes out as true/false, the form ReadKey takes back.
        Json value = v.property == AnimatedProperty::Active ? Json(k.value.x > 0.5f) : FieldCodec<Vec3>::Write(k.value, ctx);
        keys.push_back(Json{{"t", FieldCodec<float>::Write(k.t, ctx)}, {"value", std::move(value)}});
    }
    return Json{{"path", v.path}, {"property", AnimatedPropertyName(v.property)}, {"keys", std::move(keys)}};
}

}  // namespace engine
