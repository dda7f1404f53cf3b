import type { FinanceRepository } from "../financeRepository";
import { planImport, type PreviewLine } from "./preview";

export interface ImportResult {
  added: number;
  /** Lines already in the ledger, counted as "already there". */
  duplicates: number;
  /** Lines without a category or with an amount below one minor unit. */
  skipped: number;
}

export interface ImportProgress {
  /** Lines of the plan written so far. */
  done: number;
  /** Lines the plan adds. */
  total: number;
}

/**
 * Lines written per host transaction: large enough that ten thousand lines take a few round trips,
 * small enough that the window draws the progress between them.
 */
export const IMPORT_CHUNK = 1000;

/**
 * Books the preview's new lines as manual transactions without an account, a chunk per host
 * transaction, so a failure keeps every whole chunk before it and a repeated import fills in the
 * rest. The reference of a deleted transaction still counts, so a statement imported again never
 * revives what the user removed.
 */
export async function importStatement(
  finance: FinanceRepository,
  preview: readonly PreviewLine[],
  onProgress: (progress: ImportProgress) => void = () => undefined,
): Promise<ImportResult> {
  const existing = await finance.existingOriginRefs(preview.map((item) => item.ref));
  const plan = planImport(preview, existing);
  const total = plan.add.length;
  let added = 0;
  onProgress({ done: 0, total });
  for (let start = 0; start < total; start += IMPORT_CHUNK) {
    const chunk = plan.add.slice(start, start + IMPORT_CHUNK);
    added += await finance.addTransactionsOnce(
      chunk.map((item) => ({
        kind: item.line.kind,
        amount_minor: item.amountMinor,
        currency: item.currency,
        date: item.line.date,
        category_id: item.category.id,
        account_id: null,
        comment: item.line.description === "" ? null : item.line.description,
        origin: "manual",
        origin_ref: item.ref,
      })),
    );
    onProgress({ done: start + chunk.length, total });
  }
  // A line another window booked while this one was writing is already there, not added.
  return { added, duplicates: plan.duplicates + (total - added), skipped: plan.skipped };
}
