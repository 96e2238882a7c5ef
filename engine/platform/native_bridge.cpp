/*
 * Maps class names to factories and hands out handles that own the objects those factories make.
 * NativeHandle::New looks the name up, builds the object and lists its raw pointer in Live(),
 * which NativeBridge::Update walks to advance objects. Ownership stays with the handle, so an
 * object must leave that list before it is destroyed. The lists are plain statics without locks,
 * so calls need to come from one thread at a time.
 */
#include "engine/platform/native_bridge.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/log.h"

namespace engine {

namespace {
// Built on first use, so a Register call made during static initialization still finds a
// constructed map.
std::map<std::string, NativeFactory>& Classes() {
    static std::map<std::string, NativeFactory> m;
    return m;
}
std::vector<NativeObject*>& Live() {
    static std::vector<NativeObject*> v;
    return v;
}
std::set<std::string>& ReportedClasses() {
    static std::set<std::string> s;
    return s;
}

// An empty array gives "[]", and {1, 2} gives "[1, 2]". Flags are spelled as words because
// std::to_string would print them as 1 and 0.
template <class T>
std::string Join(const std::vector<T>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += ", ";
        if constexpr (std::is_same_v<T, bool>)
            s += v[i] ? "true" : "false";
        else
            s += std::to_string(v[i]);
    }
    return s + "]";
}
}  // namespace

std::string DescribeValue(const NativeValue& v) {
    struct Visit {
        std::string operator()(NativeNone) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const std::vector<bool>& a) const { return Join(a); }
        std::string operator()(const std::vector<int32_t>& a) const { return Join(a); }
        std::string operator()(const std::vector<int64_t>& a) const { return Join(a); }
    };
    return std::visit(Visit{}, v);
}

std::string DescribeCall(const std::string& method, const NativeArgs& args) {
    std::string s = method + "(";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + DescribeValue(args[i]);
    return s + ")";
}

void NativeBridge::Register(const std::string& className, NativeFactory factory) {
    // Replacing a factory affects later New calls only; objects already made stay as they are.
    Classes()[className] = std::move(factory);
}
void NativeBridge::Unregister(const std::string& className) { Classes().erase(className); }
bool NativeBridge::IsRegistered(const std::string& className) { return Classes().count(className) != 0; }
NativeValue NativeBridge::CurrentActivity() { return std::string("desktop"); }

void NativeBridge::Update(double seconds) {
    // An update may make or release objects: walk a copy.
    const std::vector<NativeObject*> live = Live();
    // Membership is checked again before each call, since an earlier object's update may have
    // destroyed this one.
    for (NativeObject* o : live)
        if (std::find(Live().begin(), Live().end(), o) != Live().end()) o->Update(seconds);
}

NativeHandle NativeHandle::New(const std::string& className, const NativeArgs& constructorArgs) {
    NativeHandle h;
    h.className_ = className;
    auto it = Classes().find(className);
    if (it == Classes().end()) {
        // The set is never cleared, so a class name is logged once per process, however many
        // handles ask for it.
        if (ReportedClasses().insert(className).second)
            Log::Error("native bridge: no platform class " + className + " on this system; its calls answer nothing");
        return h;
    }
    h.object_ = it->second(constructorArgs);
    // A factory may return null; the handle is then empty and nothing is listed.
    if (h.object_) Live().push_back(h.object_.get());
    return h;
}

NativeHandle::~NativeHandle() { Release(); }
// The object keeps its address when ownership moves, so its entry in Live() stays valid.
NativeHandle::NativeHandle(NativeHandle&& o) noexcept
    : className_(std::move(o.className_)), object_(std::move(o.object_)), unknownMethods_(std::move(o.unknownMethods_)) {}
NativeHandle& NativeHandle::operator=(NativeHandle&& o) noexcept {
    if (this != &o) {
        // Delists the object held so far; assigning over object_ alone would leave a dangling
        // pointer for Update.
        Release();
        className_ = std::move(o.className_);
        object_ = std::move(o.object_);
        unknownMethods_ = std::move(o.unknownMethods_);
    }
    return *this;
}

void NativeHandle::Release() {
    if (!object_) return;
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), object_.get()), live.end());
    object_.reset();
}

NativeValue NativeHandle::Call(const std::string& method, const NativeArgs& args) {
    if (!object_) return NativeNone{};
    // Starts true, so an implementation only has to touch it for a method it lacks.
    bool known = true;
    NativeValue v = object_->Call(method, args, known);
    // The names are remembered per handle, so two handles of one class each report the same
    // missing method once.
    if (!known && std::find(unknownMethods_.begin(), unknownMethods_.end(), method) == unknownMethods_.end()) {
        unknownMethods_.push_back(method);
        Log::Error("native bridge: " + className_ + " has no method " + method);
    }
    return v;
}

}  // namespace engine
