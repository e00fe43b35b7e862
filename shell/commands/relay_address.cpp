/*
 * Classifies the address a socket is about to connect to, and tells IP literals apart from host
 * names. IPv4 addresses are matched against prefixes and IPv6 ones against fixed byte patterns. An
 * IPv6-mapped IPv4 address is handed on to the IPv4 rules.
 */
#include "shell/commands/relay_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace velinto::commands {

namespace {

AddressRange ipv4_range(std::uint32_t address) {
  const auto in = [address](std::uint32_t prefix, int bits) { return (address >> (32 - bits)) == (prefix >> (32 - bits)); };
  if (in(0x00000000, 8)) return AddressRange::kUnspecified;
  if (in(0x7F000000, 8)) return AddressRange::kLoopback;
  if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16)) return AddressRange::kPrivate;
  if (in(0xA9FE0000, 16)) return AddressRange::kLinkLocal;
  return AddressRange::kPublic;
}

AddressRange ipv6_range(const std::array<std::uint8_t, 16>& bytes) {
  constexpr std::array<std::uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(bytes.data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0) {
    return ipv4_range(static_cast<std::uint32_t>(bytes[12]) << 24 | static_cast<std::uint32_t>(bytes[13]) << 16 |
                      static_cast<std::uint32_t>(bytes[14]) << 8 | bytes[15]);
  }
  bool zero_before_last = true;
  // When bytes 0 to 14 are all zero, the last byte tells :: (0) apart from ::1 (1).
  for (std::size_t i = 0; i < 15; ++i) zero_before_last = zero_before_last && bytes[i] == 0;
  if (zero_before_last && bytes[15] == 0) return AddressRange::kUnspecified;
  if (zero_before_last && bytes[15] == 1) return AddressRange::kLoopback;
  if ((bytes[0] & 0xFE) == 0xFC) return AddressRange::kPrivate;                       // fc00::/7
  if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0xC0) return AddressRange::kPrivate;   // fec0::/10
  if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) return AddressRange::kLinkLocal;  // fe80::/10
  return AddressRange::kPublic;
}

}  // namespace

AddressRange address_range(const sockaddr* address, std::size_t length) {
  // The family field is read only once the length covers it, and each structure below is copied
  // only once the length covers all of it.
  if (address == nullptr || length < sizeof(sa_family_t)) return AddressRange::kUnspecified;
  if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    sockaddr_in v4{};
    std::memcpy(&v4, address, sizeof v4);
    return ipv4_range(ntohl(v4.sin_addr.s_addr));
  }
  if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, address, sizeof v6);
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &v6.sin6_addr, bytes.size());
    return ipv6_range(bytes);
  }
  return AddressRange::kUnspecified;
}

bool is_ip_literal(std::string_view host) {
  // The parser writes IPv6 hosts in brackets; inet_pton for IPv4 accepts only the four dotted
  // decimal parts the parser already produces, and it needs a NUL-terminated copy of the host.
  if (host.starts_with('[')) return true;
  in_addr ignored{};
  return ::inet_pton(AF_INET, std::string(host).c_str(), &ignored) == 1;
}

}  // namespace velinto::commands
