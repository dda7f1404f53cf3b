// Loaded into the host's page by statement.mjs: the statement import as the dialog runs it, over
// the real bridge. A Windows-1251 semicolon CSV in a bank's layout (two preamble lines, signed
// amounts, a currency and a description column) goes from its bytes to the preview, then the
// preview's lines are booked through the real repository.
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { createFinanceRepository } from "@finance/financeRepository";
import { createRecurringRepository } from "@finance/recurringRepository";
import { importStatement } from "@finance/statements/importStatement";
import { loadStatement, statementPreview } from "@finance/statements/importSession";
import { readStatementFile } from "@finance/statements/readStatementFile";
import { encodeWindows1251 } from "@finance/statements/testing";

const db = createDbAdapter(invoke);
const finance = createFinanceRepository(db);
const recurring = createRecurringRepository(db);

const MERCHANTS = [
  "Пятерочка Москва",
  "Яндекс Такси поездка",
  "Кофейня у метро",
  "Аптека Ригла",
  "Перевод от Иванова И.И.",
  "Зарплата за месяц",
  "МТС оплата связи",
  "Лента гипермаркет",
  "Кинотеатр Октябрь",
  "Спортмастер",
];

/** A statement of `lines` lines; `tag` makes its descriptions (and so its references) new. */
function statementBytes(lines: number, tag: string): Uint8Array {
  const rows = [
    "Выписка по счету 40817810000000000001;;;",
    "Период: десять лет;;;",
    "Дата операции;Сумма операции;Валюта операции;Описание",
  ];
  const start = Date.UTC(2025, 0, 1);
  for (let i = 0; i < lines; i += 1) {
    const day = new Date(start + Math.floor(i / 30) * 86_400_000);
    const date = `${String(day.getUTCDate()).padStart(2, "0")}.${String(day.getUTCMonth() + 1).padStart(2, "0")}.${day.getUTCFullYear()}`;
    const merchant = MERCHANTS[i % MERCHANTS.length] as string;
    const income = merchant.startsWith("Зарплата") || merchant.startsWith("Перевод");
    const amount = `${income ? "" : "-"}${1 + ((i * 7919) % 90_000)},${String(i % 100).padStart(2, "0")}`;
    rows.push(`${date} 12:00;${amount};RUB;"${merchant} ${tag} №${i}"`);
  }
  return encodeWindows1251(rows.join("\r\n"));
}

async function ensureRules() {
  if ((await recurring.rules.list()).length > 0) return;
  const categories = await finance.listCategories();
  const named = (name: string) => categories.find((c) => c.name === name && c.kind === "expense");
  for (const [pattern, name] of [
    ["пятерочка", "Продукты"],
    ["такси", "Транспорт"],
    ["кофейня", "Кафе"],
    ["аптека", "Здоровье"],
    ["мтс", "Связь"],
  ] as const) {
    const category = named(name);
    if (category) await recurring.rules.create({ pattern, category_id: category.id });
  }
}

async function measure(lines: number, tag: string, book: boolean) {
  await ensureRules();
  const bytes = statementBytes(lines, tag);
  const [categories, rules] = await Promise.all([
    finance.listCategories(true),
    recurring.rules.list(),
  ]);
  const file = { name: "statement.csv", arrayBuffer: () => Promise.resolve(bytes.slice().buffer) };
  const start = performance.now();
  const loaded = loadStatement(file.name, await readStatementFile(file));
  const preview = statementPreview(loaded, categories, rules, "RUB");
  const previewed = performance.now();
  const result = book ? await importStatement(finance, preview) : null;
  const booked = performance.now();
  return {
    bytes: bytes.length,
    lines: preview.length,
    uncategorised: preview.filter((item) => item.category === null).length,
    preview: previewed - start,
    import: booked - previewed,
    result,
  };
}

Object.assign(window, { __statementBench: measure });
