// Unit tests read texts in Russian, as the app does before a language is chosen; the app itself
// loads the catalogue at boot.
import ru from "../../locales/ru.json";
import { activateCatalogue } from "../translate";

activateCatalogue("ru", ru);
