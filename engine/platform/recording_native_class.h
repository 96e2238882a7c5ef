#pragma once
// A platform class for tests: it records every call (constructor included) and answers each
// method from a table. Registered under any class name, so code that reaches a platform
// class through the bridge can be watched without the platform.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/native_bridge.h"

namespace engine {

struct NativeCallRecord {
    std::string method;  // "<init>" for the constructor
    NativeArgs args;
    bool operator==(const NativeCallRecord&) const = default;
};

class RecordingNativeClass {
public:
    // The answers of a phone with a vibrator that has most capabilities.
    static std::map<std::string, NativeValue> PhoneAnswers();

    std::map<std::string, NativeValue> answers;  // method → answer; a missing method answers none
    std::vector<NativeCallRecord> calls;         // every call of every object, in order
    int liveObjects = 0;
    bool logCalls = false;  // also writes "native call: Method(args)" to the engine's log

    // Registers this recorder under `className`; it must outlive the objects made.
    void RegisterAs(const std::string& className);
    std::vector<std::string> Describe() const;  // the calls as text
};

}  // namespace engine
