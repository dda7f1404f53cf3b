import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { ListChecks } from "lucide-react";
import { useRepositories } from "@data/repositoryContext";
import { t } from "@shell/i18n/translate";
import type { PaletteEntry } from "@shell/modules/domainModule";
import { anyTextMatches } from "@shell/navigation/palette";
import type { Task } from "./model";
import { tasksRepositoriesKey } from "./tasksRepositories";

export const PALETTE_TASK_LIMIT = 8;

/** Open and recently done tasks whose title or note holds the query. */
export function findTasks(tasks: readonly Task[], query: string, limit = PALETTE_TASK_LIMIT) {
  return tasks
    .filter((task) => anyTextMatches([task.title, task.note ?? ""], query))
    .slice(0, limit);
}

/** The tasks module's palette search: a found task opens in the tasks page's editor. */
export function useTaskPaletteEntries(query: string): readonly PaletteEntry[] {
  const repositories = useRepositories(tasksRepositoriesKey);
  const navigate = useNavigate();
  const searching = query.trim() !== "";
  const tasks = useQuery({
    queryKey: ["tasks", "palette"],
    queryFn: () => repositories.tasks.list(),
    enabled: searching,
  });
  if (!searching || !tasks.data) return [];
  return findTasks(tasks.data, query).map((task) => ({
    key: `tasks:${task.id}`,
    label: task.title,
    kind: t("search.task"),
    icon: ListChecks,
    run: () => void navigate({ to: "/tasks", search: { open: task.id } }),
  }));
}
