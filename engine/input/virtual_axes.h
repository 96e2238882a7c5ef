#pragma once
// Named virtual axes: values that input code (a touch pad, a joystick) writes and game code
// reads by name, the way it would read a hardware axis. The registry is reached through the
// input service: InputSystem::virtualAxes().
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class VirtualAxis {
public:
    // matchWithInputManager: the axis stands for an input axis of the same name.
    explicit VirtualAxis(std::string name, bool matchWithInputManager = true)
        : name_(std::move(name)), matchWithInputManager_(matchWithInputManager) {}

    const std::string& name() const { return name_; }
    float value() const { return value_; }
    bool matchWithInputManager() const { return matchWithInputManager_; }
    // Sets the axis's current value.
    void Update(float value) { value_ = value; }

private:
    std::string name_;
    float value_ = 0.0f;
    bool matchWithInputManager_ = true;
};

class VirtualAxes {
public:
    // Adds an axis under its name. A second axis of a name already registered is refused
    // (logged as an error, false); the first keeps its place.
    bool Register(std::shared_ptr<VirtualAxis> axis);
    // Removes the axis of that name; nothing happens if there is none.
    void Unregister(std::string_view name);
    bool Exists(std::string_view name) const;
    // The axis of that name, or null.
    VirtualAxis* Find(std::string_view name) const;
    // The current value of the axis of that name; 0 when there is none.
    float GetAxis(std::string_view name) const;
    size_t size() const { return axes_.size(); }
    void Clear() { axes_.clear(); }

private:
    std::map<std::string, std::shared_ptr<VirtualAxis>, std::less<>> axes_;
};

}  // namespace engine
