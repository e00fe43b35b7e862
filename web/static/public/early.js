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

  // The tree listing kept from the last run for this notes folder (web/storage/indexedTreeStore.ts,
  // which alone makes and changes the database): {folder, value}, or null when there is none to read.
  var keptTree = new Promise(function (resolve) {
    var factory = window.indexedDB;
    if (!factory) return resolve(null);
    var request;
    try {
      request = factory.open('kv.agac', 1);
    } catch (error) {
      return resolve(null);
    }
    // A database that is missing or of an older layout is left for the notes service to make.
    request.onupgradeneeded = function () {
      request.transaction.abort();
    };
    request.onerror = request.onblocked = function () {
      resolve(null);
    };
    request.onsuccess = function () {
      var db = request.result;
      db.onversionchange = function () {
        db.close();
      };
      answers['depo_bilgi '].then(function (info) {
        var folder = info && info.klasor;
        if (typeof folder !== 'string' || !db.objectStoreNames.contains('listeler')) throw new Error('no store');
        var read = db.transaction('listeler', 'readonly').objectStore('listeler').get(folder);
        read.onsuccess = function () {
          db.close();
          resolve({ folder: folder, value: read.result });
        };
        read.onerror = function () {
          db.close();
          resolve(null);
        };
      }).catch(function () {
        db.close();
        resolve(null);
      });
    };
  });
  Object.defineProperty(window, '__velintoKeptTree', { value: keptTree, configurable: true });
})();
