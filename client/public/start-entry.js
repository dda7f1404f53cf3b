// Loads the interface after the start frame has been painted: the build turns the entry module
// and its stylesheets into preloads (vite.config.ts), so nothing in the document holds back the
// window's first paint. The stylesheets go in first and the module follows once they have
// loaded, so no screen is ever drawn without its styles.
"use strict";
(function () {
  var head = document.head;
  var pending = [];
  document.querySelectorAll("link[data-start-style]").forEach(function (preload) {
    var sheet = document.createElement("link");
    sheet.rel = "stylesheet";
    sheet.crossOrigin = "";
    sheet.href = preload.getAttribute("href");
    pending.push(
      new Promise(function (settle) {
        sheet.onload = settle;
        sheet.onerror = settle;
      }),
    );
    head.appendChild(sheet);
  });
  Promise.all(pending).then(function () {
    document.querySelectorAll("link[data-start-entry]").forEach(function (preload) {
      var script = document.createElement("script");
      script.type = "module";
      script.crossOrigin = "";
      script.src = preload.getAttribute("href");
      head.appendChild(script);
    });
  });
})();
