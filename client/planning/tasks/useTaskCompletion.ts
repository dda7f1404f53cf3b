import { useCallback } from "react";
import { t } from "@shell/i18n/translate";
import { useToast } from "@shell/ui/toastContext";
import type { Task } from "./model";
import { useSetTaskDone } from "./useTaskMutations";

/**
 * Ticking a task from a list: completing it can be taken back from its toast, as completing a
 * goal can; reopening needs no Undo (ticking again is one click).
 */
export function useTaskCompletion(): (task: Task, done: boolean) => void {
  const { mutateAsync } = useSetTaskDone();
  const toast = useToast();
  return useCallback(
    (task: Task, done: boolean) => {
      mutateAsync({ id: task.id, done }).then(
        () => {
          if (!done) return;
          toast.success(t("tasks.completed", { title: task.title }), {
            label: t("common.undo"),
            onAction: () => void mutateAsync({ id: task.id, done: false }).catch(() => undefined),
          });
        },
        // The default error toast has said why.
        () => undefined,
      );
    },
    [mutateAsync, toast],
  );
}
