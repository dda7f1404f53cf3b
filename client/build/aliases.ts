import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

// The list lives in JSON so that the benchmarks' plain Node scripts read the same one.
const folders = JSON.parse(
  readFileSync(fileURLToPath(new URL("./alias-folders.json", import.meta.url)), "utf8"),
) as string[];

/** One `@folder` alias per top-level folder; kept in step with `paths` in tsconfig.app.json. */
export const clientAliases: Record<string, string> = Object.fromEntries(
  folders.map((folder) => [`@${folder}`, fileURLToPath(new URL(`../${folder}`, import.meta.url))]),
);
