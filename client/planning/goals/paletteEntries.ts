import { useQuery } from "@tanstack/react-query";
import { useNavigate, useSearch } from "@tanstack/react-router";
import { Target } from "lucide-react";
import { useEffect } from "react";
import { useRepositories } from "@data/repositoryContext";
import { t } from "@shell/i18n/translate";
import type { PaletteEntry } from "@shell/modules/domainModule";
import { filterPaletteItems } from "@shell/navigation/palette";
import { goalsRepositoriesKey } from "./goalsRepositories";
import type { Goal } from "./model";

/** Goals the palette shows for one query at most; a longer query narrows them down. */
export const PALETTE_GOAL_LIMIT = 8;

/** Titles and ids only: the palette needs no progress, so it reads the table alone. */
const paletteGoalsKey = ["goals", "paletteTitles"] as const;

type TitledGoal = Pick<Goal, "id" | "title">;

/** Goals whose title contains the trimmed query, ignoring case; none for an empty query. */
export function findGoalsByTitle(
  goals: readonly TitledGoal[],
  query: string,
  limit = PALETTE_GOAL_LIMIT,
): TitledGoal[] {
  if (query.trim() === "") return [];
  return filterPaletteItems(goals, (goal) => goal.title, query).slice(0, limit);
}

/** The goals page's search parameters: `open` names a goal whose panel opens on arrival. */
export interface GoalsSearch {
  open?: string;
}

export function readGoalsSearch(raw: Record<string, unknown>): GoalsSearch {
  return typeof raw.open === "string" && raw.open !== "" ? { open: raw.open } : {};
}

/** The goals module's palette search: each matching goal opens in the goals page's panel. */
export function useGoalPaletteEntries(query: string): readonly PaletteEntry[] {
  const repositories = useRepositories(goalsRepositoriesKey);
  const navigate = useNavigate();
  const searching = query.trim() !== "";
  const goals = useQuery({
    queryKey: paletteGoalsKey,
    queryFn: () => repositories.goals.list(),
    enabled: searching,
  });
  if (!searching || !goals.data) return [];
  return findGoalsByTitle(goals.data, query).map((goal) => ({
    key: `goals:${goal.id}`,
    label: goal.title,
    kind: t("search.goal"),
    icon: Target,
    run: () => void navigate({ to: "/goals", search: { open: goal.id } }),
  }));
}

/** Opens the goal named in the address once, then drops it so that a reload starts plain. */
export function useOpenRequestedGoal(open: (goalId: string) => void): void {
  const search: GoalsSearch = readGoalsSearch(useSearch({ strict: false }));
  const navigate = useNavigate();
  useEffect(() => {
    if (search.open === undefined) return;
    open(search.open);
    void navigate({ to: "/goals", search: {}, replace: true });
  }, [search.open, open, navigate]);
}
