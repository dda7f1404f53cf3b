import { clsx } from "clsx";
import { History, LifeBuoy, SendHorizontal, Trash2 } from "lucide-react";
import { type KeyboardEvent, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { chatErrorMessage, fetchAiAvailable, sendChat } from "@cloud/ai";
import { useCloud } from "@cloud/cloudContext";
import { localDayOf } from "@data/localDay";
import { effectiveTimeZone } from "@data/settings/timeZone";
import { useSetting } from "@data/settings/useSettings";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { formatDate } from "@shell/format/format";
import { translateName } from "@shell/i18n/builtinNames";
import { currentLocale, t, tDynamic } from "@shell/i18n/translate";
import { useStartState } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { useToast } from "@shell/ui/toastContext";
import { clockTime, requestWindow, sendableText } from "../chat/chatRules";
import type { ChatMessage, ChatSummary } from "../chat/chatRepository";
import { rememberChat, scopeOf, selectedChat } from "../chat/selection";
import { useChatList, useChatMessages, useRemoveChat, useSaveExchange } from "../chat/useChat";
import type { JournalKind } from "../model";
import { supportKeys } from "../journalKeys";
import { useJournalsRepositories } from "../useJournalQueries";
import styles from "./Conversation.module.css";

export interface ConversationJournal {
  id: string;
  kind: JournalKind;
  /** As shown: built-in titles translated. */
  title: string;
}

/** Text handed in from outside (a journal note's "Discuss with AI"); `seq` makes each one new. */
export interface ConversationDraft {
  text: string;
  seq: number;
}

export interface ConversationProps {
  journal?: ConversationJournal;
  draft?: ConversationDraft | null;
  onCrisis: () => void;
}

/**
 * A conversation with the AI companion, on the Companion page or about one journal's topic.
 * One send at a time; the question is stored only with its answer.
 */
export function Conversation({ journal, draft, onCrisis }: ConversationProps) {
  const journalId = journal?.id ?? null;
  const scope = scopeOf(journalId);
  const { api } = useCloud();
  const { status } = useStartState();
  const insideHost = status !== "preview";
  const repositories = useJournalsRepositories();
  const toast = useToast();
  const zone = effectiveTimeZone(useSetting("user.tz").value);
  const [chatId, setChatId] = useState<string | null>(() => selectedChat(scope));
  const [input, setInput] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [pending, setPending] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [historyShown, setHistoryShown] = useState(false);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [privacyShown, setPrivacyShown] = useState(false);
  // The newest reply, read out once; the thread itself is no live region, so opening a long
  // conversation does not make a screen reader read all of it.
  const [announced, setAnnounced] = useState("");
  const list = useChatList(journalId);
  const messages = useChatMessages(chatId);
  const save = useSaveExchange();
  const remove = useRemoveChat();
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const threadRef = useRef<HTMLDivElement>(null);
  const sendingRef = useRef(false);

  const select = (id: string | null) => {
    rememberChat(scope, id);
    setChatId(id);
    setConfirmDelete(false);
    setHistoryShown(false);
  };

  // A remembered conversation deleted elsewhere (another page, sync) is no longer selected.
  const chats = list.data;
  useEffect(() => {
    if (chatId !== null && chats && !chats.some((chat) => chat.id === chatId)) {
      rememberChat(scope, null);
      setChatId(null);
    }
  }, [chats, chatId, scope]);

  const lastDraft = useRef<number | null>(null);
  useEffect(() => {
    if (!draft || lastDraft.current === draft.seq) return;
    lastDraft.current = draft.seq;
    setInput(draft.text);
    inputRef.current?.focus();
  }, [draft]);

  const shownData = messages.data;
  const shown = useMemo(() => (chatId === null ? [] : (shownData ?? [])), [chatId, shownData]);
  useLayoutEffect(() => {
    const thread = threadRef.current;
    if (thread) thread.scrollTop = thread.scrollHeight;
  }, [shown, chatId, pending]);

  useLayoutEffect(() => {
    const area = inputRef.current;
    if (!area) return;
    area.style.height = "auto";
    area.style.height = `${area.scrollHeight}px`;
  }, [input]);

  const send = async () => {
    const text = sendableText(input);
    if (text === null || sendingRef.current) return;
    sendingRef.current = true;
    setSending(true);
    setInput("");
    setError(null);
    setPending(text);
    const target = chatId;
    try {
      const stored = target === null ? [] : await repositories.chats.messages(target);
      const answer = await sendChat(api, {
        messages: requestWindow(stored, text),
        lang: currentLocale(),
        ...(journal ? { topic: { kind: journal.kind, title: journal.title } } : {}),
      });
      const id = await save.mutateAsync({
        chatId: target,
        journalId,
        userText: text,
        reply: answer.reply,
        crisis: answer.crisis,
      });
      if (target === null) {
        rememberChat(scope, id);
        setChatId(id);
      }
      setAnnounced(answer.reply);
    } catch (failure) {
      setInput((current) => (current === "" ? text : current));
      setError(chatErrorMessage(failure));
    } finally {
      setPending(null);
      sendingRef.current = false;
      setSending(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void send();
  };

  const deleteChat = () => {
    if (chatId === null) return;
    if (!confirmDelete) {
      setConfirmDelete(true);
      return;
    }
    remove.mutateAsync(chatId).then(() => {
      select(null);
      toast.success(t("support.chat.deleted"));
    }, ignoreShownFailure);
  };

  const starters = journal
    ? [1, 2, 3].map((n) => tDynamic(`journals.prompts.${journal.kind}.p${n}`))
    : [t("support.chat.s1"), t("support.chat.s2"), t("support.chat.s3")];
  const count = chats?.length ?? 0;
  const canSend = insideHost && !sending && input.trim() !== "";
  const aiStatus = useQuery({
    queryKey: supportKeys.aiStatus,
    queryFn: () => fetchAiAvailable(api),
    enabled: insideHost,
    staleTime: 5 * 60 * 1000,
  });

  return (
    <section
      className={styles.chat}
      aria-label={journal ? t("journals.chatTitle") : t("support.chat.title")}
      data-chat-scope={scope}
    >
      <header className={styles.header}>
        <div>
          <h2 className={styles.title}>
            {journal ? t("journals.chatTitle") : t("support.chat.title")}
          </h2>
          <p className={styles.hint}>
            {journal ? tDynamic(`journals.chatHint.${journal.kind}`) : t("support.chat.hint")}
          </p>
        </div>
        {chatId !== null ? (
          <div className={styles.actions}>
            <Button
              size="small"
              variant={confirmDelete ? "danger" : "ghost"}
              aria-label={confirmDelete ? undefined : t("support.chat.delete")}
              title={confirmDelete ? undefined : t("support.chat.delete")}
              disabled={remove.isPending}
              onClick={deleteChat}
              onBlur={() => setConfirmDelete(false)}
            >
              {confirmDelete ? (
                t("support.chat.deleteConfirm")
              ) : (
                <Trash2 aria-hidden="true" size={16} />
              )}
            </Button>
            <Button size="small" variant="outline" onClick={() => select(null)}>
              {t("support.chat.clear")}
            </Button>
          </div>
        ) : null}
      </header>

      <Button
        size="small"
        variant="ghost"
        className={styles.historyToggle}
        aria-expanded={historyShown}
        onClick={() => setHistoryShown((open) => !open)}
      >
        <History aria-hidden="true" size={16} />
        {historyShown ? t("support.chat.back") : `${t("support.chat.history")} (${count})`}
      </Button>

      <div className={clsx(styles.body, historyShown && styles.historyOpen)}>
        <nav className={styles.history} aria-label={t("support.chat.history")}>
          <h3 className={styles.historyTitle}>{t("support.chat.history")}</h3>
          <ul className={styles.historyList}>
            <li>
              <button
                type="button"
                className={styles.historyItem}
                aria-current={chatId === null ? "true" : undefined}
                onClick={() => select(null)}
              >
                {t("support.chat.clear")}
              </button>
            </li>
            {(chats ?? []).map((chat) => (
              <HistoryItem
                key={chat.id}
                chat={chat}
                current={chat.id === chatId}
                zone={zone}
                onSelect={() => select(chat.id)}
              />
            ))}
          </ul>
        </nav>

        <div className={styles.main}>
          <div className={styles.thread} ref={threadRef}>
            {shown.length === 0 && pending === null ? (
              <div className={styles.starters}>
                <p className={styles.hint}>{t("support.chat.starters")}</p>
                {starters.map((starter) => (
                  <Button
                    key={starter}
                    size="small"
                    variant="outline"
                    className={styles.starter}
                    disabled={!insideHost}
                    onClick={() => {
                      setInput(starter);
                      inputRef.current?.focus();
                    }}
                  >
                    {starter}
                  </Button>
                ))}
              </div>
            ) : (
              <ol className={styles.messages}>
                {shown.map((message) => (
                  <MessageBubble
                    key={message.id}
                    message={message}
                    zone={zone}
                    onCrisis={onCrisis}
                  />
                ))}
                {pending !== null ? (
                  <li className={clsx(styles.bubble, styles.user, styles.pending)}>
                    <p className={styles.text}>{pending}</p>
                  </li>
                ) : null}
                {sending ? (
                  <li className={clsx(styles.bubble, styles.model, styles.typing)} role="status">
                    {t("support.chat.typing")}
                  </li>
                ) : null}
              </ol>
            )}
          </div>

          {aiStatus.data === false ? (
            <p className={styles.hint} role="status" data-ai-unavailable="">
              {t("ai.unavailable")}
            </p>
          ) : null}
          <form
            className={styles.composer}
            onSubmit={(event) => {
              event.preventDefault();
              void send();
            }}
          >
            <textarea
              ref={inputRef}
              className={styles.input}
              rows={1}
              value={input}
              placeholder={t("support.chat.inputPh")}
              aria-label={t("support.chat.inputPh")}
              disabled={!insideHost}
              onChange={(event) => setInput(event.target.value)}
              onKeyDown={onKeyDown}
            />
            <Button
              type="submit"
              size="icon"
              aria-label={t("support.chat.send")}
              title={t("support.chat.send")}
              disabled={!canSend}
            >
              <SendHorizontal aria-hidden="true" size={18} />
            </Button>
          </form>
          <p className="visually-hidden" aria-live="polite">
            {announced}
          </p>
          {error !== null ? (
            <p className={styles.error} role="alert">
              {error}
            </p>
          ) : null}
          <p className={styles.enterHint}>{t("support.chat.enterHint")}</p>
          <p className={styles.hint}>
            {t("support.chat.privacyShort")}{" "}
            <button
              type="button"
              className={styles.link}
              aria-expanded={privacyShown}
              onClick={() => setPrivacyShown((open) => !open)}
            >
              {t("support.chat.more")}
            </button>
          </p>
          {privacyShown ? <p className={styles.hint}>{t("support.chat.privacy")}</p> : null}
        </div>
      </div>
    </section>
  );
}

function HistoryItem({
  chat,
  current,
  zone,
  onSelect,
}: {
  chat: ChatSummary;
  current: boolean;
  zone: string;
  onSelect: () => void;
}) {
  return (
    <li>
      <button
        type="button"
        className={styles.historyItem}
        aria-current={current ? "true" : undefined}
        onClick={onSelect}
      >
        <span className={styles.historyName}>{translateName(chat.title)}</span>
        <span className={styles.hint}>
          {`${formatDate(localDayOf(chat.updatedAt, zone), "dayMonth")} · ${t("support.chat.messages", { n: chat.messages })}`}
        </span>
      </button>
    </li>
  );
}

function MessageBubble({
  message,
  zone,
  onCrisis,
}: {
  message: ChatMessage;
  zone: string;
  onCrisis: () => void;
}) {
  const mine = message.role === "user";
  return (
    <li
      className={clsx(styles.bubble, mine ? styles.user : styles.model)}
      data-role={message.role}
      data-crisis={message.crisis ? "1" : undefined}
    >
      <span className="visually-hidden">
        {mine ? t("support.chat.you") : t("support.chat.companion")}:
      </span>
      <p className={styles.text}>{message.text}</p>
      <time className={styles.time} dateTime={message.createdAt}>
        {clockTime(message.createdAt, zone)}
      </time>
      {message.crisis ? (
        <Button size="small" variant="danger" onClick={onCrisis}>
          <LifeBuoy aria-hidden="true" size={16} />
          {t("support.helpNow")}
        </Button>
      ) : null}
    </li>
  );
}
