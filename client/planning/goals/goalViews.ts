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

/** The views of an earlier board, reused for goals whose inputs did not change. */
export interface EarlierViews {
  board: GoalBoard;
  views: ReadonlyMap<string, GoalView>;
}

/**
 * A goal's view is reused when the goal row, its progress, its parent row and the day are the
 * same objects and values as in `earlier`: a goal added optimistically then re-renders one card,
 * not the whole board.
 */
export function describeGoals(
  board: GoalBoard,
  rules: SmartRules,
  earlier?: EarlierViews,
): Map<string, GoalView> {
  const byId = new Map(board.goals.map((goal) => [goal.id, goal]));
  const views = new Map<string, GoalView>();
  const sameDay =
    earlier !== undefined &&
    earlier.board.today === board.today &&
    earlier.board.timeZone === board.timeZone;
  const earlierById = sameDay ? new Map(earlier.board.goals.map((goal) => [goal.id, goal])) : null;
  for (const goal of board.goals) {
    const progress = shownProgress(goal, board.progress.get(goal.id) ?? 0);
    const parent = goal.parent_id === null ? null : (byId.get(goal.parent_id) ?? null);
    const known = earlier?.views.get(goal.id);
    if (
      known &&
      earlierById &&
      known.goal === goal &&
      known.progress === progress &&
      (goal.parent_id === null ? null : earlierById.get(goal.parent_id)) === parent
    ) {
      views.set(goal.id, known);
      continue;
    }
    views.set(goal.id, {
      goal,
      progress,
      pace: computePace(goal, progress, board.today),
      smart: checkSmart(goal, localDayOf(goal.created_at, board.timeZone), parent, rules),
    });
  }
  return views;
}
