#include "shell/random_id.h"

#include <cstdint>
#include <random>

namespace velinto {

namespace {
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kDigitsPerValue = 12;
}  // namespace

std::string random_base36(std::size_t length) {
  thread_local std::random_device source;
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    std::uint64_t value = (std::uint64_t{source()} << 32) | source();
    for (std::size_t i = 0; i < kDigitsPerValue && out.size() < length; ++i) {
      out.push_back(kDigits[value % 36]);
      value /= 36;
    }
  }
  return out;
}

}  // namespace velinto
