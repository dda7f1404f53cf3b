// Whether the web view composites with the GPU. WebKit's accelerated compositing pays off with a
// real GPU; where OpenGL is rendered in software (no GPU render node, a virtual machine, a
// driver forced to llvmpipe, Xvfb) it costs the start-up more CPU than it saves, so the view
// draws without it there.
// Invariant: the decision depends only on the facts given; an explicit DOVRIK_COMPOSITING of
// "on" or "off" always wins, anything else is read as "auto".
#pragma once

#include <optional>
#include <string>

namespace dovrik {

struct CompositingFacts {
    // DOVRIK_COMPOSITING, when set.
    std::optional<std::string> requested;
    // A GPU render node (/dev/dri/renderD*) exists.
    bool gpu_render_node = false;
    // The environment forces software OpenGL (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER=llvmpipe
    // or softpipe).
    bool software_gl_forced = false;
};

// True: accelerated compositing; false: the view draws in software without compositing.
bool choose_accelerated_compositing(const CompositingFacts& facts);

// The facts of this machine and process environment.
CompositingFacts current_compositing_facts();

}  // namespace dovrik
