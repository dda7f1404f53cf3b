import type { DbAdapter } from "@data/adapter";
import {
  createTableRepository,
  type RepositoryClock,
  type TableRepository,
  systemClock,
} from "@data/tableRepository";
import {
  type RecurringRule,
  recurringFromRow,
  type StatementRule,
  statementRuleFromRow,
} from "./model";
import { badAmount } from "./financeRepository";
import { nextOccurrence } from "./recurrence";

/**
 * Recurring payments and the statement-import rules.
 *
 * Invariant: a rule's payment of one date is booked at most once, whatever happens between two
 * clicks. The booking is one host batch that inserts the transaction only when no transaction
 * (deleted ones included) carries its reference "rec:<rule>:<date>", and advances `next_date`
 * only from that same date; a second confirmation of the date, from another window or after a
 * crash between two steps, finds the reference or the moved date and books nothing. The unique
 * index on `origin_ref` backs it.
 */

export const RECURRING_COLUMNS = [
  "kind",
  "title",
  "amount_minor",
  "currency",
  "category_id",
  "account_id",
  "period",
  "anchor_date",
  "next_date",
  "remind_days",
  "active",
] as const;

export interface RecurringRepository {
  items: TableRepository<RecurringRule>;
  rules: TableRepository<StatementRule>;
  list(): Promise<RecurringRule[]>;
  due(today: string): Promise<RecurringRule[]>;
  /**
   * Books the payment of `date`; true when `date` was still the rule's due date. A window or a
   * device that still shows an older date books nothing.
   */
  confirm(id: string, date: string, amount?: number): Promise<boolean>;
  /** Moves past the payment of `date`; nothing when it is no longer the due one. */
  skip(id: string, date: string): Promise<boolean>;
}

export const recurringRef = (ruleId: string, date: string) => `rec:${ruleId}:${date}`;

export function createRecurringRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): RecurringRepository {
  const items = createTableRepository<RecurringRule>(
    db,
    {
      table: "fin_recurring",
      columns: RECURRING_COLUMNS,
      orderBy: "next_date ASC",
      fromRow: recurringFromRow,
    },
    clock,
  );
  const rules = createTableRepository<StatementRule>(
    db,
    {
      table: "fin_rules",
      columns: ["pattern", "category_id"],
      orderBy: "created_at ASC",
      fromRow: statementRuleFromRow,
    },
    clock,
  );

  const advance = (rule: RecurringRule, now: string) => ({
    sql: `UPDATE fin_recurring SET next_date = ?, updated_at = ?
           WHERE id = ? AND next_date = ? AND deleted_at IS NULL`,
    params: [
      nextOccurrence(rule.period, rule.anchor_date, rule.next_date),
      now,
      rule.id,
      rule.next_date,
    ],
  });

  return {
    items,
    rules,
    list: () => items.list(),
    async due(today) {
      const all = await items.list();
      return all.filter((rule) => rule.active && rule.next_date <= today);
    },
    async confirm(id, date, amount) {
      const rule = await items.get(id);
      if (!rule || rule.next_date !== date) return false;
      const value = amount ?? rule.amount_minor;
      if (!Number.isSafeInteger(value) || value <= 0) throw new Error(badAmount);
      const ref = recurringRef(rule.id, rule.next_date);
      const now = clock.now();
      await db.batch([
        {
          sql: `INSERT INTO fin_transactions
                  (id, kind, amount_minor, currency, date, category_id, account_id, source,
                   comment, origin, origin_ref, created_at, updated_at)
                SELECT ?, ?, ?, ?, ?, ?, ?, NULL, ?, 'manual', ?, ?, ?
                 WHERE NOT EXISTS (SELECT 1 FROM fin_transactions WHERE origin_ref = ?)
                   AND EXISTS (SELECT 1 FROM fin_recurring
                                WHERE id = ? AND next_date = ? AND deleted_at IS NULL)`,
          params: [
            clock.newId(),
            rule.kind,
            value,
            rule.currency,
            rule.next_date,
            rule.category_id,
            rule.account_id,
            rule.title,
            ref,
            now,
            now,
            ref,
            rule.id,
            rule.next_date,
          ],
        },
        advance(rule, now),
      ]);
      return true;
    },
    async skip(id, date) {
      const rule = await items.get(id);
      if (!rule || rule.next_date !== date) return false;
      const statement = advance(rule, clock.now());
      await db.execute(statement.sql, statement.params);
      return true;
    },
  };
}
