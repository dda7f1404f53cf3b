import type { Business, Experiment } from "./model";

/**
 * The experiment life cycle and the kill criterion. An experiment runs while its decision is
 * null; it is decided once, with a non-blank result, and the interface offers no way back.
 */

export interface ExperimentGroups {
  running: Experiment[];
  decided: Experiment[];
}

/** Running ones first, then the decided; each keeps the given (newest first) order. */
export function groupExperiments(experiments: readonly Experiment[]): ExperimentGroups {
  return {
    running: experiments.filter((experiment) => experiment.decision === null),
    decided: experiments.filter((experiment) => experiment.decision !== null),
  };
}

/** A running experiment whose deadline lies before today. */
export function isOverdue(experiment: Experiment, today: string): boolean {
  return (
    experiment.decision === null && experiment.deadline !== null && experiment.deadline < today
  );
}

/** A decision can be chosen once the result is not blank. */
export function canDecide(experiment: Experiment, resultText: string): boolean {
  return experiment.decision === null && resultText.trim() !== "";
}

/** An active business whose check date is today or earlier: the card asks for the verdict. */
export function isKillDue(business: Business, today: string): boolean {
  return business.status === "active" && business.kill_date !== null && business.kill_date <= today;
}

export interface KillValues {
  kill_criteria: string | null;
  kill_date: string | null;
}

/** The form's texts as stored: trimmed text or null, the date or null. */
export function killValues(criteriaText: string, dateText: string): KillValues {
  const criteria = criteriaText.trim();
  return { kill_criteria: criteria === "" ? null : criteria, kill_date: dateText || null };
}

/** Save is offered when either field differs from what is stored. */
export function killChanged(business: Business, criteriaText: string, dateText: string): boolean {
  const next = killValues(criteriaText, dateText);
  return next.kill_criteria !== business.kill_criteria || next.kill_date !== business.kill_date;
}
