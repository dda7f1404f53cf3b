import { useQuery, useQueryClient } from "@tanstack/react-query";
import { healthKeys } from "../healthKeys";
import { useHealthMutation } from "../useHealthMutations";
import { useHealthRepository } from "../useHealthQueries";
import { takenMark } from "./medicalRepository";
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

interface TakenChange {
  medId: string;
  date: string;
  time: string;
  taken: boolean;
}

/** Ticks or unticks a dose; the box follows the click at once, and the read corrects it after. */
export function useSetTaken() {
  const queryClient = useQueryClient();
  return useHealthMutation(
    (repo, mark: TakenChange) =>
      repo.medical.setTaken(mark.medId, mark.date, mark.time, mark.taken),
    {
      onMutate: (mark) => {
        queryClient.setQueryData<Set<string>>(healthKeys.taken(mark.date), (marks) => {
          const next = new Set(marks);
          if (mark.taken) next.add(takenMark(mark.medId, mark.time));
          else next.delete(takenMark(mark.medId, mark.time));
          return next;
        });
      },
      // A refused change: the box goes back to what is stored.
      onError: (_failure, mark) =>
        void queryClient.invalidateQueries({ queryKey: healthKeys.taken(mark.date) }),
    },
  );
}
