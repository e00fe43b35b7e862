/*
 * Builds the policy from kBasePolicy: extra sources go into connect-src, then a script-src of
 * 'self' plus one base64 'sha256-' source per hash follows.
 */
#include "shell/assets/csp.h"

#include <glib.h>

namespace velinto::assets {

std::string content_security_policy(std::span<const format::Sha256> script_hashes,
                                    std::span<const std::string> extra_connect) {
  std::string policy(kBasePolicy);
  std::string extra;
  for (const std::string& source : extra_connect) extra += " " + source;
  // The sources are inserted before the ';' that closes connect-src, so sources {"a", "b"} make it
  // end with " a b".
  policy.insert(policy.find(';', policy.find("connect-src ")), extra);
  policy += "; script-src 'self'";
  for (const format::Sha256& hash : script_hashes) {
    gchar* encoded = g_base64_encode(hash.data(), hash.size());
    policy += " 'sha256-";
    policy += encoded;
    policy += '\'';
    g_free(encoded);
  }
  return policy;
}

}  // namespace velinto::assets
