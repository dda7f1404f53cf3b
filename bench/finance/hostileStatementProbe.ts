// Bundled for Node by hostile-statements.mjs: the statement reader as the import dialog runs it,
// and the files it is measured on, built in memory.
import { strToU8, unzipSync, zipSync } from "fflate";
import { detectColumns } from "@finance/statements/columns";
import { StatementRefused } from "@finance/statements/limits";
import { statementLines } from "@finance/statements/lines";
import { readStatementFile } from "@finance/statements/readStatementFile";
import { buildXlsx, encodeWindows1251 } from "@finance/statements/testing";

const LINES = 10_000;
const SHEET = "xl/worksheets/sheet1.xml";
const sheetXml = (rows: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${rows}</sheetData></worksheet>`;

function workbookWith(sheet: string): Uint8Array {
  const parts = unzipSync(buildXlsx([["Дата", "Сумма"]]));
  parts[SHEET] = strToU8(sheet);
  return zipSync(parts, { level: 9 });
}

function withDeclaredSize(zip: Uint8Array, size: number): Uint8Array {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  for (let at = 0; at + 46 < zip.length; at++) {
    if (view.getUint32(at, true) !== 0x02014b50) continue;
    const name = new TextDecoder().decode(
      zip.subarray(at + 46, at + 46 + view.getUint16(at + 28, true)),
    );
    if (name === SHEET) view.setUint32(at + 24, size, true);
  }
  return zip;
}

const csvLines = (n: number) =>
  Array.from(
    { length: n },
    (_, i) =>
      `0${(i % 9) + 1}.03.2026;-${(i % 5000) + 1},50;RUB;Покупка ${i} в магазине у дома`,
  );

/** Each case builds its file when asked, so that a run holds only the one it measures. */
export const CASES: Record<string, () => { name: string; bytes: Uint8Array }> =
  {
    "accepted: CSV of 10,000 lines (Windows-1251)": () => ({
      name: "statement.csv",
      bytes: encodeWindows1251(
        [
          "Выписка по счёту",
          "",
          "Дата операции;Сумма операции;Валюта операции;Описание",
          ...csvLines(LINES),
        ].join("\r\n"),
      ),
    }),
    "accepted: XLSX of 10,000 lines": () => ({
      name: "statement.xlsx",
      bytes: buildXlsx(
        [
          ["Дата", "Сумма", "Описание"],
          ...Array.from({ length: LINES }, (_, i) => [
            { date: 46000 + (i % 300) },
            -(i + 1),
            `Покупка ${i}`,
          ]),
        ],
        6,
      ),
    }),
    "refused: XLSX bomb, 64 MB sheet declared": () => ({
      name: "bomb.xlsx",
      bytes: workbookWith(sheetXml("<row><c/></row>".repeat(4_500_000))),
    }),
    "refused: XLSX bomb, 64 MB sheet declared as 1 KB": () => ({
      name: "bomb.xlsx",
      bytes: withDeclaredSize(
        workbookWith(sheetXml("<row><c/></row>".repeat(4_500_000))),
        1000,
      ),
    }),
    "refused: XLSX with one cell at XFD1048576": () => ({
      name: "far.xlsx",
      bytes: workbookWith(
        sheetXml('<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>'),
      ),
    }),
    "refused: CSV of 50 MB": () => ({
      name: "big.csv",
      bytes: new TextEncoder().encode(csvLines(600_000).join("\n")),
    }),
    "refused: CSV of 9 MB, 110,000 lines": () => ({
      name: "long.csv",
      bytes: new TextEncoder().encode(
        csvLines(110_000).join("\n").slice(0, 9_000_000),
      ),
    }),
    "refused: CSV of 9 MB with an unclosed quote": () => {
      const lines = csvLines(100_000);
      lines[2] = `01.03.2026;"-1;RUB;открытая кавычка`;
      return {
        name: "quote.csv",
        bytes: new TextEncoder().encode(lines.join("\n").slice(0, 9_000_000)),
      };
    },
  };

/** Reads the file as the dialog does; the outcome and the milliseconds it took. */
export async function measure(
  name: string,
  bytes: Uint8Array,
): Promise<{ outcome: string; ms: number }> {
  const file = {
    name,
    size: bytes.length,
    arrayBuffer: () => Promise.resolve(bytes.buffer as ArrayBuffer),
  };
  const started = performance.now();
  let outcome: string;
  try {
    const rows = await readStatementFile(file);
    const { headerRow, map } = detectColumns(rows);
    outcome = `${statementLines(rows, headerRow, map).length} lines`;
  } catch (failure) {
    outcome =
      failure instanceof StatementRefused
        ? failure.key
        : `failed: ${String(failure)}`;
  }
  return { outcome, ms: performance.now() - started };
}
