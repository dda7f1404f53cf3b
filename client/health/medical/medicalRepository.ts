import type { DbAdapter } from "@data/adapter";
import {
  buildInsertStatement,
  createTableRepository,
  type RepositoryClock,
  systemClock,
  type TableRepository,
} from "@data/tableRepository";
import type {
  FileContent,
  FileOwner,
  LabInput,
  LabRow,
  Med,
  MedFile,
  NewFile,
  Visit,
  VisitInput,
} from "./medicalModel";
import { fileFromRow, labFromRow, medFromRow, visitFromRow } from "./medicalRows";

/**
 * Lab results, doctor visits, medications with their intake marks, and attached files.
 * Invariants: a file's content (`data`) is read only by `fileData` and never listed; deleting a
 * file erases its content in the same write that hides it; an intake mark is one row per
 * medication, day and time, keeping the moment it was first made; marks outlive their
 * medication.
 */

export interface MedicalRepository {
  labs: TableRepository<LabRow>;
  visits: TableRepository<Visit>;
  meds: TableRepository<Med>;
  /** The rows of one parameter, oldest first. */
  history(indicator: string): Promise<LabRow[]>;
  listFiles(owner: FileOwner): Promise<MedFile[]>;
  addFile(file: NewFile): Promise<string>;
  fileData(id: string): Promise<FileContent | null>;
  setFileAi(id: string, json: string): Promise<void>;
  deleteFile(id: string): Promise<void>;
  /** Adds the rows read from a file and marks its reading applied, in one transaction. */
  applyReading(
    id: string,
    json: string,
    rows: { labs?: readonly LabInput[]; visit?: VisitInput },
  ): Promise<void>;
  /** The marks of a day, each "medication id|HH:MM". */
  takenOn(date: string): Promise<Set<string>>;
  setTaken(medId: string, date: string, time: string, taken: boolean): Promise<void>;
}

export const takenMark = (medId: string, time: string): string => `${medId}|${time}`;

const fileListColumns =
  "id, owner, owner_id, date, name, mime, size, ai, created_at, updated_at, " +
  "data IS NOT NULL AS has_data";

export function createMedicalRepository(
  db: DbAdapter,
  clock: RepositoryClock = systemClock,
): MedicalRepository {
  const labs = createTableRepository(
    db,
    {
      table: "health_labs",
      columns: [
        "date",
        "panel",
        "indicator",
        "value",
        "unit",
        "ref_low",
        "ref_high",
        "lab",
        "note",
      ],
      orderBy: "date DESC",
      fromRow: labFromRow,
    },
    clock,
  );
  const visits = createTableRepository(
    db,
    {
      table: "health_visits",
      columns: ["date", "doctor", "clinic", "reason", "conclusion", "recommendations", "next_date"],
      orderBy: "date DESC",
      fromRow: visitFromRow,
    },
    clock,
  );
  const meds = createTableRepository(
    db,
    {
      table: "health_meds",
      columns: [
        "name",
        "dose",
        "times",
        "every_days",
        "start_date",
        "end_date",
        "with_food",
        "note",
        "remind",
      ],
      orderBy: "name ASC",
      fromRow: medFromRow,
    },
    clock,
  );

  return {
    labs,
    visits,
    meds,
    async history(indicator) {
      const rows = await db.query(
        "SELECT * FROM health_labs WHERE indicator = ? AND deleted_at IS NULL " +
          "ORDER BY date ASC, created_at ASC",
        [indicator],
      );
      return rows.map(labFromRow);
    },
    async listFiles(owner) {
      const rows = await db.query(
        `SELECT ${fileListColumns} FROM health_files WHERE owner = ? AND deleted_at IS NULL ` +
          "ORDER BY date DESC, created_at DESC",
        [owner],
      );
      return rows.map(fileFromRow);
    },
    async addFile(file) {
      const id = clock.newId();
      const now = clock.now();
      await db.execute(
        "INSERT INTO health_files (id, owner, owner_id, date, name, mime, size, data, ai, " +
          "created_at, updated_at) VALUES (?, ?, NULL, ?, ?, ?, ?, ?, NULL, ?, ?)",
        [id, file.owner, file.date, file.name, file.mime, file.size, file.data, now, now],
      );
      return id;
    },
    async fileData(id) {
      const rows = await db.query(
        "SELECT mime, name, data FROM health_files WHERE id = ? AND data IS NOT NULL",
        [id],
      );
      const row = rows[0];
      if (!row || typeof row.data !== "string") return null;
      return { mime: String(row.mime), name: String(row.name), data: row.data };
    },
    async setFileAi(id, json) {
      await db.execute("UPDATE health_files SET ai = ?, updated_at = ? WHERE id = ?", [
        json,
        clock.now(),
        id,
      ]);
    },
    async deleteFile(id) {
      // The host keeps secure deletion on, so the freed content is overwritten on disk too.
      const now = clock.now();
      await db.execute(
        "UPDATE health_files SET data = NULL, deleted_at = ?, updated_at = ? WHERE id = ?",
        [now, now, id],
      );
    },
    async applyReading(id, json, rows) {
      const now = clock.now();
      const statements = (rows.labs ?? []).map((lab) =>
        buildInsertStatement(labs.table, labs.columns, lab, clock.newId(), now),
      );
      if (rows.visit) {
        statements.push(
          buildInsertStatement(visits.table, visits.columns, rows.visit, clock.newId(), now),
        );
      }
      statements.push({
        sql: "UPDATE health_files SET ai = ?, updated_at = ? WHERE id = ?",
        params: [json, now, id],
      });
      await db.batch(statements);
    },
    async takenOn(date) {
      const rows = await db.query("SELECT med_id, time FROM health_med_log WHERE date = ?", [date]);
      return new Set(rows.map((row) => takenMark(String(row.med_id), String(row.time))));
    },
    async setTaken(medId, date, time, taken) {
      if (taken) {
        await db.execute(
          "INSERT OR IGNORE INTO health_med_log (med_id, date, time, taken_at) VALUES (?, ?, ?, ?)",
          [medId, date, time, clock.now()],
        );
      } else {
        await db.execute("DELETE FROM health_med_log WHERE med_id = ? AND date = ? AND time = ?", [
          medId,
          date,
          time,
        ]);
      }
    },
  };
}
