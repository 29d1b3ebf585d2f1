// The scheme's file name as the user last typed or chose it (code page 866,
// no directory, no extension), and the extension of scheme files (".RMK").
// The command line sets it, the file commands and the picture outputs offer
// it.
#pragma once

#include <string>

namespace files {

const std::string& SchemeFileName();
void SetSchemeFileName(const std::string& name);
const std::string& DefaultExtension();
void SetDefaultExtension(const std::string& extension);

}  // namespace files
