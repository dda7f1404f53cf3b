import { useState } from "react";
import { Button } from "@shell/ui/Button";
import { Field } from "@shell/ui/Field";
import { DateInput, TextArea, TextInput } from "@shell/ui/TextInput";
import { t, tDynamic } from "@shell/i18n/translate";
import { isCalendarDate } from "@data/days";
import { journalPromptStart } from "../dailyQuestions";
import {
  answerJournalPrompt,
  appendTag,
  journalCanSave,
  parseTags,
  remainingSuggestions,
  splitSuggestions,
} from "../entryForm";
import type { NoteValues } from "../journalsRepository";
import type { Journal, JournalNote, Mood } from "../model";
import { MoodPicker } from "./MoodPicker";
import styles from "./Journals.module.css";

export interface NoteFormProps {
  journal: Journal;
  today: string;
  /** The note being edited; none for a new entry. */
  note?: JournalNote;
  busy: boolean;
  /** Resolves when stored; the form of a new entry is then cleared except its date. */
  onSave: (values: NoteValues) => Promise<unknown>;
}

/** The entry form of a journal, for a new entry and in the edit dialog. */
export function NoteForm({ journal, today, note, busy, onSave }: NoteFormProps) {
  const [mood, setMood] = useState<Mood | null>(note?.mood ?? null);
  const [date, setDate] = useState(note?.date ?? today);
  const [about, setAbout] = useState(note?.about ?? "");
  const [title, setTitle] = useState(note?.title ?? "");
  const [text, setText] = useState(note?.text ?? "");
  const [tags, setTags] = useState(note?.tags.join(", ") ?? "");
  const [promptIndex, setPromptIndex] = useState(() => journalPromptStart(today));
  const prompt = tDynamic(`journals.prompts.${journal.kind}.p${promptIndex + 1}`);
  const suggestions = remainingSuggestions(
    tags,
    splitSuggestions(tDynamic(`journals.suggest.${journal.kind}`)),
  );
  const canSave = journalCanSave(text, title) && isCalendarDate(date) && !busy;

  const save = () => {
    if (!canSave) return;
    const values: NoteValues = {
      journalId: journal.id,
      date,
      mood,
      about: about.trim() || null,
      title: title.trim() || null,
      text: text.trim(),
      tags: parseTags(tags),
    };
    void onSave(values).then(() => {
      if (note) return;
      setMood(null);
      setAbout("");
      setTitle("");
      setText("");
      setTags("");
    });
  };

  return (
    <form
      className={styles.form}
      aria-label={note ? t("journals.edit") : t("journals.new")}
      onSubmit={(event) => {
        event.preventDefault();
        save();
      }}
    >
      {note ? null : (
        <div className={styles.prompt}>
          <span className={styles.promptTitle}>{t("journals.promptLabel")}</span>
          <span>{prompt}</span>
          <div className={styles.row}>
            <Button
              type="button"
              size="small"
              variant="outline"
              onClick={() => setText(answerJournalPrompt(text, prompt))}
            >
              {t("journals.usePrompt")}
            </Button>
            <Button
              type="button"
              size="small"
              variant="ghost"
              onClick={() => setPromptIndex((promptIndex + 1) % 8)}
            >
              {t("journals.anotherPrompt")}
            </Button>
          </div>
        </div>
      )}
      <MoodPicker value={mood} onChange={setMood} />
      <div className={styles.row}>
        <Field label={t("journals.date")}>
          {(control) => (
            <DateInput {...control} value={date} onChange={(e) => setDate(e.target.value)} />
          )}
        </Field>
        <Field label={tDynamic(`journals.about.${journal.kind}`)}>
          {(control) => (
            <TextInput {...control} value={about} onChange={(e) => setAbout(e.target.value)} />
          )}
        </Field>
      </div>
      <Field label={t("journals.titleField")}>
        {(control) => (
          <TextInput {...control} value={title} onChange={(e) => setTitle(e.target.value)} />
        )}
      </Field>
      <Field label={t("journals.text")}>
        {(control) => (
          <TextArea
            {...control}
            rows={note ? 8 : 5}
            placeholder={t("journals.textPh")}
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
        )}
      </Field>
      <Field label={t("journals.tags")} hint={t("journals.tagsHint")}>
        {(control) => (
          <TextInput {...control} value={tags} onChange={(e) => setTags(e.target.value)} />
        )}
      </Field>
      {suggestions.length > 0 ? (
        <div className={styles.row}>
          {suggestions.map((word) => (
            <button
              key={word}
              type="button"
              className={styles.chip}
              onClick={() => setTags(appendTag(tags, word))}
            >
              {`+ ${word}`}
            </button>
          ))}
        </div>
      ) : null}
      <div className={styles.row}>
        <Button type="submit" disabled={!canSave}>
          {t("journals.save")}
        </Button>
      </div>
    </form>
  );
}
