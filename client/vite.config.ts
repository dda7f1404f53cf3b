import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";
import { clientAliases } from "./build/aliases";
import { productVersion } from "./build/productVersion";

// Only the public part of the build configuration reaches the bundle: the OAuth client secret
// and the update signing material stay with the host.
function publicBuildConfig(): { apiBaseUrls: string[]; googleClientConfigured: boolean } {
  const path = fileURLToPath(new URL("../config/build-config.json", import.meta.url));
  const raw = JSON.parse(readFileSync(path, "utf8")) as {
    apiBaseUrls?: unknown;
    googleClientId?: unknown;
  };
  const urls = Array.isArray(raw.apiBaseUrls)
    ? raw.apiBaseUrls.filter((u): u is string => typeof u === "string")
    : [];
  const googleClientConfigured =
    typeof raw.googleClientId === "string" && raw.googleClientId.trim() !== "";
  return { apiBaseUrls: urls, googleClientConfigured };
}

/**
 * In the built page the entry module and its stylesheets become preloads that
 * public/start-entry.js turns into the real thing: a module script or a stylesheet in the document
 * holds back the first paint of the start frame until it has loaded (and in WebKit, run).
 */
function paintBeforeEntry(): Plugin {
  return {
    name: "dovrik-paint-before-entry",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(html) {
        const entries = [
          ...html.matchAll(/<script type="module" crossorigin src="([^"]+)"><\/script>/g),
        ];
        const sheets = [...html.matchAll(/<link rel="stylesheet" crossorigin href="([^"]+)">/g)];
        if (entries.length !== 1) throw new Error("the page should have exactly one entry module");
        let result = html;
        for (const [tag, href] of entries) {
          result = result.replace(
            tag,
            `<link rel="modulepreload" crossorigin href="${href}" data-start-entry>`,
          );
        }
        for (const [tag, href] of sheets) {
          result = result.replace(
            tag,
            `<link rel="preload" as="style" crossorigin href="${href}" data-start-style>`,
          );
        }
        return result.replace(
          "</body>",
          `  <script src="/start-entry.js" async></script>\n  </body>`,
        );
      },
    },
  };
}

export default defineConfig({
  base: "/",
  plugins: [react(), paintBeforeEntry()],
  resolve: { alias: clientAliases },
  define: {
    __DOVRIK_BUILD_CONFIG__: JSON.stringify(publicBuildConfig()),
    __DOVRIK_VERSION__: JSON.stringify(productVersion()),
  },
  build: {
    outDir: "dist",
    assetsDir: "assets",
    emptyOutDir: true,
    target: "es2022",
    sourcemap: false,
    chunkSizeWarningLimit: 600,
  },
  server: { port: 5173, strictPort: false },
});
