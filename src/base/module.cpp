/*
 * Opens a shared library by its full path in the running program's folder and returns the address
 * of one symbol in it.
 */
#include "base/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace base {

namespace {

// The folder of the running program, with its slash.
std::string ProgramFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    // readlink writes no terminating zero, so the length must come from n.
    std::string p(path, static_cast<size_t>(n));
    return p.substr(0, p.rfind('/') + 1);
}

}  // namespace

const void* ModuleTable(const char* name, const char* entry, std::string& error) {
    std::string file = ProgramFolder() + "lib" + name + ".so";
    // RTLD_NOW resolves the functions here, so a missing one fails now and not at its first call.
    // The handle is never closed, which keeps the returned table valid.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        error = why ? why : file + ": cannot be loaded";
        return nullptr;
    }
    const void* table = dlsym(module, entry);
    if (!table) error = file + ": no " + entry;
    return table;
}

}  // namespace base
