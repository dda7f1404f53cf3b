import { describe, expect, it } from "vitest";
import { canSendFeedback, deletionConfirmed, deletionFailure, fetchMe } from "./account";
import { HttpError, OfflineError } from "./errors";

describe("account page rules", () => {
  it.each<[string, boolean, boolean, boolean]>([
    ["  ok ", false, true, false],
    ["bug", false, true, true],
    ["  bug  ", true, true, false],
    ["bug", false, false, false],
  ])("feedback %j sending=%s host=%s → %s", (text, sending, host, expected) =>
    expect(canSendFeedback(text, sending, host)).toBe(expected),
  );

  it.each<[string, string, boolean]>([
    [" удалить ", "УДАЛИТЬ", true],
    ["delete", "DELETE", true],
    ["DELETE", "УДАЛИТЬ", false],
    ["löschen", "LÖSCHEN", true],
    ["DELET", "DELETE", false],
  ])("confirmation %j against %s → %s", (typed, word, expected) =>
    expect(deletionConfirmed(typed, word)).toBe(expected),
  );

  it("tells an offline deletion from other failures", () => {
    expect(deletionFailure(new OfflineError())).toEqual({ offline: true });
    expect(deletionFailure(new HttpError(500, { message: "later" }))).toEqual({ text: "later" });
    expect(deletionFailure("хост: нет доступа")).toEqual({ text: "хост: нет доступа" });
  });

  it("reads /me defensively", async () => {
    const api = { request: async () => ({ has_telegram: true, email: "" }) };
    expect(await fetchMe(api)).toEqual({ has_telegram: true, has_google: false, email: null });
  });
});
