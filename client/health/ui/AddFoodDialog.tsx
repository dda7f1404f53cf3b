import { useState } from "react";
import { formatNumber } from "@shell/format/format";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { Checkbox } from "@shell/ui/Checkbox";
import { Dialog } from "@shell/ui/Dialog";
import { Tabs } from "@shell/ui/Tabs";
import { TextField } from "@shell/ui/TextField";
import { useToast } from "@shell/ui/toastContext";
import { readLenientNumber, isNegativeNumber } from "../formNumbers";
import { mealLabel } from "../labels";
import type { Dish, Meal, Product } from "../model";
import type { QuickFoodInput } from "../nutrition";
import { useHealthMutation } from "../useHealthMutations";
import { useDishes, useHealthRepository, useProductSearch } from "../useHealthQueries";
import styles from "./HealthPage.module.css";
import { PortionBox } from "./PortionBox";
import { ProductResults } from "./ProductResults";

type Chosen = { kind: "product"; product: Product } | { kind: "dish"; dish: Dish };

/** Adding food to a meal: search the catalogue, pick a dish, or type a quick entry. */
export function AddFoodDialog({
  date,
  meal,
  onClose,
  onEditor,
}: {
  date: string;
  meal: Meal;
  onClose: () => void;
  onEditor: (kind: "product" | "dish") => void;
}) {
  const toast = useToast();
  const [tab, setTab] = useState("products");
  const done = () => {
    toast.show(t("health.saved"), "success");
    onClose();
  };
  const addProduct = useHealthMutation(
    (repo, v: { product: Product; grams: number }) =>
      repo.addFoodFromProduct(date, meal, v.product.id, v.grams, v.product.name),
    { onSuccess: done },
  );
  const addDish = useHealthMutation(
    (repo, v: { dish: Dish; grams: number }) => repo.addFoodFromDish(date, meal, v.dish, v.grams),
    { onSuccess: done },
  );
  const addQuick = useHealthMutation(
    (repo, v: { input: QuickFoodInput; save: boolean }) =>
      repo.addQuickFood(date, meal, v.input, v.save),
    { onSuccess: done },
  );
  const busy = addProduct.isPending || addDish.isPending || addQuick.isPending;

  return (
    <Dialog
      open
      onClose={onClose}
      title={`${t("health.food.title")} · ${mealLabel(meal)}`}
      footer={
        <>
          <Button variant="outline" onClick={() => onEditor("product")}>
            {t("health.products.add")}
          </Button>
          <Button
            variant="outline"
            onClick={() => {
              setTab("dishes");
              onEditor("dish");
            }}
          >
            {t("health.products.addDish")}
          </Button>
        </>
      }
    >
      <Tabs
        value={tab}
        onValueChange={setTab}
        tabs={[
          {
            value: "products",
            label: t("health.food.tabProducts"),
            content: (
              <ProductsTab
                busy={busy}
                onAdd={(product, grams) => addProduct.mutate({ product, grams })}
              />
            ),
          },
          {
            value: "dishes",
            label: t("health.food.tabDishes"),
            content: (
              <DishesTab busy={busy} onAdd={(dish, grams) => addDish.mutate({ dish, grams })} />
            ),
          },
          {
            value: "quick",
            label: t("health.food.tabQuick"),
            content: (
              <QuickTab busy={busy} onAdd={(input, save) => addQuick.mutate({ input, save })} />
            ),
          },
        ]}
      />
    </Dialog>
  );
}

function ProductsTab({
  busy,
  onAdd,
}: {
  busy: boolean;
  onAdd: (product: Product, grams: number) => void;
}) {
  const locale = useActiveLocale();
  const [query, setQuery] = useState("");
  const [chosen, setChosen] = useState<Chosen | null>(null);
  const search = useProductSearch(query, locale);
  const results = search.data ?? [];
  return (
    <div className={styles.form}>
      <TextField
        label={t("health.food.search")}
        hint={t("health.food.searchHint")}
        type="search"
        autoFocus
        value={query}
        onValueChange={(value) => {
          setQuery(value);
          setChosen(null);
        }}
      />
      {chosen?.kind === "product" ? (
        <PortionBox
          key={chosen.product.id}
          name={chosen.product.name}
          per100={chosen.product}
          approx={chosen.product.approx}
          busy={busy}
          onAdd={(grams) => onAdd(chosen.product, grams)}
        />
      ) : search.data && results.length === 0 ? (
        <p className={styles.note}>{t("health.food.noResults")}</p>
      ) : (
        <ProductResults
          label={t("health.food.tabProducts")}
          products={results}
          onChoose={(product) => setChosen({ kind: "product", product })}
        />
      )}
    </div>
  );
}

function DishesTab({ busy, onAdd }: { busy: boolean; onAdd: (dish: Dish, grams: number) => void }) {
  const dishes = useDishes();
  const repo = useHealthRepository();
  const [chosen, setChosen] = useState<Dish | null>(null);
  if (chosen) {
    return (
      <PortionBox
        name={chosen.name}
        per100={repo.dishNutrients(chosen)}
        approx={false}
        busy={busy}
        onAdd={(grams) => onAdd(chosen, grams)}
      />
    );
  }
  if (dishes.data && dishes.data.length === 0) {
    return <p className={styles.note}>{t("health.food.noDishes")}</p>;
  }
  return (
    <ul className={styles.results} aria-label={t("health.food.tabDishes")}>
      {(dishes.data ?? []).map((dish) => (
        <li key={dish.id}>
          <button type="button" className={styles.result} onClick={() => setChosen(dish)}>
            <span>{dish.name}</span>
            <span className={styles.rowFigure}>
              {t("health.kcal", {
                value: formatNumber(repo.dishNutrients(dish).kcal_100, {
                  maximumFractionDigits: 1,
                }),
              })}{" "}
              {t("health.per100")}
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}

function QuickTab({
  busy,
  onAdd,
}: {
  busy: boolean;
  onAdd: (input: QuickFoodInput, save: boolean) => void;
}) {
  const [title, setTitle] = useState("");
  const [kcal, setKcal] = useState("");
  const [grams, setGrams] = useState("");
  const [save, setSave] = useState(false);
  const kcalValue = readLenientNumber(kcal);
  const kcalNegative = isNegativeNumber(kcal);
  const gramsNegative = isNegativeNumber(grams);
  const ready = title.trim() !== "" && kcalValue !== null && !kcalNegative && !gramsNegative;
  return (
    <form
      className={styles.form}
      onSubmit={(event) => {
        event.preventDefault();
        if (!ready || busy) return;
        const gramsValue = readLenientNumber(grams);
        onAdd(
          { title, kcal: kcalValue, grams: gramsValue && gramsValue > 0 ? gramsValue : null },
          save,
        );
      }}
    >
      <TextField label={t("health.food.quickTitle")} value={title} onValueChange={setTitle} />
      <TextField
        label={t("health.food.quickKcal")}
        inputMode="decimal"
        error={kcalNegative ? t("health.negative") : undefined}
        value={kcal}
        onValueChange={setKcal}
      />
      <TextField
        label={t("health.food.quickGrams")}
        inputMode="decimal"
        error={gramsNegative ? t("health.negative") : undefined}
        value={grams}
        onValueChange={setGrams}
      />
      <Checkbox
        label={t("health.food.saveAsProduct")}
        checked={save}
        onChange={(event) => setSave(event.target.checked)}
      />
      <div className={styles.actions}>
        <Button type="submit" disabled={!ready || busy}>
          {t("health.food.add")}
        </Button>
      </div>
    </form>
  );
}
