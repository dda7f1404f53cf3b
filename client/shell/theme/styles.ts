// Document-wide styles, in cascade order: fonts, colour tokens, then the base rules using them.
import "./fonts.css";
import "./tokens.css";
import "./base.css";
