// The health domain: first the rows linked goals follow (weigh-ins while a goal follows the
// weight; runs, walks or swims while a goal follows that distance), then ten years of everyday
// use drawn from a source of its own, so the goals' rows stay exactly as they were.
// Invariants: at most one weigh-in a day (the table's unique date), one every day of the last
// 3,650; a filled-in profile; 2,000 everyday workouts on top of the goals' ones; 500 own products; 50,000 food
// entries from built-in and own products and quick entries; nothing after `today`.
import { readFileSync } from "node:fs";
import { dateText, dayOf, epochMs, timestamp } from "../calendar.mjs";

const BUILTIN = JSON.parse(
  readFileSync(new URL("../../../client/health/builtin-products.json", import.meta.url), "utf8"),
);
const EVERYDAY = { weighDays: 3650, workouts: 2000, ownProducts: 500, food: 50000 };
const MEALS = ["breakfast", "lunch", "dinner", "snack"];
const OWN_WORDS = ["Домашний", "Мамин", "Быстрый", "Лёгкий", "Сытный", "Летний", "Зимний", "Острый"];
const OWN_FOODS = ["суп", "салат", "пирог", "омлет", "смузи", "батончик", "плов", "сэндвич", "кекс", "соус"];

const ACTIVITIES = {
  run_km: { type: "run", perWeek: 3, metres: [4000, 12000], secondsPerKm: [300, 390], kcalPerKm: 65 },
  walk_km: { type: "walk", perWeek: 4, metres: [2000, 8000], secondsPerKm: [600, 780], kcalPerKm: 45 },
  swim_m: { type: "swim", perWeek: 1.5, metres: [800, 2500], secondsPerKm: [1500, 2200], kcalPerKm: 280 },
};

/** The days from the goals' creation to their due date (or today), each day once, ascending. */
function coveredDays(goals, today) {
  const days = new Set();
  for (const goal of goals) {
    const from = dayOf(goal.created_at.slice(0, 10));
    const to = Math.min(today, goal.due_date ? dayOf(goal.due_date) : today);
    for (let day = from; day <= to; day += 1) days.add(day);
  }
  return [...days].sort((a, b) => a - b);
}

const linkedTo = (rows, metric) =>
  rows.goals.filter((g) => g.linked_metric === metric && g.deleted_at === null);

export const healthDomain = {
  name: "health",
  // Products before food: entries point at them.
  tables: ["health_profile", "health_weight", "health_activity", "health_products", "health_food"],

  generate({ random, timeline, rows, newId }) {
    const { today, first } = timeline;
    const health_weight = [];
    // One body over ten years: a slow wave around 84 kg with day-to-day noise.
    for (const day of coveredDays(linkedTo(rows, "weight"), today)) {
      if (!random.chance(2 / 7)) continue;
      const kg = 84 + 4 * Math.sin((2 * Math.PI * (day - first)) / 1100) + random.real(-0.6, 0.6);
      const minutes = random.int(6 * 60, 9 * 60);
      health_weight.push({
        id: newId(epochMs(day, minutes)),
        date: dateText(day),
        kg: Number(kg.toFixed(1)),
        created_at: timestamp(day, minutes),
        updated_at: timestamp(day, minutes),
      });
    }

    const health_activity = [];
    for (const [metric, kind] of Object.entries(ACTIVITIES)) {
      for (const day of coveredDays(linkedTo(rows, metric), today)) {
        if (!random.chance(kind.perWeek / 7)) continue;
        const metres = Math.round(random.int(kind.metres[0], kind.metres[1]) / 10) * 10;
        const seconds = Math.round((metres / 1000) * random.int(kind.secondsPerKm[0], kind.secondsPerKm[1]));
        const minutes = random.int(7 * 60, 20 * 60);
        health_activity.push({
          id: newId(epochMs(day, minutes)),
          date: dateText(day),
          type: kind.type,
          custom_type_id: null,
          distance_m: metres,
          duration_sec: seconds,
          steps: kind.type === "walk" ? Math.round(metres * 1.35) : null,
          swim_style: kind.type === "swim" ? random.pick(["freestyle_moderate", "breaststroke", "leisure"]) : null,
          intensity: null,
          kcal: Math.round((metres / 1000) * kind.kcalPerKm),
          kcal_manual: 0,
          note: null,
          origin_ref: null,
          created_at: timestamp(day, minutes),
          updated_at: timestamp(day, minutes),
          deleted_at: null,
        });
      }
    }
    const everyday = everydayUse(random.fork("everyday"), timeline, newId, health_weight);
    return {
      // Someone who weighs in every day has filled in the profile long ago.
      health_profile: [
        { id: 1, sex: "m", birth_year: 1990, height_cm: 180, activity_factor: 1.375, kcal_target: null },
      ],
      health_weight: [...health_weight, ...everyday.weighings],
      health_activity: [...health_activity, ...everyday.workouts],
      health_products: everyday.products,
      health_food: everyday.food,
    };
  },
};

const round1 = (value) => Math.round(value * 10) / 10;

function everydayUse(random, { today }, newId, goalWeighings) {
  const weighed = new Set(goalWeighings.map((w) => w.date));
  const weighings = [];
  const first = today - EVERYDAY.weighDays + 1;
  for (let day = first; day <= today; day += 1) {
    if (weighed.has(dateText(day))) continue;
    const kg = 84 + 4 * Math.sin((2 * Math.PI * (day - first)) / 1100) + random.real(-0.6, 0.6);
    const minutes = random.int(6 * 60, 9 * 60);
    weighings.push({
      id: newId(epochMs(day, minutes)),
      date: dateText(day),
      kg: Number(kg.toFixed(1)),
      created_at: timestamp(day, minutes),
      updated_at: timestamp(day, minutes),
    });
  }

  const workouts = [];
  for (let i = 0; i < EVERYDAY.workouts; i += 1) {
    const day = random.int(first, today);
    const minutes = random.int(6 * 60, 21 * 60);
    const type = random.weighted({ run: 4, walk: 3, swim: 1, custom: 2 });
    const custom = type === "custom";
    const metres = custom ? null : Math.round(random.int(type === "swim" ? 500 : 2000, 12000) / 10) * 10;
    const seconds = custom ? random.int(30, 90) * 60 : Math.round(((metres ?? 0) / 1000) * random.int(300, 700));
    workouts.push({
      id: newId(epochMs(day, minutes)),
      date: dateText(day),
      type,
      custom_type_id: custom ? random.pick(["at-gym", "at-home", "at-bike", "at-yoga"]) : null,
      distance_m: metres,
      duration_sec: seconds,
      steps: type === "walk" ? Math.round((metres ?? 0) * 1.35) : null,
      swim_style: type === "swim" ? random.pick(["leisure", "breaststroke", "freestyle_moderate"]) : null,
      intensity: null,
      kcal: Math.round((seconds / 3600) * 80 * random.real(4, 10)),
      kcal_manual: 0,
      note: null,
      origin_ref: null,
      created_at: timestamp(day, minutes),
      updated_at: timestamp(day, minutes),
      deleted_at: null,
    });
  }

  const products = [];
  for (let i = 0; i < EVERYDAY.ownProducts; i += 1) {
    const day = random.int(first, today);
    const name = `${random.pick(OWN_WORDS)} ${random.pick(OWN_FOODS)} ${i + 1}`;
    products.push({
      id: newId(epochMs(day, 12 * 60)),
      source: "user",
      name,
      name_search: name.toLowerCase().replaceAll("ё", "е"),
      kcal_100: round1(random.real(30, 450)),
      protein_100: round1(random.real(0, 30)),
      fat_100: round1(random.real(0, 30)),
      carbs_100: round1(random.real(0, 60)),
      portion_g: random.chance(0.5) ? random.int(50, 400) : null,
      portion_name: null,
      source_ref: null,
      uses: random.int(0, 40),
      archived: random.chance(0.05) ? 1 : 0,
      created_at: timestamp(day, 12 * 60),
      updated_at: timestamp(day, 12 * 60),
    });
  }

  const food = [];
  for (let i = 0; i < EVERYDAY.food; i += 1) {
    const day = random.int(first, today);
    const meal = random.pick(MEALS);
    const minutes = { breakfast: 8, lunch: 13, dinner: 19, snack: 16 }[meal] * 60 + random.int(0, 90);
    const source = random.weighted({ builtin: 7, own: 2, quick: 1 });
    const product = source === "builtin" ? random.pick(BUILTIN) : source === "own" ? random.pick(products) : null;
    const grams = product ? random.int(20, 400) : null;
    const f = (grams ?? 0) / 100;
    const kcal = product ? Math.round(product.kcal_100 * f) : random.int(50, 700);
    const macro = (value) => (product && value !== null ? round1(value * f) : null);
    food.push({
      id: newId(epochMs(day, minutes)),
      date: dateText(day),
      meal,
      product_id: product?.id ?? null,
      dish_id: null,
      title: product?.name ?? `Перекус ${i % 97}`,
      grams,
      kcal,
      protein: macro(product?.protein_100 ?? null),
      fat: macro(product?.fat_100 ?? null),
      carbs: macro(product?.carbs_100 ?? null),
      origin_ref: null,
      created_at: timestamp(day, minutes),
      updated_at: timestamp(day, minutes),
      deleted_at: random.chance(0.01) ? timestamp(day, minutes + 5) : null,
    });
  }
  return { weighings, workouts, products, food };
}
