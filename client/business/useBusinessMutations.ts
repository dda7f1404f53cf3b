import { domainMutation } from "@data/useDomainMutation";
import type { BusinessPatch, ExperimentInput, RecordInput } from "./businessRepository";
import type { Decision } from "./model";
import { useBusinessRepositories } from "./useBusinessQueries";

// Every change marks the business reads stale, and the goals' too (their module reads business).
const useBusinessMutation = domainMutation("business");

export function useCreateBusiness() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation(({ title, currency }: { title: string; currency: string }) =>
    business.create(title, currency),
  );
}

export function useUpdateBusiness() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation(({ id, patch }: { id: string; patch: BusinessPatch }) =>
    business.update(id, patch),
  );
}

export function useRemoveBusiness() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation((id: string) => business.remove(id));
}

export function useAddRecord() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation(({ businessId, input }: { businessId: string; input: RecordInput }) =>
    business.addRecord(businessId, input),
  );
}

export function useRemoveRecord() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation((id: string) => business.removeRecord(id));
}

export function useAddCategory() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation(({ businessId, name }: { businessId: string; name: string }) =>
    business.addCategory(businessId, name),
  );
}

export function useSetCategoryArchived() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation(({ id, archived }: { id: string; archived: boolean }) =>
    business.setCategoryArchived(id, archived),
  );
}

export function useAddExperiment() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation(
    ({ businessId, input }: { businessId: string; input: ExperimentInput }) =>
      business.addExperiment(businessId, input),
  );
}

export function useDecideExperiment() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation(
    ({ id, result, decision }: { id: string; result: string; decision: Decision }) =>
      business.decideExperiment(id, result, decision),
  );
}

export function useRemoveExperiment() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation((id: string) => business.removeExperiment(id));
}

export function useAddJournal() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation(
    ({ businessId, date, text }: { businessId: string; date: string; text: string }) =>
      business.addJournal(businessId, date, text),
  );
}

export function useRemoveJournal() {
  const { business } = useBusinessRepositories();
  return useBusinessMutation((id: string) => business.removeJournal(id));
}
