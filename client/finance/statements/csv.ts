/**
 * The CSV reader for bank statements. Banks export with ";", tab or ",", in quotes or not, with
 * any of the three line endings, so the reader guesses the separator rather than being told.
 *
 * Invariants: every cell comes back trimmed; a row whose cells are all blank is never returned;
 * a quoted cell keeps its separators, line breaks and (undoubled) quotes.
 */

/** In order of preference: a tie goes to the earlier one. */
const SEPARATORS = [";", "\t", ","] as const;
const GUESS_LINES = 10;

/** The separator that occurs most often in the first ten lines. */
export function guessSeparator(text: string): string {
  const head = text.split(/\r\n|\r|\n/, GUESS_LINES).join("\n");
  let best: string = SEPARATORS[0];
  let bestCount = -1;
  for (const separator of SEPARATORS) {
    const count = head.split(separator).length - 1;
    if (count > bestCount) {
      best = separator;
      bestCount = count;
    }
  }
  return best;
}

export function parseCsv(input: string): string[][] {
  const text = input.startsWith("\uFEFF") ? input.slice(1) : input;
  const separator = guessSeparator(text);
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let inQuotes = false;

  const endCell = () => {
    row.push(cell.trim());
    cell = "";
  };
  const endRow = () => {
    endCell();
    if (row.some((value) => value !== "")) rows.push(row);
    row = [];
  };

  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (inQuotes) {
      if (ch !== '"') cell += ch;
      else if (text[i + 1] === '"') {
        cell += '"';
        i++;
      } else inQuotes = false;
    } else if (ch === '"' && cell.trim() === "") {
      // A quote opens a quoted cell only at its start; elsewhere it is an ordinary character.
      cell = "";
      inQuotes = true;
    } else if (ch === separator) endCell();
    else if (ch === "\n") endRow();
    else if (ch === "\r") {
      if (text[i + 1] === "\n") i++;
      endRow();
    } else cell += ch;
  }
  if (cell !== "" || row.length > 0) endRow();
  return rows;
}
