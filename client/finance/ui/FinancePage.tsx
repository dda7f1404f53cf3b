import { FileUp } from "lucide-react";
import { lazy, Suspense, useMemo, useState } from "react";
import { useCloud } from "@cloud/cloudContext";
import { useSetSetting } from "@data/settings/useSettings";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { PageHeader } from "@shell/ui/PageHeader";
import { Tabs } from "@shell/ui/Tabs";
import { MAIN_CURRENCIES } from "../currencies";
import {
  type RateFeed,
  useFinanceBase,
  useMainCurrency,
  useRateRefresh,
} from "../useFinanceQueries";
import { BudgetsTab } from "./BudgetsTab";
import { CategoriesTab } from "./CategoriesTab";
import styles from "./Finance.module.css";
import { RecurringTab } from "./RecurringTab";
import { TransactionsTab } from "./TransactionsTab";

// Charts and the statement reader load when first wanted, not with the Transactions tab.
const ReportTab = lazy(() => import("./ReportTab").then((m) => ({ default: m.ReportTab })));
const TrendsTab = lazy(() => import("./TrendsTab").then((m) => ({ default: m.TrendsTab })));
const StatementImportDialog = lazy(() =>
  import("./StatementImportDialog").then((m) => ({ default: m.StatementImportDialog })),
);

const TAB_IDS = ["list", "report", "dynamics", "budgets", "recurring", "categories"] as const;
type TabId = (typeof TAB_IDS)[number];

export function FinancePage() {
  const { api } = useCloud();
  // The rate source is public: no sign-in token goes with it.
  const feed = useMemo<RateFeed>(
    () => ({
      fetchRates: (from) =>
        api.raw("GET", `/fx?from=${encodeURIComponent(from)}`, undefined, false),
    }),
    [api],
  );
  useRateRefresh(feed);
  const base = useFinanceBase();
  const main = useMainCurrency();
  const setSetting = useSetSetting();
  const [tab, setTab] = useState<TabId>("list");
  const [importing, setImporting] = useState(false);

  const header = (
    <PageHeader
      title={t("finance.title")}
      actions={
        <>
          <Button variant="outline" disabled={!base.data} onClick={() => setImporting(true)}>
            <FileUp aria-hidden="true" />
            {t("finance.import.button")}
          </Button>
          <OptionSelect
            aria-label={t("finance.mainCurrency")}
            value={main}
            options={MAIN_CURRENCIES}
            labelOf={(code) => `${t("finance.mainCurrency")}: ${code}`}
            onChange={(code) => setSetting.mutate({ key: "finance.main_currency", value: code })}
          />
        </>
      }
    />
  );

  if (base.isPending) {
    return (
      <>
        {header}
        <p className={styles.status}>{t("common.loading")}</p>
      </>
    );
  }
  if (base.isError) {
    return (
      <>
        {header}
        <div role="alert" className={styles.stack}>
          <p className={styles.error}>
            {t("finance.loadError")}: {base.error.message}
          </p>
          <div>
            <Button onClick={() => void base.refetch()}>{t("common.retry")}</Button>
          </div>
        </div>
      </>
    );
  }

  const data = { ...base.data, main };
  const content: Record<TabId, React.ReactNode> = {
    list: <TransactionsTab base={data} />,
    report: <ReportTab base={data} />,
    dynamics: <TrendsTab base={data} />,
    budgets: <BudgetsTab base={data} />,
    recurring: <RecurringTab base={data} />,
    categories: <CategoriesTab base={data} />,
  };
  return (
    <>
      {header}
      {importing ? <StatementImportDialog base={data} onClose={() => setImporting(false)} /> : null}
      <Tabs
        label={t("finance.tabs.label")}
        value={tab}
        onValueChange={(value) => setTab(value as TabId)}
        tabs={TAB_IDS.map((id) => ({
          value: id,
          label: t(`finance.tabs.${id}`),
          content:
            tab === id ? (
              <Suspense fallback={<p className={styles.status}>{t("common.loading")}</p>}>
                {content[id]}
              </Suspense>
            ) : null,
        }))}
      />
    </>
  );
}
