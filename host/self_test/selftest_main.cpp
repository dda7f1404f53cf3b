// dovrik-selftest: the host with the window's test probes (`--self-test PROBE`), for the window
// tests and benchmarks. Everything else is the product's own start-up.
#include <memory>

#include "lib/host_main.hpp"
#include "self_test/self_test.hpp"

int main(int argc, char** argv) {
    return dovrik::run_host(argc, argv, [](const std::string& probe, auto finish) {
        return std::make_unique<dovrik::SelfTest>(probe, std::move(finish));
    });
}
