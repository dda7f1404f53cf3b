import type { DbAdapter, Statement } from "@data/adapter";
import { type RepositoryClock, systemClock } from "@data/tableRepository";
import { chatTitle } from "./chatRules";

/**
 * The support conversations on `support_chats` and `support_messages`. A conversation belongs
 * to one journal or, with a null `journal_id`, to the Companion page. Conversations are deleted
 * for good with their messages. A user message is stored only together with its reply, in one
 * transaction, so a conversation never holds a question without its answer.
 */

export interface ChatSummary {
  id: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  messages: number;
}

export interface ChatMessage {
  id: string;
  chatId: string;
  role: "user" | "model";
  text: string;
  crisis: boolean;
  createdAt: string;
}

export interface Exchange {
  /** The conversation to add to; null starts a new one titled after `userText`. */
  chatId: string | null;
  journalId: string | null;
  userText: string;
  reply: string;
  crisis: boolean;
}

export interface ChatRepository {
  listChats(journalId: string | null): Promise<ChatSummary[]>;
  createChat(firstText: string, journalId: string | null): Promise<string>;
  messages(chatId: string): Promise<ChatMessage[]>;
  addMessage(chatId: string, role: "user" | "model", text: string, crisis: boolean): Promise<void>;
  /** The question and its reply (and a new conversation when needed); returns the chat id. */
  saveExchange(exchange: Exchange): Promise<string>;
  remove(chatId: string): Promise<void>;
}

export function createChatRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): ChatRepository {
  const insertChat = (id: string, firstText: string, journalId: string | null, now: string) => ({
    sql: `INSERT INTO support_chats (id, title, journal_id, created_at, updated_at)
          VALUES (?, ?, ?, ?, ?)`,
    params: [id, chatTitle(firstText), journalId, now, now],
  });
  const insertMessage = (
    chatId: string,
    role: "user" | "model",
    text: string,
    crisis: boolean,
    now: string,
  ): Statement => ({
    sql: `INSERT INTO support_messages (id, chat_id, role, text, crisis, created_at)
          VALUES (?, ?, ?, ?, ?, ?)`,
    params: [clock.newId(), chatId, role, text, crisis ? 1 : 0, now],
  });
  const touchChat = (chatId: string, now: string): Statement => ({
    sql: "UPDATE support_chats SET updated_at = ? WHERE id = ?",
    params: [now, chatId],
  });

  return {
    async listChats(journalId) {
      const rows = await db.query(
        `SELECT c.id, c.title, c.created_at, c.updated_at,
                (SELECT COUNT(*) FROM support_messages m WHERE m.chat_id = c.id) AS messages
           FROM support_chats c
          WHERE c.deleted_at IS NULL AND c.journal_id IS ?
          ORDER BY c.updated_at DESC, c.id DESC`,
        [journalId],
      );
      return rows.map((row) => ({
        id: String(row.id),
        title: String(row.title),
        createdAt: String(row.created_at),
        updatedAt: String(row.updated_at),
        messages: Number(row.messages),
      }));
    },
    async createChat(firstText, journalId) {
      const id = clock.newId();
      const { sql, params } = insertChat(id, firstText, journalId, clock.now());
      await db.execute(sql, params);
      return id;
    },
    async messages(chatId) {
      const rows = await db.query(
        `SELECT id, chat_id, role, text, crisis, created_at FROM support_messages
          WHERE chat_id = ? ORDER BY created_at, rowid`,
        [chatId],
      );
      return rows.map((row) => ({
        id: String(row.id),
        chatId: String(row.chat_id),
        role: row.role === "model" ? "model" : "user",
        text: String(row.text),
        crisis: Number(row.crisis) === 1,
        createdAt: String(row.created_at),
      }));
    },
    async addMessage(chatId, role, text, crisis) {
      const now = clock.now();
      await db.batch([insertMessage(chatId, role, text, crisis, now), touchChat(chatId, now)]);
    },
    async saveExchange({ chatId, journalId, userText, reply, crisis }) {
      const now = clock.now();
      const id = chatId ?? clock.newId();
      const statements: Statement[] = [];
      if (chatId === null) statements.push(insertChat(id, userText, journalId, now));
      statements.push(
        insertMessage(id, "user", userText, false, now),
        insertMessage(id, "model", reply, crisis, now),
        touchChat(id, now),
      );
      await db.batch(statements);
      return id;
    },
    async remove(chatId) {
      await db.batch([
        { sql: "DELETE FROM support_messages WHERE chat_id = ?", params: [chatId] },
        { sql: "DELETE FROM support_chats WHERE id = ?", params: [chatId] },
      ]);
    },
  };
}
