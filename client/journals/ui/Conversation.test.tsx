// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { OfflineError } from "@cloud/ai";
import { CloudProvider, type CloudServices } from "@cloud/cloudContext";
import { createMutationStream } from "@data/mutationStream";
import { createAppQueryClient } from "@data/queryClient";
import type { Repositories, RepositoryKey } from "@data/repositories";
import { RepositoriesProvider } from "@data/repositoryContext";
import type { StartOperations } from "@data/start/startSequence";
import { createStartStore, initialStartState } from "@data/start/startStore";
import { t } from "@shell/i18n/translate";
import { StartProvider } from "@shell/session/startContext";
import { ToastProvider } from "@shell/ui/ToastProvider";
import type { ChatMessage, ChatRepository, ChatSummary } from "../chat/chatRepository";
import { chatTitle } from "../chat/chatRules";
import { Conversation, type ConversationProps } from "./Conversation";

// The conversation with an in-memory store (the real SQL is tested in chat/) and a fake
// server behind the one API client.

let chats: ChatSummary[];
let messages: ChatMessage[];
let answers: (() => Record<string, unknown>)[];
let sent: unknown[];
/** What the server says about its assistant before anything is typed. */
let assistantAvailable: boolean;

beforeEach(() => {
  chats = [];
  messages = [];
  answers = [];
  sent = [];
  assistantAvailable = true;
});
afterEach(cleanup);

let clock = 0;
const now = () => new Date(Date.UTC(2026, 11, 1, 8, 0, clock++)).toISOString();

const memoryChats: Pick<ChatRepository, "listChats" | "messages" | "saveExchange" | "remove"> = {
  listChats: async () =>
    chats.map((chat) => ({
      ...chat,
      messages: messages.filter((m) => m.chatId === chat.id).length,
    })),
  messages: async (chatId) => messages.filter((m) => m.chatId === chatId),
  async saveExchange({ chatId, userText, reply, crisis }) {
    const at = now();
    const id = chatId ?? `chat-${chats.length + 1}`;
    if (chatId === null) {
      chats.push({ id, title: chatTitle(userText), createdAt: at, updatedAt: at, messages: 0 });
    }
    for (const [role, text, flag] of [
      ["user", userText, false],
      ["model", reply, crisis],
    ] as const) {
      messages.push({
        id: `m-${messages.length}`,
        chatId: id,
        role,
        text,
        crisis: flag,
        createdAt: at,
      });
    }
    return id;
  },
  async remove(chatId) {
    chats = chats.filter((chat) => chat.id !== chatId);
    messages = messages.filter((m) => m.chatId !== chatId);
  },
};

const reply =
  (text: string, crisis = false) =>
  () => ({ reply: text, crisis });
const noAnswer = () => {
  throw new OfflineError();
};

function renderConversation(onCrisis = vi.fn(), props: Partial<ConversationProps> = {}) {
  // Only the authenticated request is used; a queued answer of none is a lost connection.
  const api = {
    async request(_method: string, path: string, body: unknown) {
      if (path === "/ai/status") return { available: assistantAvailable };
      sent.push(body);
      const next = answers.shift();
      if (!next) throw new OfflineError();
      return next();
    },
  } as unknown as CloudServices["api"];
  const settings = { get: () => Promise.resolve(undefined), set: () => Promise.resolve() };
  const journals = { chats: memoryChats, settings };
  const repositories: Repositories = {
    get: <R,>(key: RepositoryKey<R>) => (key.name === "journals" ? journals : settings) as R,
  };
  const cloud = { api, signIn: {} } as CloudServices;
  const start = {
    store: createStartStore({ ...initialStartState, status: "ready" }),
    operations: {} as StartOperations,
  };
  const client = createAppQueryClient(createMutationStream());
  const tree = (shown: Partial<ConversationProps>) => (
    <QueryClientProvider client={client}>
      <RepositoriesProvider repositories={repositories}>
        <StartProvider services={start}>
          <CloudProvider services={cloud}>
            <ToastProvider>
              <Conversation onCrisis={onCrisis} {...shown} />
            </ToastProvider>
          </CloudProvider>
        </StartProvider>
      </RepositoriesProvider>
    </QueryClientProvider>
  );
  const view = render(tree(props));
  return {
    input: screen.getByLabelText<HTMLTextAreaElement>(t("support.chat.inputPh")),
    rerender: (shown: Partial<ConversationProps>) => view.rerender(tree(shown)),
  };
}

const type = (input: HTMLTextAreaElement, text: string, shiftKey = false) => {
  fireEvent.change(input, { target: { value: text } });
  fireEvent.keyDown(input, { key: "Enter", shiftKey });
};

describe("the conversation", () => {
  it("says the assistant is unavailable before anything is typed", async () => {
    assistantAvailable = false;
    renderConversation();
    await screen.findByText(t("ai.unavailable"));
    expect(sent).toEqual([]);
  });

  it("keeps a failed first message in the input and stores nothing", async () => {
    const { input } = renderConversation();
    answers.push(noAnswer);
    type(input, "  Мне тревожно  ");
    await screen.findByText(t("support.chat.offline"));
    expect(input.value).toBe("Мне тревожно");
    expect(chats).toEqual([]);

    answers.push(reply("Давай разберёмся"));
    fireEvent.keyDown(input, { key: "Enter" });
    await screen.findByText("Давай разберёмся", { selector: "li p" });
    expect(input.value).toBe("");
    expect(screen.queryByText(t("support.chat.offline"))).toBeNull();
    expect(messages).toHaveLength(2);

    answers.push(reply("Хорошо"));
    type(input, "Спасибо");
    await screen.findByText("Хорошо", { selector: "li p" });
    expect(sent.at(-1)).toEqual({
      messages: [
        { role: "user", text: "Мне тревожно" },
        { role: "model", text: "Давай разберёмся" },
        { role: "user", text: "Спасибо" },
      ],
      lang: "ru",
    });
    expect(chats.map((chat) => chat.title)).toEqual(["Мне тревожно"]);
  });

  it("sends on Enter only: Shift+Enter and blank input send nothing", async () => {
    const { input } = renderConversation();
    type(input, "строка", true);
    type(input, "   ");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(sent).toEqual([]);
  });

  it("shows help under a crisis reply", async () => {
    const onCrisis = vi.fn();
    const { input } = renderConversation(onCrisis);
    answers.push(reply("Позвони на линию помощи", true));
    type(input, "Мне очень плохо");
    await screen.findByText("Позвони на линию помощи", { selector: "li p" });
    const help = await screen.findByRole("button", { name: t("support.helpNow") });
    fireEvent.click(help);
    expect(onCrisis).toHaveBeenCalledOnce();
    expect(messages.map((m) => m.crisis)).toEqual([false, true]);
  });

  it("in a journal sends the topic, offers the kind's prompts and takes a handed-in draft once", async () => {
    const journal = { id: "def-journal-travel", kind: "travel" as const, title: "Travel" };
    const { input, rerender } = renderConversation(vi.fn(), { journal });
    screen.getByRole("button", { name: t("journals.prompts.travel.p1") });

    const draft = { text: "Хочу обсудить поездку", seq: 1 };
    rerender({ journal, draft });
    expect(input.value).toBe("Хочу обсудить поездку");
    fireEvent.change(input, { target: { value: "Свой текст" } });
    rerender({ journal, draft });
    expect(input.value).toBe("Свой текст");

    answers.push(reply("Расскажи подробнее"));
    fireEvent.keyDown(input, { key: "Enter" });
    await screen.findByText("Расскажи подробнее", { selector: "li p" });
    expect(sent).toEqual([
      {
        messages: [{ role: "user", text: "Свой текст" }],
        lang: "ru",
        topic: { kind: "travel", title: "Travel" },
      },
    ]);
  });
});
