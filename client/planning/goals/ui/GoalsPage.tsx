import { clsx } from "clsx";
import { Columns3, ListTree, Plus, Target } from "lucide-react";
import { useCallback, useMemo, useRef, useState } from "react";
import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { useCreateShortcut } from "@shell/navigation/createEvent";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { EmptyState } from "@shell/ui/EmptyState";
import { OptionSelect } from "@shell/ui/OptionSelect";
import { PageHeader } from "@shell/ui/PageHeader";
import { SegmentedControl } from "@shell/ui/SegmentedControl";
import type { CreateRequest } from "../createGoal";
import {
  DEFAULT_GOAL_FILTER,
  filterGoals,
  readGoalsView,
  type AreaFilter,
  type GoalFilter,
  type GoalsView,
  type StatusFilter,
} from "../goalFilters";
import { describeGoals, type EarlierViews, type GoalView } from "../goalViews";
import { GOAL_STATUSES, selectableAreas } from "../model";
import { smartRules } from "../smartRules";
import { useGoalBoard } from "../useGoalQueries";
import { CreateGoalDialog } from "./CreateGoalDialog";
import { GoalColumns } from "./GoalColumns";
import { areaLabel, statusLabel } from "./goalLabels";
import { useOpenRequestedGoal } from "../paletteEntries";
import { GoalPanel } from "./GoalPanel";
import styles from "./GoalsPage.module.css";
import { GoalTree } from "./GoalTree";
import { ReadFailure } from "@shell/ui/ReadFailure";

const STATUS_FILTERS: readonly StatusFilter[] = ["all", ...GOAL_STATUSES];

export function GoalsPage() {
  const board = useGoalBoard();
  const [filter, setFilter] = useState<GoalFilter>(DEFAULT_GOAL_FILTER);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [createRequest, setCreateRequest] = useState<CreateRequest | null>(null);
  // Goals whose 100 % prompt was dismissed; forgotten when the panel closes.
  const [dismissedPrompts, setDismissedPrompts] = useState<ReadonlySet<string>>(new Set());
  const viewSetting = useSetting("goals.view");
  const setSetting = useSetSetting();
  const view = readGoalsView(viewSetting.value);

  const earlierViews = useRef<EarlierViews | undefined>(undefined);
  const views = useMemo(() => {
    if (!board.data) return new Map<string, GoalView>();
    const described = describeGoals(board.data, smartRules, earlierViews.current);
    earlierViews.current = { board: board.data, views: described };
    return described;
  }, [board.data]);
  const goals = board.data?.goals ?? [];
  const shown = useMemo(() => filterGoals(board.data?.goals ?? [], filter), [board.data, filter]);
  const selected = selectedId ? views.get(selectedId) : undefined;

  useCreateShortcut(() => setCreateRequest({ level: "month" }));
  useOpenRequestedGoal(setSelectedId);
  const closePanel = useCallback(() => {
    setSelectedId(null);
    setDismissedPrompts(new Set());
  }, []);
  const chooseView = (next: GoalsView) => setSetting.mutate({ key: "goals.view", value: next });
  const onCreated = (goalId: string) => {
    setCreateRequest(null);
    setSelectedId(goalId);
  };

  const header = (
    <PageHeader
      title={t("goals.title")}
      actions={
        <>
          <OptionSelect<StatusFilter>
            className={styles.filter}
            aria-label={t("goals.filterStatus")}
            value={filter.status}
            options={STATUS_FILTERS}
            labelOf={(status) =>
              status === "all"
                ? `${t("goals.filterStatus")}: ${t("goals.all")}`
                : statusLabel(status)
            }
            onChange={(status) => setFilter({ ...filter, status })}
          />
          <OptionSelect<AreaFilter>
            className={styles.filter}
            aria-label={t("goals.filterArea")}
            value={filter.area}
            options={["all", ...selectableAreas()]}
            labelOf={(area) =>
              area === "all" ? `${t("goals.filterArea")}: ${t("goals.all")}` : areaLabel(area)
            }
            onChange={(area) => setFilter({ ...filter, area })}
          />
          <SegmentedControl<GoalsView>
            label={t("goals.view")}
            value={view}
            segments={[
              {
                value: "columns",
                label: t("goals.viewColumns"),
                icon: <Columns3 aria-hidden="true" />,
              },
              { value: "tree", label: t("goals.viewTree"), icon: <ListTree aria-hidden="true" /> },
            ]}
            onChange={chooseView}
          />
          <Button onClick={() => setCreateRequest({ level: "month" })}>
            <Plus aria-hidden="true" /> {t("goals.create")}
          </Button>
        </>
      }
    />
  );

  let body;
  if (board.isPending) {
    body = <p className={styles.status}>{t("common.loading")}</p>;
  } else if (board.isError) {
    body = <ReadFailure error={board.error} onRetry={board.refetch} />;
  } else if (goals.length === 0) {
    body = (
      <EmptyState
        icon={<Target />}
        title={t("goals.emptyTitle")}
        text={t("goals.emptyText")}
        action={
          <Button onClick={() => setCreateRequest({ level: "decade" })}>{t("goals.create")}</Button>
        }
      />
    );
  } else {
    body = (
      <div className={clsx(styles.layout, selected && styles.withPanel)}>
        <div className={styles.lists}>
          {view === "tree" ? (
            <GoalTree
              shown={shown}
              views={views}
              selectedId={selectedId}
              onSelect={setSelectedId}
            />
          ) : (
            <GoalColumns
              shown={shown}
              views={views}
              selectedId={selectedId}
              onSelect={setSelectedId}
              onCreateAt={(level) => setCreateRequest({ level })}
            />
          )}
        </div>
        {selected && board.data ? (
          <GoalPanel
            key={selected.goal.id}
            view={selected}
            goals={goals}
            views={views}
            today={board.data.today}
            suspended={createRequest !== null}
            promptDismissed={dismissedPrompts.has(selected.goal.id)}
            onDismissPrompt={(id) => setDismissedPrompts(new Set(dismissedPrompts).add(id))}
            onClose={closePanel}
            onSelect={setSelectedId}
            onAddChild={(parent) => setCreateRequest({ parent, level: parent.level })}
          />
        ) : null}
      </div>
    );
  }

  return (
    <>
      {header}
      {body}
      {createRequest ? (
        <CreateGoalDialog
          request={createRequest}
          onClose={() => setCreateRequest(null)}
          onCreated={onCreated}
        />
      ) : null}
    </>
  );
}
