import { useQuery } from "@tanstack/react-query";
import { healthKeys } from "../healthKeys";
import { useHealthMutation } from "../useHealthMutations";
import { useHealthRepository } from "../useHealthQueries";
import type { FileOwner } from "./medicalModel";

/** Cached reads of the medical tabs, under "health" so that every health change refreshes them. */

export function useMeds() {
  const repo = useHealthRepository();
  return useQuery({ queryKey: healthKeys.meds, queryFn: () => repo.medical.meds.list() });
}

export function useTakenOn(date: string) {
  const repo = useHealthRepository();
  return useQuery({ queryKey: healthKeys.taken(date), queryFn: () => repo.medical.takenOn(date) });
}

export function useLabs() {
  const repo = useHealthRepository();
  return useQuery({ queryKey: healthKeys.labs, queryFn: () => repo.medical.labs.list() });
}

export function useVisits() {
  const repo = useHealthRepository();
  return useQuery({ queryKey: healthKeys.visits, queryFn: () => repo.medical.visits.list() });
}

export function useFiles(owner: FileOwner) {
  const repo = useHealthRepository();
  return useQuery({
    queryKey: healthKeys.files(owner),
    queryFn: () => repo.medical.listFiles(owner),
  });
}

export function useSetTaken() {
  return useHealthMutation(
    (repo, mark: { medId: string; date: string; time: string; taken: boolean }) =>
      repo.medical.setTaken(mark.medId, mark.date, mark.time, mark.taken),
  );
}
