import { optionalNumberFieldError } from "@shell/format/numberField";
import { t } from "@shell/i18n/translate";
import type { GoalFormError } from "../goalForm";
import type { GoalArea, GoalLevel, GoalStatus, GoalType, ProgressMode } from "../model";
import type { SmartHint, SmartLetter, SmartState } from "../smart";

export const levelLabel = (level: GoalLevel) => t(`goals.level.${level}`);
export const areaLabel = (area: GoalArea) => t(`goals.area.${area}`);
export const statusLabel = (status: GoalStatus) => t(`goals.status.${status}`);
export const typeLabel = (type: GoalType) => t(`goals.type.${type}`);
export const typeHint = (type: GoalType) => t(`goals.typeHint.${type}`);
export const progressModeLabel = (mode: ProgressMode) => t(`goals.progressMode.${mode}`);
export const smartLetterName = (letter: SmartLetter) => t(`goals.smart.${letter}`);
export const smartStateName = (state: SmartState) => t(`goals.smart.state.${state}`);
export const smartHintText = (hint: SmartHint) => t(`goals.smart.hint.${hint}`);

/** A form error's text; a refused number explains itself from the field's text. */
export function formErrorText(error: GoalFormError, fieldText: string): string {
  return error === "number"
    ? (optionalNumberFieldError(fieldText) ?? t("common.number.invalid"))
    : t(`goals.errors.${error}`);
}
