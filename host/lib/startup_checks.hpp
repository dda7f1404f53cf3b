// Checks that must pass before the host serves anything.
#pragma once

#include <string>

namespace dovrik {

// The SQLCipher version, or an empty text when the linked SQLite has no encryption (a build
// without the codec silently writes plain files, so the host must refuse to start then).
std::string sqlcipher_version();

}  // namespace dovrik
