import { t } from "@shell/i18n/translate";
import { durationText } from "../dayBounds";

export const duration = (minutes: number) =>
  durationText(minutes, { h: t("units.h"), min: t("units.min") });
