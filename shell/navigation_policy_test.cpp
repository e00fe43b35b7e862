/*
 * Checks decide_navigation against a table of targets paired with application addresses. The
 * local-mode rows use the app origin as the address and cover each scheme family. The server-mode
 * rows show that host case and the default port make no difference to the origin match, but
 * another port or scheme sends the page outside.
 */
#include "shell/navigation_policy.h"

#include <gtest/gtest.h>

namespace velinto {
namespace {

using D = NavigationDecision;

TEST(NavigationPolicy, Table) {
  // One row: the navigation target, the application address it is judged against, and the decision
  // expected.
  struct Case {
    const char* target;
    const char* address;
    D decision;
  } cases[] = {
      {"velinto://app/", "velinto://app", D::kStay},
      {"velinto://app/sayfa/1?x#y", "velinto://app", D::kStay},
      {"about:blank", "velinto://app", D::kStay},
      {"blob:velinto://app/6b1c", "velinto://app", D::kStay},
      {"mailto:destek@velinto.app", "velinto://app", D::kOutside},
      {"tel:+905551112233", "velinto://app", D::kOutside},
      {"https://example.com/belge", "velinto://app", D::kOutside},
      {"http://example.com", "velinto://app", D::kOutside},
      {"http://app/", "velinto://app", D::kOutside},  // a host named like ours is not ours
      {"file:///etc/passwd", "velinto://app", D::kRefuse},
      {"data:text/html,<b>x</b>", "velinto://app", D::kRefuse},
      {"javascript:alert(1)", "velinto://app", D::kRefuse},
      {"ftp://example.com/x", "velinto://app", D::kRefuse},
      {"baska-uygulama://ac", "velinto://app", D::kRefuse},
      {"not a url", "velinto://app", D::kRefuse},
      // Server mode: the notes server's pages stay in the window.
      {"https://notlar.example.com/baska/yol", "https://notlar.example.com", D::kStay},
      {"https://NOTLAR.example.com:443/", "https://notlar.example.com", D::kStay},
      {"https://notlar.example.com:8443/", "https://notlar.example.com", D::kOutside},
      {"http://notlar.example.com/", "https://notlar.example.com", D::kOutside},
      {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080", D::kStay},
  };
  for (const auto& c : cases) {
    // The streamed target and address name the failing row, since the loop itself reports no
    // index.
    EXPECT_EQ(decide_navigation(c.target, c.address), c.decision) << c.target << " @ " << c.address;
  }
}

}  // namespace
}  // namespace velinto
