import { type FormEvent, type KeyboardEvent, useState } from "react";
import { aiErrorMessage, requestAiHelper } from "@cloud/ai";
import { useCloud } from "@cloud/cloudContext";
import { t } from "@shell/i18n/translate";
import { useStartState } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Checkbox } from "@shell/ui/Checkbox";
import { Field } from "@shell/ui/Field";
import { TextArea } from "@shell/ui/TextInput";
import { askContext } from "../../medical/askContext";
import { useHealthRepository } from "../../useHealthQueries";
import styles from "./Medical.module.css";

interface Answer {
  id: number;
  question: string;
  answer: string;
  urgent: boolean;
  disclaimer: string;
}

// Answers live as long as the application runs, never in the database.
const answers: Answer[] = [];
let answerCount = 0;

export function AskTab({ today }: { today: string }) {
  const insideHost = useStartState().status !== "preview";
  const { api } = useCloud();
  const repo = useHealthRepository();
  const [question, setQuestion] = useState("");
  const [withContext, setWithContext] = useState(false);
  const [thinking, setThinking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [shown, setShown] = useState<readonly Answer[]>(answers);

  async function ask() {
    const text = question.trim();
    if (text === "") {
      setError(t("health.ask.blank"));
      return;
    }
    setThinking(true);
    setError(null);
    try {
      const context = withContext
        ? askContext(await repo.medical.meds.list(), await repo.medical.labs.list(), today)
        : { meds: [], labs: [] };
      const result = await requestAiHelper(api, "health_qa", {
        question: text,
        meds: context.meds,
        labs: context.labs,
      });
      if (typeof result.answer !== "string") throw new Error("malformed answer");
      answers.unshift({
        id: ++answerCount,
        question: text,
        answer: result.answer,
        urgent: result.urgent === true,
        disclaimer:
          typeof result.disclaimer === "string" && result.disclaimer.trim() !== ""
            ? result.disclaimer
            : t("health.ask.disclaimer"),
      });
      setShown([...answers]);
      setQuestion("");
    } catch (failure) {
      setError(aiErrorMessage(failure));
    } finally {
      setThinking(false);
    }
  }

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!thinking) void ask();
  };
  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      if (!thinking) void ask();
    }
  };

  return (
    <div className={styles.stack}>
      <SectionCard title={t("health.ask.title")}>
        <p>{t("health.ask.text")}</p>
        {!insideHost ? (
          <p className={styles.note}>{t("health.ask.browserOnly")}</p>
        ) : (
          <form className={styles.form} onSubmit={submit}>
            <Field label={t("health.ask.question")} error={error ?? undefined}>
              {(control) => (
                <TextArea
                  {...control}
                  rows={3}
                  placeholder={t("health.ask.placeholder")}
                  value={question}
                  onChange={(event) => setQuestion(event.target.value)}
                  onKeyDown={keyDown}
                />
              )}
            </Field>
            <Checkbox
              label={t("health.ask.context")}
              checked={withContext}
              onChange={(event) => setWithContext(event.target.checked)}
            />
            <p className={styles.note}>{t("health.ask.contextHint")}</p>
            <div className={styles.actions}>
              <Button type="submit" variant="primary" disabled={thinking}>
                {thinking ? t("health.ask.thinking") : t("health.ask.send")}
              </Button>
              <span className={styles.urgent}>{t("health.ask.urgent")}</span>
            </div>
          </form>
        )}
      </SectionCard>
      {shown.length > 0 ? (
        <SectionCard title={t("health.ask.answers")}>
          <div data-testid="answers">
            {shown.map((item) => (
              <article key={item.id} className={styles.answer}>
                <strong>{item.question}</strong>
                {item.urgent ? <p className={styles.urgent}>{t("health.ask.urgent")}</p> : null}
                <p>{item.answer}</p>
                <p className={styles.note}>{item.disclaimer}</p>
              </article>
            ))}
          </div>
        </SectionCard>
      ) : null}
    </div>
  );
}
