"""Occurrences of an .ics file in a window, by python3-icalendar and python3-recurring-ical-events:
an expansion written apart from ours, that the calendar's tests compare against.

Usage: expand_ics.py FILE START END   (START and END as YYYY-MM-DD, UTC)
Prints a JSON list of [summary, key]: the key is the start day of an all-day occurrence, else the
start instant in UTC (ISO 8601 with milliseconds); a time without a zone is read as UTC.
"""
import datetime
import json
import sys

import icalendar
import recurring_ical_events


def key(start):
    if not isinstance(start, datetime.datetime):
        return start.isoformat()
    if start.tzinfo is None:
        start = start.replace(tzinfo=datetime.timezone.utc)
    utc = start.astimezone(datetime.timezone.utc)
    return utc.strftime("%Y-%m-%dT%H:%M:%S.000Z")


def main():
    path, first, last = sys.argv[1:4]
    with open(path, "rb") as file:
        calendar = icalendar.Calendar.from_ical(file.read())
    start = datetime.datetime.fromisoformat(first).replace(tzinfo=datetime.timezone.utc)
    end = datetime.datetime.fromisoformat(last).replace(tzinfo=datetime.timezone.utc)
    found = recurring_ical_events.of(calendar).between(start, end)
    rows = sorted([str(event.get("SUMMARY", "")), key(event["DTSTART"].dt)] for event in found)
    print(json.dumps(rows, ensure_ascii=False))


main()
