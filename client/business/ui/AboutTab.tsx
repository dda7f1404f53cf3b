import { type FormEvent, useState } from "react";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Field } from "@shell/ui/Field";
import { TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import type { Business } from "../model";
import { setSelection } from "../selection";
import { useRemoveBusiness, useUpdateBusiness } from "../useBusinessMutations";
import styles from "./Business.module.css";

export function AboutTab({ business }: { business: Business }) {
  return <AboutForm key={business.id} business={business} />;
}

function AboutForm({ business }: { business: Business }) {
  const [title, setTitle] = useState(business.title);
  const [confirming, setConfirming] = useState(false);
  const update = useUpdateBusiness();
  const remove = useRemoveBusiness();
  const toast = useToast();
  const trimmed = title.trim();
  const rename = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed === "" || trimmed === business.title) return;
    update
      .mutateAsync({ id: business.id, patch: { title: trimmed } })
      .then(() => toast.success(t("business.renamed")), ignoreShownFailure);
  };
  const deleteBusiness = () => {
    if (!confirming) {
      setConfirming(true);
      return;
    }
    remove.mutateAsync(business.id).then(() => {
      setSelection({ businessId: null });
      toast.success(t("business.deleted"));
    }, ignoreShownFailure);
  };
  return (
    <SectionCard title={t("business.tabs.about")}>
      <div className={styles.stack}>
        <form className={styles.row} onSubmit={rename} aria-label={t("business.rename")}>
          <Field label={t("business.name")} className={styles.grow}>
            {(control) => (
              <TextInput
                {...control}
                value={title}
                onChange={(event) => setTitle(event.target.value)}
              />
            )}
          </Field>
          <Button
            type="submit"
            disabled={trimmed === "" || trimmed === business.title || update.isPending}
          >
            {t("business.rename")}
          </Button>
        </form>
        <p>
          {t("business.currency")}: {business.currency}
        </p>
        <div className={styles.row}>
          <Button
            variant="outline"
            onClick={() =>
              update.mutate({
                id: business.id,
                patch: { status: business.status === "active" ? "closed" : "active" },
              })
            }
          >
            {business.status === "active" ? t("business.close") : t("business.reopen")}
          </Button>
        </div>
        <div className={styles.stack}>
          {confirming ? <p role="alert">{t("business.deleteConfirm")}</p> : null}
          <div className={styles.row}>
            <Button variant="danger" onClick={deleteBusiness} disabled={remove.isPending}>
              {confirming ? `${t("business.delete")}?` : t("business.delete")}
            </Button>
            {confirming ? (
              <Button variant="ghost" onClick={() => setConfirming(false)}>
                {t("common.cancel")}
              </Button>
            ) : null}
          </div>
        </div>
      </div>
    </SectionCard>
  );
}
