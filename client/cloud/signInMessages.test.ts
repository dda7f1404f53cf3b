import { describe, expect, it } from "vitest";
import { signInErrorText } from "./signInMessages";

describe("the sign-in screen's error line", () => {
  it.each([
    ["tg_rejected", { key: "auth.tg.rejected" }],
    ["tg_consent_required", { key: "auth.tg.consent_required" }],
    ["tg_expired", { key: "auth.tg.expired" }],
    ["failed", { key: "auth.failed" }],
    ["google_unavailable", { key: "auth.googleUnavailable" }],
    ["Нет связи с сервером", { key: "auth.failed", detail: "Нет связи с сервером" }],
  ])("%s", (error, expected) => expect(signInErrorText(error)).toEqual(expected));
});
