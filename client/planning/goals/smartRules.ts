import { settingDefaults } from "@data/settings/defaults";
import type { SmartRules } from "./smart";

/** The SMART constants are tuning values of the defaults table, never read from stored settings. */
export const smartRules: SmartRules = {
  minTitleLength: settingDefaults["goals.smart_min_title_length"],
  vagueWords: settingDefaults["goals.smart_vague_words"],
  windowMonthDays: settingDefaults["goals.window_month_days"],
  windowQuarterDays: settingDefaults["goals.window_quarter_days"],
  windowYearDays: settingDefaults["goals.window_year_days"],
  decadeMinYears: settingDefaults["goals.window_decade_min_years"],
  decadeMaxYears: settingDefaults["goals.window_decade_max_years"],
};
