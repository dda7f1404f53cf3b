import type { Goal, GoalStatus } from "./model";

export type StatusAction = "done" | "pause" | "drop" | "resume" | "reopen";

export const STATUS_AFTER: Record<StatusAction, GoalStatus> = {
  done: "done",
  pause: "paused",
  drop: "dropped",
  resume: "active",
  reopen: "active",
};

/** The status actions the goal panel offers for a goal in `status`, in display order. */
export function statusActions(status: GoalStatus): StatusAction[] {
  switch (status) {
    case "active":
      return ["done", "pause", "drop"];
    case "paused":
      return ["resume"];
    case "done":
    case "dropped":
      return ["reopen"];
  }
}

/** Only dropping asks for a reason; every other change clears the stored one. */
export function actionNeedsReason(action: StatusAction): boolean {
  return action === "drop";
}

/** An active goal that reached 100 % is offered to be marked done. */
export function offersCompletion(goal: Pick<Goal, "status">, progress: number): boolean {
  return goal.status === "active" && progress >= 100;
}

/** The drop dialog stores the trimmed reason and refuses a blank one. */
export function dropReason(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}
