import { describe, expect, it } from "vitest";
import { columnChoices, detectColumns, EMPTY_COLUMN_MAP, withColumn } from "./columns";
import {
  declinedRowCount,
  parseStatementAmount,
  parseStatementDate,
  statementLines,
} from "./lines";
import { readStatementFile } from "./readStatementFile";
import { encodeWindows1251 } from "./testing";

const file = (name: string, bytes: Uint8Array) => ({
  name,
  arrayBuffer: () => Promise.resolve(bytes.slice().buffer),
});

/** A Russian bank's export: Windows-1251, semicolons, two preamble lines before the header. */
const SBER_LIKE = [
  "Выписка по счёту 40817810000000000001;;;",
  "Период: 01.03.2026 - 31.03.2026;;;",
  "Дата операции;Сумма операции;Валюта операции;Описание",
  '05.03.2026 14:22;-1 234,56;RUB;"Пятёрочка; Москва"',
  "06.03.26;(500,00 руб.);РУБ;Такси",
  "07.03.2026;45 000,00;RUR;Зарплата за февраль",
  "08.03.2026;1,5;USDT;Биржа",
  "Итого;;;",
].join("\r\n");

describe("reading a bank statement", () => {
  it("finds the header under the preamble and reads signed amounts", async () => {
    const rows = await readStatementFile(file("выписка.csv", encodeWindows1251(SBER_LIKE)));
    const { headerRow, map } = detectColumns(rows);
    expect(headerRow).toBe(2);
    expect(map).toEqual({
      ...EMPTY_COLUMN_MAP,
      date: 0,
      amount: 1,
      currency: 2,
      description: 3,
    });
    expect(statementLines(rows, headerRow, map)).toEqual([
      {
        date: "2026-03-05",
        kind: "expense",
        amount: 1234.56,
        currency: "RUB",
        description: "Пятёрочка; Москва",
        bankCategory: null,
      },
      {
        date: "2026-03-06",
        kind: "expense",
        amount: 500,
        currency: "RUB",
        description: "Такси",
        bankCategory: null,
      },
      {
        date: "2026-03-07",
        kind: "income",
        amount: 45000,
        currency: "RUB",
        description: "Зарплата за февраль",
        bankCategory: null,
      },
      {
        date: "2026-03-08",
        kind: "income",
        amount: 1.5,
        currency: "USDT",
        description: "Биржа",
        bankCategory: null,
      },
    ]);
  });

  it("reads split income and expense columns, falling back to the amount when both are empty", () => {
    const rows = [
      ["Дата", "Приход", "Расход", "Сумма", "Категория", "Назначение платежа"],
      ["2026-03-01", "0", "1 500,00", "", " Супермаркеты ", "Лента"],
      ["2026-03-02", "2 000,00", "", "", "", "Перевод"],
      ["2026-03-03", "", "", "-300", "", "Комиссия"],
      ["2026-03-04", "", "", "", "", "Пустая строка"],
      ["не дата", "100", "", "", "", "Остаток"],
    ];
    const { headerRow, map } = detectColumns(rows);
    expect(map).toMatchObject({
      date: 0,
      income: 1,
      expense: 2,
      amount: 3,
      category: 4,
      description: 5,
    });
    expect(
      statementLines(rows, headerRow, map).map((l) => [l.date, l.kind, l.amount, l.bankCategory]),
    ).toEqual([
      ["2026-03-01", "expense", 1500, "Супермаркеты"],
      ["2026-03-02", "income", 2000, null],
      ["2026-03-03", "expense", 300, null],
    ]);
  });

  it("maps each header cell to one field, first pattern order wins, and stops at row 15", () => {
    // "Сумма в валюте операции" is an amount, not a currency; a second date column stays unmapped.
    expect(
      detectColumns([
        ["Дата и время операции", "Дата платежа", "Сумма в валюте операции", "Валюта", "Debit"],
      ]),
    ).toEqual({
      headerRow: 0,
      map: { ...EMPTY_COLUMN_MAP, date: 0, amount: 2, currency: 3, expense: 4 },
    });
    // A date without an amount or expense column is no header.
    expect(detectColumns([["Дата", "Описание"]])).toEqual({ headerRow: 0, map: EMPTY_COLUMN_MAP });
    const late = [...Array.from({ length: 15 }, () => ["x"]), ["Data", "Kwota"]];
    expect(detectColumns(late)).toEqual({ headerRow: 0, map: EMPTY_COLUMN_MAP });
    expect(detectColumns(late.slice(1)).headerRow).toBe(14);
  });

  it("takes the user's column corrections and offers empty headers by position", () => {
    const rows = [
      ["Дата", "", "Сумма"],
      ["01.03.2026", "Кофе", "-250"],
    ];
    const { headerRow, map } = detectColumns(rows);
    expect(statementLines(rows, headerRow, map)[0]?.description).toBe("");
    const corrected = withColumn(map, "description", 1);
    expect(statementLines(rows, headerRow, corrected)[0]?.description).toBe("Кофе");
    expect(statementLines(rows, headerRow, withColumn(map, "amount", null))).toEqual([]);
    expect(columnChoices(rows[0] ?? []).map((c) => c.label)).toEqual(["Дата", "#2", "Сумма"]);
  });
});

describe("parseStatementAmount", () => {
  it.each([
    ["1 234,56", 1234.56],
    ["1.234,56", 1234.56],
    ["1,234.56", 1234.56],
    ["(500,00)", -500],
    ["\u22121\u00a0200 ₽", -1200],
    ["1,234", 1234],
    ["-15,5 руб.", -15.5],
    ["+100 PLN", 100],
    ["12,30 zł", 12.3],
    ["$ 5.25", 5.25],
    ["", null],
    ["₽", null],
    ["abc", null],
    ["0x10", null],
    ["1e5", null],
    ["1-2", null],
  ])("%s → %s", (text, value) => {
    expect(parseStatementAmount(text)).toBe(value);
  });
});

describe("parseStatementDate", () => {
  it.each<[string | number | null, string | null]>([
    [45000, "2023-03-15"],
    ["45000", "2023-03-15"],
    ["45000.75", "2023-03-15"],
    ["05.03.26", "2026-03-05"],
    ["5/3/2026", "2026-03-05"],
    ["2026-03-05 14:22", "2026-03-05"],
    ["2026-03-05T23:59:00Z", "2026-03-05"],
    ["31.02.2026", null],
    ["2026-13-01", null],
    ["4500", null],
    ["март 2026", null],
    ["", null],
    [null, null],
  ])("%s → %s", (cell, date) => {
    expect(parseStatementDate(cell)).toBe(date);
  });
});

describe("declined and failed operations", () => {
  it("skips rows whose status says the operation did not happen, and counts them", () => {
    const rows = [
      ["Дата операции", "Сумма", "Описание", "Статус"],
      ["05.03.2026", "-1 500,00", "Лента", "OK"],
      ["05.03.2026", "-9 999,00", "Ozon", "FAILED"],
      ["06.03.2026", "-700,00", "Такси", "Отклонено"],
      ["06.03.2026", "-250,00", "Kawiarnia", "Odrzucona"],
      ["07.03.2026", "-80,00", "Bäckerei", "Abgelehnt"],
      ["07.03.2026", "-300,00", "Аптека", "Исполнено"],
      ["Итого", "-12 829,00", "", "FAILED"],
    ];
    const { headerRow, map } = detectColumns(rows);
    expect(map.status).toBe(3);
    expect(statementLines(rows, headerRow, map).map((line) => line.description)).toEqual([
      "Лента",
      "Аптека",
    ]);
    expect(declinedRowCount(rows, headerRow, map)).toBe(4);
    // Without a status column nothing is left out.
    const unmapped = withColumn(map, "status", null);
    expect(statementLines(rows, headerRow, unmapped)).toHaveLength(6);
    expect(declinedRowCount(rows, headerRow, unmapped)).toBe(0);
  });
});
