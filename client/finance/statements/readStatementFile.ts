import { unzipSync, zipSync } from "fflate";
import { readSheet } from "read-excel-file/universal";
import { parseCsv } from "./csv";
import { decodeStatementBytes } from "./decode";

/** What the file picker hands over; a browser `File` is one. */
export interface StatementFile {
  name: string;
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
function storedWorkbook(buffer: ArrayBuffer): Uint8Array {
  const parts = unzipSync(new Uint8Array(buffer), {
    filter: (file) => /\.(xml|rels)$/i.test(file.name),
  });
  return zipSync(parts, { level: 0 });
}

/** Rows of text cells: the first worksheet of an .xlsx file, else CSV or plain text. */
export async function readStatementFile(file: StatementFile): Promise<string[][]> {
  const buffer = await file.arrayBuffer();
  if (file.name.toLowerCase().endsWith(".xlsx")) {
    const rows = await readSheet(storedWorkbook(buffer).buffer as ArrayBuffer);
    return rows.map((row) => row.map(cellText));
  }
  return parseCsv(decodeStatementBytes(new Uint8Array(buffer)));
}
