import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import type { RepositoryClock } from "@data/tableRepository";
import { createHealthReads } from "./healthReads";
import { createHealthRepository, type HealthRepository } from "./healthRepository";
import type { ActivityInput } from "./model";

let db: TestDatabase;
let repo: HealthRepository;
let tick = 0;
const clock: RepositoryClock = {
  newId: () => `id-${String(++tick).padStart(4, "0")}`,
  now: () => `2026-03-10T08:00:${String(tick % 60).padStart(2, "0")}.000Z`,
};

beforeEach(async () => {
  db = await openMigratedDatabase();
  repo = createHealthRepository(db.adapter, clock);
});
afterEach(() => db.close());

const man = {
  sex: "m",
  birth_year: 1996,
  height_cm: 180,
  activity_factor: 1.2,
  kcal_target: null,
} as const;

describe("profile and weight", () => {
  it("keeps one profile row, replaced as a whole", async () => {
    expect(await repo.getProfile()).toBeNull();
    await repo.setProfile({ ...man, kcal_target: 1800 });
    await repo.setProfile({ ...man, sex: "f", activity_factor: null });
    expect(await repo.getProfile()).toEqual({ ...man, sex: "f", activity_factor: null });
    expect(db.rows("SELECT COUNT(*) AS n FROM health_profile")).toEqual([{ n: 1 }]);
  });

  it("keeps one weighing a day: the last value, the first id and creation time", async () => {
    await repo.setWeight("2026-03-10", 80);
    const [first] = db.rows("SELECT id, created_at FROM health_weight");
    await repo.setWeight("2026-03-10", 79.4);
    expect(db.rows("SELECT id, created_at, kg FROM health_weight")).toEqual([
      { ...first, kg: 79.4 },
    ]);
    await repo.setWeight("2026-03-01", 81);
    expect(await repo.weightOn("2026-03-05")).toBe(81);
    expect(await repo.weightOn("2026-02-28")).toBeNull();
    expect((await repo.latestWeight())?.kg).toBe(79.4);
    expect((await repo.listWeights("2026-03-02")).map((w) => w.date)).toEqual(["2026-03-10"]);
    await repo.deleteWeight("2026-03-10");
    expect((await repo.listWeights()).map((w) => w.kg)).toEqual([81]);
    await expect(repo.setWeight("2026-03-11", 0)).rejects.toThrow();
  });
});

describe("products, dishes and the food log", () => {
  it("finds built-in products by word prefixes in any order", async () => {
    const names = async (q: string) => (await repo.searchProducts(q, 5)).map((p) => p.name);
    expect((await names("гречка вар"))[0]).toBe("Гречка варёная");
    expect(await names("варёная гречка")).toContain("Гречка варёная");
    expect(await names("гре ва")).toContain("Гречка варёная");
    expect(await names("речка")).toEqual([]);
    expect(await repo.searchProducts("")).toHaveLength(30);
  });

  it("lists own products before built-in ones, then by uses", async () => {
    await repo.addFoodFromProduct("2026-03-10", "breakfast", "b0070", 200);
    const own = await repo.createProduct({
      name: "  Кефир домашний ",
      kcal_100: 60,
      protein_100: 3,
      fat_100: null,
      carbs_100: 4,
    });
    expect(own).toMatchObject({ source: "user", name: "Кефир домашний", uses: 0 });
    const found = await repo.searchProducts("кефир");
    expect(found.map((p) => p.id)).toEqual([own.id, "b0070"]);
    expect(found[1]?.uses).toBe(1);

    await expect(repo.updateProduct("b0070", { ...own, name: "x" })).rejects.toThrow(
      "Встроенный продукт нельзя изменить",
    );
    await expect(repo.archiveProduct("b0070")).rejects.toThrow(
      "Встроенный продукт нельзя архивировать",
    );
    await repo.archiveProduct(own.id);
    expect((await repo.searchProducts("кефир")).map((p) => p.id)).toEqual(["b0070"]);
    expect(await repo.listUserProducts()).toEqual([]);
    expect(await repo.listUserProducts(true)).toHaveLength(1);
    expect((await repo.copyProduct("b0001")).source).toBe("user");
    await expect(repo.copyProduct("nope")).rejects.toThrow("Продукт не найден");
  });

  it("logs food from products, dishes and quick entries and sums the day", async () => {
    const entry = await repo.addFoodFromProduct("2026-03-10", "breakfast", "b0001", 150);
    expect(entry).toMatchObject({ title: "Гречка варёная", kcal: 138, protein: 5.1, carbs: 29.9 });
    const translated = await repo.addFoodFromProduct("2026-03-10", "lunch", "b0062", 50, " Egg ");
    expect(translated.title).toBe("Egg");

    const dishId = await repo.createDish(
      " Каша ",
      [
        { product_id: "b0002", grams: 100 },
        { product_id: "b0086", grams: 10 },
      ],
      300,
    );
    const [dish] = await repo.listDishes("ка");
    expect(dish).toMatchObject({ id: dishId, name: "Каша", total_g: 300 });
    expect(dish?.items.map((i) => i.product.name)).toEqual(["Гречка сухая", "Масло сливочное 82%"]);
    if (!dish) throw new Error("no dish");
    const fromDish = await repo.addFoodFromDish("2026-03-10", "dinner", dish, 200);
    expect(fromDish.kcal).toBe(Math.round(repo.dishNutrients(dish).kcal_100 * 2));
    expect((await repo.listDishes())[0]?.uses).toBe(1);

    const quick = await repo.addQuickFood(
      "2026-03-10",
      "snack",
      { title: "Пирог", kcal: 350, grams: 150 },
      true,
    );
    expect(quick).toMatchObject({ kcal: 350, grams: 150 });
    expect(await repo.getProduct(quick.product_id ?? "")).toMatchObject({
      kcal_100: 233.3,
      portion_g: 150,
      portion_name: "порция",
      uses: 0,
    });

    const edited = await repo.updateFood(entry, { meal: "lunch", grams: 300, kcal: entry.kcal });
    expect(edited).toMatchObject({ meal: "lunch", grams: 300, kcal: 276 });
    await repo.food.softDelete(translated.id);
    expect((await repo.listFood("2026-03-10")).map((e) => e.id)).toEqual([
      entry.id,
      fromDish.id,
      quick.id,
    ]);
    const summary = await repo.daySummary("2026-03-10");
    expect(summary.eaten.kcal).toBe(276 + fromDish.kcal + 350);
    expect(summary.burned).toBe(0);
  });
});

describe("workouts", () => {
  const walk: ActivityInput = {
    date: "2026-03-10",
    type: "walk",
    custom_type_id: null,
    distance_m: null,
    duration_sec: null,
    steps: 10000,
    swim_style: null,
    note: null,
  };

  it("derives a walk from steps and its calories from the weight of the date", async () => {
    expect(await repo.addActivity(walk)).toMatchObject({ distance_m: null, kcal: null });
    await repo.setProfile(man);
    await repo.setWeight("2026-03-01", 80);
    const derived = await repo.addActivity(walk);
    expect(derived).toMatchObject({ distance_m: 7470, duration_sec: 5378, kcal_manual: false });
    expect(derived.kcal).toBeGreaterThan(0);

    const manual = await repo.addActivity({ ...walk, kcal_override: 123.6 });
    expect(manual).toMatchObject({ kcal: 124, kcal_manual: true });

    // A new weighing leaves saved workouts alone until they are saved again.
    await repo.setWeight("2026-03-10", 100);
    expect((await repo.activities.get(derived.id))?.kcal).toBe(derived.kcal);
    const again = await repo.updateActivity(derived.id, walk);
    expect(again.kcal).toBeGreaterThan(derived.kcal ?? 0);
  });

  it("counts own types, finds them by text and refuses a missing one", async () => {
    await repo.setWeight("2026-03-10", 80);
    const boxing = await repo.createActivityType("  Бокс ", 8);
    const done = await repo.addActivity({
      ...walk,
      type: "custom",
      custom_type_id: boxing.id,
      steps: null,
      duration_sec: 1800,
    });
    expect(done.kcal).toBe(320);
    expect((await repo.listActivityTypes())[0]).toMatchObject({ name: "Бокс", uses: 1 });
    expect((await repo.findActivityType("велосипед"))?.id).toBe("at-bike");
    expect((await repo.findActivityType("тренировка з"))?.id).toBe("at-gym");
    expect((await repo.findActivityType("зал"))?.id).toBe("at-gym");
    await repo.updateActivityType("at-yoga", { archived: true });
    expect((await repo.findActivityType("йог"))?.id).toBeUndefined();
    expect((await repo.findActivityType("Йога"))?.id).toBe("at-yoga");
    await expect(repo.updateActivityType("nope", { met: 3 })).rejects.toThrow(
      "Вид нагрузки не найден",
    );
  });

  it("sums distances for charts and linked goals, without deleted workouts", async () => {
    const run = {
      ...walk,
      type: "run" as const,
      steps: null,
      distance_m: 5000,
      duration_sec: 1800,
    };
    await repo.addActivity(run);
    await repo.addActivity({ ...run, date: "2026-03-12", distance_m: 3000 });
    const gone = await repo.addActivity({ ...run, distance_m: 9000 });
    await repo.activities.softDelete(gone.id);
    await repo.addActivity({ ...walk, distance_m: 2000, steps: null, duration_sec: 1500 });
    expect(await repo.distances("2026-03-01", "2026-03-31")).toEqual([
      { date: "2026-03-10", type: "run", distance_m: 5000 },
      { date: "2026-03-10", type: "walk", distance_m: 2000 },
      { date: "2026-03-12", type: "run", distance_m: 3000 },
    ]);
    expect(await repo.activityDates("2026-03-11", "2026-03-31")).toEqual(["2026-03-12"]);
    const reads = createHealthReads(db.adapter);
    expect(await reads.activityDistanceM("run", "2026-03-10", "2026-03-11")).toBe(5000);
    expect(await reads.latestWeightKg()).toBeNull();
    expect((await repo.daySummary("2026-03-10")).distance_m).toBe(7000);
    expect(await repo.kcalByDay("2026-03-01", "2026-03-31")).toHaveLength(2);
  });
});

describe("the Day view's read", () => {
  it("sums the day from its lists and tells the day's own weighing from an earlier one", async () => {
    const { loadHealthDay } = await import("./dayView");
    await repo.setProfile(man);
    await repo.setWeight("2026-03-08", 80);
    const entry = await repo.addFoodFromProduct("2026-03-10", "lunch", "b0001", 150);
    await repo.addQuickFood("2026-03-10", "snack", { title: "Пирог", kcal: 350 });
    await repo.food.softDelete(entry.id);
    const day = await loadHealthDay(repo, "2026-03-10");
    expect(day).toMatchObject({ weighingKg: null, weightOnKg: 80, target: 2136 });
    expect(day.summary).toEqual(await repo.daySummary("2026-03-10"));
    await repo.setWeight("2026-03-10", 79);
    expect((await loadHealthDay(repo, "2026-03-10")).weighingKg).toBe(79);
  });
});

describe("values that cannot be true", () => {
  const run: ActivityInput = {
    date: "2026-03-10",
    type: "run",
    custom_type_id: null,
    distance_m: 5000,
    duration_sec: 1800,
    steps: null,
    swim_style: null,
    note: null,
  };

  it("refuses negative workout figures, quick-food energy and a negative target", async () => {
    await repo.setProfile(man);
    await repo.setWeight("2026-03-01", 80);
    for (const change of [
      { distance_m: -5000 },
      { duration_sec: -60 },
      { type: "walk", distance_m: null, steps: -10000 },
      { kcal_override: -300 },
    ] as const) {
      await expect(repo.addActivity({ ...run, ...change })).rejects.toThrow(/меньше нуля/);
    }
    const saved = await repo.addActivity(run);
    await expect(repo.updateActivity(saved.id, { ...run, distance_m: -1 })).rejects.toThrow();
    await expect(
      repo.addQuickFood("2026-03-10", "snack", { title: "Пирог", kcal: -350 }),
    ).rejects.toThrow(/меньше нуля/);
    await expect(repo.setProfile({ ...man, kcal_target: -1800 })).rejects.toThrow();
    expect(await repo.listActivities("2026-03-10")).toHaveLength(1);
    expect(await repo.listFood("2026-03-10")).toEqual([]);
    expect((await repo.getProfile())?.kcal_target).toBeNull();
  });
});
