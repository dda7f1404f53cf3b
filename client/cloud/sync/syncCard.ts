import { t } from "@shell/i18n/translate";
import { OfflineError } from "../errors";
import type { SyncState } from "./deviceSync";
import { WrongSyncPasswordError } from "./syncCrypto";

/** What the device-sync card shows below its text. */
export type CardForm = "on" | "waiting" | "join" | "enable";

/** `serverHasKey` is undefined until GET /sync/key has answered (or null after it failed). */
export function cardForm(status: SyncState, serverHasKey: boolean | null | undefined): CardForm {
  if (status === "on") return "on";
  if (status === "unknown" || serverHasKey === undefined) return "waiting";
  if (status === "mismatch" || serverHasKey === true) return "join";
  return "enable";
}

/** The card's error line for a failed action. */
export function actionErrorText(failure: unknown): string {
  if (failure instanceof WrongSyncPasswordError) return t("devsync.wrongPassword");
  if (failure instanceof OfflineError) return t("devsync.offline");
  const message = failure instanceof Error ? failure.message : String(failure);
  return t("devsync.failed", { error: message });
}
