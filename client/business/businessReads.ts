import type { DbAdapter } from "@data/adapter";
import { minorToMajor } from "@finance/money";
import { rangeTotals } from "./figures";
import { recordFromRow } from "./model";

/**
 * The figures other domains read from the business tables (goals linked to a business's revenue
 * or profit). Sums run over whole months, both ends included, in major units of the business's
 * own currency; a business that does not exist (or was deleted) gives null.
 */
export interface BusinessReads {
  revenueTotal(businessId: string, fromMonth: string, toMonth: string): Promise<number | null>;
  profitTotal(businessId: string, fromMonth: string, toMonth: string): Promise<number | null>;
  /** Live businesses, oldest first, for choosing one. */
  choices(): Promise<{ id: string; title: string }[]>;
}

export function createBusinessReads(db: DbAdapter): BusinessReads {
  async function totals(businessId: string, fromMonth: string, toMonth: string) {
    const [business] = await db.query(
      "SELECT currency FROM businesses WHERE id = ? AND deleted_at IS NULL",
      [businessId],
    );
    if (!business) return null;
    const rows = await db.query(
      `SELECT month, kind, amount_minor, category_id FROM business_records
        WHERE business_id = ? AND deleted_at IS NULL AND month >= ? AND month <= ?`,
      [businessId, fromMonth, toMonth],
    );
    const currency = String(business.currency);
    const sums = rangeTotals(rows.map(recordFromRow), fromMonth, toMonth);
    return {
      revenue: minorToMajor(sums.revenue, currency),
      profit: minorToMajor(sums.profit, currency),
    };
  }

  return {
    revenueTotal: async (id, from, to) => (await totals(id, from, to))?.revenue ?? null,
    profitTotal: async (id, from, to) => (await totals(id, from, to))?.profit ?? null,
    async choices() {
      const rows = await db.query(
        "SELECT id, title FROM businesses WHERE deleted_at IS NULL ORDER BY created_at, id",
      );
      return rows.map((row) => ({ id: String(row.id), title: String(row.title) }));
    },
  };
}
