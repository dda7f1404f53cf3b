import { googleUnavailableCode } from "./signIn";

/** The catalogue key or the literal text behind an `error` value of the sign-in screen. */
export type SignInErrorText =
  | { key: "auth.tg.rejected" | "auth.tg.consent_required" | "auth.tg.expired" }
  | { key: "auth.failed" | "auth.googleUnavailable" }
  | { key: "auth.failed"; detail: string };

export function signInErrorText(error: string): SignInErrorText {
  switch (error) {
    case "tg_rejected":
      return { key: "auth.tg.rejected" };
    case "tg_consent_required":
      return { key: "auth.tg.consent_required" };
    case "tg_expired":
      return { key: "auth.tg.expired" };
    case "failed":
      return { key: "auth.failed" };
    case googleUnavailableCode:
      return { key: "auth.googleUnavailable" };
    default:
      return { key: "auth.failed", detail: error };
  }
}
