// The interface's message catalogues, so tests find controls by the texts users see.
import { readFile } from "node:fs/promises";

export async function loadCatalogue(code) {
  return JSON.parse(await readFile(new URL(`../../client/shell/locales/${code}.json`, import.meta.url), "utf8"));
}

export const ru = await loadCatalogue("ru");
