// Random identifiers in base 36 (digits 0-9 then a-z).
#pragma once

#include <cstddef>
#include <string>

namespace velinto {

// `length` characters of base 36 drawn from the system's random source: each random
// unsigned 64-bit value is written least significant digit first and yields up to 12
// characters; a new value is drawn when more are needed. Device ids (10 characters)
// and the suffixes of temporary files (6 characters) are made this way.
[[nodiscard]] std::string random_base36(std::size_t length);

}  // namespace velinto
