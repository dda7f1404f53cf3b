import { localDayOf } from "@data/days";
import type { GoalBoard } from "./goalBoard";
import type { Goal } from "./model";
import { computePace, type Pace } from "./pace";
import { checkSmart, type SmartReport, type SmartRules } from "./smart";
import { shownProgress } from "./status";

/** What a card or the panel shows about one goal, derived once per board. */
export interface GoalView {
  goal: Goal;
  progress: number;
  pace: Pace | null;
  smart: SmartReport;
}

export function describeGoals(board: GoalBoard, rules: SmartRules): Map<string, GoalView> {
  const byId = new Map(board.goals.map((goal) => [goal.id, goal]));
  const views = new Map<string, GoalView>();
  for (const goal of board.goals) {
    const progress = shownProgress(goal, board.progress.get(goal.id) ?? 0);
    const parent = goal.parent_id === null ? null : (byId.get(goal.parent_id) ?? null);
    views.set(goal.id, {
      goal,
      progress,
      pace: computePace(goal, progress, board.today),
      smart: checkSmart(goal, localDayOf(goal.created_at, board.timeZone), parent, rules),
    });
  }
  return views;
}
