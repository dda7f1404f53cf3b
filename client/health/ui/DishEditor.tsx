import { Trash2 } from "lucide-react";
import { useState } from "react";
import { formatNumber } from "@shell/format/format";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { FormDialog } from "@shell/ui/FormDialog";
import { TextField } from "@shell/ui/TextField";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import type { DishItemInput } from "../foodRepository";
import { readLenientNumber } from "../formNumbers";
import type { Product } from "../model";
import { dishPer100 } from "../nutrition";
import { useHealthMutation } from "../useHealthMutations";
import { useProductSearch } from "../useHealthQueries";
import styles from "./HealthPage.module.css";
import { ProductResults } from "./ProductResults";

interface Item {
  product: Product;
  grams: string;
}

const oneDecimal = (value: number) => formatNumber(value, { maximumFractionDigits: 1 });

/** A dish from products: ingredients with raw grams and an optional cooked weight. */
export function DishEditor({ onClose }: { onClose: () => void }) {
  const locale = useActiveLocale();
  const toast = useToast();
  const [name, setName] = useState("");
  const [total, setTotal] = useState("");
  const [items, setItems] = useState<Item[]>([]);
  const [query, setQuery] = useState("");
  const search = useProductSearch(query, locale, query.trim() !== "");
  const read = items.map((item) => ({
    ...item.product,
    grams: readLenientNumber(item.grams) ?? 0,
  }));
  const per100 = dishPer100(read, readLenientNumber(total));
  const ready = name.trim() !== "" && items.length > 0 && read.every((item) => item.grams > 0);
  const create = useHealthMutation(
    (repo, v: { name: string; items: DishItemInput[]; total: number | null }) =>
      repo.createDish(v.name, v.items, v.total),
    {
      onSuccess: () => {
        toast.show(t("health.saved"), "success");
        onClose();
      },
    },
  );
  return (
    <FormDialog
      title={t("health.products.addDish")}
      submitLabel={t("common.save")}
      submitDisabled={!ready}
      busy={create.isPending}
      onSubmit={() =>
        create.mutate({
          name,
          items: read.map((item) => ({ product_id: item.id, grams: item.grams })),
          total: readLenientNumber(total),
        })
      }
      onClose={onClose}
    >
      <div className={styles.form}>
        <TextField label={t("health.products.dishName")} value={name} onValueChange={setName} />
        <TextField
          label={t("health.products.dishTotal")}
          hint={t("health.products.dishTotalHint")}
          inputMode="decimal"
          value={total}
          onValueChange={setTotal}
        />
        <fieldset className={styles.form}>
          <legend>{t("health.products.dishItems")}</legend>
          <ul className={styles.list}>
            {items.map((item, index) => (
              <li key={`${item.product.id}-${index}`} className={styles.row}>
                <span className={styles.rowTitle}>{item.product.name}</span>
                <TextInput
                  aria-label={t("health.products.dishItemGrams", { name: item.product.name })}
                  inputMode="decimal"
                  style={{ width: "6rem" }}
                  value={item.grams}
                  onChange={(event) =>
                    setItems((all) =>
                      all.map((other, i) =>
                        i === index ? { ...other, grams: event.target.value } : other,
                      ),
                    )
                  }
                />
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("health.products.removeItem", { name: item.product.name })}
                  onClick={() => setItems((all) => all.filter((_, i) => i !== index))}
                >
                  <Trash2 aria-hidden="true" />
                </Button>
              </li>
            ))}
          </ul>
          <TextField
            label={t("health.products.dishAddItem")}
            type="search"
            value={query}
            onValueChange={setQuery}
          />
          {query.trim() !== "" ? (
            <ProductResults
              label={t("health.food.tabProducts")}
              products={(search.data ?? []).slice(0, 8)}
              onChoose={(product) => {
                setItems((all) => [...all, { product, grams: "100" }]);
                setQuery("");
              }}
            />
          ) : null}
        </fieldset>
        <p className={styles.note}>
          {t("health.products.dishPer100", { kcal: oneDecimal(per100.kcal_100) })} ·{" "}
          {t("health.pfc", {
            p: oneDecimal(per100.protein_100),
            f: oneDecimal(per100.fat_100),
            c: oneDecimal(per100.carbs_100),
          })}
        </p>
      </div>
    </FormDialog>
  );
}
