import { zipSync } from "fflate";
import { readSheet } from "read-excel-file/universal";
import { parseCsv } from "./csv";
import { decodeStatementBytes } from "./decode";
import { refuse, STATEMENT_LIMITS, type StatementLimits } from "./limits";
import { workbookParts } from "./workbook";

/** What the file picker hands over; a browser `File` is one. */
export interface StatementFile {
  name: string;
  /** Known before the file is read, so that a huge one is refused without loading it. */
  size?: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** A workbook cell as the text a CSV export would have held; dates by their UTC day. */
function cellText(cell: unknown): string {
  if (cell === null || cell === undefined) return "";
  if (cell instanceof Date)
    return Number.isNaN(cell.getTime()) ? "" : cell.toISOString().slice(0, 10);
  return typeof cell === "string" ? cell : String(cell as number | boolean);
}

/**
 * The workbook's XML parts again, uncompressed. The reader inflates parts above 512 KB in a Worker
 * started from a blob: address, which the window's content policy forbids; stored parts are only
 * copied, so a year-long statement reads on this thread like a short one.
 */
function storedWorkbook(buffer: ArrayBuffer, limits: StatementLimits): Uint8Array {
  return zipSync(workbookParts(new Uint8Array(buffer), limits), { level: 0 });
}

function checkRows(rows: string[][], limits: StatementLimits): string[][] {
  if (rows.length > limits.rows) throw refuse.tooManyRows(limits);
  for (const row of rows) {
    if (row.length > limits.columns) throw refuse.tooManyColumns(limits);
    for (const cell of row)
      if (cell.length > limits.cellChars) throw refuse.cellTooLong(limits, false);
  }
  return rows;
}

/**
 * Rows of text cells: the first worksheet of an .xlsx file, else CSV or plain text. A file over
 * the statement limits is refused with a `StatementRefused` before it is read whole.
 */
export async function readStatementFile(
  file: StatementFile,
  limits: StatementLimits = STATEMENT_LIMITS,
): Promise<string[][]> {
  if (file.size !== undefined && file.size > limits.fileBytes) throw refuse.fileTooBig(limits);
  const buffer = await file.arrayBuffer();
  if (buffer.byteLength > limits.fileBytes) throw refuse.fileTooBig(limits);
  if (file.name.toLowerCase().endsWith(".xlsx")) {
    const rows = await readSheet(storedWorkbook(buffer, limits).buffer as ArrayBuffer);
    return checkRows(
      rows.map((row) => row.map(cellText)),
      limits,
    );
  }
  return parseCsv(decodeStatementBytes(new Uint8Array(buffer)), limits);
}
