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

// A wrapper's table of functions, filled once from its library, with why it can't be used.
template <class Table>
struct LoadedTable {
    Table table{};
    std::string error;  // empty once every function is found

    // The table, or null with `error` set.
    const Table* Get(std::string& why) const {
        if (!error.empty()) {
            why = error;
            return nullptr;
        }
        return &table;
    }
};

// Opens `soname` and lets `fill(library, table)` ask for each function; meant for a
// function-local static, so that the library is opened once, on first use.
template <class Table, class Fill>
LoadedTable<Table> LoadTable(const char* soname, const char* what, Fill fill) {
    LoadedTable<Table> loaded;
    RuntimeLibrary library(soname, what);
    fill(library, loaded.table);
    loaded.error = library.error();
    return loaded;
}

}  // namespace engine
