import { Link } from "@tanstack/react-router";
import { Wallet } from "lucide-react";
import { formatMoney, toMinor } from "@finance/money";
import { t } from "@shell/i18n/translate";
import { useMoney } from "../useTodayQueries";
import { Widget } from "./Widget";
import styles from "./TodayPage.module.css";

export function MoneyWidget({ today }: { today: string }) {
  const money = useMoney(today);
  const data = money.data;
  const shown = (major: number) =>
    data ? formatMoney(toMinor(major, data.currency), data.currency) : "";
  const empty = data && data.spentMonth === 0 && data.incomeMonth === 0;
  return (
    <Widget
      icon={<Wallet />}
      title={t("finance.widget.title")}
      link={
        <Link to="/finance" className={styles.link}>
          {t("nav.finance")}
        </Link>
      }
      empty={empty ? t("finance.widget.empty") : null}
      loading={!data}
      read={money}
    >
      {data ? (
        <>
          <p className={styles.note}>{t("finance.widget.today", { v: shown(data.spentToday) })}</p>
          <p className={styles.note}>{t("finance.widget.month", { v: shown(data.spentMonth) })}</p>
          <p className={styles.note}>
            {t("finance.widget.balance", { v: shown(data.incomeMonth - data.spentMonth) })}
          </p>
        </>
      ) : null}
    </Widget>
  );
}
