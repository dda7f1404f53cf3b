import { useEffect, useState } from "react";
import { addDays, isoWeekStart } from "@data/days";
import { formatDate, formatNumber } from "@shell/format/format";
import { formatMoney, toMinor } from "@finance/money";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { TextArea } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { useGoalBoard } from "@planning/goals/useGoalQueries";
import { useHabitList } from "@planning/habits/useHabitQueries";
import { useTaskList } from "@planning/tasks/useTaskQueries";
import { localDaysWindow } from "../dayBounds";
import { doneGoalTime } from "../timeAccounting";
import { useSaveWeeklyReview } from "../useTodayMutations";
import { useOccurrences, useTodayClock, useWeekFacts, useWeeklyReview } from "../useTodayQueries";
import { habitsRate, moneyFigure, moodMean, tasksDoneInWeek, weightFigure } from "../weeklyFigures";
import type { WeeklyAnswers } from "../weeklyReviewsRepository";
import { duration } from "./labels";
import styles from "./Dialogs.module.css";

const DASH = "—";
const tenths = (value: number) =>
  formatNumber(value, { maximumFractionDigits: 1, minimumFractionDigits: 1 });

export function WeeklyReviewDialog({ onClose }: { onClose: () => void }) {
  const { today, timeZone } = useTodayClock();
  const currentMonday = isoWeekStart(today);
  const [monday, setMonday] = useState(currentMonday);
  const sunday = addDays(monday, 6);
  const occurrences = useOccurrences(monday, sunday, timeZone).data ?? [];
  const board = useGoalBoard();
  const tasks = useTaskList();
  const habits = useHabitList(false);
  const facts = useWeekFacts(monday).data;
  const saved = useWeeklyReview(monday);
  const save = useSaveWeeklyReview();
  const toast = useToast();
  const [answers, setAnswers] = useState<WeeklyAnswers>({ wins: "", lessons: "", focus: "" });

  // The fields follow the shown week's saved review.
  useEffect(() => {
    if (!saved.isSuccess) return;
    const review = saved.data;
    setAnswers({
      wins: review?.wins ?? "",
      lessons: review?.lessons ?? "",
      focus: review?.focus ?? "",
    });
  }, [saved.isSuccess, saved.data]);

  const { from, to } = localDaysWindow(monday, sunday, timeZone);
  const goalTitles = new Map((board.data?.goals ?? []).map((goal) => [goal.id, goal.title]));
  const goalTime = doneGoalTime(occurrences, from, to, new Set(goalTitles.keys()));
  const tasksDone = tasks.data ? tasksDoneInWeek(tasks.data.tasks, monday, timeZone) : null;
  const habitRate = habits.data
    ? habitsRate(
        habits.data.items.map((item) => ({
          schedule: item.schedule,
          ticked: item.ticked,
          archived: item.habit.archived,
        })),
        monday,
      )
    : null;

  let weightText = DASH;
  let moneyText = DASH;
  let moodText = DASH;
  if (facts) {
    const weight = weightFigure(facts.weightAtSunday, facts.weightAtPreviousSunday);
    if (weight.kind === "change")
      weightText = `${weight.kg > 0 ? "+" : ""}${tenths(weight.kg)} ${t("units.kg")}`;
    if (weight.kind === "latest") weightText = `${tenths(weight.kg)} ${t("units.kg")}`;
    const money = (major: number) => formatMoney(toMinor(major, facts.currency), facts.currency);
    moneyText = moneyFigure(
      money(facts.expense),
      facts.expense === 0,
      money(facts.income),
      facts.income === 0,
    );
    const mean = moodMean(facts.dailyMoods);
    if (mean !== null) moodText = `${tenths(mean)} / 5`;
  }

  const tiles: [string, string][] = [
    [t("weekly.goalTime"), duration(goalTime.total)],
    [t("weekly.tasksDone"), tasksDone === null ? DASH : String(tasksDone)],
    [t("weekly.habits"), habitRate === null ? DASH : `${habitRate}%`],
    [t("weekly.weight"), weightText],
    [t("weekly.money"), moneyText],
    [t("weekly.mood"), moodText],
  ];

  async function submit() {
    await save.mutateAsync({ monday, answers });
    toast.success(t("weekly.saved"));
    onClose();
  }

  const field = (key: keyof WeeklyAnswers, label: string, hint?: string) => (
    <Field label={label} hint={hint}>
      {(control) => (
        <TextArea
          {...control}
          rows={2}
          // Typing before the saved answers arrive would be overwritten by them.
          disabled={!saved.isSuccess}
          value={answers[key] ?? ""}
          onChange={(event) => setAnswers({ ...answers, [key]: event.target.value })}
        />
      )}
    </Field>
  );

  return (
    <Dialog
      open
      onClose={onClose}
      title={t("weekly.title")}
      description={t("weekly.text")}
      footer={
        <Button
          disabled={save.isPending || !saved.isSuccess}
          onClick={() => void submit().catch(() => undefined)}
        >
          {t("weekly.save")}
        </Button>
      }
    >
      <div className={styles.row}>
        <Button variant="ghost" onClick={() => setMonday(addDays(monday, -7))}>
          {t("weekly.prev")}
        </Button>
        <span className={styles.rowTitle} data-testid="weekly-range">
          {formatDate(monday, "dayMonth")} — {formatDate(sunday, "dayMonth")}
        </span>
        <Button
          variant="ghost"
          disabled={monday >= currentMonday}
          onClick={() => setMonday(addDays(monday, 7))}
        >
          {t("weekly.next")}
        </Button>
      </div>
      <div className={styles.tiles}>
        {tiles.map(([label, value]) => (
          <div key={label} className={styles.tile}>
            <span className={styles.muted}>{label}</span>
            <span className={styles.tileValue}>{value}</span>
          </div>
        ))}
      </div>
      {goalTime.goals.length > 0 ? (
        <ul className={styles.list}>
          {goalTime.goals.slice(0, 6).map((goal) => (
            <li key={goal.goalId} className={styles.row}>
              <span className={styles.rowTitle}>{goalTitles.get(goal.goalId)}</span>
              <span>{duration(goal.minutes)}</span>
            </li>
          ))}
        </ul>
      ) : null}
      <div className={styles.section}>
        {field("wins", t("weekly.wins"))}
        {field("lessons", t("weekly.lessons"))}
        {field("focus", t("weekly.focus"), t("weekly.focusHint"))}
      </div>
    </Dialog>
  );
}
