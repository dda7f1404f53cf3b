import { Inflate } from "fflate";
import { refuse, STATEMENT_LIMITS, type StatementLimits } from "./limits";

/**
 * The XML parts of an .xlsx archive, unpacked within the statement limits. Nothing is inflated
 * before the central directory's declared sizes are checked, and an entry that inflates to more
 * than it declared is refused at that point: a zip bomb costs the time of its compressed bytes,
 * not of what they would expand to (at most ~4 MB more). Each part is then checked for a shape
 * the sheet reader could choke on (a document type with entities, nesting without end, cells far
 * out in the sheet) in one pass over its bytes, without parsing it.
 */

const EOCD = 0x06054b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;
/** Compressed bytes handed to the inflater at a time: each push makes at most ~1,000 times this. */
const PUSH_BYTES = 4096;

/** The archive cannot be read as a workbook; the dialog says so in the user's words. */
export class NotAWorkbook extends Error {}

const isXmlPart = (name: string) => /\.(xml|rels)$/i.test(name);
const isSheetPart = (name: string) => /^xl\/worksheets\/[^/]+\.xml$/i.test(name);

interface Entry {
  name: string;
  method: number;
  compressedSize: number;
  size: number;
  localOffset: number;
}

function centralDirectory(bytes: Uint8Array): Entry[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  const lowest = Math.max(0, bytes.length - 22 - 65535);
  while (end >= lowest && view.getUint32(end, true) !== EOCD) end -= 1;
  if (end < lowest) throw new NotAWorkbook("no end of central directory");
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const names = new TextDecoder();
  const entries: Entry[] = [];
  for (let i = 0; i < count; i++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== CENTRAL) {
      throw new NotAWorkbook("broken central directory");
    }
    const flags = view.getUint16(at + 8, true);
    const nameLength = view.getUint16(at + 28, true);
    const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    if (flags & 1) throw new NotAWorkbook("encrypted entry");
    entries.push({
      name: names.decode(bytes.subarray(at + 46, at + 46 + nameLength)),
      method: view.getUint16(at + 10, true),
      compressedSize: view.getUint32(at + 20, true),
      size: view.getUint32(at + 24, true),
      localOffset: view.getUint32(at + 42, true),
    });
    at += 46 + skip;
  }
  return entries;
}

function entryData(bytes: Uint8Array, entry: Entry): Uint8Array {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const at = entry.localOffset;
  if (at + 30 > bytes.length || view.getUint32(at, true) !== LOCAL) {
    throw new NotAWorkbook("broken local header");
  }
  const start = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
  const end = start + entry.compressedSize;
  if (end > bytes.length) throw new NotAWorkbook("entry beyond the archive");
  return bytes.subarray(start, end);
}

function inflated(data: Uint8Array, entry: Entry, limits: StatementLimits): Uint8Array {
  if (entry.method === 0) {
    if (data.length !== entry.size) throw new NotAWorkbook("stored size differs");
    return data;
  }
  if (entry.method !== 8) throw new NotAWorkbook("unknown compression");
  const out = new Uint8Array(entry.size);
  let length = 0;
  const inflater = new Inflate((chunk) => {
    if (length + chunk.length > entry.size) throw refuse.workbookTooBig(limits);
    out.set(chunk, length);
    length += chunk.length;
  });
  for (let at = 0; at < data.length; at += PUSH_BYTES) {
    inflater.push(data.subarray(at, at + PUSH_BYTES), at + PUSH_BYTES >= data.length);
  }
  if (data.length === 0) inflater.push(data, true);
  return out.subarray(0, length);
}

const LT = 0x3c;
const GT = 0x3e;
const SLASH = 0x2f;
const BANG = 0x21;
const QUESTION = 0x3f;
const DQUOTE = 0x22;
const SQUOTE = 0x27;

function startsWith(bytes: Uint8Array, at: number, text: string): boolean {
  for (let i = 0; i < text.length; i++) if (bytes[at + i] !== text.charCodeAt(i)) return false;
  return true;
}

function indexOfText(bytes: Uint8Array, text: string, from: number): number {
  for (let at = bytes.indexOf(text.charCodeAt(0), from); at >= 0;) {
    if (startsWith(bytes, at, text)) return at;
    at = bytes.indexOf(text.charCodeAt(0), at + 1);
  }
  return -1;
}

const isSpace = (b: number | undefined) => b === 0x20 || b === 0x09 || b === 0x0a || b === 0x0d;
const isLetter = (b: number | undefined) => b !== undefined && b >= 0x41 && b <= 0x5a;
const isDigit = (b: number | undefined) => b !== undefined && b >= 0x30 && b <= 0x39;

/**
 * Whether the tag opened at `at` ("<name …" or "<prefix:name …") has that local name: writers
 * built on .NET's Open XML SDK put a prefix on every element, and the sheet reader drops it.
 */
function tagNamed(bytes: Uint8Array, at: number, name: string): boolean {
  let start = at + 1;
  let end = start;
  for (; end < bytes.length && end - start <= 64; end++) {
    const b = bytes[end];
    if (isSpace(b) || b === GT || b === SLASH) break;
    if (b === 0x3a) start = end + 1;
  }
  return end - start === name.length && startsWith(bytes, start, name);
}

/**
 * One pass over a part's markup: no document type (entities), nesting within the limit, and in a
 * worksheet no row or cell beyond the limits. The sheet reader builds a table as large as the
 * farthest cell, so one cell at XFD1048576 would make a table of 17 billion places: the `r`
 * references of rows and cells are checked before it sees them.
 */
function checkMarkup(bytes: Uint8Array, sheet: boolean, limits: StatementLimits): void {
  let depth = 0;
  let rows = 0;
  let cells = 0;
  let at = bytes.indexOf(LT);
  while (at >= 0) {
    const next = bytes[at + 1];
    if (next === QUESTION) {
      const end = indexOfText(bytes, "?>", at + 2);
      if (end < 0) throw new NotAWorkbook("unclosed instruction");
      at = bytes.indexOf(LT, end + 2);
      continue;
    }
    if (next === BANG) {
      let end = -1;
      if (startsWith(bytes, at, "<!--")) end = indexOfText(bytes, "-->", at + 4);
      else if (startsWith(bytes, at, "<![CDATA[")) end = indexOfText(bytes, "]]>", at + 9);
      else throw new NotAWorkbook("a document type in a workbook part");
      if (end < 0) throw new NotAWorkbook("unclosed comment");
      at = bytes.indexOf(LT, end + 3);
      continue;
    }
    const closing = next === SLASH;
    const row = sheet && !closing && tagNamed(bytes, at, "row");
    const cell = sheet && !closing && !row && tagNamed(bytes, at, "c");
    const placed = row || cell;
    if (row && ++rows > limits.rows) throw refuse.tooManyRows(limits);
    if (cell && ++cells > limits.rows * limits.columns) throw refuse.tooManyColumns(limits);
    // The tag's end, skipping quoted attribute values (they may hold ">").
    let i = at + 1;
    let quote = 0;
    for (; i < bytes.length; i++) {
      const b = bytes[i] ?? 0;
      if (quote !== 0) {
        if (b === quote) quote = 0;
      } else if (b === DQUOTE || b === SQUOTE) quote = b;
      else if (b === GT) break;
      else if (placed && isSpace(b) && bytes[i + 1] === 0x72) {
        // ` r="…"`, with white space around "=" allowed as XML allows it.
        let value = i + 2;
        while (isSpace(bytes[value])) value++;
        if (bytes[value] === 0x3d) {
          value++;
          while (isSpace(bytes[value])) value++;
          checkReference(bytes, value, limits);
        }
      }
    }
    if (i >= bytes.length) throw new NotAWorkbook("unclosed tag");
    if (closing) depth -= 1;
    else if (bytes[i - 1] !== SLASH && ++depth > limits.xmlDepth) {
      throw new NotAWorkbook("nested too deep");
    }
    at = bytes.indexOf(LT, i + 1);
  }
}

/** A reference `"B12"` (a cell) or `"12"` (a row) at `at`, the opening quote. */
function checkReference(bytes: Uint8Array, at: number, limits: StatementLimits): void {
  let i = at + 1;
  let column = 0;
  for (; isLetter(bytes[i]); i++) {
    column = column * 26 + ((bytes[i] ?? 0x40) - 0x40);
    if (column > limits.columns) throw refuse.tooManyColumns(limits);
  }
  let row = 0;
  for (; isDigit(bytes[i]); i++) {
    row = row * 10 + ((bytes[i] ?? 0x30) - 0x30);
    if (row > limits.rows) throw refuse.tooManyRows(limits);
  }
  // Anything else (a character reference such as "&#88;") would hide the place from this check.
  if (bytes[i] !== bytes[at]) throw new NotAWorkbook("an unusual cell reference");
}

/** The archive's XML parts by name, unpacked and checked. */
export function workbookParts(
  bytes: Uint8Array,
  limits: StatementLimits = STATEMENT_LIMITS,
): Record<string, Uint8Array> {
  const entries = centralDirectory(bytes).filter((entry) => isXmlPart(entry.name));
  let declared = 0;
  for (const entry of entries) declared += entry.size;
  if (declared > limits.workbookXmlBytes) throw refuse.workbookTooBig(limits);
  const parts: Record<string, Uint8Array> = {};
  for (const entry of entries) {
    const part = inflated(entryData(bytes, entry), entry, limits);
    checkMarkup(part, isSheetPart(entry.name), limits);
    parts[entry.name] = part;
  }
  return parts;
}
