import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openMigratedDatabase, type TestDatabase } from "@data/testing/sqliteAdapter";
import { type ChatRepository, createChatRepository } from "./chatRepository";
import { requestWindow } from "./chatRules";

// The conversations against a database built from the host's migrations.

let db: TestDatabase;
let chats: ChatRepository;

beforeEach(async () => {
  db = await openMigratedDatabase();
  let ids = 0;
  let tick = Date.parse("2026-12-01T08:00:00.000Z");
  chats = createChatRepository(db.adapter, {
    newId: () => `id-${String(++ids).padStart(4, "0")}`,
    now: () => new Date((tick += 1000)).toISOString(),
  });
});
afterEach(() => db.close());

describe("chat repository", () => {
  it("keeps companion and journal conversations apart, newest first, with message counts", async () => {
    const first = await chats.saveExchange({
      chatId: null,
      journalId: null,
      userText: "  Привет,\n  как   дела? ",
      reply: "Хорошо",
      crisis: false,
    });
    const inJournal = await chats.createChat("Поездка в горы", "j1");
    const second = await chats.createChat("   ", null);
    await chats.addMessage(first, "user", "ещё", false);

    const companion = await chats.listChats(null);
    expect(companion.map((c) => [c.id, c.title, c.messages])).toEqual([
      [first, "Привет, как дела?", 3],
      [second, "Разговор", 0],
    ]);
    expect(companion[0]!.updatedAt > companion[0]!.createdAt).toBe(true);
    expect((await chats.listChats("j1")).map((c) => c.id)).toEqual([inJournal]);
  });

  it("stores a question with its reply, keeps the crisis flag and the order", async () => {
    const id = await chats.saveExchange({
      chatId: null,
      journalId: null,
      userText: "мне плохо",
      reply: "Позвони на линию помощи",
      crisis: true,
    });
    await chats.saveExchange({
      chatId: id,
      journalId: null,
      userText: "спасибо",
      reply: "Я рядом",
      crisis: false,
    });
    const messages = await chats.messages(id);
    expect(messages.map((m) => [m.role, m.text, m.crisis])).toEqual([
      ["user", "мне плохо", false],
      ["model", "Позвони на линию помощи", true],
      ["user", "спасибо", false],
      ["model", "Я рядом", false],
    ]);
    expect((await chats.listChats(null))[0]!.updatedAt).toBe(messages[3]!.createdAt);
  });

  it("deletes a conversation and its messages for good", async () => {
    const id = await chats.saveExchange({
      chatId: null,
      journalId: null,
      userText: "a",
      reply: "b",
      crisis: false,
    });
    const kept = await chats.createChat("другой", null);
    await chats.addMessage(kept, "user", "c", false);
    await chats.remove(id);
    const left = await db.adapter.query("SELECT chat_id FROM support_messages");
    expect(left).toEqual([{ chat_id: kept }]);
    expect(await db.adapter.query("SELECT id FROM support_chats")).toEqual([{ id: kept }]);
  });

  it("sends the last 19 of 30 stored messages and the new one", async () => {
    const id = await chats.createChat("длинный", null);
    for (let i = 1; i <= 30; i++) {
      await chats.addMessage(id, i % 2 === 1 ? "user" : "model", `m${i}`, false);
    }
    const sent = requestWindow(await chats.messages(id), "новое");
    expect(sent).toHaveLength(20);
    expect(sent[0]).toEqual({ role: "model", text: "m12" });
    expect(sent.at(-2)).toEqual({ role: "model", text: "m30" });
    expect(sent.at(-1)).toEqual({ role: "user", text: "новое" });
  });
});
