import { formatNumber } from "@shell/format/format";
import { describe, expect, it } from "vitest";
import type { Category } from "../model";
import {
  loadStatement,
  previewPage,
  readFailureText,
  statementPreview,
  withCorrectedColumn,
} from "./importSession";
import { refuse, STATEMENT_LIMITS } from "./limits";

const category = (
  id: string,
  kind: Category["kind"],
  name: string,
  archived = false,
): Category => ({
  id,
  kind,
  name,
  archived,
  parent_id: null,
  icon: null,
  color: null,
  sort: 0,
  created_at: "2026-01-01T00:00:00.000Z",
  updated_at: "2026-01-01T00:00:00.000Z",
  deleted_at: null,
});

const CATEGORIES = [
  category("transport", "expense", "Транспорт"),
  category("other-out", "expense", "Прочее"),
  category("salary", "income", "Зарплата"),
  category("old", "expense", "Старое", true),
];

/** "Комментарий" is no description header, so the words stay unread until the user says so. */
const ROWS = [
  ["Дата", "Сумма", "Комментарий"],
  ["05.03.2026", "-350", "Такси"],
  ["06.03.2026", "90 000", "Аванс"],
];

describe("the dialog's statement", () => {
  it("recomputes lines and categories when the user points a field at another column", () => {
    const loaded = loadStatement("выписка.csv", ROWS);
    expect(loaded.map.description).toBeNull();
    const before = statementPreview(loaded, CATEGORIES, [], "RUB");
    expect(before.map((item) => [item.line.description, item.category?.id])).toEqual([
      ["", "other-out"],
      ["", "salary"],
    ]);
    const corrected = withCorrectedColumn(loaded, "description", 2);
    expect(corrected.headerRow).toBe(0);
    const after = statementPreview(corrected, CATEGORIES, [], "RUB");
    expect(after.map((item) => [item.line.description, item.category?.id])).toEqual([
      ["Такси", "transport"],
      ["Аванс", "salary"],
    ]);
    expect(
      statementPreview(withCorrectedColumn(loaded, "amount", null), CATEGORIES, [], "RUB"),
    ).toEqual([]);
  });

  it("keeps a hand-picked category only while it is live and of the line's kind", () => {
    const loaded = withCorrectedColumn(loadStatement("выписка.csv", ROWS), "description", 2);
    const [taxi, pay] = statementPreview(loaded, CATEGORIES, [], "RUB");
    const cases: [string, string | undefined][] = [
      ["other-out", "other-out"],
      ["salary", "transport"], // an income category for an expense
      ["old", "transport"], // archived
      ["gone", "transport"],
    ];
    for (const [picked, expected] of cases) {
      const chosen = new Map([[taxi!.ref, picked]]);
      const [first, second] = statementPreview(loaded, CATEGORIES, [], "RUB", chosen);
      expect(first?.category?.id, picked).toBe(expected);
      expect(second?.category).toBe(pay!.category);
    }
  });

  it("lists twelve lines and counts the rest", () => {
    const rows = [
      ["Дата", "Сумма"],
      ...Array.from({ length: 13 }, (_, i) => [`0${(i % 9) + 1}.03.2026`, `-${i + 1}`]),
    ];
    const preview = statementPreview(loadStatement("a.csv", rows), CATEGORIES, [], "RUB");
    const { shown, more } = previewPage(preview);
    expect([shown.length, more]).toEqual([12, 1]);
    expect(previewPage(preview.slice(0, 12)).more).toBe(0);
  });

  it("tells a broken workbook and a refused file in the user's words and keeps other texts", () => {
    const translate = (key: string, params?: object) => `${key} ${JSON.stringify(params ?? {})}`;
    expect(readFailureText("Выписка.XLSX", new Error("invalid zip data"), translate)).toBe(
      "finance.import.notWorkbook {}",
    );
    expect(readFailureText("a.csv", new Error("Permission denied"), translate)).toBe(
      "Permission denied",
    );
    expect(readFailureText("a.xlsx", refuse.tooManyRows(STATEMENT_LIMITS), translate)).toBe(
      `finance.import.limits.tooManyRows {"n":"${formatNumber(20_000)}"}`,
    );
  });
});
