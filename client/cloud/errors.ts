import { t } from "@shell/i18n/translate";

/** The request could not be sent or no answer arrived. */
export class OfflineError extends Error {
  constructor(message = t("common.noConnection")) {
    super(message);
    this.name = "OfflineError";
  }
}

/** The server answered with a status outside 200–299. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: Record<string, unknown>,
  ) {
    super(typeof body.message === "string" ? body.message : `HTTP ${status}`);
    this.name = "HttpError";
  }
}

/** The start sequence goes on offline after this failure and stops after any other. */
export function isOfflineFailure(failure: unknown): boolean {
  return failure instanceof OfflineError;
}
