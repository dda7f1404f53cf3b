// The stand-in interface until the real client bundle is built: it proves that the page can
// reach the host over whichever bridge exists.
"use strict";

async function callHost(command, args) {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.dovrik;
  if (handler) return handler.postMessage({ command, args: args || {} });
  const response = await fetch(`/bridge/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(args || {}),
    credentials: "same-origin",
  });
  const body = await response.json();
  if (!response.ok) throw new Error(body);
  return body;
}

const texts = {
  ru: { connected: "Мост к приложению работает", failed: "Мост к приложению не отвечает" },
  en: { connected: "The bridge to the application works", failed: "The bridge to the application does not answer" },
  pl: { connected: "Most do aplikacji działa", failed: "Most do aplikacji nie odpowiada" },
  de: { connected: "Die Brücke zur Anwendung funktioniert", failed: "Die Brücke zur Anwendung antwortet nicht" },
};

function localeTexts() {
  const stored = window.localStorage.getItem("dovrik.locale");
  const wanted = (stored || navigator.language || "ru").slice(0, 2).toLowerCase();
  return texts[wanted] || texts.ru;
}

const status = document.getElementById("status");
callHost("app_info")
  .then((info) => {
    status.textContent = `${localeTexts().connected} · ${info.version} · ${info.mode}`;
    status.dataset.state = "connected";
  })
  .catch((error) => {
    status.textContent = `${localeTexts().failed}: ${error.message}`;
    status.dataset.state = "failed";
  });
