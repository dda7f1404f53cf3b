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

/** Sub-goals still in progress: completing their parent first asks, naming how many. */
export function activeChildCount(
  goals: readonly Pick<Goal, "parent_id" | "status">[],
  goalId: string,
): number {
  return goals.filter((goal) => goal.parent_id === goalId && goal.status === "active").length;
}

/**
 * The figure a card shows. A done goal counts 100 % in its parent's average, so it shows 100 %
 * too; otherwise a parent would jump to 100 % beside a child showing 4 %. The progress map
 * itself (and the daily log) keeps the goal's measured figure.
 */
export function shownProgress(goal: Pick<Goal, "status">, progress: number): number {
  return goal.status === "done" ? 100 : progress;
}

/** Logging values belongs to goals still being worked on. */
export function acceptsValues(goal: Pick<Goal, "status">): boolean {
  return goal.status === "active" || goal.status === "paused";
}
