import { defineConfig } from "vitest/config";
import { clientAliases } from "./build/aliases";
import { productVersion } from "./build/productVersion";

export default defineConfig({
  resolve: { alias: clientAliases },
  define: {
    __DOVRIK_VERSION__: JSON.stringify(productVersion()),
    __DOVRIK_BUILD_CONFIG__: JSON.stringify({
      apiBaseUrls: ["http://127.0.0.1:8790"],
      googleClientConfigured: false,
    }),
  },
  test: {
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    environment: "node",
    restoreMocks: true,
    setupFiles: ["./shell/i18n/testing/russianFirst.ts"],
  },
});
