/** Rules of the two entry forms (diary and journal), kept apart from the components. */

/** The diary's answer button: the question after a blank line, or alone in an empty text. */
export function appendDiaryQuestion(text: string, question: string): string {
  return text === "" ? `${question}\n` : `${text}\n\n${question}\n`;
}

/** The journal's answer button only fills an empty text. */
export function answerJournalPrompt(text: string, prompt: string): string {
  return text === "" ? `${prompt}\n` : text;
}

/** Split at commas, trimmed, one leading "#" removed, empty ones dropped, duplicates removed. */
export function parseTags(field: string): string[] {
  const tags: string[] = [];
  for (const part of field.split(",")) {
    const tag = part.trim().replace(/^#/, "").trim();
    if (tag !== "" && !tags.includes(tag)) tags.push(tag);
  }
  return tags;
}

/** A suggestion chip appends ", word", or the word alone to an empty field. */
export function appendTag(field: string, word: string): string {
  return field.trim() === "" ? word : `${field.replace(/[\s,]+$/, "")}, ${word}`;
}

/** The suggested words not yet in the field. */
export function remainingSuggestions(field: string, suggestions: readonly string[]): string[] {
  const entered = new Set(parseTags(field));
  return suggestions.filter((word) => !entered.has(word));
}

/** "date, talk, argument" → the words of a catalogue suggestion text. */
export function splitSuggestions(text: string): string[] {
  return parseTags(text);
}

/** A word the user adds to a vocabulary: trimmed and lower-cased; empty means nothing. */
export function normaliseWord(word: string): string {
  return word.trim().toLowerCase();
}

export const diaryCanSave = (text: string, mood: number | null) =>
  text.trim() !== "" || mood !== null;

export const journalCanSave = (text: string, title: string) =>
  text.trim() !== "" || title.trim() !== "";
