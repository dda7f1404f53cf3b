import { Briefcase, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { EmptyState } from "@shell/ui/EmptyState";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { PageHeader } from "@shell/ui/PageHeader";
import { Tabs } from "@shell/ui/Tabs";
import { ALL_BUSINESSES, setSelection, shownSelection, useSelection } from "../selection";
import { useBusinesses, useToday } from "../useBusinessQueries";
import { AboutTab } from "./AboutTab";
import { businessLabel } from "./businessLabel";
import styles from "./Business.module.css";
import { CategoriesTab } from "./CategoriesTab";
import { CombinedView } from "./CombinedView";
import { CreateBusinessDialog } from "./CreateBusinessDialog";
import { ExperimentsTab } from "./ExperimentsTab";
import { JournalTab } from "./JournalTab";
import { MonthTab } from "./MonthTab";
import { TrendsTab } from "./TrendsTab";
import { ReadFailure } from "@shell/ui/ReadFailure";
import { useCreateShortcut } from "@shell/navigation/createEvent";

const TAB_IDS = ["month", "dynamics", "experiments", "journal", "categories", "about"] as const;
type TabId = (typeof TAB_IDS)[number];

export function BusinessPage() {
  const businesses = useBusinesses();
  const selection = useSelection();
  const today = useToday();
  const [creating, setCreating] = useState(false);
  useCreateShortcut(() => setCreating(true));
  const [tab, setTab] = useState<TabId>("month");
  const month = selection.month ?? today.slice(0, 7);
  useEffect(() => {
    if (selection.month === null) setSelection({ month: today.slice(0, 7) });
  }, [selection.month, today]);

  const list = businesses.data ?? [];
  const shown = shownSelection(selection.businessId, list);
  const business = list.find((candidate) => candidate.id === shown) ?? null;
  const createButton = (
    <Button onClick={() => setCreating(true)}>
      <Plus aria-hidden="true" /> {t("business.create")}
    </Button>
  );
  const options =
    list.length > 1 ? [...list.map((b) => b.id), ALL_BUSINESSES] : list.map((b) => b.id);

  const header = (
    <PageHeader
      title={t("business.title")}
      actions={
        <>
          {shown !== null ? (
            <OptionSelect
              aria-label={t("business.select")}
              value={shown}
              options={options}
              labelOf={(id) => {
                const found = list.find((candidate) => candidate.id === id);
                return found ? businessLabel(found) : t("business.all");
              }}
              onChange={(id) => setSelection({ businessId: id })}
            />
          ) : null}
          {list.length > 0 ? createButton : null}
        </>
      }
    />
  );
  const dialog = creating ? (
    <CreateBusinessDialog
      onClose={() => setCreating(false)}
      onCreated={(id) => setSelection({ businessId: id })}
    />
  ) : null;

  if (businesses.isPending) {
    return (
      <>
        {header}
        <p className={styles.status}>{t("common.loading")}</p>
      </>
    );
  }
  if (businesses.isError) {
    return (
      <>
        {header}
        <ReadFailure error={businesses.error} onRetry={businesses.refetch} />
      </>
    );
  }
  if (list.length === 0) {
    return (
      <>
        {header}
        <EmptyState
          icon={<Briefcase />}
          title={t("business.emptyTitle")}
          text={t("business.emptyText")}
          action={createButton}
        />
        {dialog}
      </>
    );
  }
  if (shown === ALL_BUSINESSES || business === null) {
    return (
      <>
        {header}
        <CombinedView
          businesses={list}
          month={month}
          onMonthChange={(next) => setSelection({ month: next })}
        />
        {dialog}
      </>
    );
  }

  const setMonth = (next: string) => setSelection({ month: next });
  const content: Record<TabId, React.ReactNode> = {
    month: <MonthTab business={business} month={month} onMonthChange={setMonth} />,
    dynamics: <TrendsTab business={business} month={month} onMonthChange={setMonth} />,
    experiments: <ExperimentsTab business={business} today={today} />,
    journal: <JournalTab business={business} today={today} />,
    categories: <CategoriesTab business={business} />,
    about: <AboutTab business={business} />,
  };
  return (
    <>
      {header}
      <Tabs
        label={t("business.tabs.label")}
        value={tab}
        onValueChange={(value) => setTab(value as TabId)}
        tabs={TAB_IDS.map((id) => ({
          value: id,
          label: t(`business.tabs.${id}`),
          content: tab === id ? content[id] : null,
        }))}
      />
      {dialog}
    </>
  );
}
