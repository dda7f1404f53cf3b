// The medical records: ten years of lab results (5,000 live rows in panels of a few parameters
// taken on one day), doctor visits, a pillbox of medications with their intake marks over the
// last year, and lab and visit files with the assistant's reading (most content-less, as rows
// received by sync; a few small ones with content).
// Invariants: exactly `volumes.health_labs` live lab rows, none after `today`; a panel's
// rows share date, panel and laboratory; every intake mark names a medication, a dose day
// within its dates and one of its times, at most once; `every_days` within 1–90.
import { dateText, epochMs, timestamp } from "../calendar.mjs";

// Lab results follow `volumes.health_labs` (index.mjs); the medications are the MEDS list.
const MEDICAL_VOLUMES = { health_visits: 120, health_files: 60 };

/** Panel → parameters: name, unit, low, high, typical value, spread. */
const PANELS = {
  "Общий анализ крови": [
    ["Гемоглобин", "г/л", 130, 160, 142, 12],
    ["Эритроциты", "10^12/л", 4.3, 5.7, 4.9, 0.4],
    ["Лейкоциты", "10^9/л", 4, 9, 6.2, 1.6],
    ["Тромбоциты", "10^9/л", 150, 400, 250, 60],
    ["СОЭ", "мм/ч", 2, 15, 8, 5],
  ],
  "Биохимия крови": [
    ["Глюкоза", "ммоль/л", 3.9, 5.5, 5.0, 0.6],
    ["Холестерин общий", "ммоль/л", null, 5.2, 5.0, 0.8],
    ["АЛТ", "Ед/л", null, 41, 28, 10],
    ["Креатинин", "мкмоль/л", 62, 106, 85, 12],
    ["Ферритин", "нг/мл", 30, 400, 90, 50],
  ],
  "Гормоны щитовидной железы": [
    ["ТТГ", "мкМЕ/мл", 0.4, 4, 2.1, 0.9],
    ["Т4 свободный", "пмоль/л", 9, 19, 14, 2.5],
  ],
  Витамины: [
    ["Витамин D", "нг/мл", 30, 100, 28, 10],
    ["Витамин B12", "пг/мл", 197, 771, 400, 120],
  ],
};
const LABS = ["Инвитро", "Гемотест", "KDL", "CMD"];
const DOCTORS = [
  "Терапевт",
  "Кардиолог",
  "Эндокринолог",
  "Невролог",
  "Стоматолог",
  "Офтальмолог",
];
const MEDS = [
  ["Витамин D3", "1 капс. 2000 МЕ", ["09:00"], 1, "with"],
  ["Железо", "1 таб. 100 мг", ["08:00", "20:00"], 1, "before"],
  ["Омега-3", "2 капс.", ["13:00"], 1, "with"],
  ["Магний B6", "1 таб.", ["21:00"], 1, null],
  ["Метформин", "500 мг", ["08:00", "19:00"], 1, "after"],
  ["Витамин B12", "1 инъекция", ["10:00"], 7, null],
  ["Антибиотик", "1 таб. 500 мг", ["08:00", "20:00"], 1, "after"],
  ["Ферменты", "1 капс.", ["13:30"], 1, "with"],
  ["Фолиевая кислота", "1 таб.", ["09:00"], 2, null],
  ["Пробиотик", "1 капс.", ["22:00"], 1, null],
  ["Капли для глаз", "2 капли", ["08:00", "14:00", "22:00"], 1, null],
  ["Мелатонин", "3 мг", ["23:00"], 3, null],
];

const round = (value, digits) => Number(value.toFixed(digits));
const valueText = (random, typical, spread) => {
  const digits = typical < 10 ? 1 : 0;
  return String(
    round(Math.max(0, typical + random.real(-spread, spread) * 1.3), digits),
  ).replace(".", ",");
};

export const medicalDomain = {
  name: "medical",
  tables: [
    "health_labs",
    "health_visits",
    "health_meds",
    "health_med_log",
    "health_files",
  ],
  generate({ random, timeline, volumes, newId }) {
    const { first, today } = timeline;
    const labs = [];
    const panelNames = Object.keys(PANELS);
    // Panels on days spread over the ten years until the volume is reached.
    while (labs.length < volumes.health_labs) {
      const day = random.int(first, today);
      const panel = random.pick(panelNames);
      const lab = random.pick(LABS);
      const minutes = random.int(9 * 60, 20 * 60);
      for (const [indicator, unit, low, high, typical, spread] of PANELS[
        panel
      ]) {
        if (labs.length >= volumes.health_labs) break;
        labs.push({
          id: newId(epochMs(day, minutes)),
          date: dateText(day),
          panel,
          indicator,
          value: valueText(random, typical, spread),
          unit,
          ref_low: low,
          ref_high: high,
          lab,
          note: random.chance(0.03) ? "Натощак" : null,
          created_at: timestamp(day, minutes),
          updated_at: timestamp(day, minutes),
          deleted_at: null,
        });
      }
    }

    const visits = [];
    for (let i = 0; i < MEDICAL_VOLUMES.health_visits; i += 1) {
      const day = random.int(first, today);
      const next = day + random.int(30, 180);
      visits.push({
        id: newId(epochMs(day, 600)),
        date: dateText(day),
        doctor: random.pick(DOCTORS),
        clinic: random.pick(["Поликлиника №3", "Медси", "СМ-Клиника", null]),
        reason: random.pick([
          "Плановый осмотр",
          "Головная боль",
          "Контроль анализов",
          null,
        ]),
        conclusion: random.chance(0.7) ? "Здоров, наблюдение" : null,
        recommendations: random.chance(0.6)
          ? "Повторить анализы через 3 месяца"
          : null,
        next_date: random.chance(0.4) ? dateText(next) : null,
        created_at: timestamp(day, 600),
        updated_at: timestamp(day, 600),
        deleted_at: null,
      });
    }

    const meds = [];
    const log = [];
    for (const [name, dose, times, everyDays, withFood] of MEDS) {
      const start = today - random.int(30, 365);
      const end = random.chance(0.4) ? start + random.int(7, 60) : null;
      const id = newId(epochMs(start, 480));
      meds.push({
        id,
        name,
        dose,
        times: JSON.stringify(times),
        every_days: everyDays,
        start_date: dateText(start),
        end_date: end === null ? null : dateText(end),
        with_food: withFood,
        note: null,
        remind: random.chance(0.5) ? 1 : 0,
        created_at: timestamp(start, 480),
        updated_at: timestamp(start, 480),
        deleted_at: null,
      });
      for (
        let day = start;
        day <= Math.min(end ?? today, today);
        day += everyDays
      ) {
        for (const time of times) {
          if (!random.chance(0.85)) continue;
          const [h, m] = time.split(":").map(Number);
          log.push({
            med_id: id,
            date: dateText(day),
            time,
            taken_at: timestamp(day, h * 60 + m + random.int(0, 40)),
          });
        }
      }
    }

    const files = [];
    for (let i = 0; i < MEDICAL_VOLUMES.health_files; i += 1) {
      const day = random.int(first, today);
      const owner = random.chance(0.6) ? "lab" : "visit";
      const withContent = i < 6;
      const content = withContent
        ? Buffer.from(`%PDF-1.4 stand-in ${i} `.repeat(200)).toString("base64")
        : null;
      const reading =
        owner === "lab"
          ? {
              summary: "Показатели в пределах нормы.",
              findings: ["Гемоглобин в норме."],
              labs: [],
              urgent: false,
              disclaimer: "Не является диагнозом.",
              applied: true,
            }
          : {
              summary: "Плановый осмотр.",
              findings: [],
              labs: [],
              visit: { doctor: "Терапевт" },
              urgent: false,
              disclaimer: "",
              applied: true,
            };
      files.push({
        id: newId(epochMs(day, 700)),
        owner,
        owner_id: null,
        date: dateText(day),
        name: `${owner === "lab" ? "анализы" : "заключение"}-${dateText(day)}.pdf`,
        mime: "application/pdf",
        size:
          content === null
            ? random.int(80_000, 3_000_000)
            : Buffer.from(content, "base64").length,
        data: content,
        ai: JSON.stringify(reading),
        created_at: timestamp(day, 700),
        updated_at: timestamp(day, 700),
        deleted_at: null,
      });
    }
    return {
      health_labs: labs,
      health_visits: visits,
      health_meds: meds,
      health_med_log: log,
      health_files: files,
    };
  },
};
