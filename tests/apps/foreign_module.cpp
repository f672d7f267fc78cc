// A module of another build for the module loader's check: it has the figure renderer's file
// name in the test but names another interface, and its entry must never be called (it ends
// the process, which the test would see as a crash).

#include <cstdlib>

extern "C" {

__attribute__((visibility("default"))) extern const char* const vantorel_module_interface;
const char* const vantorel_module_interface = "vantorel figure renderer 0";

__attribute__((visibility("default"))) void vantorel_render_figures() { std::abort(); }

}  // extern "C"
