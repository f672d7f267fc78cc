#pragma once
// SHA-256 (FIPS 180-4) of a byte string, for fingerprints of a design's input text: two texts
// with the same digest are, for every practical purpose, the same text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

// The 32-byte digest of `bytes`.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// The digest as 64 lower-case hexadecimal digits, the form sha256sum prints.
std::string sha256_hex(std::string_view bytes);

}  // namespace vantorel
