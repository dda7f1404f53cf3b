import { describe, expect, it } from "vitest";
import { credentialStoreProblem, isCredentialStoreFailure } from "./storeFailure";

describe("credential store failures", () => {
  it.each([
    ["системное хранилище недоступно: хранилище заблокировано", true],
    ["системное хранилище недоступно: Cannot autolaunch D-Bus", true],
    ["0007: ошибка", false],
    ["ошибка SQLite: disk I/O error", false],
    [null, false],
  ])("%s → %s", (error, expected) => {
    expect(isCredentialStoreFailure(error)).toBe(expected);
  });
});

describe("credentialStoreProblem", () => {
  it.each([
    ["системное хранилище недоступно: Cannot autolaunch D-Bus without X11 $DISPLAY", "no_service"],
    [
      "системное хранилище недоступно: The name org.freedesktop.secrets was not provided by any .service files",
      "no_service",
    ],
    ["системное хранилище недоступно: Cannot create an item in a locked collection", "locked"],
    ["миграция 0024 не удалась", null],
    [null, null],
  ])("%s → %s", (error, problem) => {
    expect(credentialStoreProblem(error)).toBe(problem);
  });
});
