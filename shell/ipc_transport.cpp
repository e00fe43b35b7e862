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

Result<bridge::Call> decode_call(const IpcRequest& request) {
  if (request.method != "POST") return fail("Komut çağrısı POST ile yapılmalı.");
  if (request.marker != kCallMarkerValue) return fail("Komut çağrısı uygulamanın kendi çağrısı değil.");
  const BodyKind kind = body_kind(request.content_type);
  if (kind == BodyKind::kOther) {
    return fail("Komut çağrısının içerik türü application/json ya da application/octet-stream olmalı.");
  }
  if (!request.path.starts_with(kIpcPathPrefix)) return fail("Komut adı okunamadı.");
  auto command = percent_decode(request.path.substr(kIpcPathPrefix.size()));
  if (!command || command->empty() || command->find('/') != std::string::npos) {
    return fail("Komut adı okunamadı.");
  }

  bridge::Call call;
  call.command = std::move(*command);

  if (kind == BodyKind::kBytes) {
    call.payload = bridge::Bytes(request.body.begin(), request.body.end());
  } else if (request.body.empty()) {
    call.payload = bridge::Json::object();
  } else {
    auto args = bridge::Json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    if (!args.is_object()) return fail("'" + call.command + "' komutunun argümanları okunamadı.");
    call.payload = std::move(args);
  }

  if (request.packed_headers) {
    auto text = percent_decode(*request.packed_headers);
    auto object = text ? bridge::Json::parse(*text, nullptr, false) : bridge::Json();
    if (!object.is_object()) return fail("'" + call.command + "' komutunun başlıkları okunamadı.");
    for (const auto& [name, value] : object.items()) {
      // Header values are texts; anything else is not a header.
      if (value.is_string()) call.headers.emplace(name, value.get<std::string>());
    }
  }
  return call;
}

IpcResponse encode_answer(const Result<bridge::Answer>& answer) {
  IpcResponse response;
  auto json_body = [](const bridge::Json& value) {
    return value.dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
  };
  if (!answer) {
    response.headers = {{"Content-Type", "application/json"}, {"X-Kavrak-Answer", "error"}};
    response.body = json_body(bridge::Json(answer.error()));
  } else if (const auto* bytes = std::get_if<bridge::Bytes>(&*answer)) {
    response.headers = {{"Content-Type", "application/octet-stream"}, {"X-Kavrak-Answer", "bytes"}};
    response.body.assign(bytes->begin(), bytes->end());
  } else {
    response.headers = {{"Content-Type", "application/json"}, {"X-Kavrak-Answer", "json"}};
    response.body = json_body(std::get<bridge::Json>(*answer));
  }
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

}  // namespace velinto::ipc
