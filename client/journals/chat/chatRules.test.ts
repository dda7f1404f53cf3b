import { describe, expect, it } from "vitest";
import { chatTitle, requestWindow, sendableText } from "./chatRules";
import {
  helplinesFor,
  initialCountry,
  readHelplineList,
  storedHelplineList,
  telLink,
  type HelplineList,
} from "./crisis";

describe("conversation title", () => {
  it.each([
    ["a message of 80 characters", "x".repeat(80), `${"x".repeat(57)}…`],
    ["exactly 60 characters stays whole", "y".repeat(60), "y".repeat(60)],
    ["a space at the cut is dropped", `${"a".repeat(56)}  bbbbbbbbbb`, `${"a".repeat(56)}…`],
    ["white space runs fold to one space", " один\t\n два  три ", "один два три"],
    ["nothing but spaces gives the default", "  \n ", "Разговор"],
    ["characters outside the BMP count once", "😀".repeat(61), `${"😀".repeat(57)}…`],
  ])("%s", (_case, text, title) => {
    expect(chatTitle(text)).toBe(title);
  });
});

describe("sending", () => {
  it("refuses blank input and trims the rest", () => {
    expect(sendableText("   \n\t")).toBeNull();
    expect(sendableText("  привет \n")).toBe("привет");
  });

  it("sends short conversations whole, with the new message last", () => {
    expect(requestWindow([{ role: "user", text: "a" }], "b")).toEqual([
      { role: "user", text: "a" },
      { role: "user", text: "b" },
    ]);
  });
});

describe("crisis dialog", () => {
  it.each([
    ["Asia/Omsk", "", "RU"],
    ["Europe/Kaliningrad", null, "RU"],
    ["Europe/Minsk", "", "BY"],
    ["Europe/Warsaw", "", "PL"],
    ["Europe/Berlin", "", "OTHER"],
    ["Asia/Omsk", "PL", "PL"],
    ["Europe/Warsaw", "OTHER", "OTHER"],
    ["Asia/Omsk", "DE", "RU"],
  ])("zone %s with stored %j preselects %s", (zone, stored, country) => {
    expect(initialCountry(stored, zone)).toBe(country);
  });

  const list = (verified: boolean): HelplineList =>
    readHelplineList({
      verified,
      checked_at: "2026-11-01",
      countries: {
        RU: [
          { name: "Линия", phone: "8 (800) 2000-122", hours: "24/7" },
          { name: "", phone: "123" },
          "junk",
        ],
      },
    })!;

  it("shows contacts only from a verified list and only for a named country", () => {
    expect(helplinesFor(list(true), "RU")).toEqual([
      { name: "Линия", phone: "8 (800) 2000-122", hours: "24/7" },
    ]);
    expect(helplinesFor(list(true), "BY")).toEqual([]);
    expect(helplinesFor(list(true), "OTHER")).toEqual([]);
    expect(helplinesFor(list(false), "RU")).toEqual([]);
    expect(helplinesFor(null, "RU")).toEqual([]);
    expect(readHelplineList(null)).toBeNull();
    expect(readHelplineList({ verified: true })).toBeNull();
  });

  it("reads the copy kept in settings as it read the server's list", () => {
    expect(readHelplineList(storedHelplineList(list(true)))).toEqual(list(true));
  });

  it.each([
    ["+7 (800) 200-01-22", "tel:+78002000122"],
    ["8-800-2000-122 (бесплатно)", "tel:88002000122"],
    ["+48 116 123 000 000 000 999", "tel:+481161230000000"],
  ])("dials %s as %s", (phone, link) => {
    expect(telLink(phone)).toBe(link);
  });
});
