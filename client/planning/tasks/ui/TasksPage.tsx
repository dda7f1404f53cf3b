import { useNavigate, useSearch } from "@tanstack/react-router";
import { ListChecks } from "lucide-react";
import { useCallback, useDeferredValue, useEffect, useMemo, useState } from "react";
import { useHasBot } from "@cloud/cloudContext";
import { useDragging } from "@shell/dnd/useDrag";
import { t } from "@shell/i18n/translate";
import { readTasksSearch } from "@shell/navigation/search";
import { EmptyState } from "@shell/ui/EmptyState";
import { PageHeader } from "@shell/ui/PageHeader";
import { groupTasks, type TaskGroups } from "../grouping";
import { TASK_GROUPS, type Task, type TaskGroup } from "../model";
import { dropOnGroup } from "../taskDrop";
import { areaFilterChips, filterByArea, type AreaFilter } from "../taskForm";
import { useTaskGoals, useTaskList } from "../useTaskQueries";
import { useTaskCompletion } from "../useTaskCompletion";
import { useSetTaskDone, useUpdateTask } from "../useTaskMutations";
import { TaskEditDialog } from "./TaskEditDialog";
import { TaskEntryCard } from "./TaskEntryCard";
import { TaskGroupSection } from "./TaskGroupSection";
import { areaFilterLabel } from "./taskLabels";
import styles from "./TasksPage.module.css";
import { ReadFailure } from "@shell/ui/ReadFailure";

export function TasksPage() {
  const list = useTaskList();
  const goals = useTaskGoals(list.isSuccess);
  const [filter, setFilter] = useState<AreaFilter>("all");
  const [editingId, setEditingId] = useState<string | null>(null);
  const [doneCollapsed, setDoneCollapsed] = useState(true);
  const dragged = useDragging();
  const draggingTask = dragged?.kind === "task";
  const { mutate: markDone } = useSetTaskDone();
  const complete = useTaskCompletion();
  const hasBot = useHasBot();
  const { mutate: updateTask } = useUpdateTask();

  const requested = readTasksSearch(useSearch({ strict: false })).open;
  const navigate = useNavigate();
  useEffect(() => {
    if (requested !== undefined && list.data) setEditingId(requested);
  }, [requested, list.data]);
  const closeEditor = () => {
    setEditingId(null);
    if (requested !== undefined) void navigate({ to: "/tasks", search: {}, replace: true });
  };

  const tasks = list.data?.tasks;
  const today = list.data?.today ?? "";
  const chips = useMemo(() => areaFilterChips(tasks ?? []), [tasks]);
  const activeFilter = chips.includes(filter) ? filter : "all";
  const groups = useMemo(
    () => (tasks ? groupTasks(filterByArea(tasks, activeFilter), today) : null),
    [tasks, activeFilter, today],
  );
  const goalTitles = useMemo(
    () => new Map((goals.data ?? []).map((goal) => [goal.id, goal.title])),
    [goals.data],
  );

  const onToggle = complete;
  const onOpen = useCallback((task: Task) => setEditingId(task.id), []);
  const onDrop = (taskId: string, group: TaskGroup) => {
    const task = tasks?.find((candidate) => candidate.id === taskId);
    if (!task) return;
    const drop = dropOnGroup(task, group, today);
    if (drop.kind === "complete") markDone({ id: task.id, done: true });
    else if (drop.kind === "update") updateTask({ id: task.id, patch: drop.patch });
  };

  const editing = editingId ? tasks?.find((task) => task.id === editingId) : undefined;

  let body;
  if (list.isPending) {
    body = <p className={styles.status}>{t("common.loading")}</p>;
  } else if (list.isError) {
    body = <ReadFailure error={list.error} onRetry={list.refetch} />;
  } else if (!tasks || !groups || tasks.length === 0) {
    body = (
      <EmptyState
        icon={<ListChecks />}
        title={t("tasks.emptyTitle")}
        text={t(hasBot ? "tasks.emptyText" : "tasks.emptyTextNoBot")}
      />
    );
  } else {
    body = (
      <>
        <div className={styles.chips} role="group" aria-label={t("tasks.filter")}>
          {chips.map((chip) => (
            <button
              key={chip}
              type="button"
              className={styles.chip}
              aria-pressed={chip === activeFilter}
              onClick={() => setFilter(chip)}
            >
              {areaFilterLabel(chip)}
            </button>
          ))}
        </div>
        <TaskGroupList
          groups={groups}
          today={today}
          goalTitles={goalTitles}
          showArea={activeFilter === "all"}
          dragging={draggingTask}
          doneCollapsed={doneCollapsed}
          onToggleDone={() => setDoneCollapsed(!doneCollapsed)}
          onDrop={onDrop}
          onToggle={onToggle}
          onOpen={onOpen}
        />
      </>
    );
  }

  return (
    <>
      <PageHeader title={t("tasks.title")} />
      {list.data ? <TaskEntryCard today={today} goals={goals.data ?? []} /> : null}
      {body}
      {editing ? (
        <TaskEditDialog
          key={editing.id}
          task={editing}
          goals={goals.data ?? []}
          onClose={closeEditor}
        />
      ) : null}
    </>
  );
}

/** Rows drawn in the list's first frame: more than a screen holds. */
const FIRST_SCREEN_ROWS = 60;

interface TaskGroupListProps {
  groups: TaskGroups<Task>;
  today: string;
  goalTitles: ReadonlyMap<string, string>;
  showArea: boolean;
  dragging: boolean;
  doneCollapsed: boolean;
  onToggleDone: () => void;
  onDrop: (taskId: string, group: TaskGroup) => void;
  onToggle: (task: Task, done: boolean) => void;
  onOpen: (task: Task) => void;
}

/**
 * The groups in page order. The first frame draws a screenful of rows and the rest follow in
 * a background render at once, so a long list does not hold up the first screen; likewise a
 * drag shows its drop zones first and the rows of the group it unfolds just after.
 */
function TaskGroupList({
  groups,
  dragging,
  doneCollapsed,
  onToggleDone,
  ...rows
}: TaskGroupListProps) {
  const rowLimit = useDeferredValue(Number.POSITIVE_INFINITY, FIRST_SCREEN_ROWS);
  // A drag opens the folded "done" group; its rows follow the frame that shows the drop zones.
  const openedByDrag = useDeferredValue(dragging);
  let budget = rowLimit;
  return (
    <div className={styles.groups}>
      {TASK_GROUPS.map((group) => {
        const shown = groups[group].length > 0 || (dragging && group !== "overdue");
        if (!shown) return null;
        const collapsed =
          group === "done" ? doneCollapsed && !(dragging && openedByDrag) : undefined;
        const limit = budget;
        if (collapsed !== true) budget = Math.max(0, budget - groups[group].length);
        return (
          <TaskGroupSection
            key={group}
            group={group}
            tasks={groups[group]}
            rowLimit={limit}
            dragging={dragging}
            collapsed={collapsed}
            onToggleCollapsed={group === "done" ? onToggleDone : undefined}
            {...rows}
          />
        );
      })}
    </div>
  );
}
