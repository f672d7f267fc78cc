#pragma once
// The vector-register state a thread carries into the calculations.
//
// On x86 processors with AVX, code that leaves the upper halves of the vector registers in use
// makes every later SSE instruction of that thread pay for keeping them; a thread started from
// such a thread inherits the state. The window's thread is left so by the libraries that draw
// it, and a design search started from it ran at half its headless speed: the math library
// (atan, pow) is SSE code. Clearing the state where a calculation starts restores the speed.

namespace vantorel {

// Clears the upper halves of the vector registers of the calling thread (VZEROUPPER). Does
// nothing on processors without AVX and on other architectures.
void clear_upper_vector_state();

}  // namespace vantorel
