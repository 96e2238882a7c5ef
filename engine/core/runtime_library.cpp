#include "engine/core/runtime_library.h"

#include <dlfcn.h>

namespace engine {

RuntimeLibrary::RuntimeLibrary(const char* soname, const char* what) : soname_(soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = std::string("the ") + what + " library could not be loaded (" + (why ? why : soname) + ")";
    }
}

void* RuntimeLibrary::Symbol(const char* symbol) {
    void* address = dlsym(handle_, symbol);
    if (!address) error_ = std::string(soname_) + " has no " + symbol;
    return address;
}

}  // namespace engine
