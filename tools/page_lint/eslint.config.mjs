// The rules for the scripts and style sheets the engine module puts into
// every page. A page script runs before the page's own, in the page's world,
// in a browser: plain ES2020 (the engine's), no modules, nothing left global.
import css from "@eslint/css";
import js from "@eslint/js";

export default [
  {
    files: ["**/*.js"],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2020,
      sourceType: "script",
      globals: {
        document: "readonly",
        window: "readonly",
        HTMLMediaElement: "readonly",
        WeakMap: "readonly",
        URL: "readonly",
        VTTCue: "readonly",
        navigator: "readonly",
      },
    },
    rules: {
      ...js.configs.recommended.rules,
      // Everything inside the function the file is: a page's scripts see none of it.
      "no-implicit-globals": "error",
      eqeqeq: "error",
      "no-var": "off",
    },
  },
  {
    files: ["**/*.css"],
    language: "css/css",
    ...css.configs.recommended,
    rules: {
      ...css.configs.recommended.rules,
      // One engine reads them, not every browser.
      "css/use-baseline": "off",
      // Added as the person's own sheet, whose !important is the one that
      // outranks the page's own !important.
      "css/no-important": "off",
    },
  },
];
