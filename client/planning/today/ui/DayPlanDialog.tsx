import { useCallback, useEffect, useState } from "react";
import { requestAiHelper, useAiRequest } from "@cloud/ai";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { wallTimeOf } from "@data/zonedTime";
import { t } from "@shell/i18n/translate";
import { AiDraftNote, AiRequestView } from "@shell/ui/AiRequestView";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { Dialog } from "@shell/ui/Dialog";
import { TimeRangeFields } from "@planning/calendar/ui/TimeRangeFields";
import { useToast } from "@shell/ui/toastContext";
import { takesEvents } from "@planning/calendar/model";
import { useCalendars } from "@planning/calendar/useCalendarQueries";
import { useGoalBoard } from "@planning/goals/useGoalQueries";
import { useTaskList } from "@planning/tasks/useTaskQueries";
import { minutesOfTime } from "../dayMinutes";
import {
  collectDayPlan,
  type DayPlannerRequest,
  type PlanChoice,
  planChoices,
  planEventValues,
  type PlannerTask,
  planTimesValid,
  readPlannerAnswer,
} from "../dayPlanner";
import { useAddDayPlan } from "../useTodayMutations";
import { useOccurrences, useTodayClock } from "../useTodayQueries";
import styles from "./Dialogs.module.css";

interface Collected {
  today: string;
  timeZone: string;
  kind: "noFree" | "empty" | "request";
  request: DayPlannerRequest | null;
  tasks: PlannerTask[];
  activeGoalIds: ReadonlySet<string>;
}

/**
 * "Day plan from the assistant": the day is collected once, when its events, tasks and goals
 * have loaded, and sent only when there is free time and something to plan.
 */
export function DayPlanDialog({ onClose }: { onClose: () => void }) {
  const { today, timeZone } = useTodayClock();
  const occurrences = useOccurrences(today, today, timeZone, "all");
  const tasks = useTaskList();
  const board = useGoalBoard();
  const [collected, setCollected] = useState<Collected | null>(null);

  useEffect(() => {
    if (collected || !occurrences.data || !tasks.data || !board.data) return;
    const now = minutesOfTime(wallTimeOf(new Date().toISOString(), timeZone).time) ?? 0;
    const collection = collectDayPlan({
      today,
      timeZone,
      now,
      occurrences: occurrences.data,
      tasks: tasks.data.tasks,
      goals: board.data.goals,
    });
    setCollected({
      today,
      timeZone,
      kind: collection.kind,
      request: collection.kind === "request" ? collection.request : null,
      tasks: tasks.data.tasks,
      activeGoalIds: new Set(
        board.data.goals.filter((goal) => goal.status === "active").map((goal) => goal.id),
      ),
    });
  }, [collected, occurrences.data, tasks.data, board.data, today, timeZone]);

  const failure = occurrences.error ?? tasks.error ?? board.error;
  if (collected?.request) {
    return (
      <PlanRequestDialog collected={collected} request={collected.request} onClose={onClose} />
    );
  }
  return (
    <Dialog open onClose={onClose} title={t("ai.planTitle")}>
      {collected ? (
        <p className={styles.muted}>
          {collected.kind === "noFree" ? t("ai.planNoFree") : t("ai.planEmpty")}
        </p>
      ) : failure ? (
        <p role="alert">{failure.message}</p>
      ) : (
        <p className={styles.muted} role="status">
          {t("common.loading")}
        </p>
      )}
    </Dialog>
  );
}

function PlanRequestDialog({
  collected,
  request,
  onClose,
}: {
  collected: Collected;
  request: DayPlannerRequest;
  onClose: () => void;
}) {
  const toast = useToast();
  const add = useAddDayPlan();
  const calendars = useCalendars();
  const target = calendars.data?.find(takesEvents);
  const answer = useAiRequest(
    useCallback(
      async (api) => {
        const { role, ...fields } = request;
        return readPlannerAnswer(
          await requestAiHelper(api, role, fields),
          collected.tasks,
          collected.activeGoalIds,
        );
      },
      [collected, request],
    ),
  );
  const result = answer.status === "done" ? answer.result : null;
  const [choices, setChoices] = useState<PlanChoice[]>([]);
  useEffect(() => setChoices(result ? planChoices(result.items) : []), [result]);

  const events = target
    ? planEventValues(choices, collected.today, collected.timeZone, target.id)
    : [];
  const change = (index: number, patch: Partial<PlanChoice>) =>
    setChoices((current) =>
      current.map((choice, at) => (at === index ? { ...choice, ...patch } : choice)),
    );
  const confirm = () =>
    add.mutateAsync(events).then((count) => {
      toast.success(t("ai.planAdded", { n: count }));
      onClose();
    }, ignoreShownFailure);

  return (
    <Dialog
      open
      onClose={onClose}
      title={t("ai.planTitle")}
      footer={
        result ? (
          <>
            <AiDraftNote />
            <Button disabled={events.length === 0 || add.isPending} onClick={() => void confirm()}>
              {t("ai.planConfirm", { n: events.length })}
            </Button>
          </>
        ) : undefined
      }
    >
      <AiRequestView state={answer} onRetry={answer.retry}>
        {() =>
          result ? (
            <div className={styles.section}>
              {result.note ? <p>{result.note}</p> : null}
              {choices.length > 0 ? (
                <ul className={styles.list} aria-label={t("ai.planTitle")}>
                  {choices.map((choice, index) => (
                    <PlanChoiceRow
                      key={index}
                      choice={choice}
                      onChange={(patch) => change(index, patch)}
                    />
                  ))}
                </ul>
              ) : (
                <p className={styles.muted}>{t("ai.nothing")}</p>
              )}
              {result.skipped.length > 0 ? (
                <p className={styles.muted}>
                  {t("ai.skipped", { list: result.skipped.join(", ") })}
                </p>
              ) : null}
              <p className={styles.muted}>{t("ai.planHint")}</p>
            </div>
          ) : null
        }
      </AiRequestView>
    </Dialog>
  );
}

function PlanChoiceRow({
  choice,
  onChange,
}: {
  choice: PlanChoice;
  onChange: (patch: Partial<PlanChoice>) => void;
}) {
  const invalid = choice.chosen && !planTimesValid(choice);
  return (
    <li className={styles.planItem} data-plan-item="">
      <Checkbox
        label={choice.title}
        checked={choice.chosen}
        onChange={(event) => onChange({ chosen: event.target.checked })}
      />
      <div className={styles.row}>
        <TimeRangeFields
          start={choice.start}
          end={choice.end}
          error={invalid ? t("calendar.badTime") : undefined}
          onChange={onChange}
        />
      </div>
      {choice.reason ? <p className={styles.muted}>{choice.reason}</p> : null}
    </li>
  );
}
