import { LifeBuoy, SmilePlus, Trash2 } from "lucide-react";
import { useCallback, useDeferredValue, useMemo, useState } from "react";
import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { formatDate, formatNumber, formatWeekday } from "@shell/format/format";
import { translateName } from "@shell/i18n/builtinNames";
import { t, useActiveLocale } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { Dialog } from "@shell/ui/Dialog";
import { EmptyState } from "@shell/ui/EmptyState";
import { PageHeader } from "@shell/ui/PageHeader";
import { SegmentedControl } from "@shell/ui/SegmentedControl";
import { TextArea, TextInput } from "@shell/ui/TextInput";
import { useToast } from "@shell/ui/toastContext";
import { questionOfTheDay } from "../dailyQuestions";
import { appendDiaryQuestion, diaryCanSave, normaliseWord } from "../entryForm";
import { groupDiaryEntries } from "../entryLists";
import type { DiaryEntry, Mood } from "../model";
import { MIN_DAYS_WITH } from "../moodLinks";
import { useCreateDiaryEntry, useRemoveDiaryEntry } from "../useJournalMutations";
import { useDiaryEntries, useMoodLinks, useMoodSeries, useToday } from "../useJournalQueries";
import { Conversation } from "./Conversation";
import { CrisisDialog } from "./CrisisDialog";
import { MoodChart } from "./MoodChart";
import { MoodMark, MoodPicker } from "./MoodPicker";
import styles from "./Journals.module.css";

/**
 * The Companion page: until its warning is acknowledged only the header and the banner show;
 * then the conversation and the mood diary's cards.
 */
export function CompanionPage() {
  const today = useToday();
  const warning = useSetting("support.warning_ack");
  const setSetting = useSetSetting();
  const [crisisOpen, setCrisisOpen] = useState(false);
  const openCrisis = useCallback(() => setCrisisOpen(true), []);
  const acknowledged = warning.value === true;
  return (
    <div className={styles.page}>
      <PageHeader
        title={t("support.title")}
        actions={
          <Button variant="danger" onClick={openCrisis}>
            <LifeBuoy aria-hidden="true" size={18} />
            {t("support.helpNow")}
          </Button>
        }
      />
      <p className={styles.banner} role="note">
        {t("support.banner")}
      </p>
      {acknowledged ? (
        <>
          <Conversation onCrisis={openCrisis} />
          <NewDiaryEntry today={today} />
          <MoodChartCard today={today} />
          <MoodLinksCard today={today} />
          <DiaryList />
          <p className={styles.muted}>{t("support.localOnly")}</p>
        </>
      ) : null}
      <Dialog
        open={warning.isSuccess && !acknowledged && !crisisOpen}
        dismissible={false}
        onClose={() => undefined}
        title={t("support.warningTitle")}
        description={t("support.warningText")}
        footer={
          <>
            <Button variant="danger" onClick={openCrisis}>
              {t("support.helpNow")}
            </Button>
            <Button onClick={() => setSetting.mutate({ key: "support.warning_ack", value: true })}>
              {t("support.warningOk")}
            </Button>
          </>
        }
      />
      <CrisisDialog open={crisisOpen} onClose={() => setCrisisOpen(false)} />
    </div>
  );
}

const wordList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((w): w is string => typeof w === "string") : [];

function toggle(list: readonly string[], word: string): string[] {
  return list.includes(word) ? list.filter((w) => w !== word) : [...list, word];
}

function NewDiaryEntry({ today }: { today: string }) {
  const locale = useActiveLocale();
  const toast = useToast();
  const create = useCreateDiaryEntry();
  const setSetting = useSetSetting();
  const emotionSetting = useSetting("support.emotions");
  const tagSetting = useSetting("support.activity_tags");
  const [text, setText] = useState("");
  const [mood, setMood] = useState<Mood | null>(null);
  const [emotions, setEmotions] = useState<string[]>([]);
  const [tags, setTags] = useState<string[]>([]);
  const [ownEmotions, setOwnEmotions] = useState<string[]>([]);
  const [newEmotion, setNewEmotion] = useState("");
  const [newTag, setNewTag] = useState("");
  const [questionOffset, setQuestionOffset] = useState(0);
  const [questionHidden, setQuestionHidden] = useState(false);
  const question = questionOfTheDay(today, questionOffset, locale);
  const offeredEmotions = useMemo(() => {
    const words = wordList(emotionSetting.value);
    return [...words, ...ownEmotions.filter((w) => !words.includes(w))];
  }, [emotionSetting.value, ownEmotions]);
  const offeredTags = wordList(tagSetting.value);
  const canSave = diaryCanSave(text, mood) && !create.isPending;

  const save = () => {
    if (!canSave) return;
    create
      .mutateAsync({ date: today, text: text.trim() || null, mood, emotions, tags })
      .then(() => {
        setText("");
        setMood(null);
        setEmotions([]);
        setTags([]);
        toast.success(t("support.saved"));
      }, ignoreShownFailure);
  };
  const addEmotion = () => {
    const word = normaliseWord(newEmotion);
    if (word === "") return;
    if (!offeredEmotions.includes(word)) setOwnEmotions([...ownEmotions, word]);
    if (!emotions.includes(word)) setEmotions([...emotions, word]);
    setNewEmotion("");
  };
  const addTag = () => {
    const word = normaliseWord(newTag);
    if (word === "") return;
    if (!offeredTags.includes(word)) {
      setSetting.mutate({ key: "support.activity_tags", value: [...offeredTags, word] });
    }
    if (!tags.includes(word)) setTags([...tags, word]);
    setNewTag("");
  };

  return (
    <SectionCard title={t("support.newEntry")}>
      <div className={styles.form}>
        {questionHidden ? null : (
          <div className={styles.prompt}>
            <span className={styles.promptTitle}>{t("support.promptTitle")}</span>
            <span>{question}</span>
            <div className={styles.row}>
              <Button
                size="small"
                variant="outline"
                onClick={() => setText(appendDiaryQuestion(text, question))}
              >
                {t("support.promptAnswer")}
              </Button>
              <Button size="small" variant="ghost" onClick={() => setQuestionOffset((n) => n + 1)}>
                {t("support.promptOther")}
              </Button>
              <Button size="small" variant="ghost" onClick={() => setQuestionHidden(true)}>
                {t("support.promptSkip")}
              </Button>
            </div>
          </div>
        )}
        <TextArea
          aria-label={t("support.placeholder")}
          placeholder={t("support.placeholder")}
          rows={4}
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
        <MoodPicker value={mood} onChange={setMood} />
        <WordChips
          label={t("support.emotions")}
          words={offeredEmotions}
          chosen={emotions}
          onToggle={(word) => setEmotions(toggle(emotions, word))}
          show={(word) => translateName(word, locale)}
        />
        <AddWord
          label={t("support.addEmotion")}
          value={newEmotion}
          onChange={setNewEmotion}
          onAdd={addEmotion}
        />
        <WordChips
          label={t("support.tags")}
          words={offeredTags}
          chosen={tags}
          onToggle={(word) => setTags(toggle(tags, word))}
          show={(word) => `#${translateName(word, locale)}`}
        />
        <AddWord label={t("support.addTag")} value={newTag} onChange={setNewTag} onAdd={addTag} />
        <div className={styles.row}>
          <Button disabled={!canSave} onClick={save}>
            {t("support.save")}
          </Button>
        </div>
      </div>
    </SectionCard>
  );
}

function WordChips({
  label,
  words,
  chosen,
  onToggle,
  show,
}: {
  label: string;
  words: readonly string[];
  chosen: readonly string[];
  onToggle: (word: string) => void;
  show: (word: string) => string;
}) {
  return (
    <div role="group" aria-label={label} className={styles.form}>
      <span className={styles.promptTitle}>{label}</span>
      <div className={styles.row}>
        {words.map((word) => (
          <button
            key={word}
            type="button"
            className={styles.chip}
            aria-pressed={chosen.includes(word)}
            onClick={() => onToggle(word)}
          >
            {show(word)}
          </button>
        ))}
      </div>
    </div>
  );
}

function AddWord({
  label,
  value,
  onChange,
  onAdd,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  onAdd: () => void;
}) {
  return (
    <form
      className={styles.row}
      aria-label={label}
      onSubmit={(event) => {
        event.preventDefault();
        onAdd();
      }}
    >
      <TextInput
        aria-label={label}
        placeholder={label}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
      <Button type="submit" size="small" variant="outline" disabled={value.trim() === ""}>
        {t("support.addEmotionButton")}
      </Button>
    </form>
  );
}

type ChartDays = "30" | "90";

function MoodChartCard({ today }: { today: string }) {
  const [days, setDays] = useState<ChartDays>("30");
  const series = useMoodSeries(today, Number(days));
  const points = series.data ?? [];
  return (
    <SectionCard
      title={t("support.chart")}
      action={
        <SegmentedControl<ChartDays>
          label={t("support.chart")}
          value={days}
          onChange={setDays}
          segments={[
            { value: "30", label: t("support.days", { n: 30 }) },
            { value: "90", label: t("support.days", { n: 90 }) },
          ]}
        />
      }
    >
      {series.isSuccess && points.length < 2 ? (
        <p className={styles.muted}>{t("support.noChart")}</p>
      ) : (
        <MoodChart points={points} today={today} days={Number(days)} />
      )}
    </SectionCard>
  );
}

function MoodLinksCard({ today }: { today: string }) {
  const locale = useActiveLocale();
  const links = useMoodLinks(today);
  const shown = (links.data ?? []).slice(0, 6);
  return (
    <SectionCard title={t("support.links")}>
      <p className={styles.muted}>{t("support.linksHint")}</p>
      {links.isSuccess && shown.length === 0 ? (
        <p data-mood-links="0">{t("support.linksEmpty", { n: MIN_DAYS_WITH })}</p>
      ) : (
        <ul className={styles.links} aria-label={t("support.links")} data-mood-links={shown.length}>
          {shown.map((link) => {
            const params = {
              tag: translateName(link.tag, locale),
              diff: formatNumber(Math.abs(link.diff), { maximumFractionDigits: 1 }),
            };
            const up = link.diff > 0;
            return (
              <li key={link.tag} className={styles.row}>
                <span className={up ? styles.up : styles.down} aria-hidden="true">
                  {up ? "▲" : "▼"}
                </span>
                <span>{up ? t("support.linkUp", params) : t("support.linkDown", params)}</span>
                <span className={styles.muted}>{t("support.linkDays", { n: link.days })}</span>
              </li>
            );
          })}
        </ul>
      )}
    </SectionCard>
  );
}

function DiaryList() {
  const entries = useDiaryEntries();
  // The list of up to 200 entries is drawn after the chart and the links, not with them.
  const shownEntries = useDeferredValue(entries.data, undefined);
  const groups = useMemo(() => groupDiaryEntries(shownEntries ?? []), [shownEntries]);
  if (entries.isSuccess && shownEntries !== undefined && groups.length === 0) {
    return <EmptyState icon={<SmilePlus aria-hidden="true" />} title={t("support.empty")} />;
  }
  return (
    <section className={styles.stack}>
      {groups.map((group) => (
        <div key={group.date} className={styles.stack}>
          <h3 className={styles.groupTitle}>
            {`${formatWeekday(group.date, "long")}, ${formatDate(group.date, "dayMonth")}`}
          </h3>
          <ul className={styles.list}>
            {group.entries.map((entry) => (
              <DiaryItem key={entry.id} entry={entry} />
            ))}
          </ul>
        </div>
      ))}
    </section>
  );
}

function DiaryItem({ entry }: { entry: DiaryEntry }) {
  const locale = useActiveLocale();
  const remove = useRemoveDiaryEntry();
  return (
    <li className={styles.note}>
      <div className={styles.noteHead}>
        <MoodMark mood={entry.mood} />
        {entry.origin === "bot" ? (
          <span className={styles.muted}>{`· ${t("support.fromBot")}`}</span>
        ) : null}
        <Button
          size="icon"
          variant="ghost"
          aria-label={t("support.deleteEntry")}
          title={t("support.deleteEntry")}
          onClick={() => remove.mutate(entry.id)}
        >
          <Trash2 aria-hidden="true" size={16} />
        </Button>
      </div>
      {entry.text ? <p className={styles.noteText}>{entry.text}</p> : null}
      {entry.emotions.length + entry.tags.length > 0 ? (
        <div className={styles.row}>
          {entry.emotions.map((word) => (
            <span key={`e-${word}`} className={styles.tag}>
              {translateName(word, locale)}
            </span>
          ))}
          {entry.tags.map((word) => (
            <span key={`t-${word}`} className={styles.tag}>
              {`#${translateName(word, locale)}`}
            </span>
          ))}
        </div>
      ) : null}
    </li>
  );
}
