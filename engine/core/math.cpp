#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Quat EulerToQuat(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 QuatToEuler(const Quat& qIn) {
    // In double: near x = +-90 degrees, y and z come from matrix entries close to zero, and
    // float rounding there would turn the rotation read back by a visible fraction of a degree.
    const glm::dquat q = glm::normalize(glm::dquat(qIn.w, qIn.x, qIn.y, qIn.z));
    // Rotation matrix of y * x * z; read back x from m[2][1] (row 1, column 2).
    const glm::dmat3 m = glm::mat3_cast(q);
    const double sx = std::clamp(-m[2][1], -1.0, 1.0);
    const double x = std::asin(sx);
    double y, z;
    if (std::abs(sx) < 1.0 - 1e-12) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0;
    }
    auto wrap = [](double radians) {
        double d = std::fmod(glm::degrees(radians), 360.0);
        if (d < 0) d += 360.0;
        float f = static_cast<float>(d);
        if (f >= 359.9995f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
        return f;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

Color32 ToColor32(Color c) {
    auto ch = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::string ToHex(Color32 c) {
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

}  // namespace engine
