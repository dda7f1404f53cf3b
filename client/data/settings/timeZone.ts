/** The zone the platform reports, or "UTC" when it reports none. */
export function systemTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

/** `user.tz` when set, otherwise the system zone. */
export function effectiveTimeZone(userTz: unknown, system: string = systemTimeZone()): string {
  return typeof userTz === "string" && userTz !== "" ? userTz : system;
}

/** The zones offered by the time-zone card after the system option, in this order. */
export const offeredTimeZones = [
  "Europe/Moscow",
  "Europe/Minsk",
  "Europe/Kaliningrad",
  "Europe/Samara",
  "Asia/Yekaterinburg",
  "Asia/Novosibirsk",
  "Asia/Vladivostok",
  "Europe/Warsaw",
  "Europe/Berlin",
  "Europe/London",
  "Asia/Tbilisi",
  "Asia/Almaty",
  "America/New_York",
] as const;
