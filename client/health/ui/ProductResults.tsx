import { formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import type { Product } from "../model";
import styles from "./HealthPage.module.css";

/** Search results: name, approximate and own marks, kcal per 100 g. */
export function ProductResults({
  products,
  onChoose,
  label,
}: {
  products: readonly Product[];
  onChoose: (product: Product) => void;
  label: string;
}) {
  return (
    <ul className={styles.results} aria-label={label}>
      {products.map((product) => (
        <li key={product.id}>
          <button type="button" className={styles.result} onClick={() => onChoose(product)}>
            <span>
              {product.name}
              {product.approx ? (
                <span className={styles.note} title={t("health.food.approxHint")}>
                  {" · "}
                  {t("health.food.approx")}
                </span>
              ) : null}
              {product.source === "user" ? (
                <span className={styles.note}>
                  {" · "}
                  {t("health.food.mine")}
                </span>
              ) : null}
            </span>
            <span className={styles.rowFigure}>
              {t("health.kcal", {
                value: formatNumber(product.kcal_100, { maximumFractionDigits: 1 }),
              })}{" "}
              {t("health.per100")}
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}
