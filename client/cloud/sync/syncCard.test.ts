import { describe, expect, it } from "vitest";
import { t } from "@shell/i18n/translate";
import { HttpError, OfflineError } from "../errors";
import { actionErrorText, cardForm } from "./syncCard";
import { WrongSyncPasswordError } from "./syncCrypto";

describe("the device-sync card", () => {
  it.each([
    ["on", undefined, "on"],
    ["unknown", false, "waiting"],
    ["off", undefined, "waiting"],
    ["off", true, "join"],
    ["off", false, "enable"],
    // The server could not be asked: enabling is offered, and fails with its reason.
    ["off", null, "enable"],
    ["mismatch", false, "join"],
    ["mismatch", true, "join"],
  ] as const)("with status %s and a server key %s shows %s", (status, hasKey, form) => {
    expect(cardForm(status, hasKey)).toBe(form);
  });

  it("names the failures of its actions", () => {
    expect(actionErrorText(new WrongSyncPasswordError())).toBe(t("devsync.wrongPassword"));
    expect(actionErrorText(new OfflineError())).toBe(t("devsync.offline"));
    expect(actionErrorText(new HttpError(500, { message: "boom" }))).toBe(
      t("devsync.failed", { error: "boom" }),
    );
  });
});
