/// <reference types="vite/client" />

/** The public part of config/build-config.json, injected at build time. */
declare const __DOVRIK_BUILD_CONFIG__: { apiBaseUrls: string[]; googleClientConfigured: boolean };

/** The product version, from the file VERSION at the top of the tree. */
declare const __DOVRIK_VERSION__: string;
