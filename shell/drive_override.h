// Cloud drive registrations and hosts given from outside for one run, so that tests drive
// the real program against local fakes of the cloud services (KAVRAK_BULUT).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velinto {

// The page's drive settings for this run, in place of the build's. Every host is a plain
// http origin on this machine: the hook may point the providers at fakes, never at another
// server that would then receive a real user's grant.
struct DriveOverride {
  // Key and text, in the order given: the client ids and secret, and the host origins.
  std::vector<std::pair<std::string, std::string>> settings;
  // The host origins among them, each once, in the order given.
  std::vector<std::string> origins;

  bool operator==(const DriveOverride&) const = default;
};

// A JSON object whose keys are the page's drive setting names and whose values are texts:
// `googleClientId`, `googleClientSecret` and `dropboxAppKey` in visible ASCII (or empty);
// `googleAccounts`, `googleOAuth`, `googleApi`, `dropboxWeb`, `dropboxApi` and
// `dropboxContent` each exactly "http://localhost:<port>", "http://127.0.0.1:<port>" or
// "http://[::1]:<port>". Anything else, an unknown key included, gives nothing: a hook that
// half applies would send some requests to the real services.
[[nodiscard]] std::optional<DriveOverride> parse_drive_override(std::string_view text);

// A script for the top frame, injected at document start, that defines the read-only,
// frozen object window.__kavrakBulut holding the settings.
[[nodiscard]] std::string drive_override_script(const DriveOverride& drive);

}  // namespace velinto
