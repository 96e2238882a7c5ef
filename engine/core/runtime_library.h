#pragma once
// A system library opened at run time, on first use, and kept open until the process ends:
// runs that never need it never map it. A wrapper keeps a table of the functions it calls
// and fills it here by name.
#include <string>

namespace engine {

class RuntimeLibrary {
public:
    // Opens `soname`; `what` names the library in the error ("the SDL library ...").
    RuntimeLibrary(const char* soname, const char* what);
    // Never closes the library: what it started (threads, handlers) lives until the process ends.
    ~RuntimeLibrary() = default;
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

    // True while the library is open and every function asked for so far was found.
    bool ok() const { return error_.empty(); }
    // Why not: the library could not be loaded, or the first function it lacks.
    const std::string& error() const { return error_; }

    // Points `fn` at the library's `symbol`; once something is missing, asks for nothing more.
    template <class Fn>
    void Find(const char* symbol, Fn& fn) {
        if (ok()) fn = reinterpret_cast<Fn>(Symbol(symbol));
    }

private:
    void* Symbol(const char* symbol);

    const char* soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine
