// The page side of the command bridge, installed by the shell before any page script.
#pragma once

#include <string>
#include <string_view>

#include "shell/bridge.h"

namespace velinto {

// Defines window.__kavrakInvoke(command, argsOrBytes, {headers}) -> Promise.
// A JSON object travels as its JSON text; an ArrayBuffer, typed array or array of numbers as
// raw bytes. The answer is "json", "bytes" (resolved as an ArrayBuffer) or "error" (rejected
// with the JSON text).
// Transport: one message each way through the web process's bridge module when it has given
// this page its function (web_process/bridge_module.cpp; see call_message_format.h), else a
// same-origin POST to "/__ipc/<command>" marked with X-Kavrak-Cagri: 1 (see ipc_transport.h)
// whose headers travel together in one percent-encoded JSON header, so names and values of
// any text survive, and whose answer kind is in X-Kavrak-Answer.
inline constexpr std::string_view kInvokeScriptSource = R"JS((function () {
  if (window.__kavrakInvoke) return;
  var send = typeof window.__velintoKopru === 'function' ? window.__velintoKopru : null;
  delete window.__velintoKopru;
  var decoder = new TextDecoder();
  function viaModule(command, body, kind, headers) {
    return new Promise(function (resolve, reject) {
      send(command, kind, body, headers ? JSON.stringify(headers) : '', function (answer, value) {
        if (answer === 'failure') return reject(value);
        if (answer === 'bytes') return resolve(value);
        var parsed;
        try {
          parsed = JSON.parse(decoder.decode(value));
        } catch (e) {
          return reject(String(e));
        }
        if (answer === 'error') reject(parsed); else resolve(parsed);
      });
    });
  }
  async function viaScheme(command, body, kind, headers) {
    var marked = {
      'X-Kavrak-Cagri': '1',
      'Content-Type': kind === 'bytes' ? 'application/octet-stream' : 'application/json'
    };
    if (headers) marked['X-Kavrak-Headers'] = encodeURIComponent(JSON.stringify(headers));
    var response;
    try {
      response = await fetch('velinto://app/__ipc/' + encodeURIComponent(command), {
        method: 'POST', body: body, headers: marked, cache: 'no-store'
      });
    } catch (e) {
      // A page of another origin may not read the shell's answers, so the refusal the shell
      // sends it arrives as a failed fetch: the caller gets the refusal's text all the same.
      if (window.origin !== 'velinto://app') throw "'" + command + "'" + REFUSAL_TAIL;
      throw e;
    }
    var answer = response.headers.get('X-Kavrak-Answer');
    if (answer === 'bytes') return await response.arrayBuffer();
    var value = JSON.parse(await response.text());
    if (answer === 'error') throw value;
    return value;
  }
  async function invoke(command, payload, options) {
    var body, kind;
    if (payload instanceof ArrayBuffer) {
      body = payload;
      kind = 'bytes';
    } else if (ArrayBuffer.isView(payload)) {
      body = new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength);
      kind = 'bytes';
    } else if (Array.isArray(payload)) {
      body = Uint8Array.from(payload);
      kind = 'bytes';
    } else {
      body = JSON.stringify(payload === undefined ? {} : payload);
      kind = 'json';
    }
    var headers = options && options.headers;
    return (send ? viaModule : viaScheme)(String(command), body, kind, headers);
  }
  Object.defineProperty(window, '__kavrakInvoke', { value: invoke, writable: false, configurable: false });
})();)JS";

// The script as installed: the bridge's refusal text in place of REFUSAL_TAIL.
[[nodiscard]] inline std::string invoke_script() {
  std::string script(kInvokeScriptSource);
  constexpr std::string_view kPlaceholder = "REFUSAL_TAIL";
  script.replace(script.find(kPlaceholder), kPlaceholder.size(), "'" + std::string(bridge::kRefusalTail) + "'");
  return script;
}

}  // namespace velinto
