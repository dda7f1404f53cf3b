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

/** The combined view's inputs: every live business's records and the rate table. */
export interface CombinedData {
  businesses: Business[];
  records: BusinessRecord[];
  rates: RateTable;
}

export async function loadCombinedData(repositories: BusinessRepositories): Promise<CombinedData> {
  const [businesses, records, rates] = await Promise.all([
    repositories.business.list(),
    repositories.business.listRecords(),
    repositories.finance.rates(),
  ]);
  return { businesses, records, rates };
}
