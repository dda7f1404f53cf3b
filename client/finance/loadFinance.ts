import type { FinanceRepositories } from "./financeRepositories";
import { type MainCurrency, readMainCurrency } from "./currencies";
import type { Account, Category } from "./model";
import type { RateTable } from "./rates";

/** What every finance tab draws from: the main currency, all categories, accounts and rates. */
export interface FinanceBase {
  main: MainCurrency;
  categories: Category[];
  accounts: Account[];
  rates: RateTable;
  /** "date quote" of every rate the person entered by hand. */
  ownRates: ReadonlySet<string>;
}

/**
 * Opening the page: the main currency, all categories (archived included), the accounts and the
 * rate table, read side by side. Only a ledger without a live category can need the defaults, so
 * only then are they created (a failure there is only logged: the page still shows what exists)
 * and the categories and accounts read again. One round of reads on every later opening is what
 * keeps the first screen quick: the host answers the page's reads one after another.
 */
export async function loadFinanceBase(repositories: FinanceRepositories): Promise<FinanceBase> {
  const { finance, settings } = repositories;
  const [storedMain, categories, accounts, rates, ownRates] = await Promise.all([
    settings.get("finance.main_currency"),
    finance.listCategories(true),
    finance.accounts.list(),
    finance.fxTable(),
    finance.ownRates(),
  ]);
  const main = readMainCurrency(storedMain);
  if (categories.length > 0) return { main, categories, accounts, rates, ownRates };
  const created = await finance.ensureDefaults(main).catch((failure: unknown) => {
    console.error("finance defaults failed", failure);
    return false;
  });
  if (!created) return { main, categories, accounts, rates, ownRates };
  const [filled, withMain] = await Promise.all([
    finance.listCategories(true),
    finance.accounts.list(),
  ]);
  return { main, categories: filled, accounts: withMain, rates, ownRates };
}
