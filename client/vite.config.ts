import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import { clientAliases } from "./build/aliases";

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

export default defineConfig({
  base: "/",
  plugins: [react()],
  resolve: { alias: clientAliases },
  define: {
    __DOVRIK_BUILD_CONFIG__: JSON.stringify(publicBuildConfig()),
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
