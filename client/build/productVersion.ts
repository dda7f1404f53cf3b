import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const read = (name: string) => readFileSync(fileURLToPath(new URL(name, import.meta.url)), "utf8");

/**
 * The product version lives in the file VERSION at the top of the tree. package.json repeats it
 * only because npm wants one, so a build or test run with the two apart stops here.
 */
export function productVersion(): string {
  const version = read("../../VERSION").trim();
  const declared = (JSON.parse(read("../package.json")) as { version?: unknown }).version;
  if (declared !== version) {
    throw new Error(
      `client/package.json says version ${String(declared)}, VERSION says ${version}`,
    );
  }
  return version;
}
