import { clsx } from "clsx";
import { type KeyboardEvent, memo, type ReactNode } from "react";
import { t } from "@shell/i18n/translate";
import { useDraggable } from "@shell/dnd/useDrag";
import type { Task } from "../model";
import { dueLabel } from "../taskView";
import { areaLabel, dueText } from "./taskLabels";
import styles from "./TaskRow.module.css";

export interface TaskRowProps {
  task: Task;
  /** The person's local day, against which the due label is written. */
  today: string;
  /** The linked goal's title, when the task has a goal. */
  goalTitle?: string | null;
  showArea?: boolean;
  /** Something before the title (the Today page's focus star). */
  leading?: ReactNode;
  onToggle: (task: Task, done: boolean) => void;
  onOpen: (task: Task) => void;
}

/** The title buttons of the task rows on screen, in reading order. */
function rowTitles(from: HTMLElement): HTMLElement[] {
  const scope = from.closest("main") ?? from.ownerDocument;
  return [...scope.querySelectorAll<HTMLElement>("button[data-task-title]")];
}

/**
 * A row's keys: ↑ and ↓ move to the task above or below (across groups), Space completes or
 * reopens it, Enter opens it (the button's own click).
 */
export function taskRowKeys(event: KeyboardEvent<HTMLElement>, toggle: () => void): void {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  if (event.key === " ") {
    event.preventDefault();
    toggle();
    return;
  }
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  const titles = rowTitles(event.currentTarget);
  const at = titles.indexOf(event.currentTarget);
  const next = titles[at + (event.key === "ArrowDown" ? 1 : -1)];
  if (!next) return;
  event.preventDefault();
  next.focus();
}

/**
 * One task in a list: the tasks page and the Today page draw the same row. Memoised: a drag
 * redraws the page's groups, and rows whose props did not change stay as they are.
 */
export const TaskRow = memo(function TaskRow({
  task,
  today,
  goalTitle,
  showArea = true,
  leading,
  onToggle,
  onOpen,
}: TaskRowProps) {
  const done = task.status === "done";
  const drag = useDraggable("task", task.id);
  const due = dueLabel(task, today);
  const label = `${done ? t("tasks.reopen") : t("tasks.complete")}: ${task.title}`;
  return (
    <li
      {...drag}
      className={clsx(styles.row, drag.className, done && styles.done)}
      data-task-id={task.id}
    >
      {/* One Tab stop per row: the title; the box is for the mouse, Space does it by keyboard. */}
      <input
        type="checkbox"
        tabIndex={-1}
        className={styles.check}
        checked={done}
        aria-label={label}
        onChange={(event) => onToggle(task, event.target.checked)}
      />
      {leading}
      <button
        type="button"
        className={styles.title}
        data-task-title
        aria-keyshortcuts="ArrowUp ArrowDown Space Enter"
        onClick={() => onOpen(task)}
        onKeyDown={(event) => taskRowKeys(event, () => onToggle(task, !done))}
      >
        {task.priority > 0 ? (
          <span className={clsx(styles.marks, styles[`p${task.priority}`])} aria-hidden="true">
            {"!".repeat(task.priority)}
          </span>
        ) : null}
        <span className={styles.text}>{task.title}</span>
        {goalTitle ? <span className={styles.goal}> · {goalTitle}</span> : null}
      </button>
      {showArea && task.area ? <span className={styles.area}>{areaLabel(task.area)}</span> : null}
      {due ? (
        <span className={clsx(styles.due, due.overdue && styles.overdue)}>{dueText(due)}</span>
      ) : null}
    </li>
  );
});
