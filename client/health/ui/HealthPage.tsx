import { lazy, Suspense, useState } from "react";
import { t } from "@shell/i18n/translate";
import { PageHeader } from "@shell/ui/PageHeader";
import { Tabs } from "@shell/ui/Tabs";
import { useToday } from "../useToday";
import { DayView } from "./DayView";

// The charts (and their drawing library) load only when their tab is first opened, so the Day
// view, the page's first screen, does not wait for them.
const ChartsTab = lazy(() => import("./ChartsTab").then((m) => ({ default: m.ChartsTab })));

/** The health page: the Day view of one date and the charts. */
export function HealthPage() {
  const today = useToday();
  const [tab, setTab] = useState("day");
  return (
    <>
      <PageHeader title={t("health.title")} />
      <Tabs
        label={t("health.tabs.label")}
        value={tab}
        onValueChange={setTab}
        tabs={[
          { value: "day", label: t("health.tabs.day"), content: <DayView today={today} /> },
          {
            value: "charts",
            label: t("health.tabs.charts"),
            content:
              tab === "charts" ? (
                <Suspense fallback={<p>{t("common.loading")}</p>}>
                  <ChartsTab today={today} />
                </Suspense>
              ) : null,
          },
        ]}
      />
    </>
  );
}
