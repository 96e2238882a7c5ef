#pragma once
// The transform of a scene object.
#include "engine/core/math.h"

namespace engine {

class Object;

enum class Space { World, Self };

// Position, rotation and scale relative to the parent object. World values are computed
// through the parent chain on demand.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Object& object() const { return owner_; }
    Transform* parent() const;

    Vec3 localPosition{0.0f};
    Quat localRotation = kIdentityRotation;
    Vec3 localScale{1.0f};

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 localEulerAngles() const { return QuatToEuler(localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { localRotation = EulerToQuat(degrees); }
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    Vec3 lossyScale() const;

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const;

    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    void Translate(const Vec3& delta, Space space = Space::Self);
    // Turns by degrees about an axis; Space::Self: the axis is in local coordinates.
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);

    // Re-parents the owner object. worldPositionStays keeps the world position, rotation and
    // (as far as a non-uniform parent allows) scale.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    int childCount() const;
    Transform* GetChild(int index) const;

private:
    Object& owner_;
};

}  // namespace engine
