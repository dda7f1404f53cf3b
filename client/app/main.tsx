import "@shell/theme/styles";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { buildConfig } from "@data/buildConfig";
import { systemTimeZone } from "@data/settings/timeZone";
import { startOperations } from "./appStart";
import { startLanguage } from "@shell/i18n/startLanguage";
import { activateCatalogue, currentLocale, loadCatalogue, t } from "@shell/i18n/translate";
import { startTheme } from "@shell/theme/themeStore";
import { App } from "./App";
import { modules } from "./modules";
import { preloadPagesWhenIdle, preloadStartPage } from "./routes";
import { rememberStartFrameText } from "./start/startFrame";

async function boot(): Promise<void> {
  performance.mark("dovrik:boot");
  // Before anything is drawn, so the first frame already has the right colours.
  startTheme();
  // The start sequence needs no language: its host round trips overlap the language settling.
  const started = startOperations.initOnce();
  preloadStartPage(modules);
  const language = await startLanguage({
    environment: { timeZone: systemTimeZone(), languages: navigator.languages ?? [] },
    apiBaseUrl: buildConfig.apiBaseUrl,
    fetchGeo: (url, init) => fetch(url, init),
    loadCatalogue,
    activate: activateCatalogue,
    reload: () => location.reload(),
  });
  if (language === "reloading") return;
  performance.mark("dovrik:language");
  rememberStartFrameText(currentLocale(), t("common.loading"));

  const container = document.getElementById("root");
  if (!container) throw new Error("The page has no #root element");
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  // Once the start is over (whichever screen it ends on), the pages' code loads in idle moments.
  const preloadPages = () => preloadPagesWhenIdle(modules);
  void started.then(preloadPages, preloadPages);
}

void boot();
