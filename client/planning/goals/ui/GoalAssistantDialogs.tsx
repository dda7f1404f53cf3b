import { Check, X } from "lucide-react";
import { useCallback, useState } from "react";
import { requestAiHelper, useAiRequest } from "@cloud/ai";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { formatDate, formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { AiDraftNote, AiRequestView } from "@shell/ui/AiRequestView";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { Dialog } from "@shell/ui/Dialog";
import { Field } from "@shell/ui/Field";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import {
  creatableTitle,
  decomposeRequest,
  type GoalRewrite,
  readSmartCoach,
  readSubgoals,
  rewritePatch,
  smartCoachRequest,
  type SubgoalChoice,
  subgoalsToCreate,
} from "../assistant";
import type { Goal, GoalLevel } from "../model";
import type { SmartReport } from "../smart";
import { useCreateSubgoals, useUpdateGoal } from "../useGoalMutations";
import { smartHintText, smartLetterName } from "./goalLabels";
import styles from "./GoalAssistant.module.css";

const measure = (value: number | null, unit: string | null) =>
  value === null ? null : `${formatNumber(value)}${unit ? ` ${unit}` : ""}`;

/** "SMART goal check": the assistant's view of the goal and rewrites that can be applied. */
export function SmartCoachDialog({
  goal,
  parent,
  report,
  today,
  onClose,
}: {
  goal: Goal;
  parent: Goal | null;
  report: SmartReport;
  today: string;
  onClose: () => void;
}) {
  const toast = useToast();
  const update = useUpdateGoal();
  const request = useAiRequest(
    useCallback(
      async (api) =>
        readSmartCoach(
          await requestAiHelper(
            api,
            "smart_coach",
            smartCoachRequest(goal, parent, report, today, smartHintText),
          ),
        ),
      // The request is made for the goal as it was when the dialog opened.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      [],
    ),
  );

  const apply = (rewrite: GoalRewrite) =>
    update.mutateAsync({ id: goal.id, patch: rewritePatch(rewrite) }).then(() => {
      toast.success(t("ai.applied"));
      onClose();
    }, ignoreShownFailure);

  return (
    <Dialog
      open
      onClose={onClose}
      title={t("ai.smartTitle")}
      description={goal.title}
      className={styles.wide}
      footer={request.status === "done" ? <AiDraftNote /> : undefined}
    >
      <AiRequestView state={request} onRetry={request.retry}>
        {() =>
          request.status === "done" ? (
            <div className={styles.stack}>
              {request.result.summary ? <p>{request.result.summary}</p> : null}
              {request.result.criteria.length > 0 ? (
                <ul className={styles.criteria} aria-label={t("goals.smart.label")}>
                  {request.result.criteria.map((criterion) => (
                    <li key={criterion.letter} className={styles.criterion} data-ok={criterion.ok}>
                      {criterion.ok ? (
                        <Check aria-hidden="true" size={16} className={styles.ok} />
                      ) : (
                        <X aria-hidden="true" size={16} className={styles.notOk} />
                      )}
                      <span>
                        <strong>{smartLetterName(criterion.letter)}</strong>
                        <span className="visually-hidden">
                          {`: ${criterion.ok ? t("ai.criterionOk") : t("ai.criterionNotOk")}`}
                        </span>
                        {criterion.note ? ` — ${criterion.note}` : null}
                      </span>
                    </li>
                  ))}
                </ul>
              ) : null}
              {request.result.rewrites.length > 0 ? (
                <section aria-label={t("ai.rewrites")} className={styles.stack}>
                  <h3 className={styles.heading}>{t("ai.rewrites")}</h3>
                  <ul className={styles.rewrites}>
                    {request.result.rewrites.map((rewrite, index) => {
                      const target = measure(rewrite.target_value, rewrite.metric_unit);
                      return (
                        <li key={index} className={styles.rewrite}>
                          <strong>{rewrite.title}</strong>
                          {rewrite.description ? <p>{rewrite.description}</p> : null}
                          <p className={styles.muted}>
                            {[target, rewrite.due_date ? formatDate(rewrite.due_date) : null]
                              .filter(Boolean)
                              .join(" · ")}
                          </p>
                          <Button
                            size="small"
                            disabled={update.isPending}
                            onClick={() => void apply(rewrite)}
                          >
                            {t("ai.apply")}
                          </Button>
                        </li>
                      );
                    })}
                  </ul>
                </section>
              ) : null}
            </div>
          ) : null
        }
      </AiRequestView>
    </Dialog>
  );
}

/** "Sub-goals from the assistant": ticked proposals become children of the goal. */
export function DecomposeDialog({
  goal,
  childLevel,
  childTitles,
  today,
  onClose,
}: {
  goal: Goal;
  childLevel: GoalLevel;
  childTitles: string[];
  today: string;
  onClose: () => void;
}) {
  const toast = useToast();
  const create = useCreateSubgoals();
  const [choices, setChoices] = useState<SubgoalChoice[] | null>(null);
  const request = useAiRequest(
    useCallback(
      async (api) => {
        const proposals = readSubgoals(
          await requestAiHelper(
            api,
            "goal_decompose",
            decomposeRequest(goal, childLevel, childTitles, today),
          ),
          goal.due_date,
        );
        setChoices(proposals.map((proposal) => ({ ...proposal, chosen: true })));
        return proposals.length;
      },
      // The request is made for the goal as it was when the dialog opened.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      [],
    ),
  );
  const toCreate = subgoalsToCreate(choices ?? [], goal, childLevel);
  const change = (index: number, patch: Partial<SubgoalChoice>) =>
    setChoices((current) =>
      (current ?? []).map((choice, at) => (at === index ? { ...choice, ...patch } : choice)),
    );

  const createSelected = () =>
    create.mutateAsync(toCreate).then((count) => {
      toast.success(t("ai.created", { n: count }));
      onClose();
    }, ignoreShownFailure);

  return (
    <Dialog
      open
      onClose={onClose}
      title={t("ai.decomposeTitle")}
      description={goal.title}
      className={styles.wide}
      footer={
        request.status === "done" ? (
          <>
            <AiDraftNote />
            <Button
              disabled={toCreate.length === 0 || create.isPending}
              onClick={() => void createSelected()}
            >
              {t("ai.createSelected", { n: toCreate.length })}
            </Button>
          </>
        ) : undefined
      }
    >
      <AiRequestView state={request} onRetry={request.retry}>
        {() =>
          choices && choices.length > 0 ? (
            <div className={styles.stack}>
              <p className={styles.muted}>{t("ai.decomposeHint")}</p>
              <ul className={styles.rewrites}>
                {choices.map((choice, index) => {
                  const target = measure(choice.target_value, choice.metric_unit);
                  return (
                    <li key={index} className={styles.rewrite}>
                      <Checkbox
                        label={t("ai.pick", { title: choice.title })}
                        checked={choice.chosen}
                        onChange={(event) => change(index, { chosen: event.target.checked })}
                      />
                      <Field
                        label={t("goals.fields.title")}
                        error={
                          choice.chosen && !creatableTitle(choice)
                            ? t(
                                choice.title.trim() === ""
                                  ? "goals.errors.required"
                                  : "goals.errors.too_long",
                              )
                            : undefined
                        }
                      >
                        {(control) => (
                          <TextInput
                            {...control}
                            value={choice.title}
                            onChange={(event) => change(index, { title: event.target.value })}
                          />
                        )}
                      </Field>
                      <p className={styles.muted}>
                        {[choice.due_date ? formatDate(choice.due_date) : null, target]
                          .filter(Boolean)
                          .join(" · ")}
                      </p>
                      {choice.description ? <p>{choice.description}</p> : null}
                    </li>
                  );
                })}
              </ul>
            </div>
          ) : (
            <p className={styles.muted}>{t("ai.nothing")}</p>
          )
        }
      </AiRequestView>
    </Dialog>
  );
}
