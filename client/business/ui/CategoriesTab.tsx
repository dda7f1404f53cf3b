import { type FormEvent, useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { translateName } from "@shell/i18n/builtinNames";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Field } from "@shell/ui/Field";
import { TextInput } from "@shell/ui/TextInput";
import type { Business } from "../model";
import { useAddCategory, useSetCategoryArchived } from "../useBusinessMutations";
import { useBusinessData } from "../useBusinessQueries";
import styles from "./Business.module.css";
import { ReadFailure } from "@shell/ui/ReadFailure";

export function CategoriesTab({ business }: { business: Business }) {
  const data = useBusinessData(business.id);
  const [name, setName] = useState("");
  const add = useAddCategory();
  const archive = useSetCategoryArchived();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === "") return;
    add.mutateAsync({ businessId: business.id, name }).then(() => setName(""), ignoreShownFailure);
  };
  return (
    <SectionCard title={t("business.tabs.categories")}>
      <div className={styles.stack}>
        <form className={styles.row} onSubmit={submit} aria-label={t("business.newCategory")}>
          <Field label={t("business.newCategory")} className={styles.grow}>
            {(control) => (
              <TextInput
                {...control}
                value={name}
                onChange={(event) => setName(event.target.value)}
              />
            )}
          </Field>
          <Button type="submit" disabled={name.trim() === "" || add.isPending}>
            {t("business.add")}
          </Button>
        </form>
        {data.isPending ? (
          <p className={styles.status}>{t("common.loading")}</p>
        ) : data.isError ? (
          <ReadFailure error={data.error} onRetry={data.refetch} />
        ) : (
          <ul className={styles.list}>
            {data.data.categories.map((category) => (
              <li key={category.id} className={styles.item}>
                <span className={styles.itemText}>
                  {category.archived ? (
                    <span>
                      <span className={styles.struck}>{translateName(category.name)}</span> (
                      {t("business.archived")})
                    </span>
                  ) : (
                    <span>{translateName(category.name)}</span>
                  )}
                </span>
                <Button
                  variant="outline"
                  size="small"
                  onClick={() => archive.mutate({ id: category.id, archived: !category.archived })}
                >
                  {category.archived ? t("business.restore") : t("business.archive")}
                </Button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </SectionCard>
  );
}
