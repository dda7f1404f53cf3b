import { useNavigate, useSearch } from "@tanstack/react-router";
import { useState } from "react";
import { readTodaySearch, type TodaySearch } from "@shell/navigation/search";
import { formatWeekday, formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { PageHeader } from "@shell/ui/PageHeader";
import { useStartState } from "@shell/session/startContext";
import { TodayHabitsWidget } from "@planning/habits/ui/TodayHabitsWidget";
import { ActivityWidget, useActivityFigures } from "@health/ui/ActivityWidget";
import { useSetting } from "@data/settings/useSettings";
import {
  useDayHabits,
  useDayTasks,
  useMoney,
  useMonthGoals,
  useOccurrences,
  useTodayClock,
} from "../useTodayQueries";
import { DayPlanDialog } from "./DayPlanDialog";
import { DaySummaryDialog } from "./DaySummaryDialog";
import { EventsWidget, OverloadBanner, ContributionWidget } from "./CalendarWidgets";
import { GoalsOfMonthWidget } from "./GoalsOfMonthWidget";
import { InboxWidget } from "./InboxWidget";
import { MoneyWidget } from "./MoneyWidget";
import { MorningPlanDialog } from "./MorningPlanDialog";
import { TodayTasksWidget } from "./TodayTasksWidget";
import { WeeklyReviewDialog } from "./WeeklyReviewDialog";
import styles from "./TodayPage.module.css";

/** Morning from 05:00 to 11:59, evening from 18:00 to 04:59, on the device clock. */
function partOfDay(now: Date): "morning" | "evening" | "day" {
  const hour = now.getHours();
  if (hour >= 5 && hour < 12) return "morning";
  if (hour >= 18 || hour < 5) return "evening";
  return "day";
}

function headerDate(day: string): string {
  const text = `${formatWeekday(day, "long")}, ${formatDate(day, "dayMonth")}`;
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/**
 * True once every card's read has answered (or failed): the cards are then drawn together in
 * one frame instead of one after another as their reads come in. The cards read the same cached
 * queries, so they find their data at once.
 */
function useCardsRead(today: string, timeZone: string, habitsDone: boolean): boolean {
  const reads = [
    useOccurrences(today, today, timeZone),
    useDayTasks(),
    useMonthGoals(),
    useMoney(today),
    useActivityFigures(),
    useSetting("today.focus"),
    useSetting("calendar.day_overload_hours"),
  ];
  return habitsDone && reads.every((read) => !read.isPending);
}

export function TodayPage() {
  const { today, timeZone } = useTodayClock();
  const search = readTodaySearch(useSearch({ strict: false }));
  const navigate = useNavigate();
  const open = (next: TodaySearch) => void navigate({ to: "/", search: next });
  // Closing a ritual drops its parameter and replaces the history entry.
  const close = () => void navigate({ to: "/", search: {}, replace: true });
  const part = partOfDay(new Date());
  // The browser preview has no desktop host behind it, so it offers no assistant.
  const insideHost = useStartState().status !== "preview";
  const [planning, setPlanning] = useState(false);
  const habits = useDayHabits();
  const cardsRead = useCardsRead(today, timeZone, !habits.isPending);
  return (
    <div className={styles.page}>
      <PageHeader
        title={
          <>
            {t("today.title")}
            <span className={styles.date}>{headerDate(today)}</span>
          </>
        }
        actions={
          <>
            <Button
              variant={part === "morning" ? "primary" : "outline"}
              onClick={() => open({ plan: 1 })}
            >
              {t("morning.button")}
            </Button>
            {insideHost ? (
              <Button variant="outline" onClick={() => setPlanning(true)}>
                {t("ai.planButton")}
              </Button>
            ) : null}
            <Button
              variant={part === "evening" ? "primary" : "outline"}
              onClick={() => open({ summary: 1 })}
            >
              {t("daySummary.button")}
            </Button>
            <Button variant="outline" onClick={() => open({ review: "week" })}>
              {t("weekly.button")}
            </Button>
          </>
        }
      />
      {cardsRead ? (
        <>
          <OverloadBanner today={today} timeZone={timeZone} />
          <div className={styles.widgets}>
            <EventsWidget today={today} timeZone={timeZone} />
            <TodayTasksWidget />
            <InboxWidget />
            <TodayHabitsWidget list={habits.data} />
            <ContributionWidget today={today} timeZone={timeZone} />
            <GoalsOfMonthWidget />
            <ActivityWidget />
            <MoneyWidget today={today} />
          </div>
        </>
      ) : (
        <div className={styles.widgets} aria-busy="true" />
      )}
      {search.plan ? <MorningPlanDialog onClose={close} /> : null}
      {planning ? <DayPlanDialog onClose={() => setPlanning(false)} /> : null}
      {search.summary ? <DaySummaryDialog onClose={close} /> : null}
      {search.review === "week" ? <WeeklyReviewDialog onClose={close} /> : null}
    </div>
  );
}
