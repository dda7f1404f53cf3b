/**
 * Which column of a statement holds what: the header row search, the guess from the header
 * texts, and the user's corrections to that guess.
 */

export const STATEMENT_FIELDS = [
  "date",
  "income",
  "expense",
  "amount",
  "currency",
  "description",
  "category",
  "status",
] as const;
export type StatementField = (typeof STATEMENT_FIELDS)[number];

/** For each field, the index of its column in the header row, or null when there is none. */
export type ColumnMap = Readonly<Record<StatementField, number | null>>;

export const EMPTY_COLUMN_MAP: ColumnMap = {
  date: null,
  income: null,
  expense: null,
  amount: null,
  currency: null,
  description: null,
  category: null,
  status: null,
};

/** Header beginnings (lower case), tried field by field in the order of STATEMENT_FIELDS. */
const HEADER_PATTERNS: Readonly<Record<StatementField, readonly string[]>> = {
  date: [
    "дата операции",
    "дата и время операции",
    "дата транзакции",
    "дата и время транзакции",
    "дата совершения",
    "дата и время совершения",
    "дата",
    "date",
    "transaction date",
    "data",
  ],
  income: ["приход", "поступлени", "зачислени", "кредит", "credit", "wpływ", "uznania"],
  expense: ["расход", "списани", "дебет", "debit", "obciążeni"],
  amount: [
    "сумма операции",
    "сумма в валюте операции",
    "сумма в валюте счёта",
    "сумма в валюте счета",
    "сумма",
    "amount",
    "kwota",
  ],
  currency: ["валюта операции", "валюта", "currency", "waluta"],
  description: [
    "описание",
    "назначение",
    "наименование",
    "операция",
    "контрагент",
    "место",
    "получатель",
    "details",
    "description",
    "merchant",
    "opis",
    "tytuł",
  ],
  category: ["категория", "category", "kategoria"],
  status: ["статус", "состояние", "status", "stan transakcji", "zustand"],
};

const HEADER_SEARCH_ROWS = 15;

/** The fields guessed from one row of header texts; each cell goes to at most one field. */
export function mapHeaderRow(cells: readonly string[]): ColumnMap {
  const map: Record<StatementField, number | null> = { ...EMPTY_COLUMN_MAP };
  cells.forEach((cell, index) => {
    const text = cell.trim().toLowerCase();
    const field = STATEMENT_FIELDS.find(
      (f) => map[f] === null && HEADER_PATTERNS[f].some((pattern) => text.startsWith(pattern)),
    );
    if (field) map[field] = index;
  });
  return map;
}

export interface DetectedColumns {
  headerRow: number;
  map: ColumnMap;
}

/**
 * The first of the first 15 rows that names a date and an amount (or an expense) column; banks
 * put a preamble of account details above it. Without one: row 0 and nothing mapped.
 */
export function detectColumns(rows: readonly (readonly string[])[]): DetectedColumns {
  for (let index = 0; index < Math.min(rows.length, HEADER_SEARCH_ROWS); index++) {
    const map = mapHeaderRow(rows[index] ?? []);
    if (map.date !== null && (map.amount !== null || map.expense !== null)) {
      return { headerRow: index, map };
    }
  }
  return { headerRow: 0, map: EMPTY_COLUMN_MAP };
}

/** The user's correction of one field: another column, or none. */
export function withColumn(
  map: ColumnMap,
  field: StatementField,
  column: number | null,
): ColumnMap {
  return { ...map, [field]: column };
}

export interface ColumnChoice {
  column: number;
  label: string;
}

/** What a field's choice offers besides "—": the header cells, an empty one as "#" + position. */
export function columnChoices(header: readonly string[]): ColumnChoice[] {
  return header.map((cell, column) => ({
    column,
    label: cell.trim() === "" ? `#${column + 1}` : cell.trim(),
  }));
}
