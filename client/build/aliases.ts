import { fileURLToPath } from "node:url";

const folders = [
  "app",
  "data",
  "shell",
  "planning",
  "health",
  "finance",
  "journals",
  "business",
  "cloud",
] as const;

/** One `@folder` alias per top-level folder; kept in step with `paths` in tsconfig.app.json. */
export const clientAliases: Record<string, string> = Object.fromEntries(
  folders.map((folder) => [`@${folder}`, fileURLToPath(new URL(`../${folder}`, import.meta.url))]),
);
