/** A JSON value as stored in the settings table. */
export type JsonValue =
  string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

/**
 * Every settings key with its default. Most entries are tuning constants that the interface
 * reads from here and never stores; the stored ones are read from the settings table and fall
 * back to this value when no row exists.
 */
export const settingDefaults = {
  "ui.theme": "system",
  "ui.locale": "ru",
  "window.default_width": 1280,
  "window.default_height": 800,
  "window.min_width": 1024,
  "window.min_height": 680,
  "db.migration_backups_keep": 5,
  "db.daily_backups_keep": 7,
  "updates.check_interval_hours": 6,
  "goals.view": "columns",
  "goals.smart_min_title_length": 15,
  "goals.smart_vague_words": [
    "больше",
    "лучше",
    "стать",
    "начать",
    "попробовать",
    "улучшить",
    "как-нибудь",
  ],
  "goals.window_month_days": 31,
  "goals.window_quarter_days": 92,
  "goals.window_year_days": 366,
  "goals.window_decade_min_years": 1,
  "goals.window_decade_max_years": 10,
  "goals.achievable_pace_ratio": 2,
  "goals.today_widget_limit": 5,
  "goals.monthly_review_day": 1,
  "goals.monthly_new_limit": 5,
  "goals.last_review_month": "",
  "health.activity_factor": 1.2,
  "health.min_kcal_target": 1200,
  "health.step_factor_m": 0.415,
  "health.step_factor_f": 0.413,
  "health.walk_default_kmh": 5,
  "health.weight_avg_days": 7,
  "health.met_table": {
    run: [
      [8, 8.3],
      [9.7, 9.8],
      [11.3, 11],
      [12.9, 11.8],
      [14.5, 12.8],
      [16, 14.5],
    ],
    walk: [
      [3.2, 2.8],
      [4.8, 3.5],
      [5.6, 4.3],
      [6.4, 5],
    ],
    swim: {
      leisure: 6,
      freestyle_moderate: 8.3,
      freestyle_fast: 9.8,
      breaststroke: 5.3,
      backstroke: 4.8,
      butterfly: 13.8,
    },
  },
  "finance.main_currency": "USD",
  "finance.recent_categories": 5,
  "finance.budget_warn_pct": 80,
  "finance.budget_limit_pct": 100,
  "finance.fx_sources": { RUB: "cbr", BYN: "nbrb", EUR: "ecb" },
  "user.tz": "",
  "calendar.view": "week",
  "calendar.default_reminders": [10],
  "calendar.reminder_options": [0, 10, 30, 60, 1440],
  "calendar.show_no_goal": true,
  "calendar.agenda_days": 14,
  "today.focus": { date: "", ids: [] },
  "calendar.day_overload_hours": 8,
  "support.warning_ack": false,
  "support.emotions": [
    "радость",
    "спокойствие",
    "благодарность",
    "усталость",
    "тревога",
    "грусть",
    "злость",
    "раздражение",
    "одиночество",
    "вдохновение",
  ],
  "support.activity_tags": [
    "спорт",
    "сон 7+ ч",
    "прогулка",
    "встреча с друзьями",
    "работа над стартапом",
    "чтение",
    "алкоголь",
  ],
  "support.country": "",
  "support.crisis_cache": null,
  "feature.ai": false,
  "bot.recent_enabled": true,
  "gcal.connected": false,
} as const satisfies Record<string, JsonValue>;

export type SettingKey = keyof typeof settingDefaults;

export function isSettingKey(key: string): key is SettingKey {
  return Object.prototype.hasOwnProperty.call(settingDefaults, key);
}

/** A copy of the default, so a caller that changes it cannot change the table. */
export function defaultOf(key: string): JsonValue | undefined {
  if (!isSettingKey(key)) return undefined;
  return structuredClone(settingDefaults[key]) as JsonValue;
}

/** Keys that stay on the device where they were written (device sync skips them). */
export function isDeviceLocalSetting(key: string): boolean {
  return key.startsWith("gcal.") || key.startsWith("sync.");
}
