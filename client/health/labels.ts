import type { LocaleCode } from "@shell/i18n/locales";
import { t, tDynamic } from "@shell/i18n/translate";
import type { ActivityKind, ActivityType, Intensity, Meal, SwimStyle } from "./model";

/** Catalogue texts whose keys are built from stored values. */

export const mealLabel = (meal: Meal) => tDynamic(`health.meal.${meal}`);

export const factorLabel = (factor: number) =>
  tDynamic(`health.profile.factors.f${String(factor).replace(".", "_")}`);

export const styleLabel = (style: SwimStyle) => tDynamic(`health.activity.styles.${style}`);

export const intensityLabel = (level: Intensity) =>
  tDynamic(`health.activity.intensities.${level}`);

/** The short form of an intensity: the part before " — ". */
export const intensityShort = (level: Intensity) => intensityLabel(level).split(" — ")[0] ?? "";

const SEEDED_TYPES: Readonly<Record<string, string>> = {
  "Тренировка в зале": "at_gym",
  "Тренировка дома": "at_home",
  Велосипед: "at_bike",
  Йога: "at_yoga",
};

/** An own type's name; a name equal to a seeded Russian one is shown translated. */
export function activityTypeName(name: string, locale: LocaleCode): string {
  const seeded = SEEDED_TYPES[name];
  return seeded && locale !== "ru" ? tDynamic(`health.seededTypes.${seeded}`) : name;
}

export function activityKindName(
  kind: ActivityKind,
  type: ActivityType | undefined,
  locale: LocaleCode,
): string {
  if (kind !== "custom") return tDynamic(`health.activity.types.${kind}`);
  return type ? activityTypeName(type.name, locale) : t("health.activity.types.custom");
}
