import { useCallback, useState } from "react";
import { requestAiHelper, useAiRequest } from "@cloud/ai";
import { shiftMonth } from "@data/days";
import { formatMonth } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { AiDraftNote, AiRequestView } from "@shell/ui/AiRequestView";
import { Dialog } from "@shell/ui/Dialog";
import type { BusinessData } from "../loadBusiness";
import type { Business } from "../model";
import {
  type BusinessReviewRequest,
  businessReviewRequest,
  readBusinessReview,
} from "../reviewRequest";
import styles from "./Business.module.css";

/** "Business review": the assistant's view of the six months ending with `month`. */
export function BusinessReviewDialog({
  business,
  data,
  month,
  onClose,
}: {
  business: Business;
  data: Pick<BusinessData, "records" | "categories" | "experiments">;
  month: string;
  onClose: () => void;
}) {
  // The review is asked for the figures as they were when the dialog opened.
  const [request] = useState(() =>
    businessReviewRequest(business, data.records, data.categories, data.experiments, month),
  );
  const description = `${business.title} · ${formatMonth(shiftMonth(month, -5))} — ${formatMonth(month)}`;
  if (request === null) {
    return (
      <Dialog open onClose={onClose} title={t("ai.businessTitle")} description={description}>
        <p className={styles.hint}>{t("ai.businessNoData")}</p>
      </Dialog>
    );
  }
  return <ReviewRequestDialog request={request} description={description} onClose={onClose} />;
}

function ReviewRequestDialog({
  request,
  description,
  onClose,
}: {
  request: BusinessReviewRequest;
  description: string;
  onClose: () => void;
}) {
  const answer = useAiRequest(
    useCallback(
      async (api) => {
        const { role, ...fields } = request;
        return readBusinessReview(await requestAiHelper(api, role, fields));
      },
      [request],
    ),
  );
  return (
    <Dialog
      open
      onClose={onClose}
      title={t("ai.businessTitle")}
      description={description}
      className={styles.reviewDialog}
      footer={answer.status === "done" ? <AiDraftNote /> : undefined}
    >
      <AiRequestView state={answer} onRetry={answer.retry}>
        {() =>
          answer.status === "done" ? (
            <div className={styles.stack}>
              {answer.result.dynamics !== "" ? (
                <section aria-label={t("ai.dynamics")} className={styles.reviewSection}>
                  <h3 className={styles.reviewHeading}>{t("ai.dynamics")}</h3>
                  <p>{answer.result.dynamics}</p>
                </section>
              ) : null}
              <ReviewList title={t("ai.observations")} items={answer.result.observations} />
              <ReviewList title={t("ai.questions")} items={answer.result.questions} />
              <p className={styles.hint}>{t("ai.businessDisclaimer")}</p>
            </div>
          ) : null
        }
      </AiRequestView>
    </Dialog>
  );
}

function ReviewList({ title, items }: { title: string; items: readonly string[] }) {
  if (items.length === 0) return null;
  return (
    <section aria-label={title} className={styles.reviewSection}>
      <h3 className={styles.reviewHeading}>{title}</h3>
      <ul className={styles.reviewList}>
        {items.map((item, index) => (
          <li key={index}>{item}</li>
        ))}
      </ul>
    </section>
  );
}
