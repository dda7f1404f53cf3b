import { describe, expect, it } from "vitest";
import { Temporal } from "temporal-polyfill";
import {
  addDays,
  addMonths,
  shiftMonth,
  addYears,
  daysBetween,
  isCalendarDate,
  isoWeekday,
  isoWeekEnd,
  isoWeekOf,
  isoWeekStart,
  lastDayOfMonth,
  localDayOf,
} from "./days";
import { instantOfWallTime, isKnownTimeZone, wallTimeOf } from "./zonedTime";

describe("calendar days", () => {
  it.each([
    ["2024-02-29", true],
    ["2023-02-29", false],
    ["2025-04-31", false],
    ["2025-12-31", true],
    ["2025-13-01", false],
    ["2025-1-01", false],
    ["10.02.2025", false],
    ["", false],
  ])("%j is a calendar day: %s", (text, expected) => {
    expect(isCalendarDate(text)).toBe(expected);
  });

  it.each([
    ["2025-01-31", 1, "2025-02-01"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2023-02-28", 1, "2023-03-01"],
    ["2025-12-31", 1, "2026-01-01"],
    ["2025-03-01", -1, "2025-02-28"],
    // Across Europe's spring-forward and autumn-back days: still whole calendar days.
    ["2025-03-29", 2, "2025-03-31"],
    ["2025-10-25", 2, "2025-10-27"],
  ])("%s plus %d days is %s", (day, days, expected) => {
    expect(addDays(day, days)).toBe(expected);
    expect(daysBetween(day, expected)).toBe(days);
  });

  it.each([
    ["2025-01-31", 1, "2025-02-28"],
    ["2024-01-31", 1, "2024-02-29"],
    ["2025-03-31", -1, "2025-02-28"],
    ["2025-10-31", 2, "2025-12-31"],
  ])("%s plus %d months is %s (clamped to the month's end)", (day, months, expected) => {
    expect(addMonths(day, months)).toBe(expected);
  });

  it.each([
    ["2026-01", -1, "2025-12"],
    ["2026-03", -12, "2025-03"],
    ["2025-11", 14, "2027-01"],
  ])("month %s shifted by %i is %s", (month, by, expected) => {
    expect(shiftMonth(month, by)).toBe(expected);
  });

  it.each([
    ["2024-02-29", 1, "2025-02-28"],
    ["2024-02-29", 4, "2028-02-29"],
    ["2025-06-15", 10, "2035-06-15"],
  ])("%s plus %d years is %s", (day, years, expected) => {
    expect(addYears(day, years)).toBe(expected);
  });

  it.each([
    ["2023-01-01", "2025-01-31"],
    // Century turns: 1900 and 2100 are common years, 2000 a leap year.
    ["1899-12-01", "1900-03-31"],
    ["1999-12-01", "2000-03-31"],
    ["2099-12-01", "2100-03-31"],
  ])("agrees with Temporal on every day from %s to %s", (first, last) => {
    const origin = Temporal.PlainDate.from("2000-02-29");
    const end = Temporal.PlainDate.from(last);
    for (
      let day = Temporal.PlainDate.from(first);
      Temporal.PlainDate.compare(day, end) <= 0;
      day = day.add({ days: 1 })
    ) {
      const text = day.toString();
      expect(daysBetween("2000-02-29", text)).toBe(origin.until(day, { largestUnit: "days" }).days);
      expect(addDays(text, 45)).toBe(day.add({ days: 45 }).toString());
      expect(addMonths(text, -13)).toBe(day.subtract({ months: 13 }).toString());
      expect(isoWeekday(text)).toBe(day.dayOfWeek);
      expect(isoWeekOf(text)).toEqual({ year: day.yearOfWeek, week: day.weekOfYear });
    }
  });

  it("refuses texts that are no calendar day instead of guessing", () => {
    expect(daysBetween("2025-02-30", "2025-03-01")).toBeNaN();
    expect(() => addDays("2025-02-30", 1)).toThrow(RangeError);
    expect(() => addYears("soon", 1)).toThrow(RangeError);
    expect(() => addDays("9999-12-31", 1)).toThrow(RangeError);
    expect(() => addDays("2025-01-01", 0.5)).toThrow(RangeError);
  });

  it.each([
    ["2024-02", "2024-02-29"],
    ["2023-02", "2023-02-28"],
    ["2025-04", "2025-04-30"],
  ])("the last day of %s is %s", (month, expected) => {
    expect(lastDayOfMonth(month)).toBe(expected);
  });
});

describe("ISO weeks, Monday to Sunday", () => {
  it.each([
    // day, Monday, Sunday, week-numbering year, week
    ["2025-01-01", "2024-12-30", "2025-01-05", 2025, 1],
    ["2024-12-29", "2024-12-23", "2024-12-29", 2024, 52],
    ["2021-01-03", "2020-12-28", "2021-01-03", 2020, 53],
    ["2025-06-16", "2025-06-16", "2025-06-22", 2025, 25],
    ["2024-02-29", "2024-02-26", "2024-03-03", 2024, 9],
  ])("%s lies in %s … %s, week %i-%i", (day, monday, sunday, year, week) => {
    expect(isoWeekStart(day)).toBe(monday);
    expect(isoWeekEnd(day)).toBe(sunday);
    expect(isoWeekOf(day)).toEqual({ year, week });
  });
});

describe("time zones", () => {
  it.each([
    ["2025-03-01T21:30:00.000Z", "Europe/Moscow", "2025-03-02"],
    ["2025-03-01T21:30:00.000Z", "America/New_York", "2025-03-01"],
    ["2025-03-01T21:30:00.000Z", "UTC", "2025-03-01"],
    ["2024-12-31T23:59:59.999Z", "Asia/Vladivostok", "2025-01-01"],
    // Around Berlin's spring-forward and autumn-back hours.
    ["2025-03-30T00:59:59.999Z", "Europe/Berlin", "2025-03-30"],
    ["2025-10-25T22:00:00.000Z", "Europe/Berlin", "2025-10-26"],
    ["2025-10-25T21:59:59.999Z", "Europe/Berlin", "2025-10-25"],
  ])("%s is on %s the day %s, as Temporal says", (instant, zone, day) => {
    expect(localDayOf(instant, zone)).toBe(day);
    expect(localDayOf(new Date(instant), zone)).toBe(day);
    const temporal = Temporal.Instant.from(instant).toZonedDateTimeISO(zone).toPlainDate();
    expect(temporal.toString()).toBe(day);
  });

  it.each([
    // An ordinary winter and summer time.
    ["2025-01-15", "09:00", "Europe/Berlin", "2025-01-15T08:00:00.000Z"],
    ["2025-07-15", "09:00", "Europe/Berlin", "2025-07-15T07:00:00.000Z"],
    // A time the spring-forward gap skips moves forward by the gap.
    ["2025-03-30", "02:30", "Europe/Berlin", "2025-03-30T01:30:00.000Z"],
    ["2025-03-09", "02:15", "America/New_York", "2025-03-09T07:15:00.000Z"],
    // A time the autumn fold repeats takes the earlier instant.
    ["2025-10-26", "02:30", "Europe/Berlin", "2025-10-26T00:30:00.000Z"],
    ["2025-11-02", "01:30", "America/New_York", "2025-11-02T05:30:00.000Z"],
    // A zone without daylight saving.
    ["2025-03-30", "02:30", "Europe/Moscow", "2025-03-29T23:30:00.000Z"],
  ])("%s %s in %s is %s", (day, time, zone, instant) => {
    expect(instantOfWallTime(day, time, zone)).toBe(instant);
  });

  it("reads an instant back as the wall-clock time it was planned at", () => {
    expect(wallTimeOf("2025-03-30T01:30:00.000Z", "Europe/Berlin")).toEqual({
      day: "2025-03-30",
      time: "03:30",
    });
    expect(
      wallTimeOf(instantOfWallTime("2025-07-01", "23:45", "Asia/Tbilisi"), "Asia/Tbilisi"),
    ).toEqual({
      day: "2025-07-01",
      time: "23:45",
    });
  });

  it("refuses unknown zones and malformed times", () => {
    expect(isKnownTimeZone("Europe/Warsaw")).toBe(true);
    expect(isKnownTimeZone("Mars/Olympus")).toBe(false);
    expect(() => localDayOf("2025-01-01T00:00:00.000Z", "Mars/Olympus")).toThrow(RangeError);
    expect(() => instantOfWallTime("2025-01-01", "25:00", "UTC")).toThrow(RangeError);
    expect(() => instantOfWallTime("2025-01-01", "9:00", "UTC")).toThrow(RangeError);
    expect(() => instantOfWallTime("2025-02-30", "09:00", "UTC")).toThrow(RangeError);
    expect(() => instantOfWallTime("2025-01-01", "09:00", "Mars/Olympus")).toThrow(RangeError);
  });
});
