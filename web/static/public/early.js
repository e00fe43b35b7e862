// Starts reading the notes tree through the shell's bridge while the main script still loads:
// the folder's information and marker, the tree folder's listing and each of its device files.
// The notes storage takes each answer once, for its first matching call (web/storage/EarlyAnswers.ts).
(function () {
  var invoke = window.__kavrakInvoke;
  if (typeof invoke !== 'function') return;
  var answers = {};
  function keep(key, answer) {
    // Nobody may ever take it: its failure must not be reported as unhandled.
    answer.catch(function () {});
    answers[key] = answer;
    return answer;
  }
  keep('depo_bilgi ', invoke('depo_bilgi', {}));
  keep('depo_oku kavrak.json', invoke('depo_oku', { yol: 'kavrak.json' }));
  keep('depo_listele agac', invoke('depo_listele', { dizin: 'agac', derin: false })).then(function (entries) {
    // Registered before anyone else can see the listing, so its reads are there when asked for.
    if (!Array.isArray(entries)) return;
    entries.forEach(function (entry) {
      var path = entry && entry.yol;
      if (typeof path !== 'string' || !/^agac\/[^/]+\.yjs$/.test(path)) return;
      keep('depo_oku ' + path, invoke('depo_oku', { yol: path }));
    });
  }, function () {});
  Object.defineProperty(window, '__velintoEarlyAnswers', { value: answers, configurable: true });
})();
