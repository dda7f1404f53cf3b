import { errorText } from "@data/bridge/errorText";
import { t } from "@shell/i18n/translate";
import { GoalMoveError } from "../goalsRepository";

/** A refused move is explained by its reason; anything else shows the failure's own text. */
export function moveErrorText(failure: unknown): string {
  return failure instanceof GoalMoveError
    ? t(`goals.moveError.${failure.reason}`)
    : errorText(failure);
}
