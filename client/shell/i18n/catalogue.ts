import type ru from "../locales/ru.json";

/** A catalogue: nested objects whose leaves are texts. */
export interface Catalogue {
  [part: string]: string | Catalogue;
}

type LeafPaths<T, Prefix extends string = ""> = {
  [K in keyof T & string]: T[K] extends string
    ? `${Prefix}${K}`
    : LeafPaths<T[K], `${Prefix}${K}.`>;
}[keyof T & string];

/** Every key of the reference (Russian) catalogue, dot-joined. */
export type MessageKey = LeafPaths<typeof ru>;

/** Placeholder values; each is turned into text. */
export type MessageParams = Readonly<Record<string, string | number | boolean | null>>;

/** Walks the catalogue along the dot-separated key; only a text at the end counts. */
export function lookup(catalogue: Catalogue, key: string): string | undefined {
  let node: string | Catalogue | undefined = catalogue;
  for (const part of key.split(".")) {
    if (node === undefined || typeof node === "string") return undefined;
    node = Object.prototype.hasOwnProperty.call(node, part) ? node[part] : undefined;
  }
  return typeof node === "string" ? node : undefined;
}

const placeholder = /\{([A-Za-z0-9_]+)\}/g;

/** Fills the placeholders named in `params`; the others stay as written, braces included. */
export function fillPlaceholders(text: string, params?: MessageParams): string {
  if (!params) return text;
  return text.replace(placeholder, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}

export function placeholdersOf(text: string): string[] {
  return [...text.matchAll(placeholder)].map((m) => m[1] ?? "").sort();
}

/** All dot-joined leaf keys of a catalogue (for consistency checks). */
export function keysOf(catalogue: Catalogue, prefix = ""): string[] {
  return Object.entries(catalogue).flatMap(([part, value]) =>
    typeof value === "string" ? [`${prefix}${part}`] : keysOf(value, `${prefix}${part}.`),
  );
}
