/**
 * The CSV reader for bank statements. Banks export with ";", tab or ",", in quotes or not, with
 * any of the three line endings, so the reader guesses the separator rather than being told.
 *
 * Invariants: every cell comes back trimmed; a row whose cells are all blank is never returned;
 * a quoted cell keeps its separators, line breaks and (undoubled) quotes.
 */

import { refuse, STATEMENT_LIMITS, type StatementLimits } from "./limits";

/** In order of preference: a tie goes to the earlier one. */
const SEPARATORS = [";", "\t", ","] as const;
const GUESS_LINES = 10;

/** The separator that occurs most often in the first ten lines. */
export function guessSeparator(text: string): string {
  // Counted in place: splitting a long first line would build an array of every piece.
  const counts = new Map<string, number>(SEPARATORS.map((separator) => [separator, 0]));
  let lines = 1;
  for (let i = 0; i < text.length; i++) {
    const ch = text.charAt(i);
    if (ch === "\n" || ch === "\r") {
      if (ch === "\r" && text[i + 1] === "\n") i++;
      if (++lines > GUESS_LINES) break;
    } else {
      const count = counts.get(ch);
      if (count !== undefined) counts.set(ch, count + 1);
    }
  }
  let best: string = SEPARATORS[0];
  let bestCount = -1;
  for (const separator of SEPARATORS) {
    const count = counts.get(separator) ?? 0;
    if (count > bestCount) {
      best = separator;
      bestCount = count;
    }
  }
  return best;
}

/** Whitespace as `String.prototype.trim` removes it, for the question "is the cell blank so far". */
const isBlank = (text: string) => text.trim() === "";

/**
 * Each character is looked at once: plain stretches and quoted ones are taken as slices, and
 * whether a cell is still blank is remembered instead of checked again at every quote. A file over
 * the limits is refused as soon as a row, a row's cells or a cell goes past them.
 */
export function parseCsv(input: string, limits: StatementLimits = STATEMENT_LIMITS): string[][] {
  const text = input.startsWith("\uFEFF") ? input.slice(1) : input;
  const separator = guessSeparator(text);
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let blank = true;

  const add = (piece: string, quoted: boolean) => {
    cell += piece;
    if (blank && piece !== "") blank = isBlank(piece);
    if (cell.length > limits.cellChars) throw refuse.cellTooLong(limits, quoted);
  };
  const endCell = () => {
    row.push(cell.trim());
    if (row.length > limits.columns) throw refuse.tooManyColumns(limits);
    cell = "";
    blank = true;
  };
  const endRow = () => {
    endCell();
    if (row.some((value) => value !== "")) {
      rows.push(row);
      if (rows.length > limits.rows) throw refuse.tooManyRows(limits);
    }
    row = [];
  };
  const isSpecial = (ch: string) => ch === separator || ch === '"' || ch === "\n" || ch === "\r";

  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (ch === '"' && blank) {
      // A quote opens a quoted cell only at its start; elsewhere it is an ordinary character.
      cell = "";
      i += 1;
      for (;;) {
        const close = text.indexOf('"', i);
        if (close < 0) {
          add(text.slice(i), true);
          i = text.length;
          break;
        }
        add(text.slice(i, close), true);
        if (text[close + 1] === '"') {
          add('"', true);
          i = close + 2;
        } else {
          i = close + 1;
          break;
        }
      }
      // Whatever the quoted text was, the cell is not blank any more unless it was empty.
      blank = isBlank(cell);
    } else if (ch === separator) {
      endCell();
      i += 1;
    } else if (ch === "\n") {
      endRow();
      i += 1;
    } else if (ch === "\r") {
      i += text[i + 1] === "\n" ? 2 : 1;
      endRow();
    } else {
      let end = i + 1;
      while (end < text.length && !isSpecial(text.charAt(end))) end += 1;
      add(text.slice(i, end), false);
      i = end;
    }
  }
  if (cell !== "" || row.length > 0) endRow();
  return rows;
}
