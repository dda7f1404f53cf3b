import { Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { EmptyState } from "@shell/ui/EmptyState";
import { Field } from "@shell/ui/Field";
import { FormDialog } from "@shell/ui/FormDialog";
import { DateInput, TextArea, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { FlaskConical } from "lucide-react";
import { clsx } from "clsx";
import {
  canDecide,
  groupExperiments,
  isKillDue,
  isOverdue,
  killChanged,
  killValues,
} from "../experiments";
import { type Business, DECISIONS, type Experiment } from "../model";
import {
  useAddExperiment,
  useDecideExperiment,
  useRemoveExperiment,
  useUpdateBusiness,
} from "../useBusinessMutations";
import { useBusinessData } from "../useBusinessQueries";
import styles from "./Business.module.css";
import { ReadFailure } from "@shell/ui/ReadFailure";

export function ExperimentsTab({ business, today }: { business: Business; today: string }) {
  const data = useBusinessData(business.id);
  const [adding, setAdding] = useState(false);
  if (data.isPending) return <p className={styles.status}>{t("common.loading")}</p>;
  if (data.isError) return <ReadFailure error={data.error} onRetry={data.refetch} />;
  const { running, decided } = groupExperiments(data.data.experiments);
  return (
    <div className={styles.stack}>
      <KillCard key={business.id} business={business} today={today} />
      <SectionCard
        title={t("business.tabs.experiments")}
        action={
          <Button onClick={() => setAdding(true)}>
            <Plus aria-hidden="true" /> {t("business.exp.add")}
          </Button>
        }
      >
        <div className={styles.stack}>
          <p className={styles.hint}>{t("business.exp.text")}</p>
          {running.length === 0 && decided.length === 0 ? (
            <EmptyState
              icon={<FlaskConical />}
              title={t("business.exp.empty")}
              text={t("business.exp.emptyText")}
            />
          ) : null}
          {running.map((experiment) => (
            <ExperimentCard key={experiment.id} experiment={experiment} today={today} />
          ))}
          {decided.length > 0 ? (
            <>
              <h3>{t("business.exp.decided", { n: decided.length })}</h3>
              {decided.map((experiment) => (
                <ExperimentCard key={experiment.id} experiment={experiment} today={today} />
              ))}
            </>
          ) : null}
        </div>
      </SectionCard>
      {adding ? <NewExperimentDialog business={business} onClose={() => setAdding(false)} /> : null}
    </div>
  );
}

function KillCard({ business, today }: { business: Business; today: string }) {
  const [criteria, setCriteria] = useState(business.kill_criteria ?? "");
  const [date, setDate] = useState(business.kill_date ?? "");
  const update = useUpdateBusiness();
  const toast = useToast();
  const due = isKillDue(business, today);

  const save = () => {
    update
      .mutateAsync({ id: business.id, patch: killValues(criteria, date) })
      .then(() => toast.success(t("business.kill.saved")), ignoreShownFailure);
  };
  const extend = () => {
    update.mutateAsync({ id: business.id, patch: { kill_date: null } }).then(() => {
      setDate("");
      toast.info(t("business.kill.extendHint"));
    }, ignoreShownFailure);
  };
  const close = () => update.mutate({ id: business.id, patch: { status: "closed" } });

  return (
    <SectionCard title={t("business.kill.title")} className={clsx(due && styles.due)}>
      <div className={styles.stack}>
        {due ? (
          <div className={styles.stack} role="status">
            <p>
              {t("business.kill.due", {
                date: formatDate(business.kill_date ?? today),
                criteria: business.kill_criteria ?? "",
              })}
            </p>
            <div className={styles.row}>
              <Button variant="danger" onClick={close}>
                {t("business.close")}
              </Button>
              <Button variant="outline" onClick={extend}>
                {t("business.kill.extend")}
              </Button>
            </div>
          </div>
        ) : null}
        <div className={styles.row}>
          <Field label={t("business.kill.criteria")} className={styles.grow}>
            {(control) => (
              <TextInput
                {...control}
                placeholder={t("business.kill.criteriaPh")}
                value={criteria}
                onChange={(event) => setCriteria(event.target.value)}
              />
            )}
          </Field>
          <Field label={t("business.kill.date")} className={styles.narrow}>
            {(control) => (
              <DateInput
                {...control}
                value={date}
                onChange={(event) => setDate(event.target.value)}
              />
            )}
          </Field>
          <Button
            onClick={save}
            disabled={!killChanged(business, criteria, date) || update.isPending}
          >
            {t("common.save")}
          </Button>
        </div>
        <p className={styles.hint}>{t("business.kill.hint")}</p>
      </div>
    </SectionCard>
  );
}

function ExperimentCard({ experiment, today }: { experiment: Experiment; today: string }) {
  const [result, setResult] = useState("");
  const decide = useDecideExperiment();
  const remove = useRemoveExperiment();
  const overdue = isOverdue(experiment, today);
  return (
    <article className={styles.experiment} aria-label={experiment.hypothesis}>
      <div className={styles.experimentHead}>
        <strong>{experiment.hypothesis}</strong>
        {experiment.decision ? (
          <span className={styles.badge}>{t(`business.exp.decision.${experiment.decision}`)}</span>
        ) : null}
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("business.exp.delete")}
          title={t("business.exp.delete")}
          onClick={() => remove.mutate(experiment.id)}
        >
          <Trash2 aria-hidden="true" />
        </Button>
      </div>
      <dl className={styles.details}>
        {experiment.experiment ? (
          <>
            <dt>{t("business.exp.experiment")}</dt>
            <dd>{experiment.experiment}</dd>
          </>
        ) : null}
        {experiment.metric ? (
          <>
            <dt>{t("business.exp.metric")}</dt>
            <dd>{experiment.metric}</dd>
          </>
        ) : null}
        {experiment.deadline ? (
          <>
            <dt>{t("business.exp.deadline")}</dt>
            <dd className={clsx(overdue && styles.overdue)}>
              {formatDate(experiment.deadline)}
              {overdue ? ` · ${t("business.exp.overdue")}` : ""}
            </dd>
          </>
        ) : null}
        {experiment.decision && experiment.result ? (
          <>
            <dt>{t("business.exp.result")}</dt>
            <dd>{experiment.result}</dd>
          </>
        ) : null}
      </dl>
      {experiment.decision === null ? (
        <div className={styles.row}>
          <Field label={t("business.exp.result")} className={styles.grow}>
            {(control) => (
              <TextInput
                {...control}
                value={result}
                onChange={(event) => setResult(event.target.value)}
              />
            )}
          </Field>
          {DECISIONS.map((decision) => (
            <Button
              key={decision}
              variant="outline"
              disabled={!canDecide(experiment, result) || decide.isPending}
              onClick={() => decide.mutate({ id: experiment.id, result, decision })}
            >
              {t(`business.exp.decision.${decision}`)}
            </Button>
          ))}
        </div>
      ) : null}
    </article>
  );
}

function NewExperimentDialog({ business, onClose }: { business: Business; onClose: () => void }) {
  const [hypothesis, setHypothesis] = useState("");
  const [experiment, setExperiment] = useState("");
  const [metric, setMetric] = useState("");
  const [deadline, setDeadline] = useState("");
  const add = useAddExperiment();
  const toast = useToast();
  const submit = () => {
    add
      .mutateAsync({ businessId: business.id, input: { hypothesis, experiment, metric, deadline } })
      .then(() => {
        toast.success(t("business.exp.added"));
        onClose();
      }, ignoreShownFailure);
  };
  return (
    <FormDialog
      title={t("business.exp.add")}
      submitLabel={t("common.create")}
      submitDisabled={hypothesis.trim() === ""}
      busy={add.isPending}
      onSubmit={submit}
      onClose={onClose}
    >
      <div className={styles.stack}>
        <Field label={t("business.exp.hypothesis")}>
          {(control) => (
            <TextArea
              {...control}
              autoFocus
              required
              rows={2}
              value={hypothesis}
              onChange={(event) => setHypothesis(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("business.exp.experiment")}>
          {(control) => (
            <TextInput
              {...control}
              value={experiment}
              onChange={(event) => setExperiment(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("business.exp.metric")}>
          {(control) => (
            <TextInput
              {...control}
              value={metric}
              onChange={(event) => setMetric(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("business.exp.deadline")}>
          {(control) => (
            <DateInput
              {...control}
              value={deadline}
              onChange={(event) => setDeadline(event.target.value)}
            />
          )}
        </Field>
      </div>
    </FormDialog>
  );
}
