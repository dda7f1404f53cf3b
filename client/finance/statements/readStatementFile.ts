import { parseCsv } from "./csv";
import { decodeStatementBytes } from "./decode";

/** What the file picker hands over; a browser `File` is one. */
export interface StatementFile {
  name: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** Rows of text cells from a CSV or plain-text statement. */
export async function readStatementFile(file: StatementFile): Promise<string[][]> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  return parseCsv(decodeStatementBytes(bytes));
}
