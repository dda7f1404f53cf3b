import { AlertTriangle, Download, Paperclip, Sparkles, Trash2 } from "lucide-react";
import { type ChangeEvent, useRef, useState } from "react";
import { aiErrorMessage, requestAiHelper } from "@cloud/ai";
import { useCloud } from "@cloud/cloudContext";
import { ignoreShownFailure } from "@data/useDomainMutation";
import { offerDownload } from "@shell/files/offerDownload";
import { formatDate, formatNumber } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { useStartState } from "@shell/session/startContext";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { ConfirmDialog } from "@shell/ui/ConfirmDialog";
import { useToast } from "@shell/ui/toastContext";
import {
  attachRefusal,
  base64ToBytes,
  fileToBase64,
  canApply,
  fileSize,
  labsFromReading,
  readFileReading,
  visitFromReading,
} from "../../medical/fileReading";
import {
  fileMediaTypes,
  type FileMediaType,
  type FileOwner,
  type FileReading,
  maxFileMegabytes,
  type MedFile,
} from "../../medical/medicalModel";
import { useFiles } from "../../medical/useMedical";
import { useHealthMutation } from "../../useHealthMutations";
import { useHealthRepository } from "../../useHealthQueries";
import styles from "./Medical.module.css";

type ReadState = { status: "reading" } | { status: "failed"; error: string };

const sizeText = (size: number): string => {
  const shown = fileSize(size);
  return t(shown.unit === "kb" ? "health.files.kb" : "health.files.mb", {
    n: formatNumber(shown.value, { maximumFractionDigits: 1 }),
  });
};

/** Lab reports or doctor's documents: attach, read with the assistant, apply, download, erase. */
export function FilesCard({ owner, today }: { owner: FileOwner; today: string }) {
  const insideHost = useStartState().status !== "preview";
  const { api } = useCloud();
  const repo = useHealthRepository();
  const toast = useToast();
  const files = useFiles(owner);
  const picker = useRef<HTMLInputElement>(null);
  const [reads, setReads] = useState<ReadonlyMap<string, ReadState>>(new Map());
  const [erasing, setErasing] = useState<MedFile | null>(null);

  const attach = useHealthMutation((repository, { file, data }: { file: File; data: string }) =>
    repository.medical.addFile({
      owner,
      date: today,
      name: file.name,
      mime: file.type as FileMediaType,
      size: file.size,
      data,
    }),
  );
  const storeReading = useHealthMutation((repository, change: { id: string; json: string }) =>
    repository.medical.setFileAi(change.id, change.json),
  );
  const apply = useHealthMutation((repository, change: { file: MedFile; reading: FileReading }) => {
    const json = JSON.stringify({ ...change.reading, applied: true });
    if (owner === "lab") {
      const labs = labsFromReading(change.reading, change.file.date, t("health.files.labPanel"));
      return repository.medical.applyReading(change.file.id, json, { labs });
    }
    const visit = visitFromReading(
      change.reading.visit ?? {},
      change.file.date,
      t("health.files.doctor"),
    );
    return repository.medical.applyReading(change.file.id, json, { visit });
  });
  const erase = useHealthMutation((repository, id: string) => repository.medical.deleteFile(id));

  const setRead = (id: string, state: ReadState | null) =>
    setReads((current) => {
      const next = new Map(current);
      if (state) next.set(id, state);
      else next.delete(id);
      return next;
    });

  async function analyze(id: string) {
    const content = await repo.medical.fileData(id);
    if (!content) return;
    setRead(id, { status: "reading" });
    try {
      const result = await requestAiHelper(api, "health_doc", {
        kind: owner,
        today,
        file: { mime: content.mime, data: content.data },
      });
      await storeReading.mutateAsync({ id, json: JSON.stringify(result) });
      setRead(id, null);
    } catch (failure) {
      setRead(id, { status: "failed", error: aiErrorMessage(failure) });
    }
  }

  async function picked(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    const refusal = attachRefusal(file.type, file.size);
    if (refusal === "badType") return toast.error(t("health.files.badType"));
    if (refusal === "tooBig")
      return toast.error(t("health.files.tooBig", { mb: maxFileMegabytes }));
    let data: string;
    try {
      data = await fileToBase64(file);
    } catch {
      toast.error(t("health.files.unreadable"));
      return;
    }
    const id = await attach.mutateAsync({ file, data }).catch(() => null);
    if (id !== null && insideHost) await analyze(id);
  }

  async function download(file: MedFile) {
    const content = await repo.medical.fileData(file.id);
    if (!content) return;
    const blob = new Blob([base64ToBytes(content.data)], { type: content.mime });
    await offerDownload(blob, content.name);
  }

  return (
    <SectionCard
      title={owner === "lab" ? t("health.files.labTitle") : t("health.files.visitTitle")}
      action={
        <Button
          variant="ghost"
          size="small"
          disabled={attach.isPending}
          onClick={() => picker.current?.click()}
        >
          <Paperclip aria-hidden="true" /> {t("health.files.attach")}
        </Button>
      }
    >
      <input
        ref={picker}
        type="file"
        className={styles.hidden}
        accept={fileMediaTypes.join(",")}
        data-testid={`attach-${owner}`}
        onChange={(event) => void picked(event)}
      />
      <p className={styles.note}>
        {insideHost ? t("health.files.privacy") : t("health.files.privacyLocal")}
      </p>
      {files.error ? (
        <p className={styles.error} role="alert">
          {files.error.message}
        </p>
      ) : !files.data ? (
        <p className={styles.note}>{t("common.loading")}</p>
      ) : (
        <ul className={styles.list} data-testid={`files-${owner}`}>
          {files.data.map((file) => {
            const reading = readFileReading(file.ai);
            const state = reads.get(file.id);
            return (
              <li key={file.id} data-file-id={file.id}>
                <div className={styles.row}>
                  <span className={styles.grow}>
                    {file.name} · {formatDate(file.date)} · {sizeText(file.size)}
                  </span>
                  {file.has_data ? (
                    <>
                      <Button variant="ghost" size="small" onClick={() => void download(file)}>
                        <Download aria-hidden="true" /> {t("health.files.download")}
                      </Button>
                      {insideHost ? (
                        <Button
                          variant="ghost"
                          size="small"
                          disabled={state?.status === "reading"}
                          onClick={() => void analyze(file.id)}
                        >
                          <Sparkles aria-hidden="true" />{" "}
                          {reading ? t("health.files.reanalyze") : t("health.files.analyze")}
                        </Button>
                      ) : null}
                    </>
                  ) : null}
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={t("health.files.delete", { name: file.name })}
                    onClick={() => setErasing(file)}
                  >
                    <Trash2 aria-hidden="true" />
                  </Button>
                </div>
                {!file.has_data ? (
                  <p className={styles.note}>{t("health.files.otherDevice")}</p>
                ) : null}
                {state?.status === "reading" ? (
                  <p className={styles.note} role="status">
                    {t("health.files.reading")}
                  </p>
                ) : null}
                {state?.status === "failed" ? (
                  <p className={styles.error} role="alert">
                    {state.error}
                  </p>
                ) : null}
                {reading ? (
                  <div className={styles.reading} data-testid="reading">
                    {reading.urgent ? (
                      <p className={styles.urgent}>
                        <AlertTriangle aria-hidden="true" size={14} /> {t("health.ask.urgent")}
                      </p>
                    ) : null}
                    {reading.summary ? <p>{reading.summary}</p> : null}
                    {reading.findings.length > 0 ? (
                      <ul>
                        {reading.findings.map((finding, index) => (
                          <li key={index}>{finding}</li>
                        ))}
                      </ul>
                    ) : null}
                    {owner === "lab" ? (
                      <p className={styles.note}>
                        {t("health.files.found", { n: reading.labs.length })}
                      </p>
                    ) : null}
                    {reading.disclaimer ? (
                      <p className={styles.note}>{reading.disclaimer}</p>
                    ) : null}
                    {reading.applied ? (
                      <p className={styles.note}>{t("health.files.done")}</p>
                    ) : canApply(reading, owner) ? (
                      <div>
                        <Button
                          variant="secondary"
                          size="small"
                          disabled={apply.isPending}
                          onClick={() =>
                            apply
                              .mutateAsync({ file, reading })
                              .then(
                                () => toast.success(t("health.files.applied")),
                                ignoreShownFailure,
                              )
                          }
                        >
                          {owner === "lab"
                            ? t("health.files.applyLabs", { n: reading.labs.length })
                            : t("health.files.applyVisit")}
                        </Button>
                      </div>
                    ) : null}
                  </div>
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
      {erasing ? (
        <ConfirmDialog
          title={t("health.files.delete", { name: erasing.name })}
          confirmLabel={t("common.delete")}
          danger
          busy={erase.isPending}
          onConfirm={() =>
            erase.mutateAsync(erasing.id).then(() => {
              toast.success(t("health.files.deleted"));
              setErasing(null);
            }, ignoreShownFailure)
          }
          onClose={() => setErasing(null)}
        />
      ) : null}
    </SectionCard>
  );
}
