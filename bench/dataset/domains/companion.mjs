// The companion's conversations of ten years: 200 conversations of the Companion page with
// 20,000 messages between them, one of them 500 messages long (the longest a person would
// scroll), the others 30 to 170 each; questions and replies alternate, a few replies are
// crisis answers.
// Invariants: exactly 200 conversations (journal_id null) and 20,000 messages; every message
// belongs to a conversation of the set and is dated after it began and no later than its
// updated_at; nothing is dated after `today`; the first conversation is the 500-message one.
import { epochMs } from "../calendar.mjs";
import { apportion } from "../random.mjs";

const QUESTIONS = [
  "Мне сегодня тревожно, не могу сосредоточиться.",
  "Хочу подвести итог дня.",
  "Как найти силы, когда ничего не хочется?",
  "Поссорился с другом, не знаю, как начать разговор.",
  "Плохо сплю уже неделю.",
  "Сегодня получилось пробежать 5 км!",
  "Чувствую, что не успеваю ничего по работе.",
];
const REPLIES = [
  "Спасибо, что поделился. Давай разберёмся по шагам: что беспокоит больше всего прямо сейчас?",
  "Звучит непросто. Попробуй назвать три вещи, которые сегодня получились, даже маленькие.",
  "Это здорово! Что помогло тебе сегодня?",
  "Может, стоит начать с короткого сообщения — без оценок, просто о том, что тебе важно.",
  "Сон сильно влияет на настроение. Что обычно происходит за час до того, как ты ложишься?",
];
const CRISIS_REPLY = "Мне очень жаль, что тебе так тяжело. Пожалуйста, позвони на линию помощи или 112 прямо сейчас.";

export const companionDomain = {
  name: "companion",
  tables: ["support_chats", "support_messages"],

  generate({ random, timeline, volumes, newId }) {
    const CHATS = volumes.support_chats ?? 200;
    const MESSAGES = volumes.support_messages ?? 20000;
    const LONGEST = Math.min(500, MESSAGES);
    const { today, first } = timeline;
    const span = today - first + 1;

    // Message counts: the long one first, the rest apportioned around 100 each.
    const weights = Array.from({ length: CHATS - 1 }, () => random.int(30, 170));
    const counts = [LONGEST, ...apportion(MESSAGES - LONGEST, weights)];

    const support_chats = [];
    const support_messages = [];
    // Start days in order; the long conversation is the most recent, so it ends today.
    const starts = random.sample(span - 1, CHATS).sort((a, b) => b - a);
    counts.forEach((count, index) => {
      const startDay = first + (index === 0 ? span - 1 : starts[index]);
      const startMs = epochMs(startDay, random.int(8 * 60, 12 * 60));
      const chatId = newId(startMs);
      // Messages a few minutes apart (the long one at most 20 s apart), never past today.
      const gapMs = index === 0 ? 20_000 : 120_000;
      let at = startMs;
      let title = null;
      for (let n = 0; n < count; n += 1) {
        const role = n % 2 === 0 ? "user" : "model";
        const crisis = role === "model" && random.chance(0.01) ? 1 : 0;
        const text = role === "user" ? random.pick(QUESTIONS) : crisis ? CRISIS_REPLY : random.pick(REPLIES);
        title ??= text;
        at += random.int(5_000, gapMs);
        const created = new Date(at).toISOString();
        support_messages.push({ id: newId(at), chat_id: chatId, role, text, crisis, created_at: created });
      }
      const created = new Date(startMs).toISOString();
      support_chats.push({
        id: chatId,
        title: title.length > 60 ? `${title.slice(0, 57).trimEnd()}…` : title,
        journal_id: null,
        created_at: created,
        updated_at: new Date(at).toISOString(),
        deleted_at: null,
      });
    });
    return { support_chats, support_messages };
  },
};
