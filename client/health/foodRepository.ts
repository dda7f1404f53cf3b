import type { DbAdapter, Statement } from "@data/adapter";
import { buildInsertStatement, createTableRepository } from "@data/tableRepository";
import type { RepositoryClock, TableRepository } from "@data/tableRepository";
import { foodFromRow, productFromRow } from "./healthRows";
import type { DayKcal, Dish, FoodEntry, Meal, Nutrients, Per100, Product } from "./model";
import { nameMatches, normalizeName } from "./names";
import {
  dishPer100,
  editedFood,
  type FoodChange,
  nutrientsForGrams,
  productFromQuickEntry,
  type QuickFoodInput,
} from "./nutrition";

/**
 * Products (built-in and own), dishes and the food log.
 *
 * Invariants: built-in products are never changed here (only their `uses`); own products are
 * archived, never deleted; an entry keeps the figures it was logged with.
 */

export const productNotFound = "Продукт не найден";
export const builtinNotEditable = "Встроенный продукт нельзя изменить";
export const builtinNotArchivable = "Встроенный продукт нельзя архивировать";
export const negativeFoodValue = "Калории, граммы и БЖУ не могут быть меньше нуля";

export interface ProductInput extends Per100 {
  name: string;
  portion_g?: number | null;
  portion_name?: string | null;
}

export interface DishItemInput {
  product_id: string;
  grams: number;
}

export const FOOD_COLUMNS = [
  "date",
  "meal",
  "product_id",
  "dish_id",
  "title",
  "grams",
  "kcal",
  "protein",
  "fat",
  "carbs",
  "origin_ref",
] as const;

export interface FoodRepository {
  food: TableRepository<FoodEntry>;
  searchProducts(query: string, limit?: number): Promise<Product[]>;
  getProduct(id: string): Promise<Product | null>;
  listUserProducts(includeArchived?: boolean): Promise<Product[]>;
  createProduct(input: ProductInput): Promise<Product>;
  updateProduct(id: string, input: ProductInput): Promise<Product>;
  archiveProduct(id: string, archived?: boolean): Promise<void>;
  copyProduct(id: string): Promise<Product>;
  createDish(
    name: string,
    items: readonly DishItemInput[],
    totalG?: number | null,
  ): Promise<string>;
  updateDish(
    id: string,
    name: string,
    items: readonly DishItemInput[],
    totalG: number | null,
  ): Promise<void>;
  archiveDish(id: string): Promise<void>;
  listDishes(query?: string): Promise<Dish[]>;
  dishNutrients(dish: Dish): Per100;
  addFoodFromProduct(
    date: string,
    meal: Meal,
    productId: string,
    grams: number,
    title?: string,
  ): Promise<FoodEntry>;
  addFoodFromDish(date: string, meal: Meal, dish: Dish, grams: number): Promise<FoodEntry>;
  addQuickFood(
    date: string,
    meal: Meal,
    input: QuickFoodInput,
    saveAsProduct?: boolean,
  ): Promise<FoodEntry>;
  updateFood(entry: FoodEntry, change: FoodChange): Promise<FoodEntry>;
  listFood(date: string): Promise<FoodEntry[]>;
  /** Sums of the day's entries (0 when none). */
  eatenOn(date: string): Promise<Nutrients>;
  kcalByDay(from: string, to: string): Promise<DayKcal[]>;
}

const PRODUCT_ORDER = "(source = 'user') DESC, uses DESC, name_search ASC";

export function createFoodRepository(db: DbAdapter, clock: RepositoryClock): FoodRepository {
  const food = createTableRepository<FoodEntry>(
    db,
    {
      table: "health_food",
      columns: FOOD_COLUMNS,
      orderBy: "created_at ASC",
      fromRow: foodFromRow,
    },
    clock,
  );

  async function getProduct(id: string) {
    const rows = await db.query("SELECT * FROM health_products WHERE id = ?", [id]);
    return rows[0] ? productFromRow(rows[0]) : null;
  }

  async function requireProduct(id: string) {
    const product = await getProduct(id);
    if (!product) throw new Error(productNotFound);
    return product;
  }

  async function createProduct(input: ProductInput) {
    const id = clock.newId();
    const now = clock.now();
    const name = input.name.trim();
    await db.execute(
      `INSERT INTO health_products (id, source, name, name_search, kcal_100, protein_100, fat_100,
         carbs_100, portion_g, portion_name, created_at, updated_at)
       VALUES (?, 'user', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [
        id,
        name,
        normalizeName(name),
        input.kcal_100,
        input.protein_100,
        input.fat_100,
        input.carbs_100,
        input.portion_g ?? null,
        input.portion_name ?? null,
        now,
        now,
      ],
    );
    return requireProduct(id);
  }

  /** Inserts an entry together with the statements that go with it, in one transaction. */
  async function insertEntry(values: Record<string, unknown>, alongside: Statement[]) {
    const id = clock.newId();
    const insert = buildInsertStatement("health_food", FOOD_COLUMNS, values, id, clock.now());
    await db.batch([...alongside, insert]);
    const entry = await food.get(id);
    if (!entry) throw new Error(productNotFound);
    return entry;
  }

  function itemStatements(dishId: string, items: readonly DishItemInput[]): Statement[] {
    return items.map((item) => ({
      sql: "INSERT INTO health_dish_items (dish_id, product_id, grams) VALUES (?, ?, ?)",
      params: [dishId, item.product_id, item.grams],
    }));
  }

  const dishNutrients = (dish: Dish) =>
    dishPer100(
      dish.items.map((item) => ({ ...item.product, grams: item.grams })),
      dish.total_g,
    );

  return {
    food,
    async searchProducts(query, limit = 30) {
      const q = normalizeName(query);
      const w = q.split(" ")[0] ?? "";
      // The word is not escaped: a "%" or "_" typed widens the pre-selection only, and the
      // word-prefix test below decides what is shown.
      const rows = await db.query(
        `SELECT * FROM health_products
          WHERE archived = 0 AND (? = '' OR name_search LIKE ? || '%' OR name_search LIKE '% ' || ? || '%')
          ORDER BY ${PRODUCT_ORDER}`,
        [w, w, w],
      );
      const found: Product[] = [];
      for (const row of rows) {
        const product = productFromRow(row);
        if (!nameMatches(product.name_search, q)) continue;
        found.push(product);
        if (found.length >= limit) break;
      }
      return found;
    },
    getProduct,
    async listUserProducts(includeArchived = false) {
      const rows = await db.query(
        `SELECT * FROM health_products WHERE source = 'user' ${includeArchived ? "" : "AND archived = 0"}
          ORDER BY name_search ASC`,
      );
      return rows.map(productFromRow);
    },
    createProduct,
    async updateProduct(id, input) {
      const name = input.name.trim();
      const result = await db.execute(
        `UPDATE health_products SET name = ?, name_search = ?, kcal_100 = ?, protein_100 = ?,
           fat_100 = ?, carbs_100 = ?, portion_g = ?, portion_name = ?, updated_at = ?
          WHERE id = ? AND source = 'user'`,
        [
          name,
          normalizeName(name),
          input.kcal_100,
          input.protein_100,
          input.fat_100,
          input.carbs_100,
          input.portion_g ?? null,
          input.portion_name ?? null,
          clock.now(),
          id,
        ],
      );
      if (result.changes === 0) throw new Error(builtinNotEditable);
      return requireProduct(id);
    },
    async archiveProduct(id, archived = true) {
      const result = await db.execute(
        "UPDATE health_products SET archived = ?, updated_at = ? WHERE id = ? AND source = 'user'",
        [archived ? 1 : 0, clock.now(), id],
      );
      if (result.changes === 0) throw new Error(builtinNotArchivable);
    },
    async copyProduct(id) {
      const source = await requireProduct(id);
      return createProduct(source);
    },
    async createDish(name, items, totalG = null) {
      const id = clock.newId();
      const now = clock.now();
      const trimmed = name.trim();
      await db.batch([
        {
          sql: `INSERT INTO health_dishes (id, name, name_search, total_g, created_at, updated_at)
                VALUES (?, ?, ?, ?, ?, ?)`,
          params: [id, trimmed, normalizeName(trimmed), totalG, now, now],
        },
        ...itemStatements(id, items),
      ]);
      return id;
    },
    async updateDish(id, name, items, totalG) {
      const trimmed = name.trim();
      await db.batch([
        {
          sql: `UPDATE health_dishes SET name = ?, name_search = ?, total_g = ?, updated_at = ?
                 WHERE id = ?`,
          params: [trimmed, normalizeName(trimmed), totalG, clock.now(), id],
        },
        { sql: "DELETE FROM health_dish_items WHERE dish_id = ?", params: [id] },
        ...itemStatements(id, items),
      ]);
    },
    async archiveDish(id) {
      await db.execute("UPDATE health_dishes SET archived = 1, updated_at = ? WHERE id = ?", [
        clock.now(),
        id,
      ]);
    },
    async listDishes(query = "") {
      const rows = await db.query(
        `SELECT id, name, total_g, uses FROM health_dishes WHERE archived = 0
          ORDER BY uses DESC, name_search ASC`,
      );
      const dishes: Dish[] = [];
      for (const row of rows) {
        const name = String(row.name);
        if (!nameMatches(name, query)) continue;
        // One read per dish: a person keeps a handful of dishes.
        const items = await db.query(
          `SELECT i.grams AS item_grams, p.* FROM health_dish_items i
             JOIN health_products p ON p.id = i.product_id
            WHERE i.dish_id = ? ORDER BY i.rowid`,
          [row.id as string],
        );
        dishes.push({
          id: String(row.id),
          name,
          total_g: typeof row.total_g === "number" ? row.total_g : null,
          uses: Number(row.uses),
          items: items.map((item) => {
            const product = productFromRow(item);
            return { product_id: product.id, grams: Number(item.item_grams), product };
          }),
        });
      }
      return dishes;
    },
    dishNutrients,
    async addFoodFromProduct(date, meal, productId, grams, title) {
      const product = await requireProduct(productId);
      const figures = nutrientsForGrams(product, grams);
      const shownTitle = title?.trim() ? title.trim() : product.name;
      return insertEntry(
        { date, meal, product_id: product.id, dish_id: null, title: shownTitle, grams, ...figures },
        [{ sql: "UPDATE health_products SET uses = uses + 1 WHERE id = ?", params: [product.id] }],
      );
    },
    async addFoodFromDish(date, meal, dish, grams) {
      const figures = nutrientsForGrams(dishNutrients(dish), grams);
      return insertEntry(
        { date, meal, product_id: null, dish_id: dish.id, title: dish.name, grams, ...figures },
        [{ sql: "UPDATE health_dishes SET uses = uses + 1 WHERE id = ?", params: [dish.id] }],
      );
    },
    async addQuickFood(date, meal, input, saveAsProduct = false) {
      const figures = [input.kcal, input.grams, input.protein, input.fat, input.carbs];
      if (figures.some((value) => value !== null && value !== undefined && !(value >= 0))) {
        throw new Error(negativeFoodValue);
      }
      const product = saveAsProduct ? await createProduct(productFromQuickEntry(input)) : null;
      const grams = input.grams ?? null;
      return insertEntry(
        {
          date,
          meal,
          product_id: product?.id ?? null,
          dish_id: null,
          title: input.title.trim(),
          grams,
          kcal: Math.round(input.kcal),
          protein: input.protein ?? null,
          fat: input.fat ?? null,
          carbs: input.carbs ?? null,
        },
        [],
      );
    },
    async updateFood(entry, change) {
      return food.update(entry.id, editedFood(entry, change));
    },
    async listFood(date) {
      return food.list({ where: { date } });
    },
    async eatenOn(date) {
      const rows = await db.query(
        `SELECT COALESCE(SUM(kcal), 0) AS kcal, COALESCE(SUM(protein), 0) AS protein,
                COALESCE(SUM(fat), 0) AS fat, COALESCE(SUM(carbs), 0) AS carbs
           FROM health_food WHERE date = ? AND deleted_at IS NULL`,
        [date],
      );
      const row = rows[0] ?? {};
      return {
        kcal: Number(row.kcal ?? 0),
        protein: Number(row.protein ?? 0),
        fat: Number(row.fat ?? 0),
        carbs: Number(row.carbs ?? 0),
      };
    },
    async kcalByDay(from, to) {
      const rows = await db.query(
        `SELECT date, SUM(eaten) AS eaten, SUM(burned) AS burned FROM (
           SELECT date, kcal AS eaten, 0 AS burned FROM health_food
            WHERE deleted_at IS NULL AND date >= ? AND date <= ?
           UNION ALL
           SELECT date, 0, COALESCE(kcal, 0) FROM health_activity
            WHERE deleted_at IS NULL AND date >= ? AND date <= ?
         ) GROUP BY date ORDER BY date ASC`,
        [from, to, from, to],
      );
      return rows.map((row) => ({
        date: String(row.date),
        eaten: Number(row.eaten ?? 0),
        burned: Number(row.burned ?? 0),
      }));
    },
  };
}
