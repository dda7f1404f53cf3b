import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

/**
 * The interface's layers, bottom to top: data <- shell <- domains (planning, health, finance,
 * journals, business, cloud) <- app. A folder imports only from the layers below it (and
 * itself); app, the composition root, imports everything. A rule names the folders a layer must
 * not reach, by alias (`@shell/…`) and by relative paths that climb into them (`../../shell/…`).
 */
const domains = ["planning", "health", "finance", "journals", "business"];

function forbidImports(files, layers, reason) {
  return {
    files: files.map((folder) => `${folder}/**/*.{ts,tsx}`),
    rules: {
      // Lazy `import()` of a page is an import too.
      "no-restricted-syntax": [
        "error",
        ...layers.map((layer) => ({
          selector: `ImportExpression > Literal[value=/^(@${layer}|([.][.]\\W)+${layer})(\\W|$)/]`,
          message: `${layer} is out of reach here: ${reason}`,
        })),
      ],
      "no-restricted-imports": [
        "error",
        {
          patterns: layers.map((layer) => ({
            regex: `^(@${layer}|(\\.\\./)+${layer})(/|$)`,
            message: `${layer} is out of reach here: ${reason}`,
          })),
        },
      ],
    },
  };
}

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.strict],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-explicit-any": "error",
      "@typescript-eslint/consistent-type-imports": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
    },
  },
  forbidImports(
    ["data"],
    ["shell", "cloud", "app", ...domains],
    "data is the bottom layer and imports no other folder of the interface.",
  ),
  forbidImports(
    ["shell"],
    ["cloud", "app", ...domains],
    "shell renders what the modules contribute and imports no domain, no cloud and no app.",
  ),
  // A lazy import() of the cloud is refused outright; static imports get the exception below.
  forbidImports(
    domains,
    ["cloud", "app"],
    "a domain imports data and shell; app is the composition root.",
  ),
  // Domains reach the server only through the one client's context and the AI requests.
  {
    files: domains.map((domain) => `${domain}/**/*.{ts,tsx}`),
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { regex: "^(@app|(\\.\\./)+app)(/|$)", message: "app is the composition root." },
            {
              regex: "^(@cloud|(\\.\\./)+cloud)(/(?!(cloudContext|ai)$)|$)",
              message: "a domain reaches the cloud only through @cloud/cloudContext and @cloud/ai.",
            },
          ],
        },
      ],
    },
  },
  forbidImports(["cloud"], ["app"], "app is the composition root and imports the cloud."),
  {
    // Tests index into results they have just checked the length of.
    files: ["**/*.test.{ts,tsx}", "**/testing/**"],
    rules: { "@typescript-eslint/no-non-null-assertion": "off" },
  },
  {
    files: ["vite.config.ts", "vitest.config.ts", "build/**/*.ts"],
    languageOptions: { globals: { ...globals.node } },
  },
);
