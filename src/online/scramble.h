// A symmetric scrambler with a 16-bit key stream, for values that should not sit in the registry
// as plain text. It hides; it does not protect. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dw {

// The seed with which the update check keeps the last download address (CurrentURL).
inline constexpr std::uint16_t kCheckSeed = 0x3A7D;

// The UTF-8 bytes of Text, each XOR the high byte of a running 16-bit state, as upper-case hex
// (two digits per byte). The state starts at Seed and advances with every scrambled byte.
std::string ScrambleText(std::string_view text, std::uint16_t seed);

// The inverse of ScrambleText with the same seed. Hex is read in upper case, a last odd character
// is ignored; any pair that is not two hex digits gives empty text. Bytes that are not valid UTF-8
// come back as U+FFFD.
std::string UnscrambleText(std::string_view hex, std::uint16_t seed);

}  // namespace dw
