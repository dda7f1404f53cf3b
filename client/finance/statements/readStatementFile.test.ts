import { describe, expect, it } from "vitest";
import { detectColumns } from "./columns";
import { statementLines } from "./lines";
import { readStatementFile } from "./readStatementFile";
import { buildXlsx } from "./testing";

const file = (name: string, bytes: Uint8Array) => ({
  name,
  arrayBuffer: () => Promise.resolve(bytes.slice().buffer),
});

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
