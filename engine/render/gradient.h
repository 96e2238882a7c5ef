#pragma once
// A colour gradient: colour keys at times 0..1, blended linearly between keys and held
// flat before the first and after the last.
//
// Data: [{"time": 0, "color": "#FF0000FF"}, {"time": 1, "color": "#0000FF00"}]
#include <vector>

#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

struct GradientKey {
    float time = 0;
    Color color = Color::White();
};

class Gradient {
public:
    Gradient() = default;
    // Keys are sorted by time here, so a gradient built in code needs no particular order.
    explicit Gradient(std::vector<GradientKey> keys);

    const std::vector<GradientKey>& keys() const { return keys_; }
    // White when there are no keys.
    Color Evaluate(float t) const;
    bool operator==(const Gradient&) const;

private:
    std::vector<GradientKey> keys_;
};

template <>
struct FieldCodec<Gradient> {
    static std::string TypeName() { return "gradient"; }
    static Json Schema() {
        Json time = FieldSchema<float>();
        time["minimum"] = 0;
        time["maximum"] = 1;
        return {{"type", "array"},
                {"description", "colour keys in time order"},
                {"items", RecordSchema({{"time", time}, {"color", FieldSchema<Color>()}}, {"time", "color"})}};
    }
    static void Read(const Json& j, Gradient& v, LoadContext& ctx);
    static Json Write(const Gradient& v, const DumpContext& ctx);
};

}  // namespace engine
