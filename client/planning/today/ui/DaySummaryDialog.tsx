import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { addDays } from "@data/days";
import { localDayOf } from "@data/localDay";
import { moodEmoji, moods, type Mood } from "@journals/model";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { TextArea } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { groupTasks } from "@planning/tasks/grouping";
import { TaskRow } from "@planning/tasks/ui/TaskRow";
import { useSetTaskDone, useUpdateTask } from "@planning/tasks/useTaskMutations";
import { useTaskList } from "@planning/tasks/useTaskQueries";
import { localDaysWindow } from "../dayBounds";
import { dayStatistics, eventCounts } from "../timeAccounting";
import { useCloseDay } from "../useTodayMutations";
import { useOccurrences, useTodayClock } from "../useTodayQueries";
import { OccurrenceList } from "./CalendarWidgets";
import { duration } from "./labels";
import styles from "./Dialogs.module.css";
import { moveEach } from "../moveUnfinished";

/** The evening ritual: what got done, moving the rest, one sentence and a mood into the diary. */
export function DaySummaryDialog({ onClose }: { onClose: () => void }) {
  const { today, timeZone } = useTodayClock();
  const occurrences = useOccurrences(today, today, timeZone).data ?? [];
  const { from, to } = localDaysWindow(today, today, timeZone);
  const stats = dayStatistics(occurrences, from, to);
  const counts = eventCounts(occurrences);
  const list = useTaskList();
  const setDone = useSetTaskDone();
  const update = useUpdateTask();
  const closeDay = useCloseDay();
  const toast = useToast();
  const navigate = useNavigate();
  const [sentence, setSentence] = useState("");
  const [mood, setMood] = useState<Mood | null>(null);
  const [moving, setMoving] = useState(false);

  const taskDay = list.data?.today ?? today;
  const groups = list.data ? groupTasks(list.data.tasks, taskDay) : null;
  const unfinished = groups ? [...groups.overdue, ...groups.today] : [];
  const doneToday = groups
    ? groups.done.filter((task) => task.done_at && localDayOf(task.done_at, timeZone) === today)
    : [];

  async function moveAll() {
    setMoving(true);
    const tomorrow = addDays(taskDay, 1);
    const outcome = await moveEach(unfinished, (task) =>
      update.mutateAsync({ id: task.id, patch: { due_date: tomorrow } }),
    );
    setMoving(false);
    // After a failure its own toast has said why; only what was really moved is reported.
    if (!outcome.failed) toast.success(t("daySummary.moved", { n: outcome.moved }));
    else if (outcome.moved > 0) {
      toast.info(t("daySummary.movedPartly", { n: outcome.moved, total: outcome.total }));
    }
  }

  async function finish() {
    const text = sentence.trim();
    if (text !== "" || mood !== null) {
      await closeDay.mutateAsync({
        date: today,
        text: text === "" ? null : `${t("daySummary.learnedPrefix")}: ${text}`,
        mood,
        emotions: [],
        tags: [],
      });
    }
    toast.success(t("daySummary.saved"));
    onClose();
  }

  const footer = (
    <>
      <Button variant="ghost" onClick={onClose}>
        {t("common.close")}
      </Button>
      <Button disabled={closeDay.isPending} onClick={() => void finish().catch(() => undefined)}>
        {t("daySummary.finish")}
      </Button>
    </>
  );

  const rows = [...unfinished, ...doneToday];
  return (
    <Dialog
      open
      onClose={onClose}
      title={t("daySummary.title")}
      description={t("daySummary.text")}
      footer={footer}
    >
      <section className={styles.section}>
        <h3 className={styles.sectionTitle}>
          {t("daySummary.events", { done: counts.done, total: counts.total })}
        </h3>
        <OccurrenceList occurrences={occurrences} today={today} timeZone={timeZone} />
        <ul className={styles.list}>
          {rows.map((task) => (
            <TaskRow
              key={task.id}
              task={task}
              today={taskDay}
              showArea={false}
              onToggle={(row, done) => setDone.mutate({ id: row.id, done })}
              onOpen={(row) => void navigate({ to: "/tasks", search: { open: row.id } })}
            />
          ))}
        </ul>
      </section>
      <section className={styles.section}>
        <h3 className={styles.sectionTitle}>{t("daySummary.moveTitle")}</h3>
        {unfinished.length === 0 ? (
          <p className={styles.muted}>{t("daySummary.nothingLeft")}</p>
        ) : (
          <div>
            <Button variant="outline" disabled={moving} onClick={() => void moveAll()}>
              {t("daySummary.moveButton", { n: unfinished.length })}
            </Button>
          </div>
        )}
      </section>
      <section className={styles.section}>
        <h3 className={styles.sectionTitle}>{t("daySummary.learnedTitle")}</h3>
        <Field label={t("daySummary.learnedLabel")} hint={t("daySummary.learnedHint")}>
          {(control) => (
            <TextArea
              {...control}
              rows={2}
              value={sentence}
              onChange={(event) => setSentence(event.target.value)}
            />
          )}
        </Field>
        <div role="group" aria-label={t("daySummary.mood")} className={styles.moods}>
          <span className={styles.muted}>{t("daySummary.mood")}</span>
          {moods.map((value) => (
            <button
              key={value}
              type="button"
              className={`${styles.toggle} ${styles.mood}`}
              aria-pressed={mood === value}
              aria-label={t("daySummary.moodValue", { n: value })}
              onClick={() => setMood(mood === value ? null : value)}
            >
              {moodEmoji[value]}
            </button>
          ))}
        </div>
      </section>
      <section className={styles.section}>
        <h3 className={styles.sectionTitle}>{t("daySummary.goalsTitle")}</h3>
        <p className={styles.muted}>
          {stats.planned === 0
            ? t("calendar.contribution.empty")
            : t("daySummary.goals", {
                done: duration(stats.done.goal),
                planned: duration(stats.goal),
              })}
        </p>
      </section>
    </Dialog>
  );
}
