import { strToU8, unzipSync, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { detectColumns } from "./columns";
import { STATEMENT_LIMITS, StatementRefused } from "./limits";
import { statementLines } from "./lines";
import { readStatementFile } from "./readStatementFile";
import { buildXlsx } from "./testing";

const file = (name: string, bytes: Uint8Array) => ({
  name,
  arrayBuffer: () => Promise.resolve(bytes.slice().buffer),
});

/** The catalogue key a refused file is reported with, or the failure's class for any other. */
async function refusal(read: Promise<unknown>): Promise<string> {
  try {
    await read;
    return "read";
  } catch (failure) {
    return failure instanceof StatementRefused ? failure.key : (failure as Error).constructor.name;
  }
}

const SHEET = "xl/worksheets/sheet1.xml";
const sheetXml = (rows: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${rows}</sheetData></worksheet>`;

/** A real workbook with its first sheet (or other parts) replaced, compressed as hard as Deflate can. */
function workbookWith(replaced: Record<string, string>): Uint8Array {
  const parts = unzipSync(buildXlsx([["Дата", "Сумма"]]));
  for (const [name, text] of Object.entries(replaced)) parts[name] = strToU8(text);
  return zipSync(parts, { level: 9 });
}

/** The archive with the size its directory declares for `name` set to `size`. */
function withDeclaredSize(zip: Uint8Array, name: string, size: number): Uint8Array {
  const bytes = zip.slice();
  const view = new DataView(bytes.buffer);
  const wanted = strToU8(name);
  for (let at = 0; at + 46 < bytes.length; at++) {
    if (view.getUint32(at, true) !== 0x02014b50) continue;
    const length = view.getUint16(at + 28, true);
    const entryName = bytes.subarray(at + 46, at + 46 + length);
    if (entryName.length === wanted.length && entryName.every((b, i) => b === wanted[i])) {
      view.setUint32(at + 24, size, true);
      return bytes;
    }
  }
  throw new Error(`no ${name} in the archive`);
}

describe("readStatementFile for workbooks", () => {
  it("reads the first sheet with date cells as days and serial numbers as dates", async () => {
    const workbook = buildXlsx([
      ["Выписка по карте *1234"],
      [],
      ["Дата операции", "Сумма", "Описание"],
      [{ date: 46086 }, -1234.56, "Пятёрочка & Co"],
      [45000, "1 500,00", "Возврат"],
      ["06.03.2026", 0, "Нулевая"],
    ]);
    const rows = await readStatementFile(file("Statement.XLSX", workbook));
    expect(rows[3]).toEqual(["2026-03-05", "-1234.56", "Пятёрочка & Co"]);
    const { headerRow, map } = detectColumns(rows);
    expect(headerRow).toBe(2);
    expect(statementLines(rows, headerRow, map).map((l) => [l.date, l.kind, l.amount])).toEqual([
      ["2026-03-05", "expense", 1234.56],
      ["2023-03-15", "income", 1500],
    ]);
  });

  it("reads a long compressed workbook", async () => {
    const body = Array.from({ length: 6000 }, (_, i) => [
      { date: 46000 + (i % 300) },
      -(i + 1),
      `Покупка номер ${i} в магазине у дома`,
    ]);
    const workbook = buildXlsx([["Дата", "Сумма", "Описание"], ...body], 6);
    expect(workbook.length).toBeLessThan(512 * 1024);
    const rows = await readStatementFile(file("big.xlsx", workbook));
    expect(rows).toHaveLength(6001);
    expect(rows[6000]).toEqual(["2026-10-04", "-6000", "Покупка номер 5999 в магазине у дома"]);
  });

  it("refuses a file that is not a workbook", async () => {
    await expect(
      readStatementFile(file("выписка.xlsx", new TextEncoder().encode("Дата;Сумма"))),
    ).rejects.toThrow();
  });
});

describe("readStatementFile refuses files beyond its limits before reading them whole", () => {
  it("refuses zip bombs from the sizes they declare and from what they really inflate to", async () => {
    // Scaled down to keep the test quick: 4 MB of cells in about 4 KB against a 1 MB limit
    // (bench/finance/hostile-statements.mjs runs full-size bombs against the real limits).
    const limits = { ...STATEMENT_LIMITS, workbookXmlBytes: 1024 * 1024 };
    const bomb = workbookWith({ [SHEET]: sheetXml("<row><c/></row>".repeat(270_000)) });
    expect(bomb.length).toBeLessThan(40 * 1024);
    expect(await refusal(readStatementFile(file("bomb.xlsx", bomb), limits))).toBe(
      "finance.import.limits.workbookTooBig",
    );
    // The same archive declaring a small sheet: inflating stops where the declared size ends.
    const lying = withDeclaredSize(bomb, SHEET, 1000);
    expect(await refusal(readStatementFile(file("bomb.xlsx", lying), limits))).toBe(
      "finance.import.limits.workbookTooBig",
    );
  });

  it("refuses cells far out in the sheet, entities and endless nesting", async () => {
    const cases: [string, Record<string, string>, string][] = [
      [
        "a cell in the last row",
        { [SHEET]: sheetXml('<row r="1048576"><c r="A1048576"><v>1</v></c></row>') },
        "finance.import.limits.tooManyRows",
      ],
      [
        "a cell in the last column",
        { [SHEET]: sheetXml('<row r="1"><c t="n"\n r = "XFD1"><v>1</v></c></row>') },
        "finance.import.limits.tooManyColumns",
      ],
      [
        "a prefixed cell in the last row",
        {
          [SHEET]: `<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1048576"><x:c r="A1048576"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>`,
        },
        "finance.import.limits.tooManyRows",
      ],
      [
        "a reference written with a character reference",
        { [SHEET]: sheetXml('<row><c r="&#88;FD1"><v>1</v></c></row>') },
        "NotAWorkbook",
      ],
      [
        "entities",
        {
          "xl/sharedStrings.xml": `<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><sst><si><t>&b;</t></si></sst>`,
        },
        "NotAWorkbook",
      ],
      [
        "nesting without end",
        { [SHEET]: sheetXml(`${"<row>".repeat(10_000)}${"</row>".repeat(10_000)}`) },
        "NotAWorkbook",
      ],
    ];
    for (const [what, parts, expected] of cases) {
      expect([what, await refusal(readStatementFile(file("a.xlsx", workbookWith(parts))))]).toEqual(
        [what, expected],
      );
    }
  });

  it("refuses a file larger than the limit before reading it", async () => {
    let read = false;
    const huge = {
      name: "big.csv",
      size: STATEMENT_LIMITS.fileBytes + 1,
      arrayBuffer: () => {
        read = true;
        return Promise.resolve(new ArrayBuffer(0));
      },
    };
    expect(await refusal(readStatementFile(huge))).toBe("finance.import.limits.fileTooBig");
    expect(read).toBe(false);
  });

  it("refuses long CSV files, long cells and a quote that never closes", async () => {
    const csv = (text: string) => file("a.csv", new TextEncoder().encode(text));
    const rows = `Дата;Сумма\n${"01.03.2026;-1\n".repeat(STATEMENT_LIMITS.rows)}`;
    const cases: [string, string, string][] = [
      ["too many rows", rows, "finance.import.limits.tooManyRows"],
      ["too many columns", `${"a;".repeat(150)}\n`, "finance.import.limits.tooManyColumns"],
      ["a long cell", `Дата;${"x".repeat(20_000)}\n`, "finance.import.limits.cellTooLong"],
      [
        "an open quote",
        `Дата;Сумма\n01.03.2026;"-1\n${"01.03.2026;-1\n".repeat(2000)}`,
        "finance.import.limits.quoteNotClosed",
      ],
    ];
    for (const [what, text, expected] of cases) {
      expect([what, await refusal(readStatementFile(csv(text)))]).toEqual([what, expected]);
    }
    // Just within the limits is read.
    const within = `Дата;Сумма\n${"01.03.2026;-1\n".repeat(STATEMENT_LIMITS.rows - 1)}`;
    expect(await readStatementFile(csv(within))).toHaveLength(STATEMENT_LIMITS.rows);
  });
});
