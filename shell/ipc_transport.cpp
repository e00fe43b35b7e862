#include "shell/ipc_transport.h"

#include "shell/app_origin.h"

#include <algorithm>

namespace velinto::ipc {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class BodyKind { kJson, kBytes, kOther };

// Only the two types the invoke function sends, without parameters: a form or a
// text/plain body (what a page may send without a preflight) is never decoded.
BodyKind body_kind(std::optional<std::string_view> content_type) {
  if (!content_type) return BodyKind::kOther;
  auto is = [&](std::string_view type) {
    return content_type->size() == type.size() &&
           std::equal(type.begin(), type.end(), content_type->begin(),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
  };
  if (is("application/json")) return BodyKind::kJson;
  if (is("application/octet-stream")) return BodyKind::kBytes;
  return BodyKind::kOther;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

Result<bridge::Call> decode_payload(std::string command, PayloadKind kind, std::string_view body,
                                    std::optional<std::string_view> headers_json) {
  if (command.empty() || command.find('/') != std::string::npos) return fail("Komut adı okunamadı.");

  bridge::Call call;
  call.command = std::move(command);

  if (kind == PayloadKind::kBytes) {
    call.payload = bridge::Bytes(body.begin(), body.end());
  } else if (body.empty()) {
    call.payload = bridge::Json::object();
  } else {
    auto args = bridge::Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!args.is_object()) return fail("'" + call.command + "' komutunun argümanları okunamadı.");
    call.payload = std::move(args);
  }

  if (headers_json) {
    auto object = bridge::Json::parse(*headers_json, nullptr, false);
    if (!object.is_object()) return fail("'" + call.command + "' komutunun başlıkları okunamadı.");
    for (const auto& [name, value] : object.items()) {
      // Header values are texts; anything else is not a header.
      if (value.is_string()) call.headers.emplace(name, value.get<std::string>());
    }
  }
  return call;
}

Result<bridge::Call> decode_call(const IpcRequest& request) {
  if (request.method != "POST") return fail("Komut çağrısı POST ile yapılmalı.");
  if (request.marker != kCallMarkerValue) return fail("Komut çağrısı uygulamanın kendi çağrısı değil.");
  const BodyKind kind = body_kind(request.content_type);
  if (kind == BodyKind::kOther) {
    return fail("Komut çağrısının içerik türü application/json ya da application/octet-stream olmalı.");
  }
  if (!request.path.starts_with(kIpcPathPrefix)) return fail("Komut adı okunamadı.");
  auto command = percent_decode(request.path.substr(kIpcPathPrefix.size()));
  if (!command) return fail("Komut adı okunamadı.");

  std::optional<std::string> headers;
  if (request.packed_headers) {
    headers = percent_decode(*request.packed_headers);
    // An escape that does not decode is as unreadable as JSON that does not parse.
    if (!headers) headers = std::string();
  }
  return decode_payload(std::move(*command), kind == BodyKind::kBytes ? PayloadKind::kBytes : PayloadKind::kJson,
                        request.body, headers);
}

EncodedAnswer encode_answer_body(const Result<bridge::Answer>& answer) {
  auto json_body = [](const bridge::Json& value) {
    return value.dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
  };
  if (!answer) return {"error", json_body(bridge::Json(answer.error()))};
  if (const auto* bytes = std::get_if<bridge::Bytes>(&*answer)) {
    return {"bytes", std::string(bytes->begin(), bytes->end())};
  }
  return {"json", json_body(std::get<bridge::Json>(*answer))};
}

IpcResponse encode_answer(const Result<bridge::Answer>& answer) {
  EncodedAnswer encoded = encode_answer_body(answer);
  IpcResponse response;
  const bool bytes = encoded.kind == "bytes";
  response.headers = {{"Content-Type", bytes ? "application/octet-stream" : "application/json"},
                      {"X-Kavrak-Answer", std::string(encoded.kind)},
                      {"Cache-Control", "no-store"}};
  response.body = std::move(encoded.body);
  return response;
}

}  // namespace velinto::ipc
