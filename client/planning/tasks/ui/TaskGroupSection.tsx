import { clsx } from "clsx";
import { ChevronDown, ChevronRight } from "lucide-react";
import { useDropZone } from "@shell/dnd/useDrag";
import type { Task, TaskGroup } from "../model";
import { acceptsDrops } from "../taskDrop";
import { groupLabel } from "./taskLabels";
import { TaskRow } from "./TaskRow";
import styles from "./TasksPage.module.css";

interface TaskGroupSectionProps {
  group: TaskGroup;
  tasks: readonly Task[];
  /** How many of the tasks to draw now; the heading counts them all. */
  rowLimit?: number;
  today: string;
  goalTitles: ReadonlyMap<string, string>;
  showArea: boolean;
  /** A task is being dragged: the section is a drop zone even when empty. */
  dragging: boolean;
  /** Only the "done" group folds (a drag unfolds it); undefined for the others. */
  collapsed?: boolean;
  onToggleCollapsed?: () => void;
  onDrop: (taskId: string, group: TaskGroup) => void;
  onToggle: (task: Task, done: boolean) => void;
  onOpen: (task: Task) => void;
}

export function TaskGroupSection({
  group,
  tasks,
  rowLimit = Number.POSITIVE_INFINITY,
  today,
  goalTitles,
  showArea,
  dragging,
  collapsed,
  onToggleCollapsed,
  onDrop,
  onToggle,
  onOpen,
}: TaskGroupSectionProps) {
  const zone = useDropZone(
    `tasks:${group}`,
    ["task"],
    (item) => onDrop(item.id, group),
    acceptsDrops(group),
  );
  const heading = `${groupLabel(group)} · ${tasks.length}`;
  const folded = collapsed === true;
  return (
    <section
      {...zone}
      aria-label={groupLabel(group)}
      className={clsx(styles.group, dragging && acceptsDrops(group) && styles.dropZone)}
      data-group={group}
    >
      <h2 className={styles.groupTitle}>
        {onToggleCollapsed ? (
          <button
            type="button"
            className={styles.groupToggle}
            aria-expanded={!folded}
            onClick={onToggleCollapsed}
          >
            {folded ? <ChevronRight aria-hidden="true" /> : <ChevronDown aria-hidden="true" />}
            {heading}
          </button>
        ) : (
          heading
        )}
      </h2>
      {folded || tasks.length === 0 ? null : (
        <ul className={styles.list}>
          {(rowLimit < tasks.length ? tasks.slice(0, rowLimit) : tasks).map((task) => (
            <TaskRow
              key={task.id}
              task={task}
              today={today}
              goalTitle={task.goal_id ? goalTitles.get(task.goal_id) : null}
              showArea={showArea}
              onToggle={onToggle}
              onOpen={onOpen}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
