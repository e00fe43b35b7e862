// What kind of network address a relayed request is about to connect to.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <string_view>

namespace velinto::commands {

enum class AddressRange {
  kPublic,
  kUnspecified,  // 0.0.0.0/8, ::
  kLoopback,     // 127.0.0.0/8, ::1
  kPrivate,      // 10/8, 172.16/12, 192.168/16, fc00::/7, fec0::/10
  kLinkLocal,    // 169.254/16, fe80::/10
};

// The range of an IPv4 or IPv6 socket address of `length` bytes; an IPv4 address written
// in IPv6 (::ffff:a.b.c.d) counts as the IPv4 address it carries. Other families, and an
// address shorter than its family's, are kUnspecified: nothing unknown passes for public.
[[nodiscard]] AddressRange address_range(const sockaddr* address, std::size_t length);

// Whether a host in the URL parser's serialised form is an IP address ("127.0.0.1",
// "[::1]") rather than a name. The parser has already turned "2130706433", "127.1" and
// "0x7f.1" into the dotted form.
[[nodiscard]] bool is_ip_literal(std::string_view host);

}  // namespace velinto::commands
