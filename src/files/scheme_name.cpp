/*
 * Keeps the scheme's file name and default extension in one file-local state shared by all
 * callers, storing them as given.
 */
#include "files/scheme_name.h"

namespace files {

namespace {

struct SchemeNameState {
    std::string schemeFileName;
    std::string defaultExtension = ".RMK";
};

SchemeNameState state;

}  // namespace

// The reference follows later SetSchemeFileName calls; copy the string to keep the old name.
const std::string& SchemeFileName() { return state.schemeFileName; }
void SetSchemeFileName(const std::string& name) { state.schemeFileName = name; }
const std::string& DefaultExtension() { return state.defaultExtension; }
void SetDefaultExtension(const std::string& extension) { state.defaultExtension = extension; }

}  // namespace files
