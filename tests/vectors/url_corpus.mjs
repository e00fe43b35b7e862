// Writes a differential corpus for the shell's URL parser: a few thousand inputs from a
// seeded grammar of plausible and hostile pieces, each with what Node's `new URL()`
// makes of it. Usage: node url_corpus.mjs <output.json>
//
// Record: { input, ok } and, when ok, protocol, username, password, hostname, host,
// port, origin, href and hasHost (whether the URL has a host at all: Node's getters show a
// missing host and an empty one alike, its href does not).
import { writeFileSync } from "node:fs";

const kSeed = 0x5eed2024;
const kGenerated = 4000;

// mulberry32: small, fast and the same on every Node version.
function makeRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = makeRandom(kSeed);
const pick = (items) => items[Math.floor(random() * items.length)];
const chance = (p) => random() < p;
const int = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));
const cp = (...points) => String.fromCodePoint(...points);

// --- pieces --------------------------------------------------------------------------

const specialSchemes = ["http", "https", "https", "HTTP", "hTtPs", "ws", "wss", "ftp", "file", "FILE"];
const otherSchemes = [
  "blob", "blob", "foo", "sc", "mailto", "a+b.c-d", "git+ssh", "javascript", "data", "h", "1http",
  "ht tp", "ht\ttp", "https\n", "", "_x", "é",
];

const afterScheme = [
  "//", "//", "//", "//", "/", "", "///", "\\\\", "/\\", "\\/", "////", "\\", " //", "\t//",
];

const userAtoms = [
  "user", "u", "A", "ü", "ş", "İ", " ", "%20", "%", "%zz", "%41", "^", "|", "\"", "`", "{", "}",
  ";", "=", "[", "]", "\\", "é", "💩", "<", ">", "'", "!", "$", "&", "(", ")", "*", "+", ",", "~",
  cp(0x7f), cp(0x01), cp(0xa0), "@", ":",
];

const asciiLabels = [
  "example", "notlar", "x", "a", "com", "org", "app", "a-b", "-a", "a-", "ab--cd", "a_b", "A", "EXAMPLE",
  "Notlar", "xn--ls8h", "xn--nga", "XN--NGA", "xn--", "xn--a", "xn--abc-", "xn--zca", "xn--ss-9t72a",
  "xn--istanbul-o0e", "xn--i-eka", "xn--ab---85a", "xn----1ma", "xn--4db", "xn--mgbh0fb", "xn--ls8h-",
  "123", "0x1f", "09", "1", "0", "localhost", "LOCALHOST", "www", "sub", "a1", "1a", "x".repeat(63),
  "y".repeat(64),
];

const unicodeLabels = [
  // Turkish
  "İstanbul", "ışık", "şeker", "ğ", "ÜSKÜDAR", "öç", "çiçek", "İı", "Iı", "ŞİŞLİ", "dağ", "güneş",
  "İ", "ı", "ş", "Ğ", "ü", "Ö", "ç", "notlarım", "sunucu-ş", "ş-", "-ş", "ab--ş",
  // deviations and other Latin/Greek
  "straße", "STRAẞE", "faß", "ς", "Σ", "σς", "café", "cafe" + cp(0x301), cp(0x301) + "a", "ñandú",
  // emoji and symbols (all from Unicode 13 or older)
  "💩", "❤", "i❤", "🎉", "👍🏽", "🇹🇷", "✈️", "☃", "★", "💩-", "-💩", "a💩b", "ß💩",
  // right-to-left
  "שלום", "مثال", "א1", "אב", "تست", "پارسی", "אa", "א-", "١א", "a١",
  // CJK and other scripts
  "例え", "中文", "日本語", "한국", "пример", "ελληνικά", "ꀀ", "・", "a・b",
  // mapped, ignored, joiners and compatibility forms
  "ＥＸＡＭＰＬＥ", "ｅｘａｍｐｌｅ", "™", "①", "ﬀ", "ℌ", "ab" + cp(0xad) + "c", cp(0xad), "a" + cp(0x200b) + "b",
  "a" + cp(0x200d) + "b", "a" + cp(0x200c) + "b", "क्" + cp(0x200c), "ｘｎ－－ｌｓ８ｈ", "ａ－ｂ",
  "x" + cp(0xfe0f), cp(0xfeff) + "x",
  // forbidden or odd
  "a b", "a%b", "a<b", "a^b", "a|b", "a*b", "a!b", "a$b", "a" + cp(0) + "b", "a" + cp(0x7f) + "b",
  cp(0xfffd), "a" + cp(0xa0) + "b", "⒈", "a․b",
  // percent-encoded
  "%41", "%C5%9F", "%c5%9F", "%00", "%zz", "%2e", "%E2%80%8B", "%F0%9F%92%A9", "%FF", "%C3%28",
  "ex%61mple", "%20", "%25", "%",
];

const separators = [".", ".", ".", ".", ".", "。", "．", "｡", ".."];

function domain() {
  const count = int(1, 3);
  const labels = [];
  for (let i = 0; i < count; i++) labels.push(chance(0.55) ? pick(asciiLabels) : pick(unicodeLabels));
  let text = labels[0];
  for (let i = 1; i < labels.length; i++) text += pick(separators) + labels[i];
  if (chance(0.25)) text += "." + pick(["com", "app", "co.uk", "com.tr", "example"]);
  if (chance(0.06)) text += pick([".", "..", "。"]);
  return text;
}

function ipv4Number(value) {
  switch (int(0, 6)) {
    case 0: return "0x" + value.toString(16);
    case 1: return "0X" + value.toString(16).toUpperCase();
    case 2: return "0" + value.toString(8);
    case 3: return "0".repeat(int(1, 12)) + value.toString(8);
    default: return String(value);
  }
}

function ipv4() {
  const parts = int(1, 5);
  const pieces = [];
  for (let i = 0; i < parts; i++) {
    const last = i === parts - 1;
    let value;
    if (last) {
      const limit = 2 ** (8 * (5 - parts));
      value = pick([0, 1, 255, 256, limit - 1, limit, int(0, Math.min(limit, 2 ** 32) - 1), 4294967295, 4294967296]);
    } else {
      value = pick([0, 1, 10, 127, 192, 255, 256, int(0, 300)]);
    }
    pieces.push(ipv4Number(value));
  }
  let text = pieces.join(".");
  switch (int(0, 14)) {
    case 0: text += "."; break;
    case 1: text += ".."; break;
    case 2: text = text.replace(".", ".."); break;
    case 3: text = "09." + text; break;
    case 4: text += ".0x"; break;
    case 5: text = text.replace(/\./g, "．"); break;
    case 6: text += ".0xg"; break;
    case 7: text = "1" + "0".repeat(int(10, 30)); break;
    case 8: text = "１２７．０．０．１"; break;
    case 9: text = "127.0.0.1"; break;
    case 10: text = pick(["127.1", "0x7f.1", "0177.0.0.1", "2130706433", "127.0.1", "0.0.0.0", "1.2.3.4"]); break;
    default: break;
  }
  return text;
}

function ipv6Piece() {
  const value = pick([0, 0, 0, 1, 0xffff, 0x20, 0xdb8, 0x2001, int(0, 0xffff)]);
  let text = value.toString(16);
  if (chance(0.15)) text = text.toUpperCase();
  if (chance(0.1)) text = text.padStart(4, "0");
  if (chance(0.03)) text = "0" + text.padStart(4, "0");
  return text;
}

function ipv6() {
  const total = chance(0.1) ? int(6, 9) : 8;
  const pieces = [];
  for (let i = 0; i < total; i++) pieces.push(ipv6Piece());
  let text;
  if (chance(0.6)) {
    const start = int(0, pieces.length);
    const length = int(0, pieces.length - start);
    text = pieces.slice(0, start).join(":") + "::" + pieces.slice(start + length).join(":");
  } else {
    text = pieces.join(":");
  }
  if (chance(0.2)) {
    const v4 = [int(0, 256), int(0, 255), int(0, 255), int(0, 255)].join(".");
    text = text.replace(/(:[^:]*){2}$/, "") + ":" + (chance(0.9) ? v4 : pick(["1.2.3", "01.2.3.4", "1.2.3.4.5", "1..2.3"]));
  }
  switch (int(0, 14)) {
    case 0: text = text.replace("::", ":::"); break;
    case 1: text += "::"; break;
    case 2: text += "%25eth0"; break;
    case 3: text = pick(["::", "::1", "0:0::1", "::ffff:127.0.0.1", "1::2::3", ":1::", "1:", "::1.2.3.4", "::1.2.3.256", "fe80::1", "FFFF::", "::0:0:1"]); break;
    case 4: text = text.replace(/:/, " :"); break;
    default: break;
  }
  const wrap = int(0, 20);
  if (wrap === 0) return "[" + text;
  if (wrap === 1) return text + "]";
  if (wrap === 2) return text;
  if (wrap === 3) return "[" + text + "]]";
  if (wrap === 4) return "[[" + text + "]";
  return "[" + text + "]";
}

function host() {
  switch (int(0, 11)) {
    case 0: case 1: case 2: case 3: case 4: return domain();
    case 5: case 6: return ipv4();
    case 7: case 8: return ipv6();
    case 9: return pick(["localhost", "LOCALHOST", "localhost.", "127.0.0.1", "127.1", "[::1]", "[0:0::1]", "lOcAlHoSt"]);
    case 10: return "";
    default: return pick(["notlar.example.com", "sunucu.velinto.app", "x.com", "a.b.c.d.e"]);
  }
}

function userinfo() {
  if (chance(0.7)) return "";
  const make = () => {
    let text = "";
    const count = int(0, 3);
    for (let i = 0; i < count; i++) text += pick(userAtoms);
    return text;
  };
  switch (int(0, 5)) {
    case 0: return make() + "@";
    case 1: return make() + ":" + make() + "@";
    case 2: return make() + "@" + make() + "@";
    case 3: return make() + ":" + make() + ":" + make() + "@";
    case 4: return pick(["@", ":@", "u:@", ":p@", "@@", "a@b:c@"]);
    default: return make() + ":" + make() + "@" + make() + ":" + make() + "@";
  }
}

function port() {
  if (chance(0.6)) return "";
  return ":" + pick(["", "0", "80", "443", "21", "8080", "65535", "65536", "0080", "00000000000000443",
    "99999999999", "8a", "-1", " 80", "+80", "２", "3000", "1", "00", "4294967377"]);
}

// Paths, queries and fragments come from a generator of their own, so that the draws
// above (and with them every authority of the corpus) stay as they were. Each extra
// piece starts with '/', '?' or '#', which ends any authority before it.
const tailRandom = makeRandom(kSeed ^ 0x7a11);
const pathAtoms = [
  "/a", "/.", "/..", "/%2e", "/%2E%2e", "/.%2e", "/%2e.", "/a b", "/{}`^|", "/\"<>", "/ş", "/%41", "/%zz", "/C:",
  "/c|", "//", "/a%2fb", "/" + cp(0x7f), "/" + cp(0x1f), "/💩", "/'", "/x;y=z", "/\\y", "/\\..",
];
const queryAtoms = ["?", "?a=1&b=2", "?'\"<>`", "? x", "?ş", "?%zz", "?{}|^", "??", "?/../"];
const fragmentAtoms = ["#", "#f", "#'\"<>`", "# x", "#ş", "##", "#?a", "#{}|^"];

function tail() {
  let text = pick(["", "", "", "/", "/x", "?q", "#f", "/a/../b", "\\x", "/C:/", "?a@b", "#@x", "/%zz",
    "/notlar?x=1#y", "?", "#", "/ş", " x", "/../..", "/./"]);
  if (tailRandom() < 0.4) {
    const choose = (items) => items[Math.floor(tailRandom() * items.length)];
    const count = Math.floor(tailRandom() * 4);
    for (let i = 0; i < count; i++) text += choose(pathAtoms);
    if (tailRandom() < 0.4) text += choose(queryAtoms);
    if (tailRandom() < 0.3) text += choose(fragmentAtoms);
  }
  return text;
}

const noise = ["\t", "\n", "\r", " ", cp(0), cp(0x1f), cp(0x7f), cp(0xa0), cp(0x3000), cp(0x200b), cp(0xfeff), cp(0x85)];

function addNoise(text) {
  const points = [...text];
  const edits = int(1, 2);
  for (let i = 0; i < edits; i++) {
    const at = int(0, points.length);
    switch (int(0, 3)) {
      case 0: points.splice(at, 0, pick(noise)); break;
      case 1: points.splice(0, 0, pick(noise)); break;
      case 2: points.push(pick(noise)); break;
      default: points.splice(at, 0, pick(["\t", "\n", "\r"])); break;
    }
  }
  return points.join("");
}

function url() {
  const scheme = chance(0.75) ? pick(specialSchemes) : pick(otherSchemes);
  const special = ["http", "https", "ws", "wss", "ftp", "file"].includes(scheme.toLowerCase());
  const slashes = special || chance(0.6) ? pick(afterScheme) : "";
  let text = scheme + ":" + slashes + userinfo() + host() + port() + tail();
  if (scheme === "blob" && chance(0.8)) text = "blob:" + pick(["http", "https", "HTTPS", "ftp", "file", "ws", "blob"]) + "://" + host() + port() + tail();
  if (chance(0.08)) text = host() + port() + tail();  // no scheme at all
  if (chance(0.15)) text = addNoise(text);
  return text;
}

// Hand-picked inputs first, so that each grammar branch is covered whatever the seed.
const fixed = [
  "http://example.com", "https://notlar.example.com:8443/x", "http://İstanbul.com", "http://💩.com",
  "http://straße.de", "http://xn--abc-.com", "http://1א.com", "http://aא.com", "http://אa.com",
  "http://٠۰.com", "http://א١1.com", "http://ß💩.de", "file://localhost/x", "file://C:/x", "file://C|/x",
  "file://host/C:/", "file:x", "blob:https://x.com:443/a", "blob: https://x", "blob:https://x ?q",
  "foo://", "foo:///x", "foo:/x", "foo:", "sc://ñ", "sc://%", "sc://x y", "sc://[::1]", "sc://\\x",
  "http://[::1.2.3.4]", "http://[1::2:3:4:5:6:7]", "http://0x7f.1", "http://4294967296", "http://09.1",
  "http://a.b。c．d", "http://ｘｎ－－ls8h.com", "https://a:b@c:d@x", "http://x:00000000000000000000080",
  "http:x", "http:/\\x", "http:", "http://x@", "http://@x", "http://:@x",
  "file:///C:/../..", "file://C|/a/../..", "file:/C|/x", "file:c:", "file:?q#f", "sc:/.//x", "sc:/..//x",
  "web+demo:/.//not-a-host/", "http://x/%2e%2E/a/.%2e/b", "http://x\\a\\..\\b", "sc://h?x y#z'",
  "sc://h/a/../../b", "sc://h", "sc://h?", "sc://h#", "sc:a b?c d#e f", "http://x?a#b?c#d", "http://x/a/./b/../c/.",
];

const inputs = new Set(fixed);
while (inputs.size < fixed.length + kGenerated) inputs.add(url());

const records = [];
for (const input of inputs) {
  let parsed;
  try {
    parsed = new URL(input);
  } catch {
    records.push({ input, ok: false });
    continue;
  }
  records.push({
    input,
    ok: true,
    protocol: parsed.protocol,
    username: parsed.username,
    password: parsed.password,
    hostname: parsed.hostname,
    host: parsed.host,
    port: parsed.port,
    origin: parsed.origin,
    href: parsed.href,
    hasHost: parsed.href.slice(parsed.protocol.length).startsWith("//"),
  });
}

const output = process.argv[2];
if (!output) {
  console.error("usage: node url_corpus.mjs <output.json>");
  process.exit(2);
}
writeFileSync(output, JSON.stringify({
  seed: kSeed,
  node: process.version,
  ada: process.versions.ada ?? "unknown",
  records,
}, null, 0) + "\n");
