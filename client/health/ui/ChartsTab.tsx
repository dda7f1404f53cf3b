import { type ReactNode, useMemo, useState } from "react";
import { formatDate, formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { DataTable } from "@shell/ui/DataTable";
import { OptionSelect } from "@shell/ui/OptionSelect";
import {
  distanceByWeek,
  distanceChartRange,
  hasDistance,
  hasKcalData,
  kcalChartRange,
  WEIGHT_PERIODS,
  weightPeriodStart,
  weightSeries,
} from "../chartData";
import { dailyKcalTarget, weightAt } from "../energyTarget";
import { useDistances, useKcalByDay, useProfile, useWeights } from "../useHealthQueries";
import { ChartCard } from "./ChartCard";
import { DistanceChart, KcalChart, WeightChart } from "./charts";
import { ReadFailure } from "@shell/ui/ReadFailure";
import styles from "./HealthPage.module.css";

const kg = (value: number) => formatNumber(value, { maximumFractionDigits: 1 });
const whole = (value: number) => formatNumber(value, { maximumFractionDigits: 0 });
/** The first of a card's reads that failed, as its reason and a Retry of every failed read. */
function failureOf(
  ...reads: readonly { isError: boolean; error: unknown; refetch: () => unknown }[]
): ReactNode {
  const failed = reads.filter((read) => read.isError);
  const first = failed[0];
  if (!first) return null;
  return (
    <ReadFailure error={first.error} onRetry={() => failed.forEach((read) => read.refetch())} />
  );
}

const newestFirst = <T,>(rows: readonly T[]) => [...rows].reverse();

/** Weight with its 7-day average, calories against the target, distance per week. */
export function ChartsTab({ today }: { today: string }) {
  return (
    <div className={styles.stack}>
      <WeightCard today={today} />
      <KcalCard today={today} />
      <DistanceCard today={today} />
    </div>
  );
}

function WeightCard({ today }: { today: string }) {
  const [months, setMonths] = useState("3");
  const weights = useWeights();
  const from = weightPeriodStart(today, Number(months));
  const points = useMemo(
    () => weightSeries((weights.data ?? []).filter((w) => w.date >= from && w.date <= today)),
    [weights.data, from, today],
  );
  return (
    <ChartCard
      title={t("health.charts.weight")}
      controls={
        <OptionSelect
          aria-label={t("health.charts.period")}
          value={months}
          options={WEIGHT_PERIODS.map(String)}
          labelOf={(n) => t("health.charts.months", { n })}
          onChange={setMonths}
          style={{ width: "auto" }}
        />
      }
      failure={failureOf(weights)}
      empty={weights.data && points.length < 2 ? t("health.charts.notEnough") : null}
      chart={() => <WeightChart points={points} from={from} to={today} />}
      table={() => (
        <DataTable
          caption={t("health.charts.weight")}
          rows={newestFirst(points)}
          rowKey={(p) => p.date}
          columns={[
            { key: "date", header: t("common.date"), cell: (p) => formatDate(p.date) },
            { key: "kg", header: t("health.weightKg"), cell: (p) => kg(p.kg), align: "right" },
            {
              key: "avg",
              header: t("health.charts.weightAvg"),
              cell: (p) => kg(p.avg),
              align: "right",
            },
          ]}
        />
      )}
    />
  );
}

function KcalCard({ today }: { today: string }) {
  const { from, to } = kcalChartRange(today);
  const rows = useKcalByDay(from, to);
  const profile = useProfile();
  const weights = useWeights();
  const target = dailyKcalTarget(profile.data ?? null, weightAt(weights.data ?? [], today), today);
  const data = rows.data ?? [];
  return (
    <ChartCard
      title={t("health.charts.kcal")}
      failure={failureOf(rows, profile, weights)}
      empty={rows.data && !hasKcalData(data) ? t("health.charts.noData") : null}
      chart={() => <KcalChart rows={data} target={target} />}
      table={() => (
        <DataTable
          caption={t("health.charts.kcal")}
          rows={newestFirst(data)}
          rowKey={(r) => r.date}
          columns={[
            { key: "date", header: t("common.date"), cell: (r) => formatDate(r.date) },
            {
              key: "eaten",
              header: t("health.charts.eaten"),
              cell: (r) => whole(r.eaten),
              align: "right",
            },
            {
              key: "burned",
              header: t("health.charts.burned"),
              cell: (r) => whole(r.burned),
              align: "right",
            },
          ]}
        />
      )}
    />
  );
}

function DistanceCard({ today }: { today: string }) {
  const { from, to } = distanceChartRange(today);
  const rows = useDistances(from, to);
  const weeks = useMemo(() => distanceByWeek(rows.data ?? [], today), [rows.data, today]);
  const km = (value: number) => formatNumber(value, { maximumFractionDigits: 1 });
  return (
    <ChartCard
      title={t("health.charts.distance")}
      failure={failureOf(rows)}
      empty={rows.data && !hasDistance(weeks) ? t("health.charts.noData") : null}
      chart={() => <DistanceChart weeks={weeks} />}
      table={() => (
        <DataTable
          caption={t("health.charts.distance")}
          rows={newestFirst(weeks)}
          rowKey={(w) => w.week}
          columns={[
            { key: "week", header: t("common.week"), cell: (w) => formatDate(w.week) },
            {
              key: "run",
              header: t("health.activity.types.run"),
              cell: (w) => km(w.run),
              align: "right",
            },
            {
              key: "walk",
              header: t("health.activity.types.walk"),
              cell: (w) => km(w.walk),
              align: "right",
            },
            {
              key: "swim",
              header: t("health.activity.types.swim"),
              cell: (w) => km(w.swim),
              align: "right",
            },
          ]}
        />
      )}
    />
  );
}
