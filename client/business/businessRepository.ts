import type { DbAdapter, Statement } from "@data/adapter";
import {
  buildInsertStatement,
  createTableRepository,
  type RepositoryClock,
  systemClock,
} from "@data/tableRepository";
import { isCurrency } from "@finance/currencies";
import {
  type Business,
  businessFromRow,
  type BusinessNote,
  type BusinessRecord,
  type BusinessStatus,
  categoryFromRow,
  type CostCategory,
  type Decision,
  DEFAULT_COST_CATEGORIES,
  type Experiment,
  experimentFromRow,
  noteFromRow,
  recordFromRow,
  type RecordKind,
} from "./model";

/**
 * Businesses and everything that belongs to one: cost categories, monthly records, experiments
 * and the notes journal (`journal_entries` with owner_type "business").
 *
 * Invariants:
 * - A business is created together with its six default categories in one batch, and removed
 *   together with all its rows in one batch (soft deletion), so no half of either is left.
 * - A record's amount is a positive integer of minor units; only costs carry a category.
 * - The currency is fixed at creation; nothing here changes it.
 */

export const amountNotPositive = "Сумма должна быть больше нуля";
export const titleRequired = "Название не может быть пустым";
export const unknownCurrency = "Неизвестная валюта";
export const hypothesisRequired = "Гипотеза не может быть пустой";
export const resultRequired = "Сначала опишите результат";
export const textRequired = "Текст не может быть пустым";

export interface RecordInput {
  month: string;
  kind: RecordKind;
  amount_minor: number;
  category_id?: string | null;
  comment?: string | null;
}

export interface ExperimentInput {
  hypothesis: string;
  experiment?: string | null;
  metric?: string | null;
  deadline?: string | null;
}

export interface BusinessPatch {
  title?: string;
  status?: BusinessStatus;
  kill_criteria?: string | null;
  kill_date?: string | null;
}

export interface BusinessRepository {
  list(): Promise<Business[]>;
  get(id: string): Promise<Business | null>;
  create(title: string, currency: string): Promise<Business>;
  update(id: string, patch: BusinessPatch): Promise<Business>;
  /** Soft-deletes the business with every record, category, journal entry and experiment. */
  remove(businessId: string): Promise<void>;
  addCategory(businessId: string, name: string): Promise<CostCategory>;
  /** Archived ones included, oldest first. */
  listCategories(businessId?: string): Promise<CostCategory[]>;
  setCategoryArchived(id: string, archived: boolean): Promise<void>;
  /** Of one business, or of every live business when none is given; oldest first. */
  listRecords(businessId?: string): Promise<BusinessRecord[]>;
  /** Records of every live business whose month lies within the range, both ends included. */
  listRecordsInMonths(fromMonth: string, toMonth: string): Promise<BusinessRecord[]>;
  addRecord(businessId: string, input: RecordInput): Promise<BusinessRecord>;
  updateRecord(id: string, patch: Partial<RecordInput>): Promise<BusinessRecord>;
  removeRecord(id: string): Promise<void>;
  /** Newest first. */
  listExperiments(businessId: string): Promise<Experiment[]>;
  addExperiment(businessId: string, input: ExperimentInput): Promise<Experiment>;
  /** Stores the trimmed result and the decision; a blank result is refused. */
  decideExperiment(id: string, result: string, decision: Decision): Promise<Experiment>;
  removeExperiment(id: string): Promise<void>;
  /** Newest first. */
  listJournal(businessId: string): Promise<BusinessNote[]>;
  addJournal(
    businessId: string,
    date: string,
    text: string,
    tags?: readonly string[],
  ): Promise<BusinessNote>;
  removeJournal(id: string): Promise<void>;
}

/** Blank or missing optional text is stored as null. */
function optionalText(value: string | null | undefined): string | null {
  const trimmed = value?.trim() ?? "";
  return trimmed === "" ? null : trimmed;
}

function assertAmount(amount: unknown): void {
  if (typeof amount !== "number" || !Number.isSafeInteger(amount) || amount <= 0) {
    throw new Error(amountNotPositive);
  }
}

export function createBusinessRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): BusinessRepository {
  const businesses = createTableRepository(
    db,
    {
      table: "businesses",
      columns: ["title", "currency", "from_startup_id", "status", "kill_criteria", "kill_date"],
      fromRow: businessFromRow,
    },
    clock,
  );
  const categories = createTableRepository(
    db,
    {
      table: "business_cost_categories",
      columns: ["business_id", "name", "archived"],
      fromRow: categoryFromRow,
    },
    clock,
  );
  const records = createTableRepository(
    db,
    {
      table: "business_records",
      columns: ["business_id", "month", "kind", "amount_minor", "category_id", "comment"],
      fromRow: recordFromRow,
    },
    clock,
  );
  const experiments = createTableRepository(
    db,
    {
      table: "business_experiments",
      columns: [
        "business_id",
        "hypothesis",
        "experiment",
        "metric",
        "deadline",
        "result",
        "decision",
      ],
      orderBy: "created_at DESC",
      fromRow: experimentFromRow,
    },
    clock,
  );
  const journal = createTableRepository(
    db,
    {
      table: "journal_entries",
      columns: ["owner_type", "owner_id", "date", "text", "tags"],
      orderBy: "created_at DESC",
      fromRow: noteFromRow,
    },
    clock,
  );

  function recordValues(input: Partial<RecordInput>): Record<string, unknown> {
    const values: Record<string, unknown> = {};
    if (input.month !== undefined) values.month = input.month;
    if (input.kind !== undefined) values.kind = input.kind;
    if (input.amount_minor !== undefined) {
      assertAmount(input.amount_minor);
      values.amount_minor = input.amount_minor;
    }
    if (input.comment !== undefined) values.comment = optionalText(input.comment);
    if (input.kind === "revenue") values.category_id = null;
    else if (input.category_id !== undefined) values.category_id = input.category_id;
    return values;
  }

  return {
    list: () => businesses.list(),
    get: (id) => businesses.get(id),

    async create(title, currency) {
      const name = title.trim();
      if (name === "") throw new Error(titleRequired);
      if (!isCurrency(currency)) throw new Error(unknownCurrency);
      const id = clock.newId();
      const statements: Statement[] = [
        buildInsertStatement(
          "businesses",
          businesses.columns,
          {
            title: name,
            currency,
            from_startup_id: null,
            status: "active",
            kill_criteria: null,
            kill_date: null,
          },
          id,
          clock.now(),
        ),
        ...DEFAULT_COST_CATEGORIES.map((category) =>
          buildInsertStatement(
            "business_cost_categories",
            categories.columns,
            { business_id: id, name: category, archived: 0 },
            clock.newId(),
            clock.now(),
          ),
        ),
      ];
      await db.batch(statements);
      const created = await businesses.get(id);
      if (created === null) throw new Error("Запись не создана");
      return created;
    },

    async update(id, patch) {
      const values: Record<string, unknown> = {};
      if (patch.title !== undefined) {
        const name = patch.title.trim();
        if (name === "") throw new Error(titleRequired);
        values.title = name;
      }
      if (patch.status !== undefined) values.status = patch.status;
      if (patch.kill_criteria !== undefined)
        values.kill_criteria = optionalText(patch.kill_criteria);
      if (patch.kill_date !== undefined) values.kill_date = optionalText(patch.kill_date);
      return businesses.update(id, values);
    },

    async remove(businessId) {
      const at = clock.now();
      const children = [
        ["business_records", "business_id = ?"],
        ["business_cost_categories", "business_id = ?"],
        ["business_experiments", "business_id = ?"],
        ["journal_entries", "owner_type = 'business' AND owner_id = ?"],
        ["businesses", "id = ?"],
      ] as const;
      await db.batch(
        children.map(([table, where]) => ({
          sql: `UPDATE ${table} SET deleted_at = ?, updated_at = ? WHERE ${where} AND deleted_at IS NULL`,
          params: [at, at, businessId],
        })),
      );
    },

    async addCategory(businessId, name) {
      const trimmed = name.trim();
      if (trimmed === "") throw new Error(textRequired);
      return categories.create({ business_id: businessId, name: trimmed, archived: 0 });
    },

    async listCategories(businessId) {
      const rows = await db.query(
        `SELECT * FROM business_cost_categories
          WHERE deleted_at IS NULL ${businessId === undefined ? "" : "AND business_id = ?"}
          ORDER BY created_at, id`,
        businessId === undefined ? [] : [businessId],
      );
      return rows.map(categoryFromRow);
    },

    async setCategoryArchived(id, archived) {
      await categories.update(id, { archived: archived ? 1 : 0 });
    },

    async listRecords(businessId) {
      // Records of a removed business are deleted with it; the join also guards older data.
      const rows = await db.query(
        `SELECT r.* FROM business_records r JOIN businesses b ON b.id = r.business_id
          WHERE r.deleted_at IS NULL AND b.deleted_at IS NULL
            ${businessId === undefined ? "" : "AND r.business_id = ?"}
          ORDER BY r.created_at, r.id`,
        businessId === undefined ? [] : [businessId],
      );
      return rows.map(recordFromRow);
    },

    async listRecordsInMonths(fromMonth, toMonth) {
      const rows = await db.query(
        `SELECT r.* FROM business_records r JOIN businesses b ON b.id = r.business_id
          WHERE r.deleted_at IS NULL AND b.deleted_at IS NULL AND r.month >= ? AND r.month <= ?
          ORDER BY r.created_at, r.id`,
        [fromMonth, toMonth],
      );
      return rows.map(recordFromRow);
    },

    async addRecord(businessId, input) {
      assertAmount(input.amount_minor);
      return records.create({
        business_id: businessId,
        ...recordValues(input),
        category_id: input.kind === "cost" ? (input.category_id ?? null) : null,
      });
    },

    updateRecord: async (id, patch) => records.update(id, recordValues(patch)),
    removeRecord: (id) => records.softDelete(id),

    listExperiments: (businessId) => experiments.list({ where: { business_id: businessId } }),

    async addExperiment(businessId, input) {
      const hypothesis = input.hypothesis.trim();
      if (hypothesis === "") throw new Error(hypothesisRequired);
      return experiments.create({
        business_id: businessId,
        hypothesis,
        experiment: optionalText(input.experiment),
        metric: optionalText(input.metric),
        deadline: optionalText(input.deadline),
        result: null,
        decision: null,
      });
    },

    async decideExperiment(id, result, decision) {
      const text = result.trim();
      if (text === "") throw new Error(resultRequired);
      return experiments.update(id, { result: text, decision });
    },

    removeExperiment: (id) => experiments.softDelete(id),

    listJournal: (businessId) =>
      journal.list({ where: { owner_type: "business", owner_id: businessId } }),

    async addJournal(businessId, date, text, tags = []) {
      const trimmed = text.trim();
      if (trimmed === "") throw new Error(textRequired);
      return journal.create({
        owner_type: "business",
        owner_id: businessId,
        date,
        text: trimmed,
        tags: [...tags],
      });
    },

    removeJournal: (id) => journal.softDelete(id),
  };
}
