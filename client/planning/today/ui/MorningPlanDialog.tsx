import { clsx } from "clsx";
import { type FormEvent, useMemo, useState } from "react";
import { addDays, monthOf } from "@data/days";
import { useDropZone } from "@shell/dnd/useDrag";
import { DraggableListItem } from "@shell/dnd/DraggableListItem";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Dialog } from "@shell/ui/Dialog";
import { Select, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { useGoalBoard } from "@planning/goals/useGoalQueries";
import type { Task } from "@planning/tasks/model";
import type { TaskPatch } from "@planning/tasks/tasksRepository";
import {
  quickEntry,
  useQuickAddTask,
  useSetTaskDone,
  useUpdateTask,
} from "@planning/tasks/useTaskMutations";
import { useTaskList } from "@planning/tasks/useTaskQueries";
import { wallTimeOf } from "@data/zonedTime";
import {
  clipToDay,
  freeWindows,
  type MinuteInterval,
  minutesOfTime,
  MORNING_MIN_WINDOW,
  taskBlocks,
  timeOfMinutes,
} from "../dayMinutes";
import { FOCUS_LIMIT, focusFirst } from "../focus";
import { activeMonthGoals } from "../monthlyReview";
import { useFocus } from "../useFocus";
import { useOccurrences, useTodayClock } from "../useTodayQueries";
import { FocusStar } from "./FocusStar";
import styles from "./Dialogs.module.css";

const windowText = (w: MinuteInterval) => `${timeOfMinutes(w.start)}–${timeOfMinutes(w.end)}`;

/** The three steps of the morning: yesterday's leftovers, the day's focus, tasks into free windows. */
export function MorningPlanDialog({ onClose }: { onClose: () => void }) {
  const [step, setStep] = useState(1);
  const toast = useToast();
  const finish = () => {
    toast.success(t("morning.done"));
    onClose();
  };
  const footer = (
    <>
      <span className={styles.footerNote}>{t("morning.stepOf", { n: step })}</span>
      {step > 1 ? (
        <Button variant="ghost" onClick={() => setStep(step - 1)}>
          {t("morning.back")}
        </Button>
      ) : null}
      {step < 3 ? (
        <Button onClick={() => setStep(step + 1)}>{t("morning.next")}</Button>
      ) : (
        <Button onClick={finish}>{t("morning.finish")}</Button>
      )}
    </>
  );
  return (
    <Dialog open onClose={onClose} title={t("morning.title")} footer={footer}>
      {step === 1 ? <LeftoversStep /> : step === 2 ? <FocusStep /> : <WindowsStep />}
    </Dialog>
  );
}

function useDayTasks() {
  const list = useTaskList();
  const today = list.data?.today ?? "";
  const open = (list.data?.tasks ?? []).filter((task) => task.status === "open");
  return { list, today, open };
}

function LeftoversStep() {
  const { today, open } = useDayTasks();
  const update = useUpdateTask();
  const setDone = useSetTaskDone();
  const overdue = open.filter((task) => task.due_date !== null && task.due_date < today);
  const move = (task: Task, patch: TaskPatch) => update.mutate({ id: task.id, patch });
  return (
    <div className={styles.section}>
      <h3 className={styles.sectionTitle}>{t("morning.step1")}</h3>
      {overdue.length === 0 ? (
        <p className={styles.muted}>{t("morning.noOverdue")}</p>
      ) : (
        <>
          <div>
            <Button
              variant="outline"
              onClick={() => overdue.forEach((task) => move(task, { due_date: today }))}
            >
              {t("morning.allToday", { n: overdue.length })}
            </Button>
          </div>
          <ul className={styles.list}>
            {overdue.map((task) => (
              <li key={task.id} className={styles.row}>
                <span className={styles.rowTitle}>{task.title}</span>
                <Button
                  size="small"
                  variant="outline"
                  onClick={() => move(task, { due_date: today })}
                >
                  {t("morning.today")}
                </Button>
                <Button
                  size="small"
                  variant="outline"
                  onClick={() => move(task, { due_date: addDays(today, 1) })}
                >
                  {t("morning.tomorrow")}
                </Button>
                <Button
                  size="small"
                  variant="outline"
                  onClick={() => move(task, { due_date: null, due_time: null })}
                >
                  {t("morning.someday")}
                </Button>
                <Button
                  size="small"
                  variant="ghost"
                  onClick={() => setDone.mutate({ id: task.id, done: true })}
                >
                  {t("morning.doneIt")}
                </Button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}

function FocusStep() {
  const { today, open } = useDayTasks();
  const focus = useFocus(today);
  const board = useGoalBoard();
  const add = useQuickAddTask();
  const [text, setText] = useState("");
  const dueToday = open.filter((task) => task.due_date === today);
  const monthGoals = board.data
    ? activeMonthGoals(board.data.goals, monthOf(board.data.today), board.data.timeZone).slice(0, 5)
    : [];

  function submit(event: FormEvent) {
    event.preventDefault();
    const goal = monthGoals[0];
    if (!goal || text.trim() === "" || today === "") return;
    const entry = quickEntry(text, today, { due_date: today, goal_id: goal.id });
    add.mutate(entry);
    if (focus.ids.length < FOCUS_LIMIT) focus.toggle(entry.id);
    setText("");
  }

  return (
    <div className={styles.section}>
      <h3 className={styles.sectionTitle}>{t("morning.step2")}</h3>
      <p className={styles.muted}>{t("morning.focusHint", { n: FOCUS_LIMIT })}</p>
      <ul className={styles.list}>
        {dueToday.map((task) => (
          <li key={task.id} className={styles.row}>
            <FocusStar
              title={task.title}
              on={focus.ids.includes(task.id)}
              onToggle={() => focus.toggle(task.id)}
            />
            <span className={styles.rowTitle}>{task.title}</span>
          </li>
        ))}
      </ul>
      {monthGoals.length > 0 ? (
        <>
          <p>{t("morning.fromGoals")}</p>
          <div className={styles.row}>
            {monthGoals.map((goal) => (
              <span key={goal.id} className={styles.toggle}>
                {goal.title}
              </span>
            ))}
          </div>
          <form onSubmit={submit}>
            <TextInput
              value={text}
              placeholder={t("morning.addTask")}
              aria-label={t("morning.addTask")}
              onChange={(event) => setText(event.target.value)}
            />
          </form>
        </>
      ) : null}
    </div>
  );
}

function WindowsStep() {
  const { list, today, open } = useDayTasks();
  const { timeZone } = useTodayClock();
  const focus = useFocus(today);
  const update = useUpdateTask();
  // Events of hidden calendars still take up the day.
  const occurrences = useOccurrences(today, today, timeZone, "all");
  const nowMinutes = minutesOfTime(wallTimeOf(new Date().toISOString(), timeZone).time) ?? 0;
  const windows = useMemo(() => {
    const busy = [
      ...(occurrences.data ?? [])
        .filter((o) => !o.allDay)
        .flatMap((o) => clipToDay(o, today, timeZone) ?? []),
      ...taskBlocks(list.data?.tasks ?? [], today),
    ];
    return freeWindows(busy, { now: nowMinutes, step: 15, minLength: MORNING_MIN_WINDOW });
  }, [occurrences.data, list.data, today, timeZone, nowMinutes]);
  const dayTasks = open.filter((task) => task.due_date === today);
  const toPlace = focusFirst(
    dayTasks.filter((task) => task.due_time === null),
    focus.ids,
    Number.POSITIVE_INFINITY,
  );
  const timed = dayTasks
    .filter((task) => task.due_time !== null)
    .sort((a, b) => ((a.due_time ?? "") < (b.due_time ?? "") ? -1 : 1));
  const place = (taskId: string, window: MinuteInterval) =>
    update.mutate({
      id: taskId,
      patch: { due_date: today, due_time: timeOfMinutes(window.start) },
    });

  return (
    <div className={styles.section}>
      <h3 className={styles.sectionTitle}>{t("morning.step3")}</h3>
      <p className={styles.muted}>{t("morning.dragHint")}</p>
      <div className={styles.columns}>
        <div className={styles.section}>
          <h4 className={styles.sectionTitle}>{t("morning.toPlace")}</h4>
          {toPlace.length === 0 ? (
            <p className={styles.muted}>{t("morning.allPlaced")}</p>
          ) : (
            <ul className={styles.list}>
              {toPlace.map((task) => (
                <DraggableListItem
                  key={task.id}
                  kind="task"
                  itemId={task.id}
                  className={styles.row}
                >
                  <span className={styles.rowTitle}>
                    {focus.ids.includes(task.id) ? "★ " : ""}
                    {task.title}
                  </span>
                  {windows.length > 0 ? (
                    // The keyboard's way into a window, beside the drag.
                    <Select
                      aria-label={`${t("morning.windows")}: ${task.title}`}
                      value=""
                      onChange={(event) => {
                        const window = windows[Number(event.target.value)];
                        if (window) place(task.id, window);
                      }}
                    >
                      <option value="">—</option>
                      {windows.map((window, index) => (
                        <option key={window.start} value={index}>
                          {windowText(window)}
                        </option>
                      ))}
                    </Select>
                  ) : null}
                </DraggableListItem>
              ))}
            </ul>
          )}
          <ul className={styles.list}>
            {timed.map((task) => (
              <li key={task.id} className={styles.row}>
                <span>{task.due_time}</span>
                <span className={styles.rowTitle}>{task.title}</span>
                <Button
                  size="small"
                  variant="ghost"
                  aria-label={t("morning.clearTime", { title: task.title })}
                  onClick={() => update.mutate({ id: task.id, patch: { due_time: null } })}
                >
                  ×
                </Button>
              </li>
            ))}
          </ul>
        </div>
        <div className={styles.section}>
          <h4 className={styles.sectionTitle}>{t("morning.windows")}</h4>
          {windows.length === 0 ? (
            <p className={styles.muted}>{t("ai.planNoFree")}</p>
          ) : (
            <ul className={styles.list}>
              {windows.map((window) => (
                <WindowZone key={window.start} window={window} onDrop={(id) => place(id, window)} />
              ))}
            </ul>
          )}
        </div>
      </div>
    </div>
  );
}

function WindowZone({
  window,
  onDrop,
}: {
  window: MinuteInterval;
  onDrop: (taskId: string) => void;
}) {
  const zone = useDropZone(`today:window:${window.start}`, ["task"], (item) => onDrop(item.id));
  return (
    <li {...zone} className={clsx(styles.window)} data-window={windowText(window)}>
      {windowText(window)} · {t("morning.free", { min: window.end - window.start })}
    </li>
  );
}
