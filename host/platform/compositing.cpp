/*
 * Gathers the environment variables and device facts that decide GPU compositing, then applies a
 * fixed order of precedence: an explicit "on" or "off" request wins; otherwise the view composites
 * only when a render node exists and software GL is not forced.
 */
#include "platform/compositing.hpp"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace dovrik {

bool choose_accelerated_compositing(const CompositingFacts& facts) {
    if (facts.requested == "on") return true;
    if (facts.requested == "off") return false;
    return facts.gpu_render_node && !facts.software_gl_forced;
}

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The error_code overload means a missing or unreadable /dev/dri reads as "no GPU" instead of
// throwing.
bool has_render_node() {
    std::error_code error;
    std::filesystem::directory_iterator entries("/dev/dri", error);
    if (error) return false;
    for (const auto& entry : entries) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

CompositingFacts current_compositing_facts() {
    CompositingFacts facts;
    facts.requested = environment("DOVRIK_COMPOSITING");
    facts.gpu_render_node = has_render_node();
    const auto always_software = environment("LIBGL_ALWAYS_SOFTWARE");
    const auto gallium = environment("GALLIUM_DRIVER");
    // A variable that is set but empty, or set to "0", does not force software:
    // LIBGL_ALWAYS_SOFTWARE=1 does, =0 does not. An unset GALLIUM_DRIVER compares unequal to both
    // driver names.
    facts.software_gl_forced =
        (always_software.has_value() && !always_software->empty() && *always_software != "0") ||
        gallium == "llvmpipe" || gallium == "softpipe";
    return facts;
}

}  // namespace dovrik
