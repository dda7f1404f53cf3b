// Runs before the body is parsed, so the start frame is painted in the stored theme and with the
// photo switch and language of the previous start. It is a plain script (no module, no bundle)
// because nothing may delay it; the rules repeat those of the theme and photo stores, which take
// over once the interface has loaded.
"use strict";
(function () {
  var root = document.documentElement;
  var read = function (key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  };
  var theme = read("dovrik.theme");
  var systemDark = window.matchMedia && window.matchMedia("(prefers-color-scheme: dark)").matches;
  if (theme === "dark" || (theme !== "light" && systemDark)) root.classList.add("dark");
  if (read("dovrik.photos") === "off") root.setAttribute("data-photos", "off");

  // The loading text as the last start showed it (written by app/start/startFrame.ts).
  var remembered = null;
  try {
    remembered = JSON.parse(read("dovrik.startFrame") || "null");
  } catch (e) {
    remembered = null;
  }
  if (!remembered || typeof remembered.text !== "string" || typeof remembered.lang !== "string") {
    return;
  }
  root.lang = remembered.lang;
  // As generated content, so the text is there before the body is parsed.
  var escaped = remembered.text.replace(/[^\p{L}\p{N} .…]/gu, function (c) {
    return "\\" + c.codePointAt(0).toString(16) + " ";
  });
  var style = document.createElement("style");
  style.id = "start-frame-text-style";
  style.textContent = '#start-frame-text::before{content:"' + escaped + '"}';
  document.head.appendChild(style);
})();
