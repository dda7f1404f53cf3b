import { shiftMonth } from "@data/days";
import type { RateTable } from "@finance/rates";
import type { BusinessRepositories } from "./businessRepositories";

import type { Business, BusinessNote, BusinessRecord, CostCategory, Experiment } from "./model";

/** Everything the tabs of one business draw from, read at once. */
export interface BusinessData {
  categories: CostCategory[];
  records: BusinessRecord[];
  experiments: Experiment[];
  journal: BusinessNote[];
}

export async function loadBusinessData(
  repositories: BusinessRepositories,
  businessId: string,
): Promise<BusinessData> {
  const { business } = repositories;
  const [categories, records, experiments, journal] = await Promise.all([
    business.listCategories(businessId),
    business.listRecords(businessId),
    business.listExperiments(businessId),
    business.listJournal(businessId),
  ]);
  return { categories, records, experiments, journal };
}

/**
 * The combined view's inputs for the twelve months ending with `month`: every live business,
 * their records of those months, and the rates that convert them at mid-month.
 */
export interface CombinedData {
  businesses: Business[];
  records: BusinessRecord[];
  rates: RateTable;
}

export async function loadCombinedData(
  repositories: BusinessRepositories,
  month: string,
): Promise<CombinedData> {
  const first = shiftMonth(month, -11);
  const [businesses, records, rates] = await Promise.all([
    repositories.business.list(),
    repositories.business.listRecordsInMonths(first, month),
    repositories.finance.ratesFor(`${first}-15`, `${month}-15`),
  ]);
  return { businesses, records, rates };
}
