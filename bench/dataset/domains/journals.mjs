// The mood diary and the journals of ten years: 3,650 diary entries spread over the ten years
// (most days one, some two, some none) and 2,000 journal notes across the three built-in
// journals (the migration's own rows, so every table of the data set holds exactly the rows
// generated for it).
// Invariants: exactly 3,650 live diary entries and 2,000 live journal notes; no date after
// `today`; moods 1–5 or null, tags from the built-in activity words; the diary's mood leans on
// its tags (sport and sleep up, alcohol down), so the mood links have something honest to find.
import { dateText, timestamp } from "../calendar.mjs";

const TAG_EFFECT = {
  спорт: 0.6,
  "сон 7+ ч": 0.5,
  прогулка: 0.3,
  "встреча с друзьями": 0.4,
  "работа над стартапом": -0.1,
  чтение: 0.1,
  алкоголь: -0.7,
};
const EMOTIONS = ["радость", "спокойствие", "благодарность", "усталость", "тревога", "грусть", "злость", "вдохновение"];
const DIARY_TEXTS = [
  "Спокойный день, успел всё запланированное.",
  "Тяжёлое утро, но к вечеру стало легче.",
  "Долго гулял в парке, много думал.",
  "Работа выматывает, хочу отдохнуть.",
  "Встретился с друзьями, много смеялись.",
  null,
];
const NOTE_JOURNALS = ["def-journal-relationships", "def-journal-friends", "def-journal-travel"];
const PEOPLE = ["Анна", "Олег", "Мария", "Paweł", "Łucja", "Jürgen", "Катя"];
const PLACES = ["Гданьск", "Kraków", "Тбилиси", "Berlin", "Łódź", "Казань"];
const WORDS = ["море", "поезд", "ужин", "разговор", "планы", "забота", "идея", "вывод", "дорога", "город"];
const SENTENCES = [
  "Долго разговаривали о планах на лето.",
  "Было непросто, но мы справились вместе.",
  "Запомнился вкус кофе и шум дождя.",
  "Хочу вернуться сюда ещё раз весной.",
  "Появилась мысль, которую стоит записать подробнее.",
  "Żółw na plaży i zachód słońca nad zatoką.",
];

export const journalsDomain = {
  name: "journals",
  tables: ["diary_entries", "journal_notes"],

  generate({ random, timeline, volumes, newId }) {
    const DIARY_ENTRIES = volumes.diary_entries ?? 3650;
    const JOURNAL_NOTES = volumes.journal_notes ?? 2000;
    const { today, first } = timeline;
    const span = today - first + 1;

    const diary_entries = [];
    // Ten years ending this month may hold fewer days than entries: the rest are second entries.
    const diaryDays = random.sample(span, DIARY_ENTRIES);
    while (diaryDays.length < DIARY_ENTRIES) diaryDays.push(random.int(0, span - 1));
    diaryDays.sort((a, b) => a - b);
    for (const offset of diaryDays) {
      const day = first + offset;
      const tags = Object.keys(TAG_EFFECT).filter(() => random.chance(0.25));
      const lean = tags.reduce((sum, tag) => sum + TAG_EFFECT[tag], 0);
      const mood = random.chance(0.1) ? null : Math.max(1, Math.min(5, Math.round(3 + lean + random.real(-1.2, 1.2))));
      const minutes = random.int(7 * 60, 23 * 60);
      const at = timestamp(day, minutes);
      diary_entries.push({
        id: newId(Date.parse(at)),
        date: dateText(day),
        text: random.pick(DIARY_TEXTS),
        mood,
        emotions: JSON.stringify(random.chance(0.6) ? [random.pick(EMOTIONS)] : []),
        tags: JSON.stringify(tags),
        origin: random.chance(0.1) ? "bot" : "manual",
        created_at: at,
        updated_at: at,
      });
    }

    const journal_notes = [];
    for (const offset of Array.from({ length: JOURNAL_NOTES }, () => random.int(30, span - 1)).sort((a, b) => a - b)) {
      const day = first + offset;
      const journalId = random.pick(NOTE_JOURNALS);
      const at = timestamp(day, random.int(8 * 60, 23 * 60));
      const travel = journalId === "def-journal-travel";
      journal_notes.push({
        id: newId(Date.parse(at)),
        journal_id: journalId,
        date: dateText(day),
        title: random.chance(0.5) ? `${random.pick(WORDS)} · ${random.pick(travel ? PLACES : PEOPLE)}` : null,
        text: `${random.pick(SENTENCES)} ${random.pick(SENTENCES)}`,
        mood: random.chance(0.3) ? null : random.int(1, 5),
        about: random.chance(0.6) ? random.pick(travel ? PLACES : PEOPLE) : null,
        tags: JSON.stringify(random.sample(WORDS.length, random.int(0, 3)).map((i) => WORDS[i])),
        created_at: at,
        updated_at: at,
      });
    }
    return { diary_entries, journal_notes };
  },
};
