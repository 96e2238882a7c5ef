/*
 * Evaluates colour gradients and converts them to and from JSON. Evaluate relies on the keys being
 * in time order, which the constructor brings about by sorting, while Read insists that the data
 * is ordered already.
 */
#include "engine/render/gradient.h"

#include <algorithm>

#include "engine/render/record_codec.h"

namespace engine {

Gradient::Gradient(std::vector<GradientKey> keys) : keys_(std::move(keys)) {
    // The sort is stable, so keys sharing a time keep their given order, which decides the colours
    // on either side of a hard step.
    std::stable_sort(keys_.begin(), keys_.end(), [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float t) const {
    if (keys_.empty()) return Color::White();
    if (t <= keys_.front().time) return keys_.front().color;
    for (size_t i = 1; i < keys_.size(); ++i) {
        const GradientKey& a = keys_[i - 1];
        const GradientKey& b = keys_[i];
        if (t <= b.time) {
            const float span = b.time - a.time;
            return span > 0 ? Lerp(a.color, b.color, (t - a.time) / span) : b.color;
        }
    }
    return keys_.back().color;
}

bool Gradient::operator==(const Gradient& o) const {
    // Gradients with different key counts are unequal; times and colours are compared without
    // tolerance.
    return std::equal(keys_.begin(), keys_.end(), o.keys_.begin(), o.keys_.end(),
                      [](const GradientKey& a, const GradientKey& b) { return a.time == b.time && a.color == b.color; });
}

void FieldCodec<Gradient>::Read(const Json& j, Gradient& v, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError(std::string("expected a list of colour keys, found ") + JsonKindName(j));
    std::vector<GradientKey> keys(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        // Appended rather than concatenated: GCC 12 warns falsely about literal + temporary.
        std::string at = "[";
        at += std::to_string(i);
        at += ']';
        try {
            RequireRecord(j[i], {"time", "color"});
            ReadMember(j[i], "time", keys[i].time, ctx);
            ReadMember(j[i], "color", keys[i].color, ctx);
            if (keys[i].time < 0 || keys[i].time > 1) MemberError("time", "a gradient key's time must lie in 0..1");
            // Equal times are allowed, as a hard step needs them.
            if (i > 0 && keys[i].time < keys[i - 1].time) MemberError("time", "keys must be in time order");
        } catch (const FieldError& e) {
            // Puts the key's index in front of the place, so an error in the third key is reported
            // under [2].
            throw FieldError(e.what(), at + e.where);
        }
    }
    // Assigned only after every key has passed, so a failed read leaves `v` as it was.
    v = Gradient(std::move(keys));
}

Json FieldCodec<Gradient>::Write(const Gradient& v, const DumpContext& ctx) {
    Json a = Json::array();
    for (const GradientKey& k : v.keys())
        a.push_back(Json{{"time", FieldCodec<float>::Write(k.time, ctx)}, {"color", FieldCodec<Color>::Write(k.color, ctx)}});
    return a;
}

}  // namespace engine
