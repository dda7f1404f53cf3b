/**
 * Asking the platform builds a date formatter, which costs more than a whole render of some
 * pages; the answer is kept for a minute, so a change of the system's zone shows within one.
 */
const systemZoneLifeMs = 60_000;
let systemZone: { zone: string; readAt: number } | null = null;

/** The zone the platform reports, or "UTC" when it reports none. */
export function systemTimeZone(): string {
  const now = Date.now();
  if (systemZone !== null && now - systemZone.readAt < systemZoneLifeMs && now >= systemZone.readAt)
    return systemZone.zone;
  let zone = "UTC";
  try {
    zone = Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    // keeps "UTC"
  }
  systemZone = { zone, readAt: now };
  return zone;
}

/** `user.tz` when set, otherwise the system zone. */
export function effectiveTimeZone(userTz: unknown, system?: string): string {
  return typeof userTz === "string" && userTz !== "" ? userTz : (system ?? systemTimeZone());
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
