// The Dovrik host: the application window, or browser mode with --serve.
#include "lib/host_main.hpp"

int main(int argc, char** argv) {
    return dovrik::run_host(argc, argv);
}
