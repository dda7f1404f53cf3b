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
}

/**
 * Opening the page: the main currency, then the defaults on first use (a failure there is only
 * logged: the page still shows what exists), then the categories (archived included), accounts
 * and the rate table.
 */
export async function loadFinanceBase(repositories: FinanceRepositories): Promise<FinanceBase> {
  const main = readMainCurrency(await repositories.settings.get("finance.main_currency"));
  await repositories.finance
    .ensureDefaults(main)
    .catch((failure: unknown) => console.error("finance defaults failed", failure));
  const [categories, accounts, rates] = await Promise.all([
    repositories.finance.listCategories(true),
    repositories.finance.accounts.list(),
    repositories.finance.fxTable(),
  ]);
  return { main, categories, accounts, rates };
}
