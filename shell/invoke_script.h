// The page side of the command bridge, installed by the shell before any page script.
#pragma once

#include <string_view>

namespace velinto {

// Defines window.__kavrakInvoke(command, argsOrBytes, {headers}) -> Promise.
// Transport: a same-origin POST to "/__ipc/<command>" marked with X-Kavrak-Cagri: 1 (see
// ipc_transport.h). A JSON object travels as
// application/json; an ArrayBuffer, typed array or array of numbers as raw bytes. The
// call's headers travel together in one percent-encoded JSON header, so names and values
// of any text survive. The answer kind is in X-Kavrak-Answer: "json", "bytes" (resolved
// as an ArrayBuffer) or "error" (rejected with the JSON text).
inline constexpr std::string_view kInvokeScript = R"JS((function () {
  if (window.__kavrakInvoke) return;
  async function invoke(command, payload, options) {
    var headers = { 'X-Kavrak-Cagri': '1' };
    var body;
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
      body = payload;
      headers['Content-Type'] = 'application/octet-stream';
    } else if (Array.isArray(payload)) {
      body = Uint8Array.from(payload);
      headers['Content-Type'] = 'application/octet-stream';
    } else {
      body = JSON.stringify(payload === undefined ? {} : payload);
      headers['Content-Type'] = 'application/json';
    }
    if (options && options.headers) {
      headers['X-Kavrak-Headers'] = encodeURIComponent(JSON.stringify(options.headers));
    }
    var response = await fetch('velinto://app/__ipc/' + encodeURIComponent(command), {
      method: 'POST', body: body, headers: headers, cache: 'no-store'
    });
    var kind = response.headers.get('X-Kavrak-Answer');
    if (kind === 'bytes') return await response.arrayBuffer();
    var value = JSON.parse(await response.text());
    if (kind === 'error') throw value;
    return value;
  }
  Object.defineProperty(window, '__kavrakInvoke', { value: invoke, writable: false, configurable: false });
})();)JS";

}  // namespace velinto
