#include "shell/url/url.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "shell/url/utf8.h"

namespace velinto::url {
namespace {

using Json = nlohmann::json;

Json read_json(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Json();
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str(), nullptr, false);
}

std::string show(std::string_view input) { return Json(std::string(input)).dump(); }

// --- hand-picked cases (tests/vectors/urls.json) ----------------------------------

Json as_vector_case(std::string_view input) {
  auto url = parse(input);
  if (!url) return {{"failure", true}};
  return {{"scheme", url->scheme},
          {"username", url->username},
          {"password", url->password},
          {"host", url->host ? Json(*url->host) : Json(nullptr)},
          {"port", url->port ? Json(*url->port) : Json(nullptr)},
          {"origin", url->origin()}};
}

TEST(UrlVectors, MatchTheStandard) {
  const Json vectors = read_json(std::string(VELINTO_SOURCE_DIR) + "/tests/vectors/urls.json");
  ASSERT_TRUE(vectors.is_object()) << "tests/vectors/urls.json missing or not JSON";
  const Json& cases = vectors.at("cases");
  ASSERT_GT(cases.size(), 100u);
  for (const Json& c : cases) {
    const std::string input = c.at("input");
    Json expected = c;
    for (const char* key : {"input", "group", "note"}) expected.erase(key);
    EXPECT_EQ(as_vector_case(input), expected)
        << "input " << show(input) << " (" << c.value("group", "") << ")";
  }
}

// Bytes that are not UTF-8 cannot be written in JSON, so they are tried here. They count
// as U+FFFD, one per maximal invalid subsequence, as a browser's decoder makes them.
TEST(UrlParse, InvalidUtf8CountsAsReplacementCharacters) {
  auto opaque = parse("sc://a\xff");
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->host, "a%EF%BF%BD");

  auto truncated = parse("http://a\xe2\x82@x");  // one broken three-byte sequence
  ASSERT_TRUE(truncated);
  EXPECT_EQ(truncated->username, "a%EF%BF%BD");

  auto overlong = parse("http://a\xc0\xaf" "b@x");  // two bytes, each invalid on its own
  ASSERT_TRUE(overlong);
  EXPECT_EQ(overlong->username, "a%EF%BF%BD%EF%BF%BDb");

  EXPECT_FALSE(parse("http://\xff.com"));  // U+FFFD is not valid in a domain
  EXPECT_FALSE(parse("http://x\xed\xa0\x80.com"));  // an encoded surrogate
}

TEST(UrlOrigin, SameOriginComparesTupleOrigins) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"https://x.com/a", "https://X.COM:443/b?c", true},
      {"https://x.com", "http://x.com", false},
      {"https://x.com", "https://x.com:8443", false},
      {"https://x.com", "https://y.com", false},
      {"http://127.1", "http://127.0.0.1:80", true},
      {"http://[0::1]", "http://[::1]", true},
      {"https://İstanbul.com", "https://xn--istanbul-o0e.com", true},
      {"blob:https://x.com/1", "https://x.com", true},
      {"https://user@x.com", "https://x.com", true},  // user info is not part of an origin
      {"file:///a", "file:///a", false},              // opaque origins
      {"foo://x", "foo://x", false},
      {"data:,x", "data:,x", false},
  };
  for (const Case& c : cases) {
    auto a = parse(c.a);
    auto b = parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(same_origin(*a, *b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(same_origin(*b, *a), c.same) << c.b << " / " << c.a;
  }
}

// The serialisation is what other programs receive (the relay hands it to libcurl), so
// it must carry the host the parser saw and nothing that reads differently elsewhere.
TEST(UrlHref, SerialisesWhatWasParsed) {
  struct Case {
    const char* input;
    const char* href;
  };
  const Case cases[] = {
      {"https://graph.microsoft.com\\@evil.example/x", "https://graph.microsoft.com/@evil.example/x"},
      {"HTTPS://Graph.Microsoft.COM:443", "https://graph.microsoft.com/"},
      {"http://127.0.0.1:9000/a b/../c?d e'#f g`", "http://127.0.0.1:9000/c?d%20e%27#f%20g%60"},
      {"https://u:p@x.com:8443/%2e/./y/%2E%2e/z", "https://u:p@x.com:8443/z"},
      {"http://x/\"<>{}`?\"<>{}`#\"<>{}`", "http://x/%22%3C%3E%7B%7D%60?%22%3C%3E{}`#%22%3C%3E{}%60"},
      {"http://x/ş?ş#ş", "http://x/%C5%9F?%C5%9F#%C5%9F"},
      {"sc://x/ş?'#'", "sc://x/%C5%9F?'#'"},
      {"file:///C|/../x", "file:///C:/x"},
      {"sc:/.//x", "sc:/.//x"},
      {"mailto:a b@x?c d", "mailto:a b@x?c%20d"},
  };
  for (const Case& c : cases) {
    auto url = parse(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->href(), c.href) << c.input;
    auto again = parse(url->href());  // a serialised URL parses to itself
    ASSERT_TRUE(again) << url->href();
    EXPECT_EQ(again->href(), url->href());
  }
}

TEST(UrlOrigin, DefaultPorts) {
  EXPECT_EQ(default_port("http"), 80);
  EXPECT_EQ(default_port("https"), 443);
  EXPECT_EQ(default_port("ws"), 80);
  EXPECT_EQ(default_port("wss"), 443);
  EXPECT_EQ(default_port("ftp"), 21);
  EXPECT_EQ(default_port("file"), std::nullopt);
  EXPECT_EQ(default_port("foo"), std::nullopt);
}

// --- differential test against Node's URL parser ---------------------------------

// A URL as Node's getters show it, in the corpus's record format.
Json as_node_record(std::string_view input) {
  auto url = parse(input);
  if (!url) return {{"ok", false}};
  const std::string hostname = url->host.value_or("");
  const std::string port = url->port ? std::to_string(*url->port) : "";
  return {{"ok", true},
          {"protocol", url->scheme + ":"},
          {"username", url->username},
          {"password", url->password},
          {"hostname", hostname},
          {"host", port.empty() ? hostname : hostname + ":" + port},
          {"port", port},
          {"origin", url->origin()},
          {"href", url->href()},
          {"hasHost", url->host.has_value()}};
}

// Where Node 20's parser (Ada 2.9) departs from the standard, or where libidn2 sets a
// limit, ours refuses what Node accepts: the URL itself, or, for blob:, its inner URL
// (the origin is then "null"). Only these kinds of record may differ, and only so:
//  - an "xn--" label whose Punycode decodes to ASCII only (it ends in the delimiter, or
//    is bare "xn--"): an error since UTS #46 revision 31;
//  - a label longer than 63 octets made by IDNA processing: libidn2 holds to the DNS
//    limit, which the standard does not ask for (no such name can be looked up);
//  - right-to-left text: Node checks the Bidi rule only for labels that start with a
//    right-to-left letter, so it lets through labels such as "1א" or "aא" that break
//    rules 1 and 5.
enum class Divergence { kNone, kAsciiOnlyALabel, kLongLabel, kBidi };

// The dot-, colon- and slash-separated pieces of a host or an origin.
std::vector<std::string_view> host_labels(std::string_view text) {
  std::vector<std::string_view> labels;
  while (true) {
    const size_t end = text.find_first_of(".:/");
    labels.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return labels;
    text.remove_prefix(end + 1);
  }
}

bool has_right_to_left_text(std::string_view input) {
  for (char32_t c : utf8_decode(input)) {
    if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF)) {
      return true;
    }
  }
  return false;
}

Divergence known_divergence(const Json& node, std::string_view input) {
  if (!node.at("ok").get<bool>()) return Divergence::kNone;
  for (const std::string key : {"hostname", "origin"}) {
    const std::string text = node.at(key).get<std::string>();
    for (std::string_view label : host_labels(text)) {
      if (label.starts_with("xn--") && (label.size() == 4 || label.ends_with('-'))) {
        return Divergence::kAsciiOnlyALabel;
      }
      if (label.size() > 63 && input.find(label) == std::string_view::npos) return Divergence::kLongLabel;
    }
  }
  if (has_right_to_left_text(input)) return Divergence::kBidi;
  return Divergence::kNone;
}

// Ours refuses the URL, or (blob:) only the URL inside it.
bool refuses_what_node_accepts(const Json& ours, const Json& node) {
  if (!ours.at("ok").get<bool>()) return true;
  Json inner_refused = node;
  inner_refused["origin"] = "null";
  // href is the same either way: a blob's inner URL shows only in its origin.
  return node.at("protocol") == "blob:" && ours == inner_refused;
}

// Node's parser also empties the path of a URL with a non-special scheme when ".." climbs
// above its root ("foo:/a/../.." gives "foo:"); the standard appends an empty segment
// there, so the path stays "/" ("foo:/"), as the standard's reference implementation
// (whatwg-url) has it too. Only the href may differ, by that one slash.
bool node_drops_the_root_of_a_climbed_path(const Json& ours, const Json& node) {
  static const std::set<std::string> kSpecial{"http:", "https:", "ws:", "wss:", "ftp:", "file:"};
  if (!node.at("ok").get<bool>() || kSpecial.contains(node.at("protocol").get<std::string>())) return false;
  Json ours_rest = ours;
  Json node_rest = node;
  ours_rest.erase("href");
  node_rest.erase("href");
  if (ours_rest != node_rest) return false;
  const std::string ours_href = ours.at("href");
  const std::string node_href = node.at("href");
  if (ours_href.size() != node_href.size() + 1) return false;
  size_t at = 0;
  while (at < node_href.size() && ours_href[at] == node_href[at]) ++at;
  const bool path_is_root = ours_href[at] == '/' && (at + 1 == ours_href.size() || ours_href[at + 1] == '?' ||
                                                    ours_href[at + 1] == '#');
  return path_is_root && ours_href.substr(at + 1) == node_href.substr(at);
}

TEST(UrlCorpus, MatchesNodeOnEveryRecord) {
  const Json corpus = read_json(VELINTO_URL_CORPUS);
  ASSERT_TRUE(corpus.is_object()) << "URL corpus missing or unreadable: " << VELINTO_URL_CORPUS
                                  << " (the url_corpus target writes it with node)";
  const Json& records = corpus.at("records");
  ASSERT_GT(records.size(), 3000u);

  std::map<Divergence, int> divergences;
  int climbed_roots = 0;
  int compared = 0;
  int failures = 0;
  for (const Json& record : records) {
    const std::string input = record.at("input");
    Json node = record;
    node.erase("input");
    const Json ours = as_node_record(input);
    ++compared;
    if (ours == node) continue;
    if (node_drops_the_root_of_a_climbed_path(ours, node)) {
      ++climbed_roots;
      continue;
    }
    const Divergence kind = known_divergence(node, input);
    if (kind != Divergence::kNone && refuses_what_node_accepts(ours, node)) {
      ++divergences[kind];
      continue;
    }
    ++failures;
    ADD_FAILURE() << "input " << show(input) << "\n  node: " << node.dump() << "\n  ours: " << ours.dump();
  }
  EXPECT_EQ(failures, 0);
  std::cout << "[          ] " << compared << " records from node " << corpus.value("node", "?")
            << " (ada " << corpus.value("ada", "?") << "); refused where Node departs from the standard: "
            << divergences[Divergence::kAsciiOnlyALabel] << " ASCII-only A-label, "
            << divergences[Divergence::kLongLabel] << " long label, " << divergences[Divergence::kBidi]
            << " Bidi; path root kept where Node drops it: " << climbed_roots << "\n";
}

}  // namespace
}  // namespace velinto::url
