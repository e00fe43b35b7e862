// Runs before the page is drawn, so the first frame already has the chosen theme.
(function () {
  var theme = 'light';
  try {
    if (window.localStorage.getItem('kv.theme') === 'dark') theme = 'dark';
  } catch (e) {
    // Storage can be unavailable; the light theme is the default.
  }
  document.documentElement.setAttribute('data-theme', theme);
  var meta = document.querySelector('meta[name="color-scheme"]');
  if (meta) meta.setAttribute('content', theme);
})();
