#pragma once
// The bridge to platform classes: implementations register under a class name, game code
// makes objects of them by that name and calls their methods by name with simple values
// (booleans, 32- and 64-bit integers, arrays of them, text). A class or method that nothing
// registered answers "none" and is reported once, so a missing platform piece never stops
// the game.
//
// Implementations on this platform: the desktop vibrator (a game controller's rumble, see
// controller_vibrator.h) and the recording class for tests (recording_native_class.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct NativeNone {
    bool operator==(const NativeNone&) const = default;
};
using NativeValue = std::variant<NativeNone, bool, int32_t, int64_t, std::string, std::vector<bool>,
                                 std::vector<int32_t>, std::vector<int64_t>>;
using NativeArgs = std::vector<NativeValue>;

// One object of a platform class.
class NativeObject {
public:
    virtual ~NativeObject() = default;
    // Calls `method`; `known` is set false when the class has no such method.
    virtual NativeValue Call(const std::string& method, const NativeArgs& args, bool& known) = 0;
    // Called once a frame by the host (timed work such as a waveform in progress).
    virtual void Update(double /*seconds*/) {}
};

using NativeFactory = std::function<std::unique_ptr<NativeObject>(const NativeArgs& constructorArgs)>;

// "Vibrate(40, 120)": a call as text, for logs and tests. Arrays are written [1, 2].
std::string DescribeCall(const std::string& method, const NativeArgs& args);
std::string DescribeValue(const NativeValue& v);

namespace NativeBridge {
// Registers (or replaces) the implementation of `className`.
void Register(const std::string& className, NativeFactory factory);
void Unregister(const std::string& className);
bool IsRegistered(const std::string& className);

// The host's activity handle, passed to constructors that want one ("desktop" here).
NativeValue CurrentActivity();

// Advances every live object made through the bridge (the host calls it once a frame).
void Update(double seconds);
}  // namespace NativeBridge

// A handle to a bridged object. Empty when the class was not registered.
class NativeHandle {
public:
    NativeHandle() = default;
    // Makes an object of `className`; an unknown class logs one error and gives an empty handle.
    static NativeHandle New(const std::string& className, const NativeArgs& constructorArgs);
    ~NativeHandle();
    NativeHandle(NativeHandle&&) noexcept;
    NativeHandle& operator=(NativeHandle&&) noexcept;
    NativeHandle(const NativeHandle&) = delete;
    NativeHandle& operator=(const NativeHandle&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    const std::string& className() const { return className_; }

    // Calls `method`; none on an empty handle or an unknown method (reported once per name).
    NativeValue Call(const std::string& method, const NativeArgs& args = {});
    // The same, taking the answer as T; `fallback` when the answer is of another kind.
    template <class T>
    T Call(const std::string& method, const NativeArgs& args, T fallback) {
        NativeValue v = Call(method, args);
        if (T* p = std::get_if<T>(&v)) return std::move(*p);
        return fallback;
    }
    void Release();  // the object goes now

private:
    std::string className_;
    std::unique_ptr<NativeObject> object_;
    std::vector<std::string> unknownMethods_;
};

}  // namespace engine
