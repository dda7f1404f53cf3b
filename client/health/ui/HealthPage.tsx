import { lazy, Suspense, useState } from "react";
import { t } from "@shell/i18n/translate";
import { PageHeader } from "@shell/ui/PageHeader";
import { Tabs } from "@shell/ui/Tabs";
import { useToday } from "../useToday";
import { DayView } from "./DayView";

// The charts (and their drawing library) load only when their tab is first opened, so the Day
// view, the page's first screen, does not wait for them.
const ChartsTab = lazy(() => import("./ChartsTab").then((m) => ({ default: m.ChartsTab })));
const MedsTab = lazy(() => import("./medical/MedsTab").then((m) => ({ default: m.MedsTab })));
const LabsTab = lazy(() => import("./medical/LabsTab").then((m) => ({ default: m.LabsTab })));
const VisitsTab = lazy(() => import("./medical/VisitsTab").then((m) => ({ default: m.VisitsTab })));
const AskTab = lazy(() => import("./medical/AskTab").then((m) => ({ default: m.AskTab })));

function Loading() {
  return <p>{t("common.loading")}</p>;
}

/** The health page: the Day view of one date, the charts and the medical tabs. */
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
                <Suspense fallback={<Loading />}>
                  <ChartsTab today={today} />
                </Suspense>
              ) : null,
          },
          {
            value: "meds",
            label: t("health.tabs.meds"),
            content:
              tab === "meds" ? (
                <Suspense fallback={<Loading />}>
                  <MedsTab today={today} />
                </Suspense>
              ) : null,
          },
          {
            value: "labs",
            label: t("health.tabs.labs"),
            content:
              tab === "labs" ? (
                <Suspense fallback={<Loading />}>
                  <LabsTab today={today} />
                </Suspense>
              ) : null,
          },
          {
            value: "visits",
            label: t("health.tabs.visits"),
            content:
              tab === "visits" ? (
                <Suspense fallback={<Loading />}>
                  <VisitsTab today={today} />
                </Suspense>
              ) : null,
          },
          {
            value: "ask",
            label: t("health.tabs.ask"),
            content:
              tab === "ask" ? (
                <Suspense fallback={<Loading />}>
                  <AskTab today={today} />
                </Suspense>
              ) : null,
          },
        ]}
      />
    </>
  );
}
