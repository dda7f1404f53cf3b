import { t, tDynamic } from "@shell/i18n/translate";
import { type Mood, moodEmoji, moods } from "../model";
import styles from "./Journals.module.css";

export const moodLabel = (mood: Mood) => `${mood} — ${tDynamic(`support.moods.${mood}`)}`;

/** Five round mood buttons; pressing the chosen one clears the choice. */
export function MoodPicker({
  value,
  onChange,
}: {
  value: Mood | null;
  onChange: (mood: Mood | null) => void;
}) {
  return (
    <div className={styles.moods} role="group" aria-label={t("support.mood")}>
      {moods.map((mood) => (
        <button
          key={mood}
          type="button"
          className={styles.moodButton}
          aria-pressed={value === mood}
          aria-label={moodLabel(mood)}
          title={moodLabel(mood)}
          onClick={() => onChange(value === mood ? null : mood)}
        >
          {moodEmoji[mood]}
        </button>
      ))}
    </div>
  );
}

/** A stored mood as its emoji, with "Mood: n of 5" for screen readers. */
export function MoodMark({ mood }: { mood: Mood | null }) {
  if (mood === null) return null;
  return (
    <span role="img" aria-label={t("support.moodValue", { n: mood })} title={moodLabel(mood)}>
      {moodEmoji[mood]}
    </span>
  );
}
