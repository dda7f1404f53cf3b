import { describe, expect, it } from "vitest";
import { addDays } from "@data/days";
import type { DiaryDay } from "./diaryRepository";
import {
  appendDiaryQuestion,
  appendTag,
  answerJournalPrompt,
  parseTags,
  remainingSuggestions,
} from "./entryForm";
import { groupDiaryEntries, moodStrip } from "./entryLists";
import { dailyQuestions, journalPromptStart, questionOfTheDay } from "./dailyQuestions";
import type { DiaryEntry, JournalNote, Mood } from "./model";
import { moodLinks } from "./moodLinks";
import { streak } from "./streak";

/** n days from 2026-09-01 with the given mood, each carrying `tags`. */
function days(n: number, mood: number | null, tags: string[], start = 0): DiaryDay[] {
  return Array.from({ length: n }, (_, i) => ({
    date: addDays("2026-09-01", start + i),
    mood,
    tags,
  }));
}

describe("mood links", () => {
  it.each([
    // [days with the tag, their mood, days without, their mood, expected diff or null]
    [7, 4, 10, 3, null], // too few days with the tag
    [8, 3.3, 10, 3, 0.3], // exactly the threshold
    [8, 3.2, 10, 3, null], // a difference too small to mean anything
    [8, 2, 2, 4, null], // too few days without the tag
    [8, 2, 3, 4, -2],
  ])("%i days at %d against %i at %d → %s", (nWith, moodWith, nWithout, moodWithout, diff) => {
    const history = [...days(nWith, moodWith, ["спорт"]), ...days(nWithout, moodWithout, [], 50)];
    const links = moodLinks(history, []);
    expect(links.map((l) => l.diff)).toEqual(diff === null ? [] : [diff]);
  });

  it("ignores days without a mood and records counts and means", () => {
    const history = [
      ...days(8, 5, ["чтение"]),
      ...days(5, null, ["чтение"], 10),
      ...days(4, 3, [], 20),
    ];
    expect(moodLinks(history, [])).toEqual([
      { tag: "чтение", days: 8, meanWith: 5, meanWithout: 3, diff: 2 },
    ]);
  });

  it("counts workout days as the tag «тренировка» even without diary tags", () => {
    const history = [...days(8, 4, []), ...days(4, 2, [], 20)];
    const workouts = history.slice(0, 8).map((d) => d.date);
    expect(moodLinks(history, workouts)).toMatchObject([{ tag: "тренировка", days: 8, diff: 2 }]);
  });

  it("sorts by the size of the difference, ties by tag", () => {
    const history = [...days(8, 5, ["b", "a"]), ...days(8, 1, ["c"], 10), ...days(8, 3, [], 20)];
    expect(moodLinks(history, []).map((l) => [l.tag, l.diff])).toEqual([
      ["a", 3],
      ["b", 3],
      ["c", -3],
    ]);
  });
});

describe("streak", () => {
  it.each([
    [["2026-12-10", "2026-12-09", "2026-12-07"], "2026-12-10", 2],
    [["2026-12-09", "2026-12-08"], "2026-12-10", 2],
    [["2026-12-08"], "2026-12-10", 0],
    [[], "2026-12-10", 0],
    // across a month end and a year end
    [["2026-03-01", "2026-02-28", "2026-02-27"], "2026-03-01", 3],
    [["2027-01-01", "2026-12-31"], "2027-01-02", 2],
    [["2028-03-01", "2028-02-29", "2028-02-27"], "2028-03-01", 2],
  ])("%j on %s → %i", (dates, today, expected) => {
    expect(streak(dates, today)).toBe(expected);
  });
});

describe("entry forms", () => {
  it.each([
    ["#trip, food, trip,", ["trip", "food"]],
    [" , ,", []],
    ["#путешествие, # еда , ##x", ["путешествие", "еда", "#x"]],
  ])("tags field %j → %j", (field, tags) => {
    expect(parseTags(field)).toEqual(tags);
  });

  it("appends suggestions and offers only words not yet entered", () => {
    expect(appendTag("", "food")).toBe("food");
    expect(appendTag("trip", "food")).toBe("trip, food");
    expect(appendTag("trip, ", "food")).toBe("trip, food");
    expect(remainingSuggestions("#plans, food", ["plans", "road", "food"])).toEqual(["road"]);
  });

  it("puts the question into the text the way each answer button does", () => {
    expect(appendDiaryQuestion("", "Q?")).toBe("Q?\n");
    expect(appendDiaryQuestion("Day.", "Q?")).toBe("Day.\n\nQ?\n");
    expect(answerJournalPrompt("", "P?")).toBe("P?\n");
    expect(answerJournalPrompt("mine", "P?")).toBe("mine");
  });
});

describe("questions of the day", () => {
  it("has 60 questions per language and rotates by day number and offset", () => {
    for (const list of Object.values(dailyQuestions)) expect(list).toHaveLength(60);
    // 1970-01-01 is day 0 → the first question; day 60 wraps round to it again.
    expect(questionOfTheDay("1970-01-01", 0, "en")).toBe("What are you grateful for today?");
    expect(questionOfTheDay("1970-03-02", 0, "en")).toBe("What are you grateful for today?");
    expect(questionOfTheDay("1970-01-01", 1, "de")).toBe("Was ist heute gut gelaufen?");
    expect(questionOfTheDay("1970-01-01", 59, "ru")).toBe("Каким ты хочешь проснуться завтра?");
  });

  it("starts the journal prompt at the day of the year mod 8", () => {
    expect(journalPromptStart("2026-01-01")).toBe(1);
    expect(journalPromptStart("2026-01-08")).toBe(0);
    expect(journalPromptStart("2024-12-31")).toBe(366 % 8);
  });
});

describe("entry lists", () => {
  const diary = (id: string, date: string): DiaryEntry => ({
    id,
    date,
    text: null,
    mood: 3,
    emotions: [],
    tags: [],
    origin: "manual",
    originRef: null,
    createdAt: "",
  });

  it("groups the diary by date, newest date first, keeping creation order inside", () => {
    // Newest created first, as the repository lists them; "c" was written later about an older day.
    const groups = groupDiaryEntries([
      diary("d", "2026-12-02"),
      diary("c", "2026-12-01"),
      diary("b", "2026-12-02"),
      diary("a", "2026-12-01"),
    ]);
    expect(groups.map((g) => [g.date, g.entries.map((e) => e.id)])).toEqual([
      ["2026-12-02", ["d", "b"]],
      ["2026-12-01", ["c", "a"]],
    ]);
  });

  it("colours the strip by the first note with a mood on each date", () => {
    const note = (date: string, mood: Mood | null): JournalNote => ({
      id: date + String(mood),
      journalId: "j",
      date,
      title: null,
      text: "",
      mood,
      about: null,
      tags: [],
      createdAt: "",
    });
    const strip = moodStrip(
      [
        note("2026-12-10", null),
        note("2026-12-10", 2),
        note("2026-12-10", 5),
        note("2026-11-01", 4),
      ],
      "2026-12-10",
    );
    expect(strip).toHaveLength(30);
    expect(strip[0]).toEqual({ date: "2026-11-11", mood: null });
    expect(strip[29]).toEqual({ date: "2026-12-10", mood: 2 });
  });
});
