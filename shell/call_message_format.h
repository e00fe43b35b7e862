// The message form of command calls: what the web process's bridge module sends the shell
// for a call of the page's invoke function, and what the shell answers. Header-only: the
// module is built apart from the shell and shares nothing else with it.
#pragma once

namespace velinto::call_message {

// A call: (origin of the calling document, command name, body kind "json" or "bytes",
// body, the call's headers as a JSON object text or "" for none).
inline constexpr char kCallName[] = "velinto-cagri";
inline constexpr char kCallType[] = "(sssays)";

// The answer: (kind "json", "bytes" or "error", body, file), the kind and body as the scheme's
// answer carries them. A large body travels instead in a sealed memory file, whose index in the
// message's file list `file` is (-1 for none): a message's body is copied over and over on its
// way, a file's once into it and once out.
inline constexpr char kAnswerName[] = "velinto-yanit";
inline constexpr char kAnswerType[] = "(sayh)";
inline constexpr int kNoFile = -1;

}  // namespace velinto::call_message
