// The custom "dovrik" URI scheme: the web view's origin dovrik://app, answered from the
// embedded asset table, HTML with the content security policy.
#pragma once

#include <webkit2/webkit2.h>

namespace dovrik {

inline constexpr const char* kAppScheme = "dovrik";
inline constexpr const char* kAppOrigin = "dovrik://app";
inline constexpr const char* kStartUri = "dovrik://app/index.html";

// Registers the scheme on `context` and marks it secure, so the page is a secure context
// (crypto.subtle, WebAssembly, localStorage).
void register_app_scheme(WebKitWebContext* context);

}  // namespace dovrik
