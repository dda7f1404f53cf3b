// The calendar domain: ten years of appointments in the default calendar.
// Invariants: one calendar ("def-cal-personal"); 5,000 live single events (+50 deleted), a
// tenth of them all-day, a fifth in the two months around today so the week and month views
// have a realistic load; 200 live recurring series (daily, weekdays, weekly, monthly by day or
// weekday, yearly), planned in Europe/Moscow or Europe/Berlin, about half still running today,
// some with COUNT or UNTIL and a few excluded dates; a quarter of all events link to a live goal
// (weight 1 or 2); most timed events carry a 10-minute reminder; done marks on past
// occurrences of single events.
import { dateText, epochMs, timestamp } from "../calendar.mjs";

export const CALENDAR_VOLUMES = { single: 5000, deletedSingle: 50, series: 200 };

const TITLES = ["Планёрка", "Встреча с клиентом", "Тренировка", "Врач", "Созвон", "Обед с другом", "Йога", "Урок испанского", "Ревью кода", "Бассейн", "Стоматолог", "День рождения"];
const RULES = [
  (day) => `FREQ=WEEKLY;BYDAY=${["TH", "FR", "SA", "SU", "MO", "TU", "WE"][((day % 7) + 7) % 7]}`,
  () => "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
  () => "FREQ=DAILY",
  (day) => `FREQ=MONTHLY;BYMONTHDAY=${Number(dateText(day).slice(8, 10))}`,
  () => "FREQ=MONTHLY;BYDAY=-1FR",
  (day) => `FREQ=YEARLY;BYMONTH=${Number(dateText(day).slice(5, 7))};BYMONTHDAY=${Number(dateText(day).slice(8, 10))}`,
  () => "FREQ=WEEKLY;INTERVAL=2;BYDAY=WE",
];
const ZONES = { "Europe/Moscow": 180, "Europe/Berlin": 60 };

export const calendarDomain = {
  name: "calendar",
  tables: ["calendars", "calendar_events", "event_done"],

  generate({ random, timeline, rows, newId }) {
    const { today, first } = timeline;
    const goals = rows.goals.filter((g) => g.deleted_at === null);
    const created = timestamp(first, 8 * 60);
    const calendars = [
      {
        id: "def-cal-personal",
        name: "Личный",
        color: "#4338ca",
        source: "local",
        visible: 1,
        sync_enabled: 0,
        created_at: created,
        updated_at: created,
        deleted_at: null,
      },
    ];
    const events = [];
    const done = [];
    const goalLink = () => {
      if (goals.length === 0 || !random.chance(0.25)) return { goal_id: null, goal_weight: 0 };
      return { goal_id: random.pick(goals).id, goal_weight: random.chance(0.6) ? 2 : 1 };
    };
    const event = (day, fields) => {
      const createdAt = timestamp(Math.min(day, today), 7 * 60);
      return {
        id: newId(epochMs(Math.min(day, today), 7 * 60)),
        calendar_id: "def-cal-personal",
        title: random.pick(TITLES),
        note: null,
        location: null,
        start_utc: null,
        end_utc: null,
        tz: null,
        start_date: null,
        end_date: null,
        rrule: null,
        exdates: "[]",
        recurring_parent_id: null,
        original_start: null,
        reminders: "[]",
        ...goalLink(),
        created_at: createdAt,
        updated_at: createdAt,
        deleted_at: null,
        ...fields,
      };
    };
    const timedFields = (day, zone) => {
      const localStart = random.int(7 * 4, 21 * 4) * 15;
      const start = epochMs(day, localStart - ZONES[zone]);
      const end = start + random.pick([15, 30, 45, 60, 60, 90, 120]) * 60_000;
      return {
        start_utc: new Date(start).toISOString(),
        end_utc: new Date(end).toISOString(),
        tz: zone,
        reminders: random.chance(0.8) ? "[10]" : "[]",
      };
    };

    const total = CALENDAR_VOLUMES.single + CALENDAR_VOLUMES.deletedSingle;
    for (let i = 0; i < total; i += 1) {
      const near = random.chance(0.2);
      const day = near ? today + random.int(-30, 30) : first + random.int(0, today - first);
      const fields = random.chance(0.1)
        ? { start_date: dateText(day), end_date: dateText(day + random.int(1, 4)) }
        : timedFields(day, random.pick(Object.keys(ZONES)));
      const row = event(day, fields);
      if (i >= CALENDAR_VOLUMES.single) row.deleted_at = timestamp(today, 12 * 60);
      events.push(row);
      if (row.start_utc && day < today && random.chance(0.3)) {
        done.push({ event_id: row.id, occurrence_start: row.start_utc, done_at: row.end_utc });
      }
    }
    for (let i = 0; i < CALENDAR_VOLUMES.series; i += 1) {
      const start = random.chance(0.5) ? today - random.int(30, 3 * 365) : first + random.int(0, today - first);
      const rule = random.pick(RULES)(start);
      const ending = random.weighted({ never: 5, until: 2, count: 3 });
      const until = ending === "until" ? `;UNTIL=${dateText(start + random.int(60, 900)).replaceAll("-", "")}T235959Z` : "";
      const count = ending === "count" ? `;COUNT=${random.int(5, 60)}` : "";
      const timed = timedFields(start, random.pick(Object.keys(ZONES)));
      const exdates = random.chance(0.3)
        ? JSON.stringify([new Date(Date.parse(timed.start_utc) + 7 * 86_400_000).toISOString()])
        : "[]";
      events.push(event(start, { ...timed, rrule: `${rule}${until}${count}`, exdates }));
    }
    return { calendars, calendar_events: events, event_done: done };
  },
};
