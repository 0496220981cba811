// What the fuzz targets share: the check of an invariant, and the input as the bytes of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// A broken invariant stops the run; libFuzzer keeps the input that broke it.
inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The input as the text of a file read whole.
inline std::string_view InputBytes(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
