import { afterEach, describe, expect, it, vi } from "vitest";
import { activateCatalogue } from "@shell/i18n/translate";
import en from "@shell/locales/en.json";
import ru from "@shell/locales/ru.json";
import { updateFailureText } from "./updateFailure";
import {
  bannerShown,
  createUpdateStatus,
  scheduleChecks,
  type UpdateOffer,
  type UpdateServices,
} from "./updateStatus";

const offer = (version: string): UpdateOffer => ({
  version,
  currentVersion: "0.19.0",
  date: "2026-12-14",
  body: "",
});

function services(overrides: Partial<UpdateServices> = {}) {
  const calls: string[] = [];
  const base: UpdateServices = {
    check: async () => offer("0.20.0"),
    backup: async (reason) => {
      calls.push(`backup:${reason}`);
    },
    install: async () => {
      calls.push("install");
    },
    restart: async () => {
      calls.push("restart");
    },
    progress: async () => ({ received: 0, total: 0 }),
    failureText: (failure) => `failed: ${String(failure)}`,
  };
  return { calls, services: { ...base, ...overrides } };
}

afterEach(() => activateCatalogue("ru", ru));

describe("UpdateStatus", () => {
  it("keeps a dismissed banner hidden for the same version and shows a newer one", async () => {
    let version = "0.20.0";
    const status = createUpdateStatus(services({ check: async () => offer(version) }).services);
    await status.checkNow();
    expect(bannerShown(status.get())).toBe(true);
    status.later();
    await status.checkNow();
    expect(bannerShown(status.get())).toBe(false);
    version = "0.21.0";
    await status.checkNow();
    expect(bannerShown(status.get())).toBe(true);
    expect(status.get().available?.version).toBe("0.21.0");
  });

  it("ignores failing checks and checks that offer nothing", async () => {
    let answer: () => Promise<UpdateOffer | null> = async () => offer("0.20.0");
    const status = createUpdateStatus(services({ check: () => answer() }).services);
    await status.checkNow();
    answer = async () => Promise.reject(new Error("offline"));
    await status.checkNow();
    answer = async () => null;
    await status.checkNow();
    expect(status.get()).toMatchObject({ available: { version: "0.20.0" }, error: null });
  });

  it("backs up, installs and restarts; a failing backup does not stop it", async () => {
    const { calls, services: s } = services({
      backup: async () => Promise.reject(new Error("disk full")),
    });
    const status = createUpdateStatus(s);
    await status.checkNow();
    await status.install();
    expect(calls).toEqual(["install", "restart"]);

    const ok = services();
    const second = createUpdateStatus(ok.services);
    await second.checkNow();
    await second.install();
    expect(ok.calls).toEqual(["backup:pre-update", "install", "restart"]);
  });

  it("is installing while it runs, and keeps the banner with the error when it fails", async () => {
    let fail: (reason: unknown) => void = () => undefined;
    const { calls, services: s } = services({
      install: () => new Promise((_resolve, reject) => (fail = reject)),
    });
    const status = createUpdateStatus(s);
    await status.checkNow();
    const running = status.install();
    await vi.waitFor(() => expect(status.get().installing).toBe(true));
    await status.install(); // a second press while installing does nothing
    fail("bad hash");
    await running;
    expect(status.get()).toMatchObject({ installing: false, error: "failed: bad hash" });
    expect(bannerShown(status.get())).toBe(true);
    expect(calls).not.toContain("restart");
  });

  it("does nothing on install without an offer", async () => {
    const { calls, services: s } = services();
    await createUpdateStatus(s).install();
    expect(calls).toEqual([]);
  });
});

describe("the check schedule", () => {
  it("checks at once, then every interval, with one timer however often it is asked for", () => {
    vi.useFakeTimers();
    try {
      const check = vi.fn();
      const stop = scheduleChecks(check, 6);
      expect(scheduleChecks(check, 6)).toBe(stop);
      expect(check).toHaveBeenCalledTimes(1);
      vi.advanceTimersByTime(6 * 3_600_000);
      expect(check).toHaveBeenCalledTimes(2);
      stop();
      vi.advanceTimersByTime(6 * 3_600_000);
      expect(check).toHaveBeenCalledTimes(2);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("failure texts", () => {
  it.each([
    [
      "подпись обновления не подтверждена: signed with another key",
      "the update's signature could not be verified",
    ],
    [
      "загруженный пакет не совпадает с опубликованным: SHA-256 differs",
      "the downloaded package does not match the published one",
    ],
    ["сервер обновлений не ответил: timeout", "the update server did not answer"],
    [
      "предложенная версия не новее установленной: 0.18.0 ≤ 0.19.0",
      "the offered version is not newer than the installed one",
    ],
    ["что-то иное", "an unexpected error"],
  ])("%s", (host, reason) => {
    activateCatalogue("en", en);
    expect(updateFailureText(new Error(host))).toBe(`The update was not installed: ${reason}`);
  });
});
