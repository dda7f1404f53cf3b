import type { FinanceRepository } from "../financeRepository";
import { planImport, type PreviewLine } from "./preview";

export interface ImportResult {
  added: number;
  /** Lines already in the ledger, counted as "already there". */
  duplicates: number;
  /** Lines without a category or with an amount below one minor unit. */
  skipped: number;
}

/**
 * Books the preview's new lines as manual transactions without an account. The reference of a
 * deleted transaction still counts, so a statement imported again never revives what the user
 * removed.
 */
export async function importStatement(
  finance: FinanceRepository,
  preview: readonly PreviewLine[],
): Promise<ImportResult> {
  const existing = await finance.existingOriginRefs(preview.map((item) => item.ref));
  const plan = planImport(preview, existing);
  for (const item of plan.add) {
    await finance.addTransaction({
      kind: item.line.kind,
      amount_minor: item.amountMinor,
      currency: item.currency,
      date: item.line.date,
      category_id: item.category.id,
      account_id: null,
      comment: item.line.description === "" ? null : item.line.description,
      origin: "manual",
      origin_ref: item.ref,
    });
  }
  return { added: plan.add.length, duplicates: plan.duplicates, skipped: plan.skipped };
}
