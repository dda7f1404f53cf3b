import { t } from "@shell/i18n/translate";

/** "1 h 30 min", "2 h" or "45 min": no zero part; 0 reads as "0 min". */
export function durationText(minutes: number): string {
  const whole = Math.max(0, Math.round(minutes));
  const hours = Math.floor(whole / 60);
  const rest = whole % 60;
  const parts: string[] = [];
  if (hours > 0) parts.push(`${hours} ${t("units.h")}`);
  if (rest > 0 || hours === 0) parts.push(`${rest} ${t("units.min")}`);
  return parts.join(" ");
}
