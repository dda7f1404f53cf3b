// Loaded into the host's page by combined.mjs: the real business repositories over the real
// bridge, and the same computation the combined view runs.
import { createDbAdapter } from "@data/adapter";
import { invoke } from "@data/bridge/invoke";
import { createSettingsRepository } from "@data/settings/settingsRepository";
import { createBusinessRepositories } from "@business/businessRepositories";
import { combinedView } from "@business/combined";
import { compareMonth, monthSeries } from "@business/figures";
import { loadBusinessData, loadCombinedData } from "@business/loadBusiness";

const db = createDbAdapter(invoke);
const repositories = createBusinessRepositories(
  db,
  createSettingsRepository(db),
);

/** From the start of the combined view's queries to its finished figures. */
async function combined(month: string, main: string) {
  const start = performance.now();
  const data = await loadCombinedData(repositories, month);
  const read = performance.now();
  const view = combinedView(
    data.businesses,
    data.records,
    month,
    main,
    data.rates,
  );
  const done = performance.now();
  return {
    reads: read - start,
    compute: done - read,
    total: done - start,
    records: data.records.length,
    missing: view.missingRate,
  };
}

/** One business's Month and Trends figures from the start of its query. */
async function oneBusiness(month: string) {
  const [business] = await repositories.business.list();
  const start = performance.now();
  const data = await loadBusinessData(repositories, business!.id);
  const read = performance.now();
  compareMonth(data.records, month);
  monthSeries(data.records, month);
  const done = performance.now();
  return {
    reads: read - start,
    compute: done - read,
    total: done - start,
    records: data.records.length,
  };
}

Object.assign(window, { __businessBench: { combined, oneBusiness } });
